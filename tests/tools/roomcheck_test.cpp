// The room-file checker: a good room passes, and each kind of broken room
// gives its message naming the file and the entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/services/PropertyList.h"
#include "play/board/BoardRules.h"
#include "roomcheck.h"

namespace {

struct E {
    const char* type;
    int x, y;
};

std::string xml(const std::vector<E>& entries) {
    std::string body;
    for (const E& e : entries)
        body += std::string("<dict><key>type</key><string>") + e.type + "</string><key>position_x</key><integer>" +
                std::to_string(e.x) + "</integer><key>position_y</key><integer>" + std::to_string(e.y) +
                "</integer></dict>";
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>" + body + "</array></plist>";
}

roomcheck::Report check(const std::string& bytes, const std::string& file = "Stage_1.plist") {
    engine::Value root;
    std::string error;
    EXPECT_TRUE(engine::parsePlist(bytes.data(), bytes.size(), root, error)) << error;
    return roomcheck::checkRoot(root, file);
}

std::string lines(const roomcheck::Report& r) {
    std::string s;
    for (const auto& p : r.problems) s += roomcheck::format(p) + "\n";
    return s;
}

// Room 0 (Stage_1.plist): its exit is (6, 3).
TEST(RoomCheck, AGoodRoomPasses) {
    const auto r = check(xml({{"BLOCK_PLAYER", 1, 3},
                              {"BLOCK_ZERO_0", 5, 3},
                              {"EVENT_01", 5, 3},
                              {"BLOCK_SQUARE_0", 3, 5},
                              {"BLOCK_RECTANGLE_WIDTH_0", 2, 1},
                              {"BLOCK_RECTANGLE_HEIGHT_0", 7, 5},
                              {"EVENT_46", 2, 7}}));
    EXPECT_TRUE(r.ok()) << lines(r);
    EXPECT_TRUE(r.notes.empty());
}

struct Broken {
    const char* name;
    std::string file;
    std::vector<E> entries;
    int entry;             // the entry the message names, 0 for the file
    const char* message;   // part of it
};

TEST(RoomCheck, EachFaultGivesItsMessage) {
    const std::vector<Broken> cases = {
        {"no heroine", "Stage_1.plist", {{"BLOCK_SQUARE_0", 2, 2}}, 0, "no heroine: add exactly one BLOCK_PLAYER"},
        {"two heroines", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_PLAYER", 2, 2}}, 2,
         "a second heroine; entry 1 is the first"},
        {"unknown type", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"EVENT_21", 2, 2}}, 2, "unknown type \"EVENT_21\""},
        {"wide at column 7", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_RECTANGLE_WIDTH_0", 7, 2}}, 2,
         "cannot stand in column 7"},
        {"cart at column 7", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"EVENT_TOROKKO_01", 7, 2}}, 2,
         "cannot stand in column 7"},
        {"tall at row 7", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_RECTANGLE_HEIGHT_0", 2, 7}}, 2,
         "cannot stand in row 7"},
        {"off the board", "Stage_1.plist", {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_SQUARE_0", 8, 2}}, 2,
         "outside the board"},
        {"a cell covered twice", "Stage_1.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_RECTANGLE_WIDTH_0", 2, 2}, {"BLOCK_SQUARE_0", 3, 2}}, 3,
         "covers cell 3, 2, which entry 2 (BLOCK_RECTANGLE_WIDTH_0 at 2, 2) already covers"},
        {"a spot walled in", "Stage_1.plist",
         {{"BLOCK_PLAYER", 1, 1},
          {"BLOCK_ZERO_0", 3, 4},
          {"BLOCK_ZERO_0", 5, 4},
          {"BLOCK_ZERO_0", 4, 3},
          {"BLOCK_ZERO_0", 4, 5},
          {"EVENT_02", 4, 4}},
         6, "can never stand next to this spot"},
        {"the exit walled in", "Stage_1.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 5, 3}, {"BLOCK_ZERO_0", 7, 3}, {"BLOCK_ZERO_0", 6, 2},
          {"BLOCK_ZERO_0", 6, 4}},
         0, "the exit cell 6, 3 can never be reached"},
        // The block over the exit's only way in is itself stuck between walls.
        {"a stuck block", "Stage_1.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 5, 3}, {"BLOCK_ZERO_0", 7, 3}, {"BLOCK_ZERO_0", 6, 2},
          {"BLOCK_SQUARE_0", 6, 4}, {"BLOCK_ZERO_0", 5, 4}, {"BLOCK_ZERO_0", 7, 4}, {"BLOCK_ZERO_0", 6, 5}},
         0, "the exit cell 6, 3 can never be reached"},
        {"the door of room 29 walled in", "Stage_21_4.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 4, 5}, {"BLOCK_ZERO_0", 6, 5}, {"BLOCK_ZERO_0", 5, 4},
          {"BLOCK_ZERO_0", 5, 6}},
         0, "the door cell 5, 5 can never be reached"},
        {"no such room", "Stage_99.plist", {{"BLOCK_PLAYER", 1, 1}}, 0, "no room reads a file of this name"},
        // (1, 7) has the border on two sides and a wall on the third; the
        // block slides along row 6 up to her last side while she stands there.
        {"a pocket", "Stage_1.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 2, 7}, {"BLOCK_SQUARE_0", 4, 6}}, 0,
         "the heroine can be walled in on 1, 7"},
        // Room 7's script opens (7, 7) when item 103 is taken: then it is a
        // corner beside the wall (6, 7).
        {"a pocket the script opens", "Stage_8.plist",
         {{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 6, 7}, {"BLOCK_ZERO_0", 7, 7}, {"BLOCK_SQUARE_0", 3, 6}}, 0,
         "walled in on 7, 7: three of its sides are walls or the border"},
        // Room 3's cart rolls between (5, 5) and (2, 5); at its left stop it
        // closes the third side of (1, 5).
        {"a pocket beside the cart's other stop", "Stage_4.plist",
         {{"BLOCK_PLAYER", 7, 1}, {"EVENT_TOROKKO_01", 5, 5}, {"BLOCK_ZERO_0", 1, 4}, {"BLOCK_SQUARE_0", 4, 6}}, 0,
         "walled in on 1, 5"},
        // Room 42's entrance 1 starts her on (3, 2); a spot alone there is fine
        // (see below), a wall under the spot is not.
        {"a start cell under a wall", "Stage_22_1.plist",
         {{"BLOCK_PLAYER", 4, 2}, {"BLOCK_ZERO_0", 3, 2}, {"EVENT_33", 3, 2}}, 2,
         "entrance 1 starts the heroine on 3, 2, which this entry blocks"},
        // Room 21's entrance 1 starts her on (2, 6).
        {"a start cell under a block", "Stage_20.plist", {{"BLOCK_PLAYER", 3, 3}, {"BLOCK_SQUARE_0", 2, 6}}, 2,
         "entrance 1 starts the heroine on 2, 6, which this entry blocks"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = check(xml(c.entries), c.file);
        ASSERT_EQ(r.problems.size(), 1u) << lines(r);
        const auto& p = r.problems.front();
        EXPECT_EQ(p.file, c.file);
        EXPECT_EQ(p.entry, c.entry);
        EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
        const std::string where = c.entry ? c.file + " entry " + std::to_string(c.entry) + ": " : c.file + ": ";
        EXPECT_EQ(roomcheck::format(p).rfind(where, 0), 0u) << roomcheck::format(p);
    }
}

