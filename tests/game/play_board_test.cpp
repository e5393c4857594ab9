// Board building: room-file entries become pieces and grid cells, the
// heroine's start cell and facing by room code and entry, the rooms' grid
// presets, markers and ladders, and what a bad room file gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "play/board/BoardRules.h"
#include "play/board/RoomTable.h"
#include "play_fixture.h"

using engine::LogCapture;
using play::cell;

namespace play_test {
namespace {

// Builds boards from room files written in memory and checks the pieces, the grids and the log
// that result. A test turns a list of E entries into a plist, puts it in place of the room's
// asset, sets any stored keys and then opens the room, in that order, because the build reads them
// all. Cells run from 1 to 7 in both directions, with a ring of wall at 0 and 8. The last two
// tests need no scene and check the lookup tables directly.
struct E {
    std::string type;
    int x, y;
};

// Writes the entries in the order given. That order carries through to boardPieces, which is why
// tests can pick pieces by index.
std::string roomFile(const std::vector<E>& entries) {
    std::string body;
    for (const E& e : entries)
        body += "<dict><key>type</key><string>" + e.type + "</string><key>position_x</key><integer>" +
                std::to_string(e.x) + "</integer><key>position_y</key><integer>" + std::to_string(e.y) +
                "</integer></dict>";
    return front_test::plistArray(body);
}

class BoardTest : public PlayTest {
protected:
    // Call this before the room is opened. The room must have a row in the room table, since the
    // result of roomInfo is used without a null check.
    void withRoom(int room, const std::vector<E>& entries) {
        overrideAsset(play::roomInfo(room)->stageFile, roomFile(entries));
    }
    // Opens a room on a fresh harness, so one test can open many.
    GamePlayScene* reopen(int room, int entry = 0) {
        // The old harness is destroyed before the new one is made; a plain assignment would build
        // the second while the first was still alive. Treat scene and piece pointers from an
        // earlier open as dead after this.
        if (running()) {
            harness.reset();
            harness = std::make_unique<engine::Harness>();
        }
        return open(room, entry);
    }
    static std::vector<int> kinds(const GamePlayScene* p) {
        std::vector<int> k;
        for (BirdClass* b : p->boardPieces) k.push_back(b->kind());
        return k;
    }
    static int grid(const GamePlayScene* p, int x, int y) { return p->collisionGrid[cell(x, y)]; }
};

// One entry of each family in a single room, placed so that no footprints overlap and every cell
// can be checked by itself.
TEST_F(BoardTest, EveryTypeMakesItsKindAndBlocksItsFootprint) {
    withRoom(3, {{"BLOCK_PLAYER", 1, 1},
                 {"BLOCK_SQUARE_0", 2, 2},
                 {"BLOCK_RECTANGLE_WIDTH_0", 3, 3},
                 {"BLOCK_RECTANGLE_HEIGHT_0", 6, 3},
                 {"BLOCK_ZERO_0", 7, 7},
                 {"EVENT_HASIGO", 1, 7},
                 {"EVENT_01", 2, 7},
                 {"EVENT_19", 3, 7},
                 {"EVENT_20", 4, 7},
                 {"EVENT_31", 5, 7},
                 {"EVENT_50", 6, 7},
                 {"EVENT_TOROKKO_01", 4, 5}});
    GamePlayScene* p = open(3);
    ASSERT_NE(p, nullptr);
    // Twelve entries give eleven pieces: BLOCK_ZERO_0 becomes a wall in the grid and no piece. The
    // others keep their file order.
    EXPECT_EQ(kinds(p), (std::vector<int>{98064, 0, 1, 2, 120, 101, 119, 123, 301, 320, 121}));

    // Blocked: heroine, square, both halves of the wide, tall and cart, the wall.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 3}, {6, 3}, {6, 4}, {7, 7},
                                                        {4, 5}, {5, 5}})
        EXPECT_EQ(grid(p, x, y), 1) << x << "," << y;
    // Spots and the ladder spot block nothing.
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(grid(p, x, 7), 0) << x;

    // Rows count upwards, so 23 - row draws lower pieces in front of higher ones: row 1 gets 22
    // and row 7 gets 16.
    for (BirdClass* b : p->boardPieces) {
        EXPECT_EQ(b->getLocalZOrder(), 23 - b->gridY) << b->kind();
        EXPECT_EQ(b->getTag(), b->kind());
    }
    EXPECT_EQ(p->heroine()->sprite->getPosition(), engine::Vec2(5, 270));
}

