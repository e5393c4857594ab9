// Bitmap-font labels: letters placed by their advances and the font's
// kerning pairs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core_test_util.h"

namespace {

using core_test::CoreFixture;

class BitmapFontLabel : public CoreFixture {
protected:
    // 'A', 'V', 'o' and 'x' are 10 wide with an advance of 10; the kerning
    // lines pull V after A in by 3, o after V by 2, and push x after o out
    // by 1. A pair of an unknown character and a line of zero change nothing.
    std::string font() {
        std::string fnt = "info face=\"k\" size=10\ncommon lineHeight=12 base=10 pages=1\npage id=0 file=\"k.png\"\n"
                          "chars count=4\n";
        int x = 0;
        for (char c : std::string("AVox")) {
            fnt += "char id=" + std::to_string(int(c)) + " x=" + std::to_string(x) +
                   " y=0 width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n";
            x += 10;
        }
        fnt += "kernings count=5\n"
               "kerning first=65 second=86 amount=-3\n"
               "kerning first=86 second=111 amount=-2\n"
               "kerning first=111 second=120 amount=1\n"
               "kerning first=120 second=120 amount=0\n"
               "kerning first=63 second=65 amount=-5\n";
        dir_.write("k.png", core_test::makePng(64, 16));
        return dir_.write("k.fnt", fnt);
    }
};

TEST_F(BitmapFontLabel, KerningPairsMoveTheNextLetterAndWidenOrNarrowTheLine) {
    const std::string fnt = font();
    struct Case {
        std::string text;
        std::vector<float> xs;  // each letter's left edge
        float width;            // the widest line
    };
    const std::vector<Case> cases{
        {"AV", {0, 7}, 17},
        {"AVox", {0, 7, 15, 26}, 36},
        {"VA", {0, 10}, 20},          // pairs are ordered
        {"xx", {0, 10}, 20},          // a zero amount is no pair
        {"A?V", {0, 7}, 17},          // a character without a glyph stands between no pair
        {"A\nV", {0, 0}, 10},         // no pair across a line break
        {"AVAV", {0, 7, 17, 24}, 34},
    };
    for (const auto& c : cases) {
        engine::Label* l = engine::Label::createWithBMFont(fnt, c.text);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->letters().size(), c.xs.size()) << c.text;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(l->letters()[i].dst.origin.x, c.xs[i]) << c.text << " letter " << i;
        EXPECT_EQ(l->getContentSize().width, c.width) << c.text;
    }
    auto parsed = engine::BMFont::load(fnt);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->kernings.size(), 4u);  // the zero line is dropped
    EXPECT_EQ(parsed->kerning(U'A', U'V'), -3);
    EXPECT_EQ(parsed->kerning(U'V', U'A'), 0);
}

}  // namespace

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
    AutoreleasePool::instance().drain();  // the labels made here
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
    AutoreleasePool::instance().drain();
}

}  // namespace

