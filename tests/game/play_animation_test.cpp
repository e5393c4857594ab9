// The heroine's animations frame by frame: pictures at sample frames, the
// picture put back, the end shifts, the gate of the sickle swings and the
// rule of action tag 500.

#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Plays the heroine's animations on a real play scene and checks her sprite at chosen frames.
// SetUp opens room 5 and puts her on cell (4, 4); hero is the piece and s the sprite that carries
// the picture and position. A table drives the one-shot animations through one parameterised test,
// and separate tests cover how one-shots, idle loops, touch input and the mask affect one another.
// Time moves only through the harness, so frame counts are exact.
class PlayAnimation : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        p = openReady(5);
        hero = addPiece(p, play::kPlayerTag, 4, 4);
        s = hero->sprite;
    }
    GamePlayScene* p = nullptr;
    BirdClass* hero = nullptr;
    Sprite* s = nullptr;
};

struct Sample {
    unsigned frame;  // frames after the call
    const char* picture;
    Vec2 at;
};
// One animation and its expected timeline. The samples must be in ascending frame order, because
// the test advances by the unsigned difference between neighbours.
struct ShotCase {
    const char* name;
    void (*play)(BirdClass&);
    std::vector<Sample> samples;
};
class PlayOneShot : public PlayAnimation, public ::testing::WithParamInterface<ShotCase> {};
// Cell (1, 1) puts a sprite at (5, 270) and a cell is 90 wide, so (4, 4) gives 5 + 270 = 275 and
// 270 + 270 = 540.
const Vec2 kAt(275, 540);  // cell (4, 4)
// Samples sit on both sides of a change where the exact frame matters: handUp still shows its
// picture at frame 23 and has the end picture at 24. A position other than kAt in a last sample is
// a lasting shift, such as 90 up after fishing; the pickaxe swings move 5 either way and come
// back.
const ShotCase kShots[] = {
    {"handUp", [](BirdClass& b) { b.animation_hand_UP(); }, {{0, "gc_26.png", kAt}, {23, "gc_26.png", kAt}, {24, "gc_5.png", kAt}}},
    {"pickaxeLeft",
     [](BirdClass& b) { b.animation_pickaxe_L(); },
     {{0, "gc_15.png", Vec2(280, 540)}, {18, "gc_15.png", Vec2(270, 540)}, {24, "gc_3.png", kAt}}},
    {"pickaxeDown",
     [](BirdClass& b) { b.animation_pickaxe_DOWN(); },
     {{0, "gc_14.png", Vec2(275, 535)}, {18, "gc_14.png", Vec2(275, 545)}, {24, "gc_1.png", kAt}}},
    {"fishing",
     [](BirdClass& b) { b.animation_fishing(); },
     {{1, "gc_21.png", kAt}, {13, "gc_21a.png", kAt}, {72, "gc_1.png", kAt + Vec2(0, 90)}}},
    {"torchLeft", [](BirdClass& b) { b.animation_taimatu_left(); }, {{48, "gc_3.png", kAt + Vec2(100, 0)}}},
    {"torchRight", [](BirdClass& b) { b.animation_taimatu_right(); }, {{71, "gc_28.png", kAt}, {72, "gc_3.png", kAt + Vec2(30, 0)}}},
    {"torchLeft2", [](BirdClass& b) { b.animation_taimatu_left_2(); }, {{5, "gc_22b.png", kAt}, {60, "gc_3.png", kAt + Vec2(100, 0)}}},
    {"torchUp", [](BirdClass& b) { b.animation_taimatu_up(); }, {{0, "gc_29.png", kAt}, {72, "gc_5.png", kAt}}},
    {"clear03", [](BirdClass& b) { b.animation_clear_03(); }, {{179, "gc_7b.png", kAt}, {180, "gc_1.png", kAt + Vec2(35, 40)}}},
    {"lyingDown", [](BirdClass& b) { b.animation_DOWN_stage_06(); }, {{0, "gc_30.png", kAt}, {1, "gc_1.png", kAt}, {200, "gc_30.png", kAt}}},
};

}  // namespace

