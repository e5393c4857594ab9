// Touch-down classification on the board: which pieces are taken for
// dragging, the interaction codes and directions, the dead zone and the
// axis choice, one finger at a time, cancelled touches and the gates.

#include "play/board/GamePlayLayer.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

class PlayTouch : public PlayTest {
protected:
    // A room entered by a door, the heroine on (hx, hy), the board open.
    GamePlayScene* board(int room, int hx = 3, int hy = 4) {
        GamePlayScene* p = openReady(room);
        hero = addPiece(p, play::kPlayerTag, hx, hy);
        return p;
    }
    void tapOn(const BirdClass* piece) {
        harness->touchDown(centreOf(piece));
        harness->touchUp(centreOf(piece));
    }
    BirdClass* hero = nullptr;
};

struct BlockCase {
    int dx, dy;
    bool draggable;
};
class PlayBlockDrag : public PlayTouch, public ::testing::WithParamInterface<BlockCase> {};
const BlockCase kBlocks[] = {
    {0, 1, false},  {0, -1, false}, {1, 0, false},  {-1, 0, false}, {2, 0, false},
    {-2, 0, false}, {0, 2, false},  {0, -2, false}, {-1, -1, false}, {3, 0, true},
    {1, -1, true},  {1, 1, true},   {-1, 1, true},  {0, 3, true},    {-2, -2, true},
};

}  // namespace