TEST_F(BoardTest, TheCartOfRoom4StandsAtZ20) {
    withRoom(4, {{"BLOCK_PLAYER", 1, 1}, {"EVENT_TOROKKO_01", 3, 3}, {"BLOCK_SQUARE_0", 6, 3}});
    GamePlayScene* p = open(4);
    ASSERT_EQ(p->boardPieces.size(), 3u);
    EXPECT_EQ(p->boardPieces.at(1)->getLocalZOrder(), 20);
    EXPECT_EQ(p->boardPieces.at(2)->getLocalZOrder(), 20);  // 23 - row 3 by the rule
}

// fileX and fileY are what the room file says; x and y are where she must really stand. When the
// two differ, the file's cell belongs in freed and the new one in blocked.
struct StartCase {
    int room, entry;
    int fileX, fileY;
    int x, y;
    const char* picture;  // the first frame of her facing
    bool flipped;
    std::vector<std::pair<int, int>> freed;    // collisionGrid 0
    std::vector<std::pair<int, int>> blocked;  // collisionGrid 1
    int marker;
};

TEST_F(BoardTest, TheHeroineStartsByRoomCodeAndEntry) {
    // The entry can override the file: room 21 by entry 2 moves her from (3, 3) to (4, 6), and
    // room 41 picks column 1, 7 or 3 of row 5 for entries 5, 7 and 1. Room 42 also blocks
    // different extra cells for each entry, and room 43 frees (4, 7) besides her old cell. Pairs
    // without such a rule keep the file's cell.
    const std::vector<StartCase> cases = {
        {1, 0, 3, 3, 3, 3, "gc_5.png", false, {}, {{3, 3}}, 0},           // up on a fresh start too
        {6, 2, 3, 3, 3, 3, "gc_3.png", true, {}, {{3, 3}}, 0},            // right: flipped
        {5, 1, 3, 3, 3, 3, "gc_1.png", false, {}, {{3, 3}}, 0},           // no row: file cell, idle
        {21, 2, 3, 3, 4, 6, "gc_1.png", false, {{3, 3}}, {{4, 6}}, 0},
        {25, 1, 3, 4, 7, 3, "gc_3.png", false, {{3, 4}}, {{7, 3}}, 0},  // left: not flipped
        {26, 2, 1, 5, 7, 5, "gc_3.png", false, {{1, 5}}, {{7, 5}}, 7},
        {27, 3, 1, 3, 2, 6, "gc_1.png", false, {{1, 3}}, {{2, 6}}, 22},
        {41, 5, 3, 3, 1, 5, "gc_1.png", false, {{3, 3}}, {{1, 5}}, 0},
        {41, 7, 3, 3, 7, 5, "gc_1.png", false, {{3, 3}}, {{7, 5}}, 0},
        {41, 1, 3, 3, 3, 5, "gc_1.png", false, {{3, 3}}, {{3, 5}}, 0},
        {42, 2, 4, 2, 4, 2, "gc_5.png", false, {}, {{4, 2}, {2, 1}, {2, 6}, {6, 3}}, 0},
        {42, 4, 4, 2, 1, 2, "gc_5.png", false, {}, {{1, 2}, {3, 1}, {3, 6}, {2, 4}}, 0},
        {43, 1, 7, 6, 4, 6, "gc_1.png", false, {{4, 7}, {7, 6}}, {{4, 6}}, 0},
        {15, 0, 6, 5, 6, 5, "gc_1.png", false, {}, {}, 1},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " entry " + std::to_string(c.entry));
        withRoom(c.room, {{"BLOCK_PLAYER", c.fileX, c.fileY}});
        GamePlayScene* p = reopen(c.room, c.entry);
        ASSERT_NE(p, nullptr);
        BirdClass* h = p->heroine();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->gridX, c.x);
        EXPECT_EQ(h->gridY, c.y);
        EXPECT_EQ(h->getLocalZOrder(), 23 - c.y);
        EXPECT_EQ(h->sprite->getFileName(), c.picture);
        // The sideways picture gc_3.png serves both directions, so the file name alone cannot tell
        // right from left; the flip does.
        EXPECT_EQ(h->sprite->isFlippedX(), c.flipped);
        EXPECT_EQ(h->markerLayout, c.marker);
        // Layout 0 means no marker, so the sprite must exist exactly when the number is not 0.
        EXPECT_EQ(h->marker != nullptr, c.marker != 0);
        for (auto [x, y] : c.freed) EXPECT_EQ(grid(p, x, y), 0) << "freed " << x << "," << y;
        for (auto [x, y] : c.blocked) EXPECT_EQ(grid(p, x, y), 1) << "blocked " << x << "," << y;
    }
}