TEST_P(PlayOneShot, PicturesAndShiftsFollowTheTimeline) {
    const ShotCase& c = GetParam();
    c.play(*hero);
    EXPECT_EQ(p->playerFacing, 0);
    unsigned at = 0;
    for (const Sample& sample : c.samples) {
        // Sample frames count from the call, so only the gap is run: 0, 18 and 24 become steps of
        // 0, 18 and 6.
        harness->advanceFrames(sample.frame - at);
        at = sample.frame;
        SCOPED_TRACE(testing::Message() << "frame " << sample.frame);
        EXPECT_EQ(s->getFileName(), sample.picture);
        EXPECT_EQ(s->getPosition(), sample.at);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, PlayOneShot, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayAnimation, TagFiveHundredStopsLoopsButNotOneShots) {
    EXPECT_NE(s->getActionByTag(BirdClass::kPieceAnimationTag), nullptr);  // the idle loop
    hero->animation_squat_L();
    EXPECT_EQ(s->getActionByTag(BirdClass::kPieceAnimationTag), nullptr);
    EXPECT_EQ(hero->currentAnimate->getTag(), BirdClass::kPieceAnimationTag);
    // The tag is on currentAnimate, not on an action that the sprite itself lists, so this stop
    // finds nothing and the one-shot goes on.
    s->stopActionByTag(BirdClass::kPieceAnimationTag);
    harness->advanceFrames(24);
    EXPECT_EQ(s->getFileName(), "gc_3.png");  // the one-shot ran on to its end step
    EXPECT_NE(s->getActionByTag(BirdClass::kPieceAnimationTag), nullptr);
}

TEST_F(PlayAnimation, AnIdleLoopCancelsARunningOneShotAndItsShift) {
    hero->animation_pickaxe_R();
    harness->advanceFrames(9);
    // Taken in the middle of the swing. The idle loop must leave her exactly here: neither the
    // rest of the shift nor a return to the cell may still run.
    const Vec2 mid = s->getPosition();
    hero->animation_down();
    harness->advanceFrames(30);
    EXPECT_EQ(s->getPosition(), mid);
    EXPECT_EQ(s->getFileName(), "gc_2.png");
}

TEST_F(PlayAnimation, TheSickleShutsTheBoardUntilItEnds) {
    hero->animation_kama_UP();
    EXPECT_FALSE(p->touchEnabled);
    // The gate opens with the end step at frame 24, so 23 is the last frame on which touches are
    // still shut out.
    harness->advanceFrames(23);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceFrames(1);
    EXPECT_TRUE(p->touchEnabled);
    hero->animation_kama_L();
    EXPECT_EQ(s->getPosition(), kAt + Vec2(-30, 0));
    harness->advanceFrames(24);
    EXPECT_EQ(s->getPosition(), kAt);
    EXPECT_TRUE(p->touchEnabled);
}

TEST_F(PlayAnimation, TheMaskStaysWhileSheFishes) {
    Sprite* mask = Sprite::create("y_m.png");
    ASSERT_NE(mask, nullptr);
    mask->setPosition(Vec2(10, 10));
    s->addChild(mask, 20);
    hero->marker = mask;
    hero->animation_fishing_mask();
    harness->advanceFrames(72);
    EXPECT_EQ(s->getPosition(), kAt + Vec2(0, 90));
    // The mask is a child of the sprite, so its position is relative to her. She moves up 90 and
    // the mask goes from 10 to 10 - 90 = -80, which keeps it at the same place on the board.
    EXPECT_EQ(mask->getPosition(), Vec2(10, -80));
}

TEST_F(PlayAnimation, FinaleLoopsLeaveTheFacing) {
    // A value other than 0, so that an animation which resets the facing would be noticed.
    p->playerFacing = 3;
    hero->animation_23_ending_walk();
    EXPECT_EQ(p->playerFacing, 3);
    harness->advanceFrames(36);
    EXPECT_EQ(s->getFileName(), "gc_e5.png");
    hero->animation_23_ending();
    harness->advanceFrames(1);
    EXPECT_EQ(s->getFileName(), "gc_e1.png");
    EXPECT_NE(s->getActionByTag(BirdClass::kPieceAnimationTag), nullptr);
}