// The checker's rules are the game's: a block can be pushed out of the way,
// a spot of kinds 316 to 319 answers from two cells away, and cells a stored
// key opens count as open.
TEST(RoomCheck, TheSearchUsesTheGamesRules) {
    // The block over the exit's way in slides up out of the way. (The corner
    // (7, 2) that the walls leave is a pocket, a fault of its own.)
    auto r = check(xml({{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 5, 3}, {"BLOCK_ZERO_0", 7, 3}, {"BLOCK_ZERO_0", 6, 2},
                        {"BLOCK_SQUARE_0", 6, 4}}));
    ASSERT_EQ(r.problems.size(), 1u) << lines(r);
    EXPECT_NE(r.problems[0].message.find("walled in on 7, 2"), std::string::npos) << lines(r);
    // EVENT_46 (kind 316) walled on all four sides is still touched in line.
    r = check(xml({{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 3, 4}, {"BLOCK_ZERO_0", 5, 4}, {"BLOCK_ZERO_0", 4, 3},
                   {"BLOCK_ZERO_0", 4, 5}, {"EVENT_46", 4, 4}}));
    EXPECT_TRUE(r.ok()) << lines(r);
    // Room 39's way out (3, 6) is a wall in the file that its stored key opens.
    r = check(xml({{"BLOCK_PLAYER", 6, 2}, {"BLOCK_ZERO_0", 3, 5}, {"BLOCK_ZERO_0", 3, 6}}), "Stage_21_14.plist");
    EXPECT_TRUE(r.ok()) << lines(r);
    // A heroine who can move nowhere reaches no exit.
    r = check(xml({{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 2, 1}, {"BLOCK_ZERO_0", 1, 2}}));
    EXPECT_FALSE(r.ok());
}

