// Formatting and UTF-8 / UTF-16 conversion.
#include <gtest/gtest.h>

#include "engine/services/StringUtils.h"

using engine::stringFormat;
using engine::utf16ToUtf8;
using engine::utf8ToUtf16;

TEST(ServicesStringFormat, FormatsLikePrintfAtAnyLength) {
    EXPECT_EQ(stringFormat("item_%02d", 3), "item_03");
    EXPECT_EQ(stringFormat("item_%02d.plist", 12), "item_12.plist");
    // The double nearest 1.005 lies just below it, so %.2f rounds down to 1.00, not up to 1.01.
    EXPECT_EQ(stringFormat("%s-%d-%.2f-%c", "a", -4, 1.005, 'z'), "a--4-1.00-z");
    EXPECT_EQ(stringFormat("%s", ""), "");
    EXPECT_EQ(stringFormat("100%%"), "100%");

    // The argument holds 1,048,576 characters, so the result has to be sized from the formatted
    // length and not from a small fixed buffer.
    const std::string big(1 << 20, 'x');
    const std::string out = stringFormat("<%s|%s>", big.c_str(), "end");
    // The six extra characters are "<", "|", "end" and ">". This has to stop the test on failure:
    // with a result under 5 characters the subtraction below would wrap and substr would throw.
    ASSERT_EQ(out.size(), big.size() + 6);
    EXPECT_EQ(out.substr(out.size() - 5), "|end>");
    EXPECT_EQ(out.substr(0, 3), "<xx");
}

namespace {

struct Pair {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// Rows sit on the edges where the encoded length changes: U+07FF to U+0800, and U+FFFF to U+10000,
// where UTF-16 starts to need two units. For U+1F600, taking off 0x10000 leaves 0xF600; its top
// ten bits give 0xD83D and its low ten 0xDE00. The row with a NUL passes its length, as the text
// would otherwise end at "a".
const Pair kValid[] = {
    {"empty", "", u""},
    {"ascii", "Stage_1.plist", u"Stage_1.plist"},
    {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"two bytes top", "\xDF\xBF", u"\u07FF"},
    {"three bytes bottom", "\xE0\xA0\x80", u"\u0800"},
    {"chinese", "中文", u"中文"},
    {"japanese", "日本語のテキスト 12", u"日本語のテキスト 12"},
    {"before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"after surrogates", "\xEE\x80\x80", u"\uE000"},
    {"bmp top", "\xEF\xBF\xBF", u"\uFFFF"},
    {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"four bytes bottom", "\xF0\x90\x80\x80", u"\U00010000"},
    {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"mixed", "a\xC3\xA9中\xF0\x9F\x98\x80z", u"a\u00E9中\U0001F600z"},
};

}  // namespace

TEST(ServicesStringUtf, ValidTextConvertsBothWays) {
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.what);
        // Old content shows that the result replaces what was there, which the empty row depends
        // on.
        std::u16string u16 = u"stale";
        EXPECT_TRUE(utf8ToUtf16(c.utf8, u16));
        EXPECT_EQ(u16, c.utf16);
        std::string u8 = "stale";
        EXPECT_TRUE(utf16ToUtf8(c.utf16, u8));
        EXPECT_EQ(u8, c.utf8);
    }
}

TEST(ServicesStringUtf, InvalidUtf8IsReportedAndGivesNothing) {
    struct Case { const char* what; std::string bytes; };
    // Overlong forms spell a small value in too many bytes: E0 80 AF would decode to 0x2F. F4 90
    // 80 80 would be 0x110000, one past the last code point. Literals are split before "a" and "A"
    // because a hex escape would take those letters as further digits.
    const Case cases[] = {
        {"lone continuation", "a\x80"},
        {"overlong nul", "\xC0\x80"},
        {"overlong two-byte lead", "\xC1\xBF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"byte FF", "ab\xFF"},
        {"byte FE", "\xFE"},
        {"truncated three bytes", "\xE4\xB8"},
        {"truncated at end", "中\xE6"},
        {"truncated four bytes", "\xF0\x9F\x98"},
        {"lead then ascii", "\xE4" "a" "\xB8"},
        {"continuation missing in the middle", "\xC3" "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string out = u"stale";
        EXPECT_FALSE(utf8ToUtf16(c.bytes, out));
        // A good start is not kept either: "ab" before the FF byte is dropped too.
        EXPECT_TRUE(out.empty());
    }
}

TEST(ServicesStringUtf, UnpairedSurrogatesInUtf16AreReported) {
    struct Case { const char* what; std::u16string units; };
    // Braces list the units; with parentheses, (0xD83D, u'a') would mean 55357 copies of "a". In
    // the last row the second and third units form a valid pair, yet the first still fails the
    // whole text.
    const Case cases[] = {
        {"lone high", std::u16string{0xD800}},
        {"lone low", std::u16string{0xDC00}},
        {"high then letter", std::u16string{0xD83D, u'a'}},
        {"high at end", std::u16string{u'a', 0xDBFF}},
        {"reversed pair", std::u16string{0xDE00, 0xD83D}},
        {"two highs", std::u16string{0xD83D, 0xD83D, 0xDE00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "stale";
        EXPECT_FALSE(utf16ToUtf8(c.units, out));
        EXPECT_TRUE(out.empty());
    }
}