namespace {

// A font of one page and the letters "A" and "B", with the first `from` in
// its text replaced by `to`.
std::string fontText(const std::string& from = "", const std::string& to = "") {
    std::string fnt =
        "info face=\"t\" size=8\n"
        "common lineHeight=10 base=8 pages=1\n"
        "page id=0 file=\"t.png\"\n"
        "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n"
        "char id=66 x=8 y=0 width=8 height=8 xoffset=1 yoffset=-1 xadvance=9 page=0\n";
    if (!from.empty()) fnt.replace(fnt.find(from), from.size(), to);
    return fnt;
}

TEST(BitmapFontFields, AFieldOutOfItsRangeOrNotANumberReadsAsZeroWithOneLineNamingFileAndKey) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;  // part of the one line; null: none
        int BMFontGlyph::*field;  // of the letter A, null when the case checks the font
        int value;
    };
    const Case cases[] = {
        {"good", "", "", nullptr, &BMFontGlyph::width, 8},
        {"at the limits", "x=0 y=0 width=8", "x=8192 y=0 width=8192", nullptr, &BMFontGlyph::width, 8192},
        {"width 2147483647", "width=8", "width=2147483647", "\"width\" is 2147483647 in line 4 (char), outside 0 to 8192; 0 used",
         &BMFontGlyph::width, 0},
        {"width past int", "width=8", "width=99999999999999999999", "\"width\" is 99999999999999999999 in line 4",
         &BMFontGlyph::width, 0},
        {"height negative", "height=8", "height=-8", "\"height\" is -8 in line 4 (char), outside 0 to 8192",
         &BMFontGlyph::height, 0},
        {"x as text", "x=0", "x=left", "\"x\" is \"left\" in line 4 (char), not a whole number; 0 used", &BMFontGlyph::x, 0},
        {"x with junk", "x=0", "x=12px", "\"x\" is \"12px\" in line 4 (char), not a whole number", &BMFontGlyph::x, 0},
        {"offset far out", "xoffset=0", "xoffset=-9000", "\"xoffset\" is -9000 in line 4 (char), outside -8192 to 8192",
         &BMFontGlyph::xoffset, 0},
        {"advance 2147483647", "xadvance=8", "xadvance=2147483647", "\"xadvance\" is 2147483647", &BMFontGlyph::xadvance, 0},
        {"page 99", "xadvance=8 page=0", "xadvance=8 page=99", "\"page\" is 99 in line 4 (char), outside 0 to 63",
         &BMFontGlyph::page, 0},
        {"a page the font lacks", "xadvance=8 page=0", "xadvance=8 page=5",
         "\"page\" is 5 for char 65, but the font has 1 page(s); 0 used", &BMFontGlyph::page, 0},
        {"page line 99", "common lineHeight=10 base=8 pages=1\n",
         "common lineHeight=10 base=8 pages=1\npage id=99 file=\"u.png\"\n",
         "\"id\" is 99 in line 3 (page), outside 0 to 63", nullptr, 0},
        {"base 2147483647", "base=8", "base=2147483647", "\"base\" is 2147483647 in line 2 (common)", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto font = BMFont::parse(fontText(c.from, c.to), "fonts/", "Localize/CN/font001.fnt");
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->glyphs.count(U'A'), 1u);
        ASSERT_EQ(font->pages.size(), 1u);
        EXPECT_EQ(font->pages[0], "fonts/t.png");
        EXPECT_EQ(font->glyphs.at(U'B').xadvance, 9) << "the other letter keeps its fields";
        if (c.field) {
            EXPECT_EQ(font->glyphs.at(U'A').*c.field, c.value);
        }
        if (!c.message) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& text = log.lines()[0].text;
        EXPECT_EQ(text.rfind("bitmap font Localize/CN/font001.fnt: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }

    // Unusable line metrics or character numbers: the font or the letter is left out.
    {
        LogCapture log;
        EXPECT_EQ(BMFont::parse(fontText("lineHeight=10", "lineHeight=2147483647"), "", "big.fnt"), nullptr);
        EXPECT_EQ(log.count("big.fnt: \"lineHeight\" is 2147483647"), 1u);
        EXPECT_EQ(log.count("malformed bitmap font: big.fnt"), 1u);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    {
        LogCapture log;
        auto font = BMFont::parse(fontText("char id=65", "char id=-65"), "", "id.fnt");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->glyphs.size(), 1u);
        EXPECT_EQ(log.count("id.fnt: \"id\" is -65 in line 4 (char), outside 0 to 1114111"), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The same fault on many letters is one line.
    {
        std::string fnt = fontText();
        for (int id = 67; id < 100; ++id)
            fnt += "char id=" + std::to_string(id) + " x=0 y=0 width=8 height=99999 xoffset=0 yoffset=0 xadvance=8 page=0\n";
        LogCapture log;
        ASSERT_NE(BMFont::parse(fnt, "", "many.fnt"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("(33 times in all)"), std::string::npos) << log.lines()[0].text;
    }
}

}  // namespace
