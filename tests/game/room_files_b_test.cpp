// The authored room files of rooms 17 to 45: each reads through LocAssets,
// holds only known piece types on board cells and exactly one heroine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <ostream>
#include <string>

#include "engine/services/Value.h"
#include "platform/LocAssets.h"

namespace {

// Reads the room file of each row in a fixed table and checks its entries one by one: a known
// type, integer coordinates from 1 to 7 and, over the whole file, a single BLOCK_PLAYER. The file
// test runs once per row and is skipped when LUMBRAVA_ASSETS is unset. knownType has its own test
// that needs no assets, since the file test relies on its answers.
bool assetsAvailable() { return std::getenv("LUMBRAVA_ASSETS") != nullptr; }

// Accepts the fixed names as they are, otherwise EVENT_ and two digits giving 1 to 20 or 31 to 50.
// The length check comes first so that type[6] and type[7] exist: EVENT_5 has 7 characters and is
// refused before they are read.
bool knownType(const std::string& type) {
    static const std::set<std::string> kFixed = {
        "BLOCK_PLAYER",   "BLOCK_SQUARE_0", "BLOCK_RECTANGLE_WIDTH_0", "BLOCK_RECTANGLE_HEIGHT_0",
        "BLOCK_ZERO_0",   "EVENT_HASIGO",   "EVENT_TOROKKO_01",
    };
    if (kFixed.count(type)) return true;
    if (type.size() != 8 || type.compare(0, 6, "EVENT_") != 0) return false;
    if (type[6] < '0' || type[6] > '9' || type[7] < '0' || type[7] > '9') return false;
    const int n = (type[6] - '0') * 10 + (type[7] - '0');
    return (n >= 1 && n <= 20) || (n >= 31 && n <= 50);
}

// Clears ok on a missing or non-integer value and never sets it, so one flag can gather several
// calls. The 0 returned then is a filler, not a coordinate.
int intField(const engine::ValueMap& entry, const char* key, bool& ok) {
    auto it = entry.find(key);
    if (it == entry.end() || it->second.getType() != engine::Value::Type::Integer) {
        ok = false;
        return 0;
    }
    return it->second.asInt();
}

struct RoomFile {
    int room;
    const char* file;
};

// File numbers do not follow room numbers: room 20 reads Stage_19_1 and room 21 reads Stage_20.
// Room 40 has no row.
const RoomFile kFiles[] = {
    {17, "Stage_17.plist"},    {18, "Stage_18.plist"},    {19, "Stage_19.plist"},    {20, "Stage_19_1.plist"},
    {21, "Stage_20.plist"},    {22, "Stage_20_1.plist"},  {23, "Stage_20_2.plist"},  {24, "Stage_20_3.plist"},
    {25, "Stage_21.plist"},    {26, "Stage_21_1.plist"},  {27, "Stage_21_2.plist"},  {28, "Stage_21_3.plist"},
    {29, "Stage_21_4.plist"},  {30, "Stage_21_5.plist"},  {31, "Stage_21_6.plist"},  {32, "Stage_21_7.plist"},
    {33, "Stage_21_8.plist"},  {34, "Stage_21_9.plist"},  {35, "Stage_21_10.plist"}, {36, "Stage_21_11.plist"},
    {37, "Stage_21_12.plist"}, {38, "Stage_21_13.plist"}, {39, "Stage_21_14.plist"}, {41, "Stage_22.plist"},
    {42, "Stage_22_1.plist"},  {43, "Stage_23.plist"},    {44, "Stage_23_1.plist"},  {45, "Stage_23_2.plist"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RoomFile's namespace.
void PrintTo(const RoomFile& r, std::ostream* os) { *os << r.file; }

class RoomFilesB : public ::testing::TestWithParam<RoomFile> {};

// Test names may not contain a dot, so the room number is used and not the file name.
std::string roomName(const ::testing::TestParamInfo<RoomFile>& info) {
    return "Room" + std::to_string(info.param.room);
}

}  // namespace

TEST(RoomFilesBTypes, KnownTypeNames) {
    EXPECT_TRUE(knownType("EVENT_01"));
    EXPECT_TRUE(knownType("EVENT_20"));
    EXPECT_TRUE(knownType("EVENT_31"));
    EXPECT_TRUE(knownType("EVENT_50"));
    EXPECT_FALSE(knownType("EVENT_21"));
    EXPECT_FALSE(knownType("EVENT_00"));
    EXPECT_FALSE(knownType("EVENT_5"));
    EXPECT_FALSE(knownType("BLOCK_SQUARE_1"));
}

TEST_P(RoomFilesB, EntriesAreWellFormed) {
    if (!assetsAvailable()) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    const RoomFile& room = GetParam();
    engine::ValueVector entries = LocAssets::getInstance()->getValueVectorFromFile(room.file);
    ASSERT_FALSE(entries.empty()) << room.file;
    int heroines = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const engine::Value& value = entries[i];
        ASSERT_EQ(value.getType(), engine::Value::Type::Map) << room.file << " entry " << i;
        const engine::ValueMap& entry = value.asValueMap();
        auto type = entry.find("type");
        // Has to stop the test on failure, because the next statement dereferences the iterator
        // and asks for a string.
        ASSERT_TRUE(type != entry.end() && type->second.getType() == engine::Value::Type::String)
            << room.file << " entry " << i << " has no type";
        const std::string name = type->second.asString();
        EXPECT_TRUE(knownType(name)) << room.file << " entry " << i << ": " << name;
        bool ok = true;
        const int x = intField(entry, "position_x", ok);
        const int y = intField(entry, "position_y", ok);
        // Ends the test before the range check, which would otherwise report the filler 0 as a
        // cell off the board.
        ASSERT_TRUE(ok) << room.file << " entry " << i << " lacks an integer position";
        EXPECT_TRUE(x >= 1 && x <= 7 && y >= 1 && y <= 7) << room.file << " entry " << i << " at " << x << "," << y;
        if (name == "BLOCK_PLAYER") ++heroines;
    }
    EXPECT_EQ(heroines, 1) << room.file;
}

INSTANTIATE_TEST_SUITE_P(Rooms17To45, RoomFilesB, ::testing::ValuesIn(kFiles), roomName);