// A start cell moved away from the file's cell was left free, so a block
// could slide onto the heroine.
TEST_F(BoardTest, ARelocatedHeroineBlocksHerCell) {
    withRoom(21, {{"BLOCK_PLAYER", 3, 3}, {"BLOCK_SQUARE_0", 7, 6}});
    GamePlayScene* p = open(21, 2);
    EXPECT_EQ(grid(p, 4, 6), 1);
    // The block leaves (7, 6) to the left: (6, 6) and (5, 6) are free and (4, 6) is hers, so the
    // limit is 2. With her cell left free it would slide further.
    EXPECT_EQ(board::slideLimit(p->collisionGrid, 7, 6, 1, 1, -1, 0), 2);  // stops on (5, 6), beside her
}

// Back through room 27's open secret door she starts on (2, 6), the cell the
// door's rule opens after the pieces stand: her cell stays blocked.
TEST_F(BoardTest, AStartCellOpenedByARoomRuleStaysBlockedUnderHer) {
    // Stored before the room opens, because the door's rule reads the key during the build.
    setKey("stage_21_2_secret_door", 1);
    withRoom(27, {{"BLOCK_PLAYER", 1, 3}, {"BLOCK_SQUARE_0", 2, 4}});
    GamePlayScene* p = open(27, 3);
    ASSERT_EQ(p->heroine()->gridX, 2);
    ASSERT_EQ(p->heroine()->gridY, 6);
    EXPECT_EQ(grid(p, 2, 6), 1);
    // From (2, 4) upwards (2, 5) is free and (2, 6) is hers, which leaves one step.
    EXPECT_EQ(board::slideLimit(p->collisionGrid, 2, 4, 1, 1, 0, 1), 1);  // stops on (2, 5), below her
}

struct PresetCase {
    int room;
    std::vector<std::pair<const char*, int>> keys;
    std::vector<std::pair<int, int>> blocked, freed;
};

TEST_F(BoardTest, RoomPresetsAndStoredKeysSetTheirCells) {
    // Rooms with stored keys appear twice, once without and once with them, so the same cells are
    // seen shut and open. In room 12 both keys free (6, 6), (1, 4) and (1, 5), while (2, 3)
    // becomes blocked.
    const std::vector<PresetCase> cases = {
        {4, {}, {{4, 5}, {5, 5}, {5, 6}, {5, 7}}, {{4, 4}}},
        {10, {}, {{2, 6}, {3, 6}, {3, 5}, {5, 5}, {5, 6}}, {{2, 5}}},
        {12, {}, {{2, 2}, {2, 5}, {6, 6}, {1, 4}, {1, 5}}, {}},
        {12, {{"stage_13_door", 1}, {"stage_13_water", 1}}, {{2, 3}}, {{6, 6}, {1, 4}, {1, 5}}},
        {13, {}, {{2, 5}, {2, 6}, {2, 7}, {3, 5}, {4, 5}}, {}},
        {13, {{"stage_13_denki", 1}}, {}, {{2, 5}, {2, 6}, {2, 7}, {3, 5}, {4, 5}}},
        {27, {}, {{5, 5}, {2, 6}}, {}},
        {27, {{"stage_21_2_rope", 1}, {"stage_21_2_secret_door", 1}}, {}, {{5, 5}, {2, 6}}},
        {39, {}, {{3, 5}, {3, 6}}, {}},
        {39, {{"stage_21_14_door_open", 1}}, {}, {{3, 5}, {3, 6}}},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        // Every key used in the table goes back to 0 first, so a case does not depend on what the
        // one before it stored.
        for (const char* k : {"stage_13_door", "stage_13_water", "stage_13_denki", "stage_21_2_rope",
                              "stage_21_2_secret_door", "stage_21_14_door_open"})
            setKey(k, 0);
        for (auto [k, v] : c.keys) setKey(k, v);
        // Room 39's walls come from its file; the key opens them after the pieces.
        std::vector<E> entries = {{"BLOCK_PLAYER", 7, 1}};
        // The comma joins both calls into one statement, so the if covers the pair. Splitting it
        // into two statements without braces would add the second wall to every room.
        if (c.room == 39) entries.push_back({"BLOCK_ZERO_0", 3, 5}), entries.push_back({"BLOCK_ZERO_0", 3, 6});
        withRoom(c.room, entries);
        GamePlayScene* p = reopen(c.room, 1);
        ASSERT_NE(p, nullptr);
        for (auto [x, y] : c.blocked) EXPECT_EQ(grid(p, x, y), 1) << "blocked " << x << "," << y;
        for (auto [x, y] : c.freed) EXPECT_EQ(grid(p, x, y), 0) << "freed " << x << "," << y;
    }
}

