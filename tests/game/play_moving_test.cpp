// Moving on the board: the drag steps and their limits, the drag end's
// snap, count, sounds and grid, the exits and doors, the ladders and the
// cart, with a seeded random-drag sweep over every room.

#include <random>
#include <set>

#include "engine/core/Harness.h"
#include "engine/services/Texture.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play_fixture.h"
#include "scenes/EndingScenes.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Drags pieces on a 7 by 7 board by real touches. Cell (x, y) has its lower left corner at (5 + 90
// * (x - 1), 180 + 90 * y), so (3, 4) is at (185, 540). In the grid 1 is a taken cell and 0 a free
// one; a drag moves the picture, and the release settles the cell, the grid and the move count.
class PlayMoving : public PlayTest {
protected:
    // A room entered by a door with its board open and empty.
    GamePlayScene* board(int room) {
        GamePlayScene* p = openReady(room);
        // Empties the grid of the room's own obstacles, so that what blocks a drag is just what
        // the test puts there.
        for (int x = 1; x <= 7; ++x)
            for (int y = 1; y <= 7; ++y) p->setGridCell(x, y, 0);
        return p;
    }
    // A piece placed and its cells marked, as the board building does.
    static BirdClass* place(GamePlayScene* p, int kind, int x, int y) {
        BirdClass* piece = addPiece(p, kind, x, y);
        // A piece's gridX and gridY name its lower left cell. A wide block at (2, 3) also takes
        // (3, 3), a tall one at (5, 2) also takes (5, 3).
        for (int i = 0; i < (kind == play::kWideBlockTag ? 2 : 1); ++i)
            for (int j = 0; j < (kind == play::kTallBlockTag ? 2 : 1); ++j) p->setGridCell(x + i, y + j, 1);
        return piece;
    }
    // Down on the piece, moves along `delta` in four steps, no release.
    void hold(const BirdClass* piece, Vec2 delta) {
        const Vec2 from = centreOf(piece);
        harness->touchDown(from);
        // Moves in quarters, so a drag of 44 arrives at 11, 22, 33 and 44. The first step is still
        // inside the 12-point dead zone, and the last one is the full distance.
        for (int i = 1; i <= 4; ++i) harness->touchMove(from + delta * (float(i) / 4));
    }
    void dragBy(const BirdClass* piece, Vec2 delta) {
        hold(piece, delta);
        harness->touchUp(centreOf(piece) + delta);
    }
    static Vec2 corner(int x, int y) { return BirdClass::cornerFor(play::kPlayerTag, x, y); }
    std::size_t effects(const std::string& file) const {
        std::size_t n = 0;
        for (const auto& c : audio->calls())
            if (c.name == "playEffect" && c.file == file) ++n;
        return n;
    }
};

// --- drag limits ---------------------------------------------------------------

struct LimitCase {
    // One drag held against a limit. The blocked cells come on top of the piece's own, and stop is
    // the picture's lower left corner before any release.
    const char* name;
    int kind, x, y;
    std::vector<std::pair<int, int>> blocked;
    Vec2 delta;
    Vec2 stop;  // where the picture stops
};
class PlayDragLimit : public PlayMoving, public ::testing::WithParamInterface<LimitCase> {};
// The stop is the last free cell's corner plus 2 points in the drag's direction. The heroine going
// left from column 3 with column 2 taken stops at 185 - 2 = 183. A wide block going right ends in
// column 6, since its second half fills column 7: 455 + 2 = 457. The square block's 100 points
// stay within its free run, so they are not cut: 185 - 100 = 85.
const LimitCase kLimits[] = {
    {"heroineLeft", play::kPlayerTag, 3, 4, {{2, 4}}, Vec2(-300, 0), Vec2(183, 540)},
    {"heroineRight", play::kPlayerTag, 3, 4, {{2, 4}}, Vec2(600, 0), Vec2(547, 540)},
    {"heroineUp", play::kPlayerTag, 3, 4, {{3, 6}}, Vec2(0, 600), Vec2(185, 632)},
    {"heroineDown", play::kPlayerTag, 3, 4, {}, Vec2(0, -600), Vec2(185, 268)},
    {"squareWithinRun", play::kSquareBlockTag, 3, 4, {}, Vec2(-100, 0), Vec2(85, 540)},
    {"wideLeft", play::kWideBlockTag, 2, 3, {}, Vec2(-300, 0), Vec2(3, 450)},
    {"wideRight", play::kWideBlockTag, 2, 3, {}, Vec2(600, 0), Vec2(457, 450)},
    {"wideUpBlockedOverItsRightCell", play::kWideBlockTag, 2, 3, {{3, 5}}, Vec2(0, 400), Vec2(95, 542)},
    {"tallRightBlockedAtItsTop", play::kTallBlockTag, 5, 2, {{6, 3}}, Vec2(300, 0), Vec2(367, 360)},
    {"tallUp", play::kTallBlockTag, 5, 2, {}, Vec2(0, 800), Vec2(365, 722)},
};

}  // namespace

TEST_P(PlayDragLimit, StopsTwoPointsPastTheLastFreeCell) {
    const LimitCase& c = GetParam();
    GamePlayScene* p = board(5);
    // Block cases still get a heroine, parked in the corner where none of these drags reach.
    if (c.kind != play::kPlayerTag) place(p, play::kPlayerTag, 7, 7);
    BirdClass* piece = place(p, c.kind, c.x, c.y);
    // These cells are marked without any piece standing on them, so the limit has to come from the
    // grid.
    for (auto [x, y] : c.blocked) p->setGridCell(x, y, 1);
    // Held without a release, because the snap would hide where the drag itself stopped.
    hold(piece, c.delta);
    EXPECT_EQ(piece->sprite->getPosition(), c.stop);
}