// Being walled in is counted, not failed, unless walls close three sides:
// a corner that two blocks close, a block whose second cell is beside her
// (she can still drag it), a spot on her start cell.
TEST(RoomCheck, TheTrapSearchCountsWhatItDoesNotFail) {
    // Room 0, its exit (6, 3) behind the chest's wall (5, 3). One block comes
    // along row 1 up to (2, 1), the other down column 1 to (1, 2), while she
    // stands in the corner (1, 1).
    auto r = check(xml({{"BLOCK_PLAYER", 4, 4},
                        {"BLOCK_ZERO_0", 5, 3},
                        {"EVENT_01", 5, 3},
                        {"BLOCK_SQUARE_0", 5, 1},
                        {"BLOCK_SQUARE_0", 1, 5}}));
    EXPECT_TRUE(r.ok()) << lines(r);
    ASSERT_TRUE(r.traps.searched);
    EXPECT_TRUE(r.traps.complete);
    EXPECT_GT(r.traps.walledIn, 0u);
    const auto& cells = r.traps.walledInCells;
    EXPECT_NE(std::find(cells.begin(), cells.end(), "1,1"), cells.end());
    // A state she is walled in has no way out; others may lose it too.
    EXPECT_GE(r.traps.lost, r.traps.walledIn);
    EXPECT_LT(r.traps.lost, r.traps.states);
    EXPECT_EQ(r.traps.walledInMoves.rfind("from the file's cell (4,4):", 0), 0u) << r.traps.walledInMoves;
    const std::string line = roomcheck::formatTraps("Stage_1.plist", r.traps);
    EXPECT_NE(line.find("(a) walled in: " + std::to_string(r.traps.walledIn)), std::string::npos) << line;
    EXPECT_NE(line.find("(b) no way out: " + std::to_string(r.traps.lost)), std::string::npos) << line;

    // The same corner with no blocks: nothing to count.
    r = check(xml({{"BLOCK_PLAYER", 4, 4}, {"BLOCK_ZERO_0", 5, 3}, {"EVENT_01", 5, 3}}));
    EXPECT_TRUE(r.ok()) << lines(r);
    EXPECT_EQ(r.traps.walledIn, 0u);
    EXPECT_EQ(r.traps.lost, 0u);
    EXPECT_EQ(r.traps.states, 1u);

    // (1, 7) walled on three sides, but the only block is tall: slid along
    // rows 6 and 7 it stops on (2, 6), its upper cell beside her, and from
    // (1, 7) she can still drag it away.
    r = check(xml({{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 1, 6}, {"BLOCK_RECTANGLE_HEIGHT_0", 5, 6}}));
    EXPECT_TRUE(r.ok()) << lines(r);

    // Room 42's entrance 1 on the lower axle's spot with no wall under it.
    r = check(xml({{"BLOCK_PLAYER", 4, 2}, {"EVENT_33", 3, 2}}), "Stage_22_1.plist");
    EXPECT_TRUE(r.ok()) << lines(r);
}

// The pocket's message names the drags into it, walks included, so that the
// room's author can replay them.
TEST(RoomCheck, APocketNamesTheDragsIntoIt) {
    const auto r = check(xml({{"BLOCK_PLAYER", 1, 1}, {"BLOCK_ZERO_0", 2, 7}, {"BLOCK_SQUARE_0", 4, 6}}));
    ASSERT_EQ(r.problems.size(), 1u) << lines(r);
    EXPECT_NE(r.problems[0].message.find("from the file's cell (1,1): heroine (1,1)->(1,7), block (4,6)->(1,6)"),
              std::string::npos)
        << r.problems[0].message;
}

TEST(RoomCheck, BadFilesAndEntriesSayWhatToChange) {
    const auto dir = std::filesystem::temp_directory_path() / ("roomcheck_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "Stage_2.plist").string();
    std::ofstream(path) << "<plist><array><dict></plist>";
    auto r = roomcheck::checkFile(path);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(roomcheck::format(r.problems[0]).find("Stage_2.plist: is no property list"), std::string::npos);

    r = roomcheck::checkFile((dir / "Stage_3.plist").string());
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].message.find("cannot be read"), std::string::npos);
    std::filesystem::remove_all(dir);

    std::vector<E> many(board::kMaxRoomEntries + 1, E{"EVENT_01", 2, 2});
    many[0] = {"BLOCK_PLAYER", 1, 1};
    r = check(xml(many));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(roomcheck::format(r.problems[0]),
              "Stage_1.plist: 257 entries, over the limit of 256: the game opens such a room empty");

    r = check("<plist><dict></dict></plist>");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].message.find("root must be an <array>"), std::string::npos);

    r = check("<plist><array><string>BLOCK_PLAYER</string>"
              "<dict><key>type</key><string>BLOCK_PLAYER</string><key>position_x</key><integer>1</integer></dict>"
              "<dict><key>position_x</key><integer>1</integer></dict></array></plist>");
    EXPECT_NE(lines(r).find("Stage_1.plist entry 1: not a <dict>"), std::string::npos) << lines(r);
    EXPECT_NE(lines(r).find("Stage_1.plist entry 2: (BLOCK_PLAYER) \"position_x\" and \"position_y\" must"),
              std::string::npos)
        << lines(r);
    EXPECT_NE(lines(r).find("Stage_1.plist entry 3: no \"type\""), std::string::npos) << lines(r);
}

}  // namespace