TEST_F(BoardTest, FixedLaddersStandOnTheirCells) {
    const struct {
        int room;
        std::vector<std::tuple<int, int, int>> ladders;  // x, y, number
    } cases[] = {{2, {{5, 4, 1}}}, {4, {{7, 4, 1}}}, {6, {{4, 4, 1}}}, {9, {{5, 2, 1}}},
                 {15, {{6, 6, 1}}}, {17, {{1, 6, 1}, {7, 6, 2}}}, {3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        withRoom(c.room, {{"BLOCK_PLAYER", 1, 1}});
        GamePlayScene* p = reopen(c.room);
        int standing = 0;
        // ladderGrid holds the ladder's number, 1 or 2, or 0 for none, so the count of non-zero
        // cells shows that no extra ladder stands anywhere.
        for (int v : p->ladderGrid) standing += v != 0;
        EXPECT_EQ(standing, static_cast<int>(c.ladders.size()));
        for (auto [x, y, n] : c.ladders) {
            EXPECT_EQ(p->ladderGrid[cell(x, y)], n);
            // Ladders are numbered from 1 but their arrays start at 0, hence n - 1 here and below.
            EXPECT_EQ(p->ladderPlaced[n - 1], 1);
            // The middle of the cell, with (4, 4) at (320, 618) and 90 to a cell. Room 17's first
            // ladder on (1, 6) comes to 320 - 270 = 50 and 618 + 180 = 798. The front and back
            // sprites share the spot.
            const engine::Vec2 at(320 + 90.0f * float(x - 4), 568 + 50 + 90.0f * float(y - 4));
            EXPECT_EQ(p->ladderSprites[n - 1]->getPosition(), at);
            EXPECT_EQ(p->ladderBackSprites[n - 1]->getPosition(), at);
        }
        // A ladder cell must stay open to walk on, so the grid holds 0 here although a ladder
        // stands on it.
        if (c.room == 15) { EXPECT_EQ(grid(p, 6, 6), 0); }
    }
}

// backZ is expected in placed cases only; the test does not look at it when the ladder is absent.
struct StoredCase {
    int room;
    const char *keyX, *keyY;
    int x, y;
    bool placed;
    int backZ;
};

TEST_F(BoardTest, StoredLaddersStandWhereTheyWereLeft) {
    const std::vector<StoredCase> cases = {
        {20, "stage_19_1_hashigo_X", "stage_19_1_hashigo_Y", 6, 4, true, 0},
        {19, "stage_19_0_hashigo_X", "stage_19_0_hashigo_Y", 3, 4, true, 4},
        // Row 5 and column 2: placed by the cell formula like every other room.
        {19, "stage_19_0_hashigo_X", "stage_19_0_hashigo_Y", 2, 5, true, 4},
        {26, "stage_21_1_hashigo_X_2", "stage_21_1_hashigo_Y_2", 5, 3, true, 0},
        {27, "stage_21_2_hashigo_X_1", "stage_21_2_hashigo_Y_1", 5, 3, true, 4},
        {28, "stage_21_3_hashigo_X_1", "stage_21_3_hashigo_Y_1", 3, 2, true, 0},
        {25, "stage_21_hashigo_X_1", "stage_21_hashigo_Y_1", 0, 5, false, 4},  // column 0: absent
        // Out of the board: not placed, no grid touched.
        {25, "stage_21_hashigo_X_1", "stage_21_hashigo_Y_1", 8, 2, false, 4},
        {20, "stage_19_1_hashigo_X", "stage_19_1_hashigo_Y", 3, 9, false, 4},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.keyX) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        // Clears the keys of every stored ladder, not just this room's, so the count of standing
        // ladders below comes from the case alone.
        for (const board::StoredLadder& l : board::kStoredLadders) setKey(l.columnKey, 0), setKey(l.rowKey, 0);
        setKey(c.keyX, c.x);
        setKey(c.keyY, c.y);
        // A wall under the ladder: the ladder's cell is free after the build.
        std::vector<E> entries = {{"BLOCK_PLAYER", 7, 7}};
        // A wall is added only for a cell on the board. For (0, 5), (8, 2) and (3, 9) the entry
        // itself would be a bad one and would log a line of its own.
        if (board::onBoard(c.x, c.y)) entries.push_back({"BLOCK_ZERO_0", c.x, c.y});
        withRoom(c.room, entries);
        LogCapture log;
        GamePlayScene* p = reopen(c.room, 1);
        ASSERT_NE(p, nullptr);
        // The ladder's number is read from the end of the key: a final 2 means ladder 2, while a
        // final 1 or a bare X means ladder 1.
        const int n = c.keyX[std::string(c.keyX).size() - 1] == '2' ? 2 : 1;
        int standing = 0;
        for (int v : p->ladderGrid) standing += v != 0;
        EXPECT_EQ(standing, c.placed ? 1 : 0);
        EXPECT_EQ(p->ladderPlaced[n - 1], c.placed ? 1 : 0);
        if (c.placed) {
            EXPECT_EQ(p->ladderGrid[cell(c.x, c.y)], n);
            // The wall from the room file was on this very cell, so a 0 proves that placing the
            // ladder opened it.
            EXPECT_EQ(grid(p, c.x, c.y), 0);
            const engine::Vec2 at(320 + 90.0f * float(c.x - 4), 618 + 90.0f * float(c.y - 4));
            EXPECT_EQ(p->ladderSprites[n - 1]->getPosition(), at);
            EXPECT_EQ(p->ladderBackSprites[n - 1]->getLocalZOrder(), c.backZ);
        } else {
            // A ladder that is not placed waits at this fixed position, whatever its keys hold.
            EXPECT_EQ(p->ladderSprites[n - 1]->getPosition(), engine::Vec2(140, 1636));
            // Column 0 is the normal state of a ladder never put down and needs no log line.
            // Column 8 or row 9 is a bad value, and the log must name its column key.
            if (c.x != 0) { EXPECT_TRUE(log.contains(c.keyX)) << "the bad cell is logged"; }
        }
    }
}

