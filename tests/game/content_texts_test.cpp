// The authored room intro texts, item descriptions and hint pages: every
// file reads through LocAssets and every page fits the label that shows it
// (no label wraps, so a line that is too wide runs off the screen).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/Value.h"
#include "platform/LocAssets.h"

namespace {

// Width in half-width cells: ASCII counts one, every other character two.
std::size_t lineWidth(const std::string& utf8) {
    std::size_t width = 0;
    for (unsigned char c : utf8) {
        if (c < 0x80) width += 1;
        else if ((c & 0xC0) != 0x80) width += 2;  // lead byte of a multi-byte character
    }
    return width;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

struct Limits {
    std::size_t maxWidth;  // half-width cells per line
    std::size_t maxLines;  // per page
};

// Checks one file's pages; returns its entries for further checks.
engine::ValueVector checkPages(const std::string& file, const Limits& limits) {
    engine::ValueVector entries = LocAssets::getInstance()->getValueVectorFromFile(file);
    EXPECT_FALSE(entries.empty()) << file;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const engine::Value& entry = entries[i];
        if (entry.getType() != engine::Value::Type::Map) {
            ADD_FAILURE() << file << " entry " << i << " is not a dictionary";
            continue;
        }
        auto comment = entry.asValueMap().find("comment");
        if (comment == entry.asValueMap().end() || comment->second.getType() != engine::Value::Type::String ||
            comment->second.asString().empty()) {
            ADD_FAILURE() << file << " entry " << i << " has no comment text";
            continue;
        }
        std::vector<std::string> lines = splitLines(comment->second.asString());
        EXPECT_LE(lines.size(), limits.maxLines) << file << " entry " << i;
        for (const auto& line : lines)
            EXPECT_LE(lineWidth(line), limits.maxWidth) << file << " entry " << i << ": " << line;
    }
    return entries;
}

bool assetsAvailable() { return std::getenv("LUMBRAVA_ASSETS") != nullptr; }

TEST(ContentTexts, LineWidthCountsAsciiAsHalf) {
    EXPECT_EQ(lineWidth(""), 0u);
    EXPECT_EQ(lineWidth("FIRST BASEMENT"), 14u);
    EXPECT_EQ(lineWidth("地下一階"), 8u);
    EXPECT_EQ(lineWidth("B1 地下"), 7u);
    EXPECT_EQ(splitLines("a\nb\n").size(), 3u);
}

// The intro label: title font 40 points on a 640 wide screen, one to two
// short pages typed over the black cover.
TEST(ContentTexts, RoomIntroTexts) {
    if (!assetsAvailable()) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    for (int n = 1; n <= 23; ++n) {
        std::string file = numbered("logo_%02d.plist", n);
        engine::ValueVector pages = checkPages(file, {24, 2});
        EXPECT_LE(pages.size(), 2u) << file;
    }
}

// Each entry names its speaker side and plate variant as integers.
void checkSpeakers(const std::string& file, const engine::ValueVector& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].getType() != engine::Value::Type::Map) continue;
        const engine::ValueMap& entry = entries[i].asValueMap();
        auto position = entry.find("chara_position");
        auto effect = entry.find("chara_effect");
        if (position == entry.end() || effect == entry.end()) {
            ADD_FAILURE() << file << " entry " << i << " lacks chara_position or chara_effect";
            continue;
        }
        EXPECT_EQ(position->second.getType(), engine::Value::Type::Integer) << file << " entry " << i;
        EXPECT_EQ(effect->second.getType(), engine::Value::Type::Integer) << file << " entry " << i;
        EXPECT_TRUE(position->second.asInt() == 1 || position->second.asInt() == 2) << file << " entry " << i;
    }
}