INSTANTIATE_TEST_SUITE_P(Footprints, PlayDragLimit, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Halves round away from zero, so 45 points left of a corner still snaps
// back and 46 do not.
struct SnapCase {
    // A sideways release from column 3, with the column it must end in and the moves it must
    // count.
    float dx;
    int column;
    int moves;
};
class PlaySnap : public PlayMoving, public ::testing::WithParamInterface<SnapCase> {};
// Measured from column 1's corner at 5: +45 gives 230, or 2.5 cells, which rounds to 3 and so to
// column 4. -45 gives 140, or 1.5 cells, which rounds to 2 and stays in column 3; -46 falls just
// below and goes to column 2. Crossing two columns in one drag still counts as one move.
const SnapCase kSnaps[] = {{44, 3, 0}, {45, 4, 1}, {-44, 3, 0}, {-45, 3, 0}, {-46, 2, 1}, {134, 4, 1}, {135, 5, 1}};
}  // namespace

TEST_P(PlaySnap, ReleasedNearACellSnapsToIt) {
    const SnapCase& c = GetParam();
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    dragBy(hero, Vec2(c.dx, 0));
    EXPECT_EQ(hero->gridX, c.column);
    EXPECT_EQ(hero->sprite->getPosition(), corner(c.column, 4));
    // A release back on the starting cell is not a move, and the move-counting rooms depend on
    // that.
    EXPECT_EQ(p->moveCount, c.moves);
    EXPECT_EQ(p->lastDragMoved, c.moves);
    // The cell under the piece must be marked in both outcomes; freeing the old cell and not
    // marking it again would let blocks slide through her.
    EXPECT_EQ(p->gridAt(c.column, 4), 1);
    if (c.column != 3) {
        EXPECT_EQ(p->gridAt(3, 4), 0);
    }
    EXPECT_EQ(p->lastDragX, static_cast<int>(corner(c.column, 4).x));
    // The order falls as the row rises, so pieces lower on the board are drawn in front: row 4
    // gives 18.
    EXPECT_EQ(hero->getLocalZOrder(), 22 - 4);
}

INSTANTIATE_TEST_SUITE_P(Distances, PlaySnap, ::testing::ValuesIn(kSnaps));

TEST_F(PlayMoving, TheAxisIsChosenVerticalFirstAndHeldForTheTouch) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    const Vec2 from = centreOf(hero);
    harness->touchDown(from);
    harness->touchMove(from + Vec2(10, 10));  // inside the dead zone
    EXPECT_EQ(p->dragAxis, 0);
    harness->touchMove(from + Vec2(30, 13));  // both past 12: vertical wins
    EXPECT_EQ(p->dragAxis, 2);
    // Only the vertical part is applied: 540 + 13 = 553, while x stays on the column's 185.
    EXPECT_EQ(hero->sprite->getPosition(), Vec2(185, 553));
    harness->touchMove(from + Vec2(200, 13));  // sideways later: still vertical
    EXPECT_EQ(hero->sprite->getPosition(), Vec2(185, 553));
    harness->touchUp(from + Vec2(200, 13));
    // 13 points are less than half a cell, so the release returns her to (3, 4), and the axis is
    // reset for the next touch to choose anew.
    EXPECT_EQ(hero->gridX, 3);
    EXPECT_EQ(hero->gridY, 4);
    EXPECT_EQ(p->dragAxis, 0);
}

TEST_F(PlayMoving, TheHeroineFacesTheWaySheWalks) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    const Vec2 from = centreOf(hero);
    harness->touchDown(from);
    harness->touchMove(from + Vec2(40, 0));
    EXPECT_EQ(p->playerFacing, 1);
    EXPECT_TRUE(hero->sprite->isFlippedX());
    EXPECT_EQ(hero->sprite->getFileName(), "gc_3.png");
    // The pointer is still right of where it went down but has moved left since the last step, so
    // the facing follows the step and not the total distance.
    harness->touchMove(from + Vec2(20, 0));
    EXPECT_EQ(p->playerFacing, 2);
    EXPECT_FALSE(hero->sprite->isFlippedX());
    harness->touchMove(from + Vec2(19.5f, 0));  // under a point: no turn
    EXPECT_EQ(p->playerFacing, 2);
    harness->touchUp(from + Vec2(19.5f, 0));
}

// A picture left off its cell (a release refused while the board was shut)
// must not carry the piece past its free run nor off the board.
TEST_F(PlayMoving, AnOffGridStartStaysInsideTheFreeRun) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    p->setGridCell(4, 4, 1);
    // 44 off the corner plus a drag of 30 makes 74, which by rounding alone would be column 4.
    // That cell is taken, so the free run has to limit the result to column 3.
    hero->sprite->setPosition(corner(3, 4) + Vec2(44, 0));
    dragBy(hero, Vec2(30, 0));
    EXPECT_EQ(hero->gridX, 3);
    EXPECT_EQ(hero->sprite->getPosition(), corner(3, 4));
    EXPECT_EQ(p->gridAt(4, 4), 1);
    EXPECT_EQ(p->gridAt(3, 4), 1);

    // Off the grid sideways, then dragged up: it keeps its column.
    hero->sprite->setPosition(corner(3, 4) + Vec2(-60, 0));
    // At 60 left of its corner the picture rounds to column 2. With (2, 6) taken, a drag judged in
    // that column would stop at row 5; reaching row 6 shows that the piece's own column was used.
    p->setGridCell(2, 6, 1);
    dragBy(hero, Vec2(0, 200));
    EXPECT_EQ(hero->gridX, 3);
    EXPECT_EQ(hero->gridY, 6);
}