// Entries count from 1, and 2 to 8 are bad in turn: unknown type, wide block at column 7, tall
// block at row 7, column 0, no position_y, a string in place of a dict, and an unknown event.
// Entries 1 and 9 are good, so the bad ones must not stop the reading.
TEST_F(BoardTest, BadEntriesAreSkippedWithALineNamingFileAndEntry) {
    const std::string body =
        "<dict><key>type</key><string>BLOCK_PLAYER</string><key>position_x</key><integer>1</integer>"
        "<key>position_y</key><integer>1</integer></dict>"
        "<dict><key>type</key><string>BLOCK_SQUARE_1</string><key>position_x</key><integer>2</integer>"
        "<key>position_y</key><integer>2</integer></dict>"
        "<dict><key>type</key><string>BLOCK_RECTANGLE_WIDTH_0</string><key>position_x</key><integer>7</integer>"
        "<key>position_y</key><integer>2</integer></dict>"
        "<dict><key>type</key><string>BLOCK_RECTANGLE_HEIGHT_0</string><key>position_x</key><integer>4</integer>"
        "<key>position_y</key><integer>7</integer></dict>"
        "<dict><key>type</key><string>BLOCK_SQUARE_0</string><key>position_x</key><integer>0</integer>"
        "<key>position_y</key><integer>3</integer></dict>"
        "<dict><key>type</key><string>BLOCK_SQUARE_0</string><key>position_x</key><integer>3</integer></dict>"
        "<string>BLOCK_SQUARE_0</string>"
        "<dict><key>type</key><string>EVENT_21</string><key>position_x</key><integer>5</integer>"
        "<key>position_y</key><integer>5</integer></dict>"
        "<dict><key>type</key><string>BLOCK_SQUARE_0</string><key>position_x</key><integer>5</integer>"
        "<key>position_y</key><integer>5</integer></dict>";
    overrideAsset("Stage_4.plist", front_test::plistArray(body));
    LogCapture log;
    GamePlayScene* p = open(3);
    ASSERT_NE(p, nullptr);
    // The heroine and the last square remain, and the column check on the next line shows that the
    // square is entry 9.
    EXPECT_EQ(kinds(p), (std::vector<int>{98064, 0}));
    EXPECT_EQ(p->boardPieces.at(1)->gridX, 5);
    // The character after the number is part of the search, so that entry 2 could not be matched
    // by a line about entry 20. Both forms of the message count.
    for (int entry = 2; entry <= 8; ++entry)
        EXPECT_TRUE(log.contains("Stage_4.plist entry " + std::to_string(entry) + ":") ||
                    log.contains("Stage_4.plist entry " + std::to_string(entry) + " ("))
            << entry;
    EXPECT_TRUE(log.contains("unknown type \"BLOCK_SQUARE_1\""));
    EXPECT_TRUE(log.contains("column 7"));
    EXPECT_TRUE(log.contains("row 7"));
    // Nothing of the skipped entries blocks a cell.
    EXPECT_EQ(grid(p, 2, 2), 0);
    // The first half of the wide block would have fitted here, and likewise the tall one at (4,
    // 7). A piece that sticks out is dropped whole, so neither half may block.
    EXPECT_EQ(grid(p, 7, 2), 0);
    EXPECT_EQ(grid(p, 4, 7), 0);
}

