// The authored room files of every room in the room table: each reads
// through LocAssets, holds only known piece types on board cells with no
// blocking cell used twice, and places exactly one heroine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/Value.h"
#include "platform/LocAssets.h"
#include "play/board/RoomTable.h"

namespace {

// Takes the rooms from the game's own room table, so a room added there is tested without a change
// here. For each file the test checks type and position entry by entry and collects the cells that
// blocking pieces occupy in a set, where a wide or tall piece enters two cells. A second entry of
// the same cell is a failure. The file test needs LUMBRAVA_ASSETS to be set; the knownType test
// does not.
bool knownType(const std::string& type) {
    static const std::set<std::string> kFixed = {
        "BLOCK_PLAYER", "BLOCK_SQUARE_0",  "BLOCK_RECTANGLE_WIDTH_0", "BLOCK_RECTANGLE_HEIGHT_0",
        "BLOCK_ZERO_0", "EVENT_HASIGO",    "EVENT_TOROKKO_01",
    };
    // Looked up before the pattern, because a name such as EVENT_HASIGO, 12 characters long, would
    // fail the length check below.
    if (kFixed.count(type)) return true;
    if (type.size() != 8 || type.compare(0, 6, "EVENT_") != 0) return false;
    if (type[6] < '0' || type[6] > '9' || type[7] < '0' || type[7] > '9') return false;
    const int n = (type[6] - '0') * 10 + (type[7] - '0');
    return (n >= 1 && n <= 20) || (n >= 31 && n <= 50);
}

// A failed read leaves ok false whatever later calls find, so x and y can share one flag, tested
// once after both.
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

// Every room of the room table, with the file it reads.
std::vector<RoomFile> roomFiles() {
    std::vector<RoomFile> out;
    // A number for which roomInfo gives null is passed over, so a gap in the numbering yields no
    // test.
    for (int room = 0; room < play::kRoomCount; ++room)
        if (const play::RoomInfo* info = play::roomInfo(room)) out.push_back({room, info->stageFile});
    return out;
}

// Makes a failing test show the file name in place of the parameter's raw bytes.
void PrintTo(const RoomFile& r, std::ostream* os) { *os << r.file; }

class RoomFiles : public ::testing::TestWithParam<RoomFile> {};

// The loop in roomFiles visits a number once, so these names stay unique even if two rooms share a
// file.
std::string roomName(const ::testing::TestParamInfo<RoomFile>& info) {
    return "Room" + std::to_string(info.param.room);
}

}  // namespace

TEST(RoomFileTypes, KnownTypeNames) {
    EXPECT_TRUE(knownType("EVENT_01"));
    EXPECT_TRUE(knownType("EVENT_20"));
    EXPECT_TRUE(knownType("EVENT_31"));
    EXPECT_TRUE(knownType("EVENT_50"));
    EXPECT_FALSE(knownType("EVENT_21"));
    EXPECT_FALSE(knownType("EVENT_00"));
    EXPECT_FALSE(knownType("EVENT_5"));
    EXPECT_FALSE(knownType("BLOCK_SQUARE_1"));
}

TEST_P(RoomFiles, EntriesAreKnownPiecesOnTheBoard) {
    if (std::getenv("LUMBRAVA_ASSETS") == nullptr) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    const RoomFile& r = GetParam();
    const engine::ValueVector entries = LocAssets::getInstance()->getValueVectorFromFile(r.file);
    ASSERT_FALSE(entries.empty()) << r.file;
    int heroines = 0;
    // Kept for the whole file, so a clash is found whichever of the two pieces comes first.
    std::set<std::pair<int, int>> blocked;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].getType(), engine::Value::Type::Map) << r.file << " entry " << i;
        const engine::ValueMap& entry = entries[i].asValueMap();
        auto type = entry.find("type");
        ASSERT_TRUE(type != entry.end() && type->second.getType() == engine::Value::Type::String)
            << r.file << " entry " << i << " has no type";
        const std::string& name = type->second.asString();
        EXPECT_TRUE(knownType(name)) << r.file << " entry " << i << ": " << name;
        bool ok = true;
        const int x = intField(entry, "position_x", ok);
        const int y = intField(entry, "position_y", ok);
        ASSERT_TRUE(ok) << r.file << " entry " << i << " lacks an integer position";
        EXPECT_TRUE(x >= 1 && x <= 7 && y >= 1 && y <= 7) << r.file << " entry " << i << " at " << x << "," << y;
        // A piece's position is its left or lower cell: a wide one also takes (x + 1, y), a tall
        // one (x, y + 1). Starting at 7 would put the second cell at 8, off the board.
        const bool wide = name == "BLOCK_RECTANGLE_WIDTH_0" || name == "EVENT_TOROKKO_01";
        const bool tall = name == "BLOCK_RECTANGLE_HEIGHT_0";
        EXPECT_FALSE(wide && x == 7) << r.file << " entry " << i << " runs off the right edge";
        EXPECT_FALSE(tall && y == 7) << r.file << " entry " << i << " runs off the top edge";
        if (name == "BLOCK_PLAYER") ++heroines;
        // Blocking pieces never share a cell.
        if (name.compare(0, 6, "BLOCK_") == 0 || name == "EVENT_TOROKKO_01") {
            // insert reports false for a cell already in the set. A wide block at (3, 2) enters
            // (3, 2) and (4, 2), so a square block at (4, 2) then fails. BLOCK_PLAYER counts as
            // blocking too, while EVENT_ pieces other than EVENT_TOROKKO_01 may share a cell.
            EXPECT_TRUE(blocked.insert({x, y}).second) << r.file << " cell " << x << "," << y << " twice";
            if (wide) {
                EXPECT_TRUE(blocked.insert({x + 1, y}).second) << r.file << " cell " << x + 1 << "," << y;
            }
            if (tall) {
                EXPECT_TRUE(blocked.insert({x, y + 1}).second) << r.file << " cell " << x << "," << y + 1;
            }
        }
    }
    EXPECT_EQ(heroines, 1) << r.file;
}

INSTANTIATE_TEST_SUITE_P(AllRooms, RoomFiles, ::testing::ValuesIn(roomFiles()), roomName);