TEST_F(PlayMoving, HugeMovesAndMovesOutOfTheWindowEndOnTheBoard) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    // Right, left, up and down far past the edges. The last move on each axis goes left and down,
    // which is why she ends at (1, 1).
    for (Vec2 d : {Vec2(1e9f, 0), Vec2(-1e9f, 0), Vec2(0, 1e9f), Vec2(0, -5000)}) {
        dragBy(hero, d);
        EXPECT_GE(hero->gridX, 1);
        EXPECT_LE(hero->gridX, 7);
        EXPECT_GE(hero->gridY, 1);
        EXPECT_LE(hero->gridY, 7);
        harness->advanceSeconds(0.6);
    }
    EXPECT_EQ(hero->gridX, 1);
    EXPECT_EQ(hero->gridY, 1);
}

TEST_F(PlayMoving, ASecondFingerReleaseDoesNotEndTheDrag) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    const Vec2 from = centreOf(hero);
    harness->touchDown(from, 0);
    harness->touchMove(from + Vec2(100, 0), 0);
    // A second finger goes down and up elsewhere while the first still holds the piece. Ending the
    // drag on that release would snap and count too early.
    harness->touchDown(Vec2(500, 500), 1);
    harness->touchUp(Vec2(500, 500), 1);
    EXPECT_EQ(hero->sprite->getPosition(), corner(3, 4) + Vec2(100, 0));
    EXPECT_EQ(p->moveCount, 0);
    harness->touchUp(from + Vec2(100, 0), 0);
    EXPECT_EQ(hero->gridX, 4);
    EXPECT_EQ(p->moveCount, 1);
}

TEST_F(PlayMoving, ABlockDragMovesItsWholeFootprint) {
    GamePlayScene* p = board(5);
    place(p, play::kPlayerTag, 7, 7);
    BirdClass* wide = place(p, play::kWideBlockTag, 2, 3);
    dragBy(wide, Vec2(90, 0));
    EXPECT_EQ(wide->gridX, 3);
    // The old and new footprints share (3, 3). The old cells have to be cleared before the new
    // ones are marked, or the shared cell would end up free under the block.
    EXPECT_EQ(p->gridAt(2, 3), 0);
    EXPECT_EQ(p->gridAt(3, 3), 1);
    EXPECT_EQ(p->gridAt(4, 3), 1);
    EXPECT_EQ(wide->getLocalZOrder(), 23 - 3);  // wide blocks keep theirs
    BirdClass* tall = place(p, play::kTallBlockTag, 6, 1);
    dragBy(tall, Vec2(0, 180));
    EXPECT_EQ(tall->gridY, 3);
    EXPECT_EQ(p->gridAt(6, 1), 0);
    EXPECT_EQ(p->gridAt(6, 2), 0);
    EXPECT_EQ(p->gridAt(6, 3), 1);
    EXPECT_EQ(p->gridAt(6, 4), 1);
    EXPECT_EQ(effects("mudai.mp3"), 0u);  // only the heroine lands with a sound
}

TEST_F(PlayMoving, LandingSoundsRearmAfterTheirDelay) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    dragBy(hero, Vec2(90, 0));
    // Lands again before the sound is re-armed: this landing is silent but still counts, so the
    // move count ends at 3 with two sounds.
    dragBy(hero, Vec2(90, 0));
    EXPECT_EQ(effects("mudai.mp3"), 1u);
    harness->advanceSeconds(0.5);
    dragBy(hero, Vec2(-90, 0));
    EXPECT_EQ(effects("mudai.mp3"), 2u);
    EXPECT_EQ(p->moveCount, 3);
}

TEST_F(PlayMoving, SnowAfterPlainFloorPlaysAtOnce) {
    GamePlayScene* p = board(11);
    BirdClass* hero = place(p, play::kPlayerTag, 5, 5);
    dragBy(hero, Vec2(0, -90));  // (5, 4): plain
    EXPECT_EQ(effects("mudai.mp3"), 1u);
    // A plain landing leaves state 2, from which a snow landing can still play although the plain
    // sound is waiting to be re-armed. The snow landing then leaves 0.
    EXPECT_EQ(p->landingSoundState, 2);
    dragBy(hero, Vec2(0, -90));  // (5, 3): snow, within the re-arm time
    EXPECT_EQ(effects("snow-seize1.mp3"), 1u);
    EXPECT_EQ(p->landingSoundState, 0);
}

TEST_F(PlayMoving, AReleaseWithTheBoardShutLeavesThePieceOffTheGrid) {
    GamePlayScene* p = board(5);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    hold(hero, Vec2(100, 0));
    // Shutting the board between the last move and the release makes the release do nothing: the
    // cell stays 3 while the picture remains 100 points off. An off-grid start like this is what
    // the free-run test above sets up by hand.
    p->touchEnabled = false;
    harness->touchUp(centreOf(hero));
    EXPECT_EQ(hero->gridX, 3);
    EXPECT_EQ(hero->sprite->getPosition(), corner(3, 4) + Vec2(100, 0));
}

TEST_F(PlayMoving, AnOpenCloseUpIsClosedByADragThatStillEnds) {
    GamePlayScene* p = board(0);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    play::openCloseUp(*p, "g_s1_1.png", Vec2(390, 728));
    // One drag has to do both: remove the close-up and still finish as a move to row 3.
    dragBy(hero, Vec2(0, -90));
    EXPECT_EQ(p->getChildByTag(play::kCloseUpTag), nullptr);
    EXPECT_EQ(hero->gridY, 3);

    // Room 2's own script keeps it.
    GamePlayScene* q = board(2);
    BirdClass* her = place(q, play::kPlayerTag, 3, 4);
    play::openCloseUp(*q, "g_s1_1.png", Vec2(390, 728));
    dragBy(her, Vec2(0, -90));
    EXPECT_NE(q->getChildByTag(play::kCloseUpTag), nullptr);
}