TEST_F(BoardTest, AMissingOrMalformedRoomFileOpensAnEmptyWalledBoard) {
    // An empty file stands for a missing one: the room files exist in the
    // asset folder, and the reader treats both alike.
    for (const char* bytes : {"", "<plist><array><dict></plist>", "<?xml version=\"1.0\"?><plist><dict></dict></plist>"}) {
        SCOPED_TRACE(*bytes ? bytes : "(empty)");
        // Stage_6.plist belongs to room 5 and Stage_4.plist to room 3; the number in the file name
        // is not the room index.
        overrideAsset("Stage_6.plist", bytes);
        LogCapture log;
        GamePlayScene* p = reopen(5);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->boardPieces.empty());
        EXPECT_TRUE(log.contains("Stage_6.plist is missing, unreadable or empty"));
        EXPECT_TRUE(log.contains("Stage_6.plist has no heroine"));
        // The ring is there without any room file, so pieces on an empty board still have an edge
        // to stop them.
        for (int i = 1; i <= 7; ++i) {
            EXPECT_EQ(grid(p, 0, i), 1);
            EXPECT_EQ(grid(p, 8, i), 1);
            EXPECT_EQ(grid(p, i, 0), 1);
            EXPECT_EQ(grid(p, i, 8), 1);
        }
        for (int x = 1; x <= 7; ++x)
            for (int y = 1; y <= 7; ++y) EXPECT_EQ(grid(p, x, y), 0);
    }
}

TEST_F(BoardTest, ARoomFileOverTheEntryLimitOpensAnEmptyWalledBoard) {
    // The heroine, then spots on the free cells, as many as each case asks.
    auto entries = [](std::size_t count) {
        // Both remainders run from 0 to 5, so spots land on columns and rows 2 to 7 and never on
        // the heroine at (1, 1). After 36 spots the cells repeat, which is fine because spots
        // block nothing.
        std::vector<E> out{{"BLOCK_PLAYER", 1, 1}};
        while (out.size() < count) out.push_back({"EVENT_01", 2 + int(out.size() % 6), 2 + int(out.size() / 6 % 6)});
        return out;
    };
    const std::string limit = std::to_string(board::kMaxRoomEntries);
    struct Case {
        std::size_t entries;
        bool refused;
    };
    // The limit itself must still be accepted and one more refused; 5000 shows that a count far
    // beyond it is handled in the same way.
    for (const Case c : {Case{board::kMaxRoomEntries, false}, Case{board::kMaxRoomEntries + 1, true},
                         Case{5000, true}}) {
        SCOPED_TRACE(c.entries);
        withRoom(5, entries(c.entries));
        LogCapture log;
        GamePlayScene* p = reopen(5);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->boardPieces.empty(), c.refused);
        // Counted rather than just found: a refusal logs exactly one line with the real number of
        // entries, and an accepted file logs none.
        EXPECT_EQ(log.count("Stage_6.plist has " + std::to_string(c.entries) + " entries, over the limit of " + limit),
                  c.refused ? 1u : 0u);
        if (c.refused) {
            // A refused file leaves nothing half built: no pieces, no block list and no blocked
            // inner cell, not even the heroine's.
            EXPECT_TRUE(p->stageBlockList.empty());
            for (int x = 1; x <= 7; ++x)
                for (int y = 1; y <= 7; ++y) EXPECT_EQ(grid(p, x, y), 0);
        } else {
            EXPECT_EQ(p->boardPieces.size(), c.entries);
        }
    }
}