TEST_P(PlayBlockDrag, BlocksAroundTheHeroineStayPut) {
    const BlockCase& c = GetParam();
    GamePlayScene* p = board(5);
    BirdClass* block = addPiece(p, play::kSquareBlockTag, 3 + c.dx, 4 + c.dy);
    harness->touchDown(centreOf(block));
    EXPECT_EQ(p->draggedPiece, c.draggable ? block : nullptr);
    if (c.draggable) {
        EXPECT_EQ(p->dragStartPos, block->sprite->getPosition());
        EXPECT_EQ(p->grabOffset, Vec2(45, 45));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PlayBlockDrag, ::testing::ValuesIn(kBlocks));

namespace {

struct SpotCase {
    const char* name;
    int room;
    int kind;
    int dx, dy;        // the spot's cell from the heroine's
    int selected;      // item selected first, 0 none
    bool ladderAt54;   // a ladder stands on (5, 4)
    int code;          // expected touchKind (0: nothing set)
    int direction;
    int heroX = 3, heroY = 4;
};
class PlaySpot : public PlayTouch, public ::testing::WithParamInterface<SpotCase> {};
const SpotCase kSpots[] = {
    {"spot1Above", 5, 101, 0, 1, 0, false, 1, 1},
    {"spot1TwoAway", 5, 101, 0, 2, 0, false, 0, 0},
    {"spot15Right", 5, 115, 1, 0, 0, false, 15, 2},
    {"spotDiagonal", 5, 105, 1, 1, 0, false, 0, 0},
    {"hold", 5, 116, -1, 0, 0, false, 16, 4},
    {"spot17", 5, 117, 0, -1, 0, false, 17, 3},
    {"spot17Ladder", 5, 117, 0, -1, 0, true, 120, 3},
    {"spot17Room3WithLadder", 3, 117, 0, 1, 104, false, 120, 1},
    {"spot17Room3WithOther", 3, 117, 0, 1, 101, false, 17, 1},
    {"spot18", 5, 118, 1, 0, 0, false, 18, 2},
    {"spot20", 5, 123, -1, 0, 0, false, 20, 4},
    {"ladderSpot", 5, 120, 0, 1, 0, false, 120, 1},
    {"spot31", 5, 301, 1, 0, 0, false, 31, 2},
    {"spot45", 5, 315, 0, -1, 0, false, 45, 3},
    {"spot46TwoAway", 5, 316, 0, 2, 0, false, 46, 0},
    {"spot46Room7", 7, 316, 0, 2, 0, false, 120, 0},
    {"spot46Room7WithTool", 7, 316, 0, 2, 108, false, 46, 0},
    {"spot47Room7WithTool", 7, 317, 0, -2, 120, false, 47, 3, 2, 6},
    {"spot47Room7Without", 7, 317, 0, -2, 0, false, 0, 0, 2, 6},
    {"spot47ElsewhereAway", 5, 317, 0, -2, 0, false, 47, 0},
    {"spot49TwoLeft", 5, 319, -2, 0, 0, false, 49, 0},
    {"spot46Room14TwoRight", 14, 316, 2, 0, 0, false, 46, 5},
    {"spot320", 5, 320, 1, 0, 0, false, 0, 0},
    {"cartTwoLeft", 5, 121, -3, 0, 0, false, 121, 0},
    {"cartLeftBelow", 5, 121, -2, -1, 0, false, 121, 0},
    {"cartLeftAbove", 5, 121, -2, 1, 0, false, 0, 0},
};
std::string spotName(const ::testing::TestParamInfo<SpotCase>& i) { return i.param.name; }

}  // namespace

TEST_P(PlaySpot, GivesItsCodeAndSide) {
    const SpotCase& c = GetParam();
    GamePlayScene* p = board(c.room, c.heroX, c.heroY);
    if (c.ladderAt54) p->ladderGrid[play::cell(5, 4)] = 1;
    if (c.selected) {
        give(p, {c.selected});
        p->itemSelectState = 1;
    }
    // A cart's cell is its left one: dx counts to that cell.
    const int qx = c.heroX + c.dx + (c.kind == play::kCartTag ? 1 : 0);
    BirdClass* spot = addPiece(p, c.kind, qx, c.heroY + c.dy);
    if (c.kind == play::kCartTag) spot->gridX = c.heroX + c.dx + 1;
    harness->touchDown(centreOf(spot));
    EXPECT_EQ(p->touchKind, c.code);
    EXPECT_EQ(p->touchDirection, c.direction);
    EXPECT_EQ(p->draggedPiece, nullptr);
    if (c.code == play::kLadderTouchKind) {
        EXPECT_EQ(p->targetCellX, qx);
        EXPECT_EQ(p->targetCellY, c.heroY + c.dy);
    } else {
        EXPECT_EQ(p->targetCellX, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlaySpot, ::testing::ValuesIn(kSpots), spotName);

TEST_F(PlayTouch, TheHeroineIsTakenAndASpotUnderHerToo) {
    GamePlayScene* p = board(5);
    BirdClass* spot = addPiece(p, 105, 3, 5);  // stands like a block: just above her
    spot->sprite->setPositionY(spot->sprite->getPositionY() - 40);
    const Vec2 point = hero->sprite->getPosition() + Vec2(30.7f, 70.9f);
    harness->touchDown(point);
    EXPECT_EQ(p->draggedPiece, hero);
    EXPECT_EQ(p->grabOffset, Vec2(30, 70));
    EXPECT_EQ(p->touchStartPos, point);
    EXPECT_EQ(p->touchKind, 5);
}

namespace {
struct AxisCase {
    float dx, dy;
    int axis;
};
class PlayDeadZone : public PlayTouch, public ::testing::WithParamInterface<AxisCase> {};
const AxisCase kAxes[] = {
    {13, 12, 1}, {40, 13, 2}, {12, 12, 0}, {-12, -12, 0}, {-13, 0, 1}, {0, -13, 2}, {13, 13, 2},
};
}  // namespace

TEST_P(PlayDeadZone, TheVerticalDistanceIsTestedFirst) {
    const AxisCase& c = GetParam();
    GamePlayScene* p = board(5);
    const Vec2 start = centreOf(hero);
    harness->touchDown(start);
    harness->touchMove(start + Vec2(c.dx, c.dy));
    EXPECT_EQ(p->dragAxis, c.axis);
}

INSTANTIATE_TEST_SUITE_P(Moves, PlayDeadZone, ::testing::ValuesIn(kAxes));

TEST_F(PlayTouch, TheAxisHoldsUntilTheRelease) {
    GamePlayScene* p = board(5);
    const Vec2 start = centreOf(hero);
    harness->touchDown(start);
    harness->touchMove(start + Vec2(20, 0));
    harness->touchMove(start + Vec2(20, 60));
    EXPECT_EQ(p->dragAxis, 1);
    harness->touchUp(start + Vec2(20, 60));
    EXPECT_EQ(p->dragAxis, 0);
    // The release does not forget the piece; the next touch-down does.
    EXPECT_EQ(p->draggedPiece, hero);
}

TEST_F(PlayTouch, ASecondFingerIsIgnoredAndACancelEndsTheDrag) {
    GamePlayScene* p = board(5);
    BirdClass* spot = addPiece(p, 101, 4, 4);
    const Vec2 start = centreOf(hero);
    harness->touchDown(start, 0);
    harness->touchMove(start + Vec2(0, 30), 0);
    ASSERT_EQ(p->dragAxis, 2);
    harness->touchDown(centreOf(spot), 1);  // a second finger
    EXPECT_EQ(p->touchKind, 0);
    harness->touchMove(centreOf(spot) + Vec2(50, 0), 1);
    EXPECT_EQ(p->dragAxis, 2);
    harness->touchUp(centreOf(spot), 1);
    EXPECT_EQ(p->draggedPiece, hero);

    harness->touchCancel(start + Vec2(0, 30), 0);
    EXPECT_EQ(p->dragAxis, 0);
    EXPECT_EQ(p->draggedPiece, hero);
    EXPECT_EQ(hero->sprite->getPosition(), BirdClass::cornerFor(play::kPlayerTag, 3, 4));
    // The next finger is followed again.
    harness->touchDown(centreOf(spot), 2);
    EXPECT_EQ(p->touchKind, 1);
}

TEST_F(PlayTouch, ClosedGatesLeaveEverythingAsItWas) {
    GamePlayScene* p = board(5);
    BirdClass* spot = addPiece(p, 101, 3, 5);
    p->touchKind = 7;
    p->targetCellX = 4;
    struct Gate {
        const char* name;
        void (*close)(GamePlayScene*);
    } gates[] = {
        {"touches off", [](GamePlayScene* s) { s->touchEnabled = false; }},
        {"item enlarged", [](GamePlayScene* s) { s->itemSelectState = 13; }},
        {"clear started", [](GamePlayScene* s) { s->clearStarted = 1; }},
    };
    for (const Gate& g : gates) {
        g.close(p);
        harness->touchDown(centreOf(hero));
        EXPECT_EQ(p->draggedPiece, nullptr) << g.name;
        harness->touchCancel(centreOf(hero));
        EXPECT_EQ(p->touchKind, 7) << g.name;  // a refused touch ends with nothing
        p->touchKind = 7;
        harness->touchDown(centreOf(spot));
        EXPECT_EQ(p->touchKind, 7) << g.name;
        EXPECT_EQ(p->targetCellX, 4) << g.name;
        harness->touchCancel(centreOf(spot));
        p->touchKind = 7;
        p->touchEnabled = true;
        p->itemSelectState = 0;
        p->clearStarted = 0;
    }
}

TEST_F(PlayTouch, ReleasesAreIgnoredOnceTheClearStarted) {
    GamePlayScene* p = board(5);
    BirdClass* spot = addPiece(p, 101, 3, 5);
    harness->touchDown(centreOf(spot));
    ASSERT_EQ(p->touchKind, 1);
    p->gameClear();
    EXPECT_EQ(p->touchEndState, 9);
    harness->touchUp(centreOf(spot));
    EXPECT_EQ(p->touchKind, 1);  // the release handler never ran
}

TEST_F(PlayTouch, TheHoldSpotOfRoom16RestartsItsTimer) {
    GamePlayScene* p = board(16, 3, 3);
    BirdClass* hold = addPiece(p, 116, 3, 4);
    p->stageTimer = 5;
    p->stageState[11] = 1;
    harness->touchDown(centreOf(hold));
    EXPECT_EQ(p->touchKind, 16);
    EXPECT_LT(p->stageTimer, 0.1f);
    EXPECT_EQ(p->stageState[11], 0);
    EXPECT_EQ(hero->sprite->getFileName(), "gc_5.png");  // she looks up
}

TEST_F(PlayTouch, WithoutAHeroineBlocksAndSpotsAnswerNothing) {
    GamePlayScene* p = openReady(5);
    BirdClass* block = addPiece(p, play::kSquareBlockTag, 2, 2);
    BirdClass* spot = addPiece(p, 101, 5, 5);
    harness->touchDown(centreOf(block));
    harness->touchUp(centreOf(block));
    harness->touchDown(centreOf(spot));
    EXPECT_EQ(p->draggedPiece, nullptr);
    EXPECT_EQ(p->touchKind, 0);
}

namespace {

class PlayRefusedTouch;

// A lock that shuts the board while the heroine is still the last dragged
// piece: `start` arms her and shuts the gate, which opens again within
// `seconds`.
struct LockCase {
    const char* name;
    int room;
    int heroX, heroY;
    void (*start)(PlayRefusedTouch& t, GamePlayScene* p);
    double seconds;
};

class PlayRefusedTouch : public PlayTouch, public ::testing::WithParamInterface<LockCase> {
public:
    // A finished drag of the heroine one cell to the right.
    void dragHerRight() {
        const Vec2 from = centreOf(hero);
        harness->touchDown(from);
        harness->touchMove(from + Vec2(90, 0));
        harness->touchUp(from + Vec2(90, 0));
    }
    void tap(Vec2 point) { harness->tap(point); }
    void add(GamePlayScene* p, int kind, int x, int y) { addPiece(p, kind, x, y); }
    BirdClass* heroine() const { return hero; }
};

const LockCase kLocks[] = {
    // Room 0's chest: a touch on her lower edge also lies on the chest's spot
    // below her, so it takes her and opens the close-up; the use action of
    // its picture holds the board by a timed step.
    {"scriptedStep", 0, 5, 4,
     [](PlayRefusedTouch& t, GamePlayScene* p) {
         t.add(p, 101, 5, 3);
         t.tap(t.heroine()->sprite->getPosition() + Vec2(45, 15));
         ASSERT_EQ(p->draggedPiece, t.heroine());
         ASSERT_TRUE(play::closeUpOpen(*p));
         t.tap(Vec2(240, 728));
     },
     0.1},
    // The sickle's swing shuts the board until its end step.
    {"sickleSwing", 5, 3, 4,
     [](PlayRefusedTouch& t, GamePlayScene*) {
         t.dragHerRight();
         t.heroine()->animation_kama_DOWN();
     },
     0.4},
    // Room 17: landing on an odd column of row 5 in a burning torch's stream
    // blows it out.
    {"torchBlownOut", 17, 2, 5,
     [](PlayRefusedTouch& t, GamePlayScene* p) {
         p->ductSetup = 0;
         p->stageState[6] = 2;
         t.dragHerRight();
     },
     0.3},
    // Room 8's down button holds the board until the car stops a floor lower.
    {"liftGoingDown", 8, 3, 4,
     [](PlayRefusedTouch& t, GamePlayScene* p) {
         t.dragHerRight();
         p->button_pushed_DOWN();
     },
     1.0},
};
std::string lockName(const ::testing::TestParamInfo<LockCase>& i) { return i.param.name; }

}  // namespace

TEST_P(PlayRefusedTouch, AFingerPutDownWhileTheBoardIsShutMovesNothingAfterTheLock) {
    const LockCase& c = GetParam();
    markTutorialsSeen();
    GamePlayScene* p = board(c.room, c.heroX, c.heroY);
    c.start(*this, p);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(p->touchEnabled);
    ASSERT_EQ(p->draggedPiece, hero);

    // An empty cell, away from her.
    const Vec2 empty = BirdClass::cornerFor(play::kPlayerTag, 7, 1) + Vec2(45, 45);
    harness->touchDown(empty);
    harness->advanceSeconds(c.seconds + 0.05);
    ASSERT_TRUE(p->touchEnabled);
    const Vec2 at = hero->sprite->getPosition();
    const int x = hero->gridX, y = hero->gridY, moves = p->moveCount, moved = p->lastDragMoved;
    const bool closeUp = play::closeUpOpen(*p);

    harness->touchMove(empty + Vec2(0, 60));
    harness->touchMove(empty + Vec2(-60, 60));
    EXPECT_EQ(hero->sprite->getPosition(), at);
    EXPECT_EQ(p->dragAxis, 0);
    harness->touchUp(empty + Vec2(-60, 60));
    EXPECT_EQ(hero->sprite->getPosition(), at);
    EXPECT_EQ(hero->gridX, x);
    EXPECT_EQ(hero->gridY, y);
    EXPECT_EQ(p->moveCount, moves);
    EXPECT_EQ(p->lastDragMoved, moved);  // no drag end ran
    EXPECT_EQ(play::closeUpOpen(*p), closeUp);

    // The next fingers are followed again: a tap beside her (which closes
    // an open close-up), then a drag of her.
    harness->tap(empty);
    EXPECT_FALSE(play::closeUpOpen(*p));
    const Vec2 from = centreOf(hero);
    harness->touchDown(from);
    harness->touchMove(from + Vec2(0, 30));
    EXPECT_NE(hero->sprite->getPosition(), at);
    EXPECT_EQ(p->dragAxis, 2);
}

INSTANTIATE_TEST_SUITE_P(Locks, PlayRefusedTouch, ::testing::ValuesIn(kLocks), lockName);