// The exit window after room 2's switch: the exit test runs before the move
// puzzle, so the move that closes the exit still clears the room when it
// lands on the exit.
TEST_F(PlayMoving, RoomTwoExitWindowIsTwoMovesTheSecondLandingOnTheExit) {
    GamePlayScene* p = board(2);
    BirdClass* hero = place(p, play::kPlayerTag, 4, 4);
    // Sets by hand the state after the switch, with the count at 0 because the window is measured
    // in moves from there.
    p->stageState[4] = 1;
    p->exitOpen = 1;
    p->moveCount = 0;
    dragBy(hero, Vec2(180, 0));  // (6, 4)
    EXPECT_EQ(p->exitOpen, 1);
    dragBy(hero, Vec2(0, -180));  // (6, 2), the exit, on the second move
    EXPECT_EQ(p->clearStarted, 1);
    // Clearing leaves exitOpen at 2, not at the 0 of a shut exit, and the closing sound must not
    // play.
    EXPECT_EQ(p->exitOpen, 2);
    EXPECT_EQ(effects("crash09.wav"), 0u);

    GamePlayScene* q = board(2);
    BirdClass* her = place(q, play::kPlayerTag, 4, 4);
    q->stageState[4] = 1;
    q->exitOpen = 1;
    dragBy(her, Vec2(180, 0));
    harness->advanceSeconds(0.5);
    dragBy(her, Vec2(0, 90));  // the second move elsewhere closes it
    EXPECT_EQ(q->exitOpen, 0);
    EXPECT_EQ(effects("crash09.wav"), 1u);
    // From (6, 5) down three rows to the same exit cell. It was the window that allowed the clear,
    // not the cell alone.
    dragBy(her, Vec2(0, -270));  // (6, 2) now does nothing
    EXPECT_EQ(q->clearStarted, 0);
}

// Room 15's switch goes off at the third counted move after the tap, whether
// the heroine or a block made the moves.
namespace {
// The letters of moves are taken in order, one drag each; the loop reads exactly three.
struct SwitchMovesCase {
    const char* name;
    const char* moves;  // 'h' the heroine, 'b' the block
};
class Room15SwitchMoves : public PlayMoving, public ::testing::WithParamInterface<SwitchMovesCase> {};
const SwitchMovesCase kSwitchMoves[] = {
    {"heroineOnly", "hhh"},
    {"blocksOnly", "bbb"},
    {"heroineThenBlocks", "hbb"},
    {"blocksThenHeroine", "bbh"},
};
}  // namespace