TEST_F(BoardTest, ARoomWithoutHerOpensAndTouchesFindNoHeroine) {
    withRoom(5, {{"BLOCK_SQUARE_0", 3, 3}, {"EVENT_01", 4, 4}});
    LogCapture log;
    GamePlayScene* p = openReady(5);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(log.contains("Stage_6.plist has no heroine"));
    EXPECT_EQ(p->heroine(), nullptr);
    // A touch on the block and on the spot does nothing and does not crash.
    for (BirdClass* b : p->boardPieces) {
        p->touchBlock(centreOf(b));
        EXPECT_EQ(p->draggedPiece, nullptr);
        EXPECT_EQ(p->touchKind, 0);
    }
    // Runs the scene on for a second, so that anything the touches had started without a heroine
    // would show up here.
    harness->advanceSeconds(1);
}

// The heroine was found as the first child tagged 98064: any other node with
// that tag hid her.
TEST_F(BoardTest, TheHeroineIsFoundAmongThePiecesNotByNodeTag) {
    withRoom(5, {{"BLOCK_SQUARE_0", 3, 3}, {"BLOCK_PLAYER", 2, 2}});
    GamePlayScene* p = open(5);
    ASSERT_NE(p, nullptr);
    BirdClass* h = p->boardPieces.at(1);
    // Same tag as the heroine but not a piece: a search through the child nodes could return this
    // sprite, one through boardPieces cannot.
    p->addChild(engine::Sprite::create("gc_1.png"), 0, play::kPlayerTag);
    p->reorderChild(h, 30);  // behind the stray node in child order
    EXPECT_EQ(p->heroine(), h);
    EXPECT_EQ(p->findPiece(play::kSquareBlockTag), p->boardPieces.at(0));
    // A kind that no piece has gives null, so callers have to check the result.
    EXPECT_EQ(p->findPiece(101), nullptr);
}

TEST(BoardRulesTable, RoomFilesAgreeWithTheRoomTable) {
    int rooms = 0;
    for (int i = 0; i < play::kRoomCount; ++i) {
        const play::RoomInfo* info = play::roomInfo(i);
        // Room numbers have gaps, and an index without a room gives null.
        if (!info) continue;
        ++rooms;
        const board::RoomFile* f = board::roomFileNamed(info->stageFile);
        ASSERT_NE(f, nullptr) << info->stageFile;
        EXPECT_EQ(f->room, i);
        EXPECT_EQ(f->roomCode, info->roomCode);
    }
    // Every room found its own row above, and no two can share one because the row's room must
    // equal i. Equal counts therefore mean that no row is left over without a room.
    EXPECT_EQ(rooms, static_cast<int>(std::size(board::kRoomFiles)));
}

TEST(BoardRulesTable, TypeNamesMatchExactly) {
    // The kind cannot be worked out from the number in the name by one formula: EVENT_19 is 119,
    // but EVENT_20 is 123 because 120 belongs to EVENT_HASIGO, and EVENT_31 to EVENT_50 run from
    // 301 to 320. A missing zero, an extra zero or lower case makes a name unknown.
    const struct {
        const char* name;
        int kind;  // -1: unknown
    } cases[] = {{"EVENT_01", 101}, {"EVENT_19", 119}, {"EVENT_20", 123}, {"EVENT_31", 301}, {"EVENT_50", 320},
                 {"EVENT_1", -1},   {"EVENT_21", -1},  {"EVENT_30", -1},  {"EVENT_51", -1},  {"event_01", -1},
                 {"EVENT_001", -1}, {"BLOCK_ZERO_0", 95}, {"EVENT_HASIGO", 120}, {"EVENT_TOROKKO_01", 121},
                 {"", -1}};
    for (const auto& c : cases) {
        const auto t = board::pieceType(c.name);
        EXPECT_EQ(t ? t->kind : -1, c.kind) << c.name;
    }
}

}  // namespace
}  // namespace play_test
