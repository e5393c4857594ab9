// Labels within their limits: a text over the limit of characters shows its
// start, with one log line, whatever the kind of label and however it is set.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Label.h"
#include "engine/services/Log.h"

using namespace engine;

namespace {

// What each case sets, and how much of it the label keeps.
struct TextCase {
    const char* what;
    std::string text;
    std::size_t keptBytes;
    bool logged;
};

std::vector<TextCase> textCases() {
    const std::string cjk = "\xe4\xb8\x80";  // one character of three bytes
    std::string manyCjk;
    for (std::size_t i = 0; i < kLabelMaxChars + 10; ++i) manyCjk += cjk;
    return {
        {"short", "hello", 5, false},
        {"at the limit", std::string(kLabelMaxChars, 'a'), kLabelMaxChars, false},
        {"one over", std::string(kLabelMaxChars + 1, 'a'), kLabelMaxChars, true},
        {"a million", std::string(1000000, 'a'), kLabelMaxChars, true},
        {"wide characters", manyCjk, kLabelMaxChars * 3, true},
        {"lines", [] {
             std::string s;
             for (std::size_t i = 0; i < kLabelMaxChars; ++i) s += "a\n";
             return s;
         }(),
         kLabelMaxChars, true},
    };
}

TEST(LabelLimits, ASystemFontTextOverTheLimitShowsItsStartWithOneLogLine) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Label* l = Label::createWithSystemFont(c.text, "Verdana-Bold", 20);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getString(), c.text.substr(0, c.keptBytes));
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(log.lines()[0].text.find(std::to_string(kLabelMaxChars)), std::string::npos);
            EXPECT_LE(log.lines()[0].text.size(), 400u) << "the log line quotes the text's start only";
        }
        // The same text again is neither laid out nor reported again.
        l->setString(c.text);
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
        EXPECT_EQ(l->getString(), c.text.substr(0, c.keptBytes));
        l->setString("short");
        EXPECT_EQ(l->getString(), "short");
    }
}

TEST(LabelLimits, ARevealedTextOverTheLimitShowsNoMoreThanItsStart) {
    const std::string text(100000, 'b');
    Label* l = Label::createWithSystemFont("", "Verdana-Bold", 20);
    LogCapture log;
    l->revealString(text, 10);
    EXPECT_EQ(l->getString(), std::string(10, 'b'));
    l->revealString(text, 5000);
    EXPECT_EQ(l->getString(), std::string(kLabelMaxChars, 'b'));
    l->revealString(text, text.size());
    EXPECT_EQ(l->getString(), std::string(kLabelMaxChars, 'b'));
    EXPECT_EQ(log.lines().size(), 1u) << "one text, one report";
}

}  // namespace