TEST_P(Room15SwitchMoves, OffAtTheThirdMove) {
    const SwitchMovesCase& c = GetParam();
    GamePlayScene* p = board(15);
    BirdClass* hero = place(p, play::kPlayerTag, 2, 3);
    BirdClass* block = place(p, play::kSquareBlockTag, 5, 5);
    ASSERT_NE(p->roomSprites[7], nullptr);
    // As the tap on the switch leaves the room.
    p->exitOpen = 1;
    p->stageState[1] = 1;
    // The switch counts moves from the tap, so any earlier count has to be gone.
    p->moveCount = 0;
    p->roomSprites[2]->setOpacity(0);
    p->roomSprites[7]->setOpacity(255);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Checked before each of the three moves, so a switch that goes off a move early fails
        // here.
        EXPECT_EQ(p->exitOpen, 1);
        BirdClass* piece = c.moves[i] == 'h' ? hero : block;
        const int x = piece->gridX;
        // Goes right, left, right, which keeps either piece near its start. With "hbb" the heroine
        // goes from column 2 to 3, then the block from 5 to 4 and back to 5.
        dragBy(piece, Vec2(i % 2 == 0 ? 90 : -90, 0));
        harness->advanceSeconds(0.6);
        // A drag that ended in its starting column would not count, and the three-move claim would
        // then be tested with fewer moves.
        ASSERT_NE(piece->gridX, x);
    }
    EXPECT_EQ(p->moveCount, 3);
    EXPECT_EQ(p->exitOpen, 0);
    EXPECT_EQ(p->stageState[1], 0);
    // The two pictures swap back: 2 is visible again and 7 hidden, the reverse of what was set
    // above.
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 255);
    EXPECT_EQ(p->roomSprites[7]->getOpacity(), 0);
    EXPECT_EQ(p->roomSprites[7]->getFileName(), "sd12_5_3_3.png");
    EXPECT_EQ(p->roomSprites[5]->getFileName(), "g_s12_5d.png");
    EXPECT_EQ(effects("crash09.wav"), 1u);
    dragBy(hero, Vec2(0, 90));  // a fourth move changes nothing more
    EXPECT_EQ(effects("crash09.wav"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pieces, Room15SwitchMoves, ::testing::ValuesIn(kSwitchMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// Room 1's moving gap opens its cell only when no block stands in it: a block
// pushed into the gap keeps its cell when the gap comes round to it again.
TEST_F(PlayMoving, RoomOneGapNeverOpensACellUnderABlock) {
    GamePlayScene* p = board(1);
    BirdClass* hero = place(p, play::kPlayerTag, 2, 2);
    place(p, play::kSquareBlockTag, 6, 5);
    // The gap runs through four phases in row 5: 1 on column 6, 2 on column 7, 3 on column 6 again
    // and 4 on column 5, then back to 1. Each counted move advances the phase.
    p->stageState[4] = 2;         // the next counted move makes it 3: the gap on (6, 5)
    dragBy(hero, Vec2(90, 0));    // (3, 2)
    ASSERT_EQ(p->stageState[4], 3);
    // The gap's turn on (6, 5) has come, but opening it would let another piece be dragged onto
    // the block.
    EXPECT_EQ(p->gridAt(6, 5), 1) << "the block's cell was opened";
    EXPECT_EQ(p->gridAt(5, 5), 1);
    EXPECT_EQ(p->gridAt(7, 5), 1);
    // With the block gone the gap opens as before.
    p->stageState[4] = 2;
    p->setGridCell(6, 5, 0);
    // The heroine was placed first, so index 1 is the block. Both its entry and its mark have to
    // go, as the gap looks for a piece standing there.
    p->boardPieces.eraseObject(p->boardPieces.at(1));
    dragBy(hero, Vec2(90, 0));    // (4, 2)
    EXPECT_EQ(p->gridAt(6, 5), 0);
}

// A block that leaves row 5 after the gap moved on from under it opens only
// the gap's cell: the cell it leaves closes behind it, and the gap itself
// moves only at the heroine's next drag.
TEST_F(PlayMoving, RoomOneBlockLeavingRowFiveOpensOnlyTheGapsCell) {
    GamePlayScene* p = board(1);
    BirdClass* hero = place(p, play::kPlayerTag, 2, 2);
    BirdClass* block = place(p, play::kSquareBlockTag, 6, 5);  // in the gap, where the room starts it
    // Shuts the other two cells of the gap's path, because board() left the whole row open.
    p->setGridCell(5, 5, 1);
    p->setGridCell(7, 5, 1);
    p->stageState[4] = 1;
    dragBy(hero, Vec2(90, 0));  // (3, 2); the gap moves on to (7, 5)
    ASSERT_EQ(p->stageState[4], 2);
    ASSERT_EQ(p->gridAt(7, 5), 0);
    // The gap has left column 6, but the block still stands there, so its cell stays marked.
    ASSERT_EQ(p->gridAt(6, 5), 1);

    dragBy(block, Vec2(0, -90));  // (6, 4)
    ASSERT_EQ(block->gridY, 4);
    // The block's move advances the phase to 3, yet the open cell remains (7, 5). Phase and open
    // cell can therefore differ until the heroine moves.
    EXPECT_EQ(p->stageState[4], 3);
    EXPECT_EQ(p->gridAt(6, 5), 1) << "the cell the block left stayed open";
    EXPECT_EQ(p->gridAt(7, 5), 0);
    EXPECT_EQ(p->gridAt(5, 5), 1);
    EXPECT_EQ(p->gridAt(6, 4), 1);

    dragBy(hero, Vec2(90, 0));  // (4, 2): phase 4, the gap on (5, 5)
    EXPECT_EQ(p->gridAt(5, 5), 0);
    EXPECT_EQ(p->gridAt(6, 5), 1);
    EXPECT_EQ(p->gridAt(7, 5), 1);
    dragBy(hero, Vec2(90, 0));  // (5, 2): phase 1, the gap on (6, 5)
    ASSERT_EQ(p->gridAt(6, 5), 0);

    // Into the gap and out again: the gap's own cell opens behind it.
    dragBy(block, Vec2(0, 90));
    ASSERT_EQ(block->gridY, 5);
    EXPECT_EQ(p->gridAt(6, 5), 1);
    EXPECT_EQ(p->gridAt(5, 5), 1);
    EXPECT_EQ(p->gridAt(7, 5), 1);
    dragBy(block, Vec2(0, -90));
    ASSERT_EQ(block->gridY, 4);
    // The block has left the cell where the gap stands, so it opens; before, on leaving a cell the
    // gap had moved away from, it closed. The heroine has not moved in between, so the gap is
    // still on column 6.
    EXPECT_EQ(p->gridAt(6, 5), 0);
    EXPECT_EQ(p->gridAt(5, 5), 1);
    EXPECT_EQ(p->gridAt(7, 5), 1);
}

// --- exits and doors -------------------------------------------------------------

namespace {
// One door: its room and cell, the room it leads to, the entrance number given there, and a sample
// of the textures it removes together with their total.
struct DoorCase {
    int room, x, y;
    int destination;
    int entry;
    const char* texture;  // one of the textures removed (null: none)
    std::size_t textureCount;
};
const DoorCase kDoors[] = {
    {12, 6, 6, 13, 1, "s14_w6.png", 6},
    {13, 6, 2, 12, play::kEntryUnchanged, "sd13b_3.png", 9},
    {24, 4, 1, 21, play::kEntryUnchanged, "g_s15_5_5.png", 11},
    {27, 6, 1, 29, 1, "g21_2a.png", 4},
    {27, 1, 3, 26, 2, "g_z_11.png", 3},
    {31, 4, 6, 32, 1, "es_2_w6.png", 8},
    {39, 6, 1, 38, 2, "s_e4.png", 4},
    {41, 7, 6, 42, 5, nullptr, 0},
    {42, 2, 1, 41, 5, "g_s22_13b.png", 16},
    {44, 2, 7, 43, 1, "g_s24_7.png", 10},
};
}  // namespace

// Reads the rule tables directly, so no scene has to be opened.
TEST(PlayDoorTable, CellsDestinationsEntriesAndTextures) {
    for (const DoorCase& c : kDoors) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << " (" << c.x << ", " << c.y << ")");
        // 99 matches none of the entrance numbers written out in the table, so a lookup that
        // failed to fill in entry would show up in those rows.
        int entry = 99;
        const play::DoorRule* door = play::doorAt(c.room, c.x, c.y, &entry);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->destination, c.destination);
        EXPECT_EQ(entry, c.entry);
        // The count catches a texture lost from or added to the list, which the single sample name
        // would not.
        EXPECT_EQ(door->textures.size(), c.textureCount);
        if (c.texture) {
            EXPECT_NE(std::find(door->textures.begin(), door->textures.end(), c.texture), door->textures.end());
        }
    }
    // These cells lie one step inside room 41's two door cells, (1, 6) and (7, 6).
    EXPECT_EQ(play::doorAt(41, 2, 6), nullptr);
    EXPECT_EQ(play::doorAt(41, 6, 6), nullptr);
    EXPECT_FALSE(play::doorAt(13, 6, 1)->needsMoved);
    EXPECT_TRUE(play::doorAt(43, 4, 7)->needsOpen);
    EXPECT_STREQ(play::doorAt(36, 1, 2)->sound, "dash-in-room1_3.mp3");
    // No room has an exit and a door on one cell.
    for (const play::ExitRule& e : play::exitRules()) EXPECT_EQ(play::doorAt(e.room, e.x, e.y), nullptr);
    ASSERT_NE(play::exitAt(12, 1, 5), nullptr);
    EXPECT_TRUE(play::exitAt(12, 1, 5)->clearsCarry);
    // (6, 1) in room 13 is a door, so it must not turn up among the exits as well.
    EXPECT_EQ(play::exitAt(13, 6, 1), nullptr);
}