// The close-up view: text font 25 points from x = 100, at most four lines;
// the first entry picks the frame.
TEST(ContentTexts, ItemDescriptions) {
    if (!assetsAvailable()) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    std::vector<int> numbers;
    for (int n = 1; n <= 49; ++n) numbers.push_back(n);
    for (int n = 55; n <= 61; ++n) numbers.push_back(n);
    for (int n : {63, 65, 70, 80, 81}) numbers.push_back(n);
    for (int n : numbers) {
        std::string file = numbered("item_%02d.plist", n);
        engine::ValueVector entries = checkPages(file, {34, 4});
        if (entries.empty() || entries[0].getType() != engine::Value::Type::Map) continue;
        const engine::ValueMap& first = entries[0].asValueMap();
        auto position = first.find("chara_position");
        auto effect = first.find("chara_effect");
        if (position == first.end() || effect == first.end()) {
            ADD_FAILURE() << file << " first entry lacks chara_position or chara_effect";
            continue;
        }
        EXPECT_EQ(position->second.getType(), engine::Value::Type::Integer) << file;
        EXPECT_EQ(effect->second.getType(), engine::Value::Type::Integer) << file;
        EXPECT_TRUE(position->second.asInt() == 1 || position->second.asInt() == 2) << file;
        EXPECT_TRUE(effect->second.asInt() == 0 || effect->second.asInt() == 1) << file;
    }
}

// The hint window: font 26 points from x = 50 up to the speaker plate at
// x = 447 (fifteen characters), four lines above the page arrow; at most
// ten pages, the rest of a longer file is never shown. Every level 1 to 23
// has its three hints.
TEST(ContentTexts, HintPages) {
    if (!assetsAvailable()) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    for (int level = 1; level <= 23; ++level) {
        for (int hint = 1; hint <= 3; ++hint) {
            char file[32];
            std::snprintf(file, sizeof file, "hint_%02d_%d.plist", level, hint);
            engine::ValueVector pages = checkPages(file, {30, 4});
            EXPECT_LE(pages.size(), 10u) << file;
            checkSpeakers(file, pages);
        }
    }
}

// Hints that the rooms' rules make easy to get wrong: each row is a rule of
// the room that some page of the hint must state (all its fragments on one
// page).
struct HintRule {
    const char* file;
    std::vector<const char*> fragments;
    const char* rule;
};

TEST(ContentTexts, HintPagesStateTheRoomsRules) {
    if (!assetsAvailable()) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    const HintRule kRules[] = {
        {"hint_12_3.plist", {"覆い", "どれか一つ"}, "one melted cover next to the exit opens the way"},
        {"hint_13_1.plist", {"スイッチ", "錠"}, "the box's lock answers only while the switch is on"},
        {"hint_13_3.plist", {"スイッチ", "錠", "3 8 5"}, "the switch comes before the lock"},
        {"hint_15_2.plist", {"岩を壊す前", "松明"}, "a torch lit before the rock is broken loses the pickaxe"},
        {"hint_15_3.plist", {"岩を壊す前", "階段へ戻って"}, "the same, and how to start again"},
        {"hint_15_3.plist", {"右の下側、左上、", "右上の順"}, "the holders burn only in this order"},
        {"hint_16_3.plist", {"3列目・下から4段目", "6列目・4段目、2列目・2段目"}, "the stairs walk"},
        {"hint_17_2.plist", {"右側"}, "the lamp put out opens the way across the upper part"},
        {"hint_18_3.plist", {"はしご", "分解", "松明"}, "the third torch is the split ladder's pole"},
    };
    for (const HintRule& r : kRules) {
        engine::ValueVector entries = LocAssets::getInstance()->getValueVectorFromFile(r.file);
        bool stated = false;
        for (const engine::Value& entry : entries) {
            if (entry.getType() != engine::Value::Type::Map) continue;
            auto comment = entry.asValueMap().find("comment");
            if (comment == entry.asValueMap().end() || comment->second.getType() != engine::Value::Type::String)
                continue;
            const std::string& page = comment->second.asString();
            bool all = true;
            for (const char* f : r.fragments) all = all && page.find(f) != std::string::npos;
            stated = stated || all;
        }
        EXPECT_TRUE(stated) << r.file << ": " << r.rule;
    }
}

}  // namespace
