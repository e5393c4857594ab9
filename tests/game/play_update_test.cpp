// The per-frame update: room 8's lift shake and floor sign, room 16's lamp
// hold, room 44's strips and the hint window's arrow.

#include "engine/core/Action.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Runs the play scene's per-frame update through a harness and checks what it does to sprites,
// state entries and timers. A test opens a room, registers its own sprites in roomSprites through
// slotSprite, writes the stageState entries the update works from, advances time and checks the
// outcome. Sprites go in after openReady, which supplies the scene, and before time advances.
// Delays are pinned by checking shortly before and shortly after the limit.
class PlayUpdate : public PlayTest {
protected:
    // Overwrites the roomSprites entry, so the update works on a sprite whose start position and
    // picture the test knows.
    Sprite* slotSprite(GamePlayScene* p, std::size_t slot, const char* file, Vec2 at) {
        Sprite* s = Sprite::create(file);
        s->setPosition(at);
        p->addChild(s, 10);
        p->roomSprites[slot] = s;
        return s;
    }
};

}  // namespace

TEST_F(PlayUpdate, TheLiftShakesOneStepAtATime) {
    GamePlayScene* p = openReady(8);
    Sprite* lift = slotSprite(p, 8, "g_s1_1.png", Vec2(320, 600));
    p->stageState[2] = 3;
    p->stageState[4] = 1;
    std::vector<float> xs;
    std::vector<int> phases;
    for (int f = 0; f < 90; ++f) {
        // 90 single frames are 1.5 s at 60 a second, enough for the phases 0.2 s apart to run out
        // and reach 12.
        harness->advanceFrames(1);
        xs.push_back(lift->getPositionX());
        phases.push_back(p->stageState[4]);
        // Phase 1 waits for a single step, not one per frame.
        EXPECT_LE(p->getNumberOfRunningActions(), 4u) << f;
    }
    // Phases 2, 4, 6, 8, 10 follow 0.2 s apart; x goes +5, 0, -5, 0.
    EXPECT_EQ(phases.back(), 12);
    // Repeated positions collapse into one, so the check is on the order of the moves, not on how
    // many frames a position lasts.
    std::vector<float> seen;
    for (float x : xs)
        if (seen.empty() || seen.back() != x) seen.push_back(x);
    EXPECT_EQ(seen, (std::vector<float>{600 - 280, 325, 320, 315, 320}));
}

TEST_F(PlayUpdate, TheLiftStaysStillOnTheTopFloor) {
    GamePlayScene* p = openReady(8);
    slotSprite(p, 8, "g_s1_1.png", Vec2(320, 600));
    p->stageState[2] = 1;
    p->stageState[4] = 1;
    // 2 s outlasts the 1.5 s in which the shake test goes from phase 1 to 12, so a phase still at
    // 1 means no shake began.
    harness->advanceSeconds(2);
    EXPECT_EQ(p->stageState[4], 1);
}

struct FloorCase {
    int floor;
    const char* sign;
};
class PlayFloorSign : public PlayUpdate, public ::testing::WithParamInterface<FloorCase> {};
// The picture number is floor + 1 up to floor 4, but floors 5 and 6 use 8 and 6, so it cannot be
// computed from the floor.
const FloorCase kFloors[] = {{1, "g_s9_2_2.png"}, {2, "g_s9_2_3.png"}, {3, "g_s9_2_4.png"},
                             {4, "g_s9_2_5.png"}, {5, "g_s9_2_8.png"}, {6, "g_s9_2_6.png"}};