TEST_F(PlayMoving, AnExitNeedsItsOpenWayWhereTheRoomSaysSo) {
    GamePlayScene* p = board(1);
    BirdClass* hero = place(p, play::kPlayerTag, 6, 5);
    dragBy(hero, Vec2(0, 180));  // (6, 7) while shut
    EXPECT_EQ(p->clearStarted, 0);
    p->exitOpen = 1;
    // Opening the way does not clear the room while she already stands on the exit. She has to
    // step off and land on it again.
    dragBy(hero, Vec2(0, -90));
    harness->advanceSeconds(0.6);
    dragBy(hero, Vec2(0, 90));
    EXPECT_EQ(p->clearStarted, 1);
    EXPECT_EQ(p->touchEndState, 9);

    // Written before the room opens, as if left over from an earlier door, so that the clear has
    // something to reset: the item key goes to 1, which marks an empty slot, and the entrance to
    // 0.
    setKey("item_01", 105);
    setKey("stage_move_bool", 3);
    GamePlayScene* q = board(12);
    BirdClass* her = place(q, play::kPlayerTag, 3, 5);
    dragBy(her, Vec2(-180, 0));  // (1, 5), no open way needed
    EXPECT_EQ(q->clearStarted, 1);
    EXPECT_EQ(key("item_01"), 1);
    EXPECT_EQ(key("stage_move_bool"), 0);
}

TEST_F(PlayMoving, ADoorCarriesTheItemsAndTheEntryAcrossAndBack) {
    GamePlayScene* p = board(25);
    give(p, {101, 102, 103});
    BirdClass* hero = place(p, play::kPlayerTag, 5, 3);
    // Loaded first, because the later check for its absence would pass without any removal if it
    // had not been in the cache.
    TextureCache::instance().addImage("g_z_13.png");
    dragBy(hero, Vec2(180, 0));  // (7, 3): the door into room 26
    // The room number and the keys already change at the end of the drag; the new scene is looked
    // at after the longer wait below.
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 26);
    EXPECT_EQ(key("stage_move_bool"), 1);
    EXPECT_EQ(key("item_01"), 101);
    EXPECT_EQ(key("item_03"), 103);
    // With three items carried, the fourth key holds 1 for empty.
    EXPECT_EQ(key("item_04"), 1);
    EXPECT_EQ(TextureCache::instance().find("g_z_13.png"), nullptr);
    EXPECT_EQ(effects("step03.wav"), 1u);
    harness->advanceSeconds(2.5);

    GamePlayScene* q = GamePlayScene::sharedScene();
    ASSERT_NE(q, p);
    EXPECT_EQ(bar(q), (std::vector<int>{101, 102, 103}));
    // Uses up 102 in the second room, to show that the way back carries the bar as it is now and
    // not as it first crossed.
    q->itemSelectState = 2;
    play::useUpSelected(*q);
    // Clears the grid in place, since board() would open another scene and lose the carried items.
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) q->setGridCell(x, y, 0);
    BirdClass* her = place(q, play::kPlayerTag, 3, 5);
    dragBy(her, Vec2(-180, 0));  // (1, 5): back into room 25
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 25);
    // 103 has moved up into the second key, and the third is rewritten to 1; a stale 103 there
    // would bring the item back twice.
    EXPECT_EQ(key("item_02"), 103);
    EXPECT_EQ(key("item_03"), 1);
    harness->advanceSeconds(2.5);
    EXPECT_EQ(bar(GamePlayScene::sharedScene()), (std::vector<int>{101, 103}));
}

TEST_F(PlayMoving, ADoorDroppedOnWhereTheDragBeganIsNotTaken) {
    GamePlayScene* p = board(41);
    BirdClass* hero = place(p, play::kPlayerTag, 1, 6);
    // She stands on the door's cell from the start, and 30 points are too few to leave it, so no
    // move is made and the door is not taken.
    dragBy(hero, Vec2(30, 0));  // back onto (1, 6)
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 41);
    EXPECT_FALSE(p->leavingScene);
    dragBy(hero, Vec2(90, 0));  // (2, 6): no door
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 41);
    // The same end cell, but reached by a real move from (2, 6), so now the door opens.
    dragBy(hero, Vec2(-90, 0));  // (1, 6), moved: into room 42 by entrance 4
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 42);
    EXPECT_EQ(key("stage_move_bool"), 4);
}

TEST_F(PlayMoving, RoomFortyFourPassageFadesTheMusicIntoTheLastRoom) {
    GamePlayScene* p = board(44);
    BirdClass* hero = place(p, play::kPlayerTag, 4, 5);
    p->exitOpen = 1;
    audio->playBackgroundMusic("Deep_Search.mp3", true);
    dragBy(hero, Vec2(0, -180));
    // Buttons go off and the dragged piece is dropped at once, before the passage plays, so no
    // further input can act on a room being left.
    EXPECT_FALSE(p->buttonsEnabled);
    EXPECT_EQ(p->draggedPiece, nullptr);
    harness->advanceSeconds(0.5);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(hero->getLocalZOrder(), 2);
    EXPECT_EQ(effects("dash-in-room1.mp3"), 1u);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 45);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The volume has to be back at full after the fade, or the next room's music would start
    // unheard.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
}

