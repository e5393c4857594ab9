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