TEST_P(PlayFloorSign, ShowsOnceMoreThanFourSecondsPassed) {
    const FloorCase& c = GetParam();
    GamePlayScene* p = openReady(8);
    Sprite* sign = slotSprite(p, 9, "g_s9_2_1.png", Vec2(320, 900));
    p->stageState[2] = c.floor;
    // Restarts the count, so any time openReady has run does not bring the four seconds forward.
    p->stageTimer = 0;
    harness->advanceSeconds(3.9);
    EXPECT_EQ(sign->getFileName(), "g_s9_2_1.png");
    EXPECT_EQ(p->stageState[9], 7);  // the room's first value
    harness->advanceSeconds(0.2);
    EXPECT_EQ(sign->getFileName(), c.sign);
    EXPECT_EQ(p->stageState[9], c.floor);
    EXPECT_EQ(p->stageState[5], c.floor == 6 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Floors, PlayFloorSign, ::testing::ValuesIn(kFloors));

namespace {
struct HoldCase {
    int heroX, heroY;
    double seconds;
    bool lampOff;
    int blockRow;  // a block on (4, row) since before the lamp went on; 0 none
};
class PlayLampHold : public PlayUpdate, public ::testing::WithParamInterface<HoldCase> {};
// Too short a hold; long enough; longer still but with the heroine one row off; long enough with a
// block in the column to be opened.
const HoldCase kHolds[] = {{3, 3, 1.5, false, 0}, {3, 3, 2.1, true, 0}, {3, 4, 2.5, false, 0}, {3, 3, 2.1, true, 6}};
}  // namespace

TEST_P(PlayLampHold, HoldingTwoSecondsSwitchesTheLampOff) {
    const HoldCase& c = GetParam();
    GamePlayScene* p = openReady(16);
    addPiece(p, play::kPlayerTag, c.heroX, c.heroY);
    BirdClass* hold = addPiece(p, 116, c.heroX + 1, c.heroY);
    Sprite* lamp = slotSprite(p, 13, "g_s1_1.png", Vec2(300, 700));
    Sprite* dark = slotSprite(p, 14, "g_s1_1.png", Vec2(320, 661));
    dark->setOpacity(0);
    for (int row : {5, 6, 7}) p->collisionGrid[play::cell(4, row)] = 1;
    // With the block on row 6, rows 5 and 7 must open while row 6 keeps its 1. A blockRow of 0
    // matches none of the three rows, so all of them open.
    if (c.blockRow != 0) addPiece(p, play::kSquareBlockTag, 4, c.blockRow);
    p->stageState[6] = 1;
    p->stageState[3] = 1;
    // Drops effects played during setup, which would upset the count at the end.
    audio->clear();
    harness->touchDown(centreOf(hold));
    harness->advanceSeconds(c.seconds);
    harness->touchUp(centreOf(hold));
    EXPECT_EQ(p->stageState[6], c.lampOff ? 0 : 1);
    EXPECT_EQ(lamp->getOpacity(), c.lampOff ? 0 : 255);
    EXPECT_EQ(dark->getOpacity(), c.lampOff ? 255 : 0);
    if (c.lampOff) {
        EXPECT_EQ(dark->getFileName(), "sd16_zb.png");
    }
    // The cell under the block stays blocked.
    for (int row : {5, 6, 7})
        EXPECT_EQ(p->collisionGrid[play::cell(4, row)], c.lampOff && row != c.blockRow ? 0 : 1) << row;
    const bool onCell = c.heroX == 3 && c.heroY == 3;
    // On the right cell one effect has played by 1.5 s, and switching the lamp off brings the
    // second.
    EXPECT_EQ(playedEffects("card-put1.mp3"), c.lampOff ? 2u : (onCell ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(Holds, PlayLampHold, ::testing::ValuesIn(kHolds));

TEST_F(PlayUpdate, StripsScrollHalfAPointAFrameAndWrapBehindTheirNeighbour) {
    GamePlayScene* p = openReady(44);
    Sprite* a = slotSprite(p, 11, "sd1_m.png", Vec2(320, 700));
    Sprite* b = slotSprite(p, 12, "g_s1_1.png", Vec2(960, 0));
    Sprite* c = slotSprite(p, 13, "g_z_34.png", Vec2(1600, 0));
    // 320 - 60 * 0.5 = 290. Strips 2 and 3 start at y 0 and must be pulled to strip 1's 700.
    harness->advanceFrames(60);
    EXPECT_FLOAT_EQ(a->getPositionX(), 290);
    EXPECT_FLOAT_EQ(b->getPositionY(), 700);
    EXPECT_FLOAT_EQ(c->getPositionY(), 700);

    // Strip 2 (90 wide) wraps behind strip 1, by both widths.
    b->setPositionX(-(90.0f / 2) - 10 + 0.25f);
    // Strip 2 stands at -45 - 10 + 0.25 = -54.75, so one half-point step carries it past -55.
    harness->advanceFrames(1);
    const float aw = a->getContentSize().width;
    // The two half widths put the strips edge to edge; the 5 taken off makes them overlap.
    EXPECT_FLOAT_EQ(b->getPositionX(), a->getPositionX() + aw / 2 + 45 - 5);
}

TEST_F(PlayUpdate, TheHintArrowWaitsASecondOnAShownHint) {
    GamePlayScene* p = openReady(5);
    Sprite* arrow = slotSprite(p, 0, "g_s1_1.png", Vec2(500, 300));
    p->nextPageArrow = arrow;
    p->hintWindowOpen = 1;
    p->shownHint = 0;
    // With shownHint at 0 the timer must not run up, or the wait would be cut short once a hint
    // appears.
    harness->advanceFrames(2);
    EXPECT_EQ(arrow->getOpacity(), 0);
    EXPECT_LT(p->hintTimer, 0.001f);
    p->shownHint = 2;
    harness->advanceSeconds(0.95);
    EXPECT_EQ(arrow->getOpacity(), 0);
    harness->advanceSeconds(0.1);
    EXPECT_EQ(arrow->getOpacity(), 255);
}

TEST_F(PlayUpdate, TheClearStopsTheUpdate) {
    GamePlayScene* p = openReady(5);
    p->gameClear();
    const float t = p->stageTimer;
    harness->advanceSeconds(1);
    EXPECT_EQ(p->stageTimer, t);
}