TEST_F(PlayMoving, RoomThirtyNineOpensTheTrueEnding) {
    GamePlayScene* p = board(39);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    dragBy(hero, Vec2(0, 180));  // (3, 6) before the way is open
    EXPECT_TRUE(p->touchEnabled);
    // Goes back to (3, 4), so that the landing after the key is set is a new move onto (3, 6).
    dragBy(hero, Vec2(0, -180));
    harness->advanceSeconds(0.6);
    setKey("stage_21_14_door_open", 1);
    dragBy(hero, Vec2(0, 180));
    EXPECT_FALSE(p->touchEnabled);
    // The key goes on from 1 to 2, and her cell is left unmarked in the grid.
    EXPECT_EQ(key("stage_21_14_door_open"), 2);
    EXPECT_EQ(p->gridAt(3, 6), 0);
    // The ending must not be there after 4.1 s and must be there after 4.3 s, which brackets its
    // delay.
    harness->advanceSeconds(4.1);
    EXPECT_EQ(find<Prev_Ending>(true), nullptr);
    harness->advanceSeconds(0.2);
    EXPECT_NE(find<Prev_Ending>(true), nullptr);
    EXPECT_EQ(effects("train-steam1.mp3"), 1u);
}

// --- ladders and the cart -----------------------------------------------------------

TEST_F(PlayMoving, LaddersGoUpAndComeDownKeptInTheRoomKeys) {
    GamePlayScene* p = board(25);
    BirdClass* hero = place(p, play::kPlayerTag, 3, 4);
    give(p, {104, 104});
    // Blocks the cell first, so that the ladder opening it can be seen in the grid.
    p->setGridCell(4, 4, 1);
    p->targetCellX = 4;
    p->targetCellY = 4;
    p->itemSelectState = 1;
    p->setHasigo();
    // The ladder grid stores which of the two ladders stands on a cell, 1 or 2, and the key names
    // end in the same number.
    EXPECT_EQ(p->ladderGrid[play::cell(4, 4)], 1);
    EXPECT_EQ(p->gridAt(4, 4), 0);
    EXPECT_EQ(key("stage_21_hashigo_X_1"), 4);
    // The ladder is centred on its column: 275 + 45 = 320, with y 77 above the cell's corner.
    EXPECT_EQ(p->ladderSprites[0]->getPosition(), Vec2(320, 617));
    EXPECT_EQ(bar(p), (std::vector<int>{104}));
    p->targetCellX = 3;
    p->targetCellY = 5;
    // Selected again because using up the first ladder cleared the selection.
    p->itemSelectState = 1;
    p->setHasigo();
    EXPECT_EQ(p->ladderGrid[play::cell(3, 5)], 2);
    EXPECT_EQ(key("stage_21_hashigo_Y_2"), 5);
    EXPECT_EQ(effects("step05.wav"), 2u);

    p->targetCellX = 4;
    p->targetCellY = 4;
    p->getHasigo();
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceFrames(1);  // the take-down is the effect's first step
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->ladderGrid[play::cell(4, 4)], 0);
    EXPECT_EQ(p->gridAt(4, 4), 1);
    // Only the first ladder's key is reset. The second keeps its number and its column 3 and does
    // not move down into the free place.
    EXPECT_EQ(key("stage_21_hashigo_X_1"), 0);
    EXPECT_EQ(key("stage_21_hashigo_X_2"), 3);
    harness->advanceSeconds(0.4);
    // Both ladders had been used, so this single 104 is the one just taken down.
    EXPECT_EQ(bar(p), (std::vector<int>{104}));
    (void)hero;
}

TEST_F(PlayMoving, WithBothLaddersStandingNoLadderIsUsedUp) {
    GamePlayScene* p = board(5);
    place(p, play::kPlayerTag, 3, 4);
    give(p, {104});
    // Two ladders are the limit. With both places taken the call must do nothing at all: no sound,
    // no cell changed and the selected ladder kept in the bar.
    p->ladderPlaced = {1, 1};
    p->targetCellX = 4;
    p->targetCellY = 4;
    p->itemSelectState = 1;
    p->setHasigo();
    EXPECT_EQ(bar(p), (std::vector<int>{104}));
    EXPECT_EQ(p->ladderGrid[play::cell(4, 4)], 0);
    EXPECT_EQ(effects("step05.wav"), 0u);
}

TEST_F(PlayMoving, ALadderStaysUpWhenTheBarIsFull) {
    GamePlayScene* p = board(5);
    place(p, play::kPlayerTag, 3, 4);
    // Six items fill the bar, so there is nowhere to put a ladder that is taken down.
    give(p, {101, 102, 103, 105, 109, 110});
    p->ladderGrid[play::cell(4, 4)] = 1;
    p->ladderPlaced[0] = 1;
    p->targetCellX = 4;
    p->targetCellY = 4;
    p->getHasigo();
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->ladderGrid[play::cell(4, 4)], 1);
    EXPECT_EQ(p->ladderPlaced[0], 1);
    // The cell stays passable, as the ladder still stands; closing it here would shut a way that
    // looks open.
    EXPECT_EQ(p->gridAt(4, 4), 0);
    EXPECT_EQ(effects("chari13_a.wav"), 1u);
    // Taking a ladder down shuts the board for a moment, and the refusal has to reopen it too, or
    // no piece could be moved any more.
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(bar(p).size(), 6u);
}

TEST_F(PlayMoving, TheCartRollsBetweenItsStopsButNotIntoABlock) {
    GamePlayScene* p = board(3);
    BirdClass* hero = place(p, play::kPlayerTag, 7, 5);
    BirdClass* cart = addPiece(p, play::kCartTag, 5, 5);
    // The cart covers two cells but place() would mark just one for its kind, so both are marked
    // by hand.
    p->setGridCell(5, 5, 1);
    p->setGridCell(6, 5, 1);
    // The stop on column 2 needs columns 2 and 3. Blocking the right half alone must be enough to
    // keep the cart where it is, without a sound.
    p->setGridCell(3, 5, 1);  // something in the way
    p->touchKind = play::kCartTouchKind;
    p->cartTouched();
    EXPECT_EQ(cart->gridX, 5);
    EXPECT_EQ(effects("goro03.mp3"), 0u);

    p->setGridCell(3, 5, 0);
    p->cartTouched();
    // The cell and the grid change at once, while the picture gets a second to arrive, so pieces
    // can't be dragged into the cart's new place while it rolls.
    EXPECT_EQ(cart->gridX, 2);
    EXPECT_EQ(p->gridAt(2, 5), 1);
    EXPECT_EQ(p->gridAt(3, 5), 1);
    EXPECT_EQ(p->gridAt(5, 5), 0);
    EXPECT_EQ(p->gridAt(6, 5), 0);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(cart->sprite->getPosition(), BirdClass::cornerFor(play::kCartTag, 2, 5));
    EXPECT_EQ(cart->sprite->getFileName(), "g_z_34.png");
    (void)hero;
}

// --- random drags over every room -----------------------------------------------------

namespace {
// Cells some rooms' own rules rewrite while the heroine moves.
bool scriptCell(int room, int x, int y) {
    switch (room) {
        case 1: return y == 5 && x >= 5;
        case 9: return y == 5 && (x == 3 || x == 4);
        case 12: return x <= 3 && y <= 5;
        case 18: return x == 1 && y == 7;
        case 39: return x == 3 && (y == 5 || y == 6);
        case 42: return x == 2 && (y == 3 || y == 4);
        default: return false;
    }
}
}  // namespace

TEST_F(PlayMoving, RandomDragsKeepTheGridConsistentInEveryRoom) {
    // A fixed seed repeats the same drags on each run of the same build, so a failure can be
    // reproduced.
    std::mt19937 rng(20240611);
    for (int room = 0; room <= 45; ++room) {
        if (room == 40) continue;
        SCOPED_TRACE(testing::Message() << "room " << room);
        // Opened without board(), so the room's own obstacles and rules stay in play.
        GamePlayScene* p = openReady(room);
        ASSERT_NE(p, nullptr);
        std::vector<BirdClass*> pieces;
        const int kinds[] = {play::kPlayerTag, play::kSquareBlockTag, play::kWideBlockTag, play::kTallBlockTag,
                             play::kSquareBlockTag};
        for (int kind : kinds) {
            // A piece that finds no free place in 100 tries is left out, so crowded rooms run with
            // fewer pieces.
            for (int tries = 0; tries < 100; ++tries) {
                const int w = kind == play::kWideBlockTag ? 2 : 1, h = kind == play::kTallBlockTag ? 2 : 1;
                // The upper bound keeps the whole footprint on the board: a two-cell width may
                // start in column 6 at most.
                const int x = std::uniform_int_distribution<int>(1, 8 - w)(rng);
                const int y = std::uniform_int_distribution<int>(1, 8 - h)(rng);
                bool free = true;
                for (int i = 0; i < w; ++i)
                    for (int j = 0; j < h; ++j) free = free && p->gridAt(x + i, y + j) == 0 && !scriptCell(room, x + i, y + j);
                if (!free) continue;
                pieces.push_back(place(p, kind, x, y));
                break;
            }
        }
        // With no pieces, size() - 1 below would wrap around and the random index would be out of
        // range.
        ASSERT_FALSE(pieces.empty());
        for (int drag = 0; drag < 40; ++drag) {
            BirdClass* piece = pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
            const Vec2 from = centreOf(piece);
            // One drag in six reaches up to 5000 points, far outside the window; the rest stay
            // within 400.
            const float big = std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? 5000.0f : 400.0f;
            std::uniform_real_distribution<float> d(-big, big);
            // Mostly along one axis, with up to 5% of the range on the other: 20 points of 400.
            // That can still pass the 12-point dead zone, so the choice of axis gets tested as
            // well.
            const Vec2 to = from + (std::uniform_int_distribution<int>(0, 1)(rng) ? Vec2(d(rng), d(rng) * 0.05f)
                                                                                    : Vec2(d(rng) * 0.05f, d(rng)));
            harness->drag(from, to, 3);
            // Once an exit or a door is taken, the pieces belong to a scene that is being left, so
            // this room's run ends before the checks.
            if (p->leavingScene || p->clearStarted == 1) break;

            std::set<int> covered;
            for (BirdClass* q : pieces) {
                const int k = q->kind(), w = k == play::kWideBlockTag ? 2 : 1, h = k == play::kTallBlockTag ? 2 : 1;
                // The bounds are checked first because the cell index computed from them is used
                // to read the grid below.
                ASSERT_GE(q->gridX, 1);
                ASSERT_LE(q->gridX + w - 1, 7);
                ASSERT_GE(q->gridY, 1);
                ASSERT_LE(q->gridY + h - 1, 7);
                for (int i = 0; i < w; ++i)
                    for (int j = 0; j < h; ++j) {
                        const int c = play::cell(q->gridX + i, q->gridY + j);
                        // insert() reports false for a cell that is already in the set, which
                        // means two footprints overlap.
                        ASSERT_TRUE(covered.insert(c).second) << "two pieces on one cell";
                        if (!scriptCell(room, q->gridX + i, q->gridY + j)) {
                            // Checked in one direction only: a marked cell without a piece is
                            // normal, since the room's obstacles are marked too.
                            ASSERT_EQ(p->collisionGrid[static_cast<std::size_t>(c)], 1) << "a piece's cell is free";
                        }
                    }
            }
            // A random wait of 1 to 40 frames lets the next drag start both during and after
            // whatever the last one set going.
            harness->advanceFrames(std::uniform_int_distribution<unsigned>(1, 40)(rng));
        }
    }
}
