// The tap scripts, use actions, panels and gimmicks of rooms 25 to 45, driven
// through real taps and drags on the rooms' own files.

#include "engine/core/Harness.h"
#include "play/interactions/Conventions.h"
#include "play/items/HintWindow.h"
#include "play_fixture.h"
#include "scenes/EndingScenes.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Walks the heroine through the real rooms by drags, taps spots and close-ups, and checks keys,
// items, sprites, sounds and touch locks while the animations run. A test sets the saved keys
// first, since they decide the state in which enter() finds the room, then gives items, walks her
// next to a spot, selects a slot and taps. Waits are part of what is tested: many checks come in
// pairs, one while touches are refused and one just after they return. Sounds are counted from the
// end of enter(), so the counts run on through the whole test.
class PlayScriptsLate : public PlayTest {
protected:
    // A room opened from the stair with its real file; the intro waited out.
    GamePlayScene* enter(int room, int entry = 0) {
        // The sounds are cleared after the intro, so its own effects never enter the counts that
        // the tests compare.
        GamePlayScene* p = open(room, entry);
        harness->advanceSeconds(4.6);
        audio->clear();
        return p;
    }
    // The touch point of cell (x, y): a piece's centre, or a spot's.
    static Vec2 at(int x, int y) { return Vec2(90.0f * float(x - 1) + 50, 90.0f * float(y) + 225); }
    // Each drag runs straight along one row or column and starts on the cell where she stands, so
    // a path with a corner takes one call for each leg. The wait adds 0.3 seconds, which counts
    // towards any animation that the last step starts.
    void walk(int x0, int y0, int x1, int y1) {
        harness->drag(at(x0, y0), at(x1, y1), 12);
        harness->advanceSeconds(0.3);
    }
    void tapCell(int x, int y) {
        harness->tap(at(x, y));
        harness->advanceSeconds(0.1);
    }
    // Takes scene points instead of a cell, for the buttons in a close-up and in the HUD, which do
    // not lie on the board's grid.
    void tapPoint(float x, float y, double settle = 0.1) {
        harness->tap(Vec2(x, y));
        harness->advanceSeconds(settle);
    }
    void select(int k) {
        harness->tap(slot(k));
        harness->advanceSeconds(0.5);
    }
    // Looks for the first image button in a menu directly under the close-up's overlay and returns
    // its normal picture. The result is empty when no close-up is open, so comparing it with a
    // file name also proves that one is.
    static std::string closeUpPicture(GamePlayScene* p) {
        Node* overlay = p->getChildByTag(play::kCloseUpTag);
        if (!overlay) return {};
        for (Node* c : overlay->getChildren())
            if (auto* menu = dynamic_cast<Menu*>(c))
                for (Node* item : menu->getChildren())
                    if (auto* b = dynamic_cast<MenuItemImage*>(item)) return b->getNormalImage()->getFileName();
        return {};
    }
    static BirdClass* hero(GamePlayScene* p) { return p->heroine(); }
    static bool has(const GamePlayScene* p, int id) {
        for (int i : bar(p))
            if (i == id) return true;
        return false;
    }
};

// --- rooms 41 and 42 ----------------------------------------------------------------

TEST_F(PlayScriptsLate, Room41MatchBoxThenTheStoveLitHeatsTheWaterAlreadyOnIt) {
    // At 4 the water already stands on the cold stove. Lighting the stove must then heat it
    // without another tap on the water.
    setKey("stage_22_kan", 4);
    GamePlayScene* p = enter(41);
    walk(3, 3, 3, 5);
    walk(3, 5, 6, 5);
    tapCell(6, 6);
    EXPECT_EQ(key("stage_22_match"), 1);
    // The first tap only opens the box (key 1) and the second takes the match (key 2), so the bar
    // is still empty here.
    EXPECT_TRUE(bar(p).empty());
    tapCell(6, 6);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(key("stage_22_match"), 2);
    ASSERT_TRUE(has(p, 128));
    tapCell(6, 6);  // empty: she only looks up
    EXPECT_EQ(bar(p).size(), 1u);

    walk(6, 5, 7, 5);
    walk(7, 5, 7, 2);
    walk(7, 2, 4, 2);
    select(1);
    tapCell(4, 3);
    EXPECT_EQ(key("stage_22_plate"), 2);
    EXPECT_NE(p->roomParticles[1], nullptr);
    EXPECT_FALSE(has(p, 128));
    // The stove is lit at once but the water is not yet hot: the key stays at 4 until the wait
    // below has passed, and then becomes 1.
    EXPECT_EQ(key("stage_22_kan"), 4);
    harness->advanceSeconds(1.6);
    EXPECT_EQ(key("stage_22_kan"), 1);
    EXPECT_TRUE(p->touchEnabled);

    // Lit, the stove only crackles.
    tapCell(4, 3);
    EXPECT_EQ(playedEffects("fire02.mp3"), 1u);
}

TEST_F(PlayScriptsLate, Room42LeverFreesBothStuckGearsAndOpensTheGateThenOnlyWobbles) {
    // The switch and the oil are set as done and both gears are at 1, which is stuck. The lever
    // then has only the last step left, moving both to 2 in one pull.
    setKey("stage_22_1_switch", 1);
    setKey("stage_22_1_oil_metar", 1);
    setKey("stage_22_1_gear_up", 1);
    setKey("stage_22_1_gear_mid", 1);
    GamePlayScene* p = enter(42);
    walk(4, 2, 4, 5);
    tapCell(4, 6);
    EXPECT_EQ(key("stage_22_1_gear_up"), 2);
    EXPECT_EQ(key("stage_22_1_gear_mid"), 2);
    EXPECT_EQ(key("stage_22_1_saku"), 1);
    // The keys are final as soon as the lever is pulled, while the board stays locked for the
    // animation. The gate's picture has changed about 1.15 seconds after the tap, and touches are
    // back by 2.25 seconds.
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.05);
    EXPECT_EQ(p->roomSprites[4]->getFileName(), "g_s22_22b.png");
    harness->advanceSeconds(1.1);
    EXPECT_TRUE(p->touchEnabled);
    tapCell(4, 6);
    // The second pull only adds the wobble sound; the gate's key stays at 1 and does not toggle
    // back.
    EXPECT_EQ(playedEffects("hit05.mp3"), 1u);
    EXPECT_EQ(key("stage_22_1_saku"), 1);
}

TEST_F(PlayScriptsLate, Room42MiddleGearFreedWithTheLowerTurningReleasesTheKeyOnce) {
    // The middle gear starts stuck and the gate open, so the test can see the gate's key fall back
    // to 0 when the key is released.
    setKey("stage_22_1_gear_mid", 1);
    setKey("stage_22_1_saku", 1);
    GamePlayScene* p = enter(42);
    give(p, {170, 157});
    select(1);
    tapCell(3, 2);
    EXPECT_EQ(key("stage_22_1_gear_down"), 2);
    walk(4, 2, 4, 4);
    select(1);
    tapCell(3, 4);
    EXPECT_EQ(key("stage_22_1_gear_mid"), 2);
    EXPECT_EQ(key("stage_22_1_saku"), 0);
    // The release is recorded at once, but item 156 reaches the bar only after the animation. That
    // is why the bar is checked last, after 1.6 more seconds.
    EXPECT_EQ(key("stage_22_key"), 1);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(playedEffects("cursor17.wav"), 1u);
    harness->advanceSeconds(1.0);
    EXPECT_TRUE(has(p, 156));
}

// --- room 43 -----------------------------------------------------------------------

TEST_F(PlayScriptsLate, Room43BookCompartmentAndWindUpKey) {
    GamePlayScene* p = enter(43);
    walk(7, 6, 7, 2);
    walk(7, 2, 6, 2);
    tapCell(6, 3);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(key("stage_23_book"), 1);
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 0);
    EXPECT_TRUE(has(p, 159));

    // The shelf again, nothing selected: the compartment's close-up; the use
    // action opens it, then gives the key.
    tapCell(6, 3);
    EXPECT_EQ(closeUpPicture(p), "c_s23_1.png");
    // The same point is pressed twice. The first press opens the compartment (key 0 to 1, new
    // picture) and the second takes item 158 (key 1 to 2).
    tapPoint(320, 518);
    EXPECT_EQ(key("stage_23_zenmai"), 1);
    EXPECT_EQ(closeUpPicture(p), "c_s23_2.png");
    EXPECT_EQ(playedEffects("kachi10.wav"), 1u);
    tapPoint(320, 518, 1.0);
    EXPECT_EQ(key("stage_23_zenmai"), 2);
    EXPECT_TRUE(has(p, 158));

    // With the book selected the shelf takes it back.
    tapCell(6, 3);  // closes the close-up
    EXPECT_FALSE(play::closeUpOpen(*p));
    // The book was taken before the wind-up key, so it sits in slot 1. Putting it back must undo
    // everything the taking did: the key, the sprite and the item.
    select(1);
    tapCell(6, 3);
    EXPECT_EQ(key("stage_23_book"), 0);
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 255);
    EXPECT_FALSE(has(p, 159));
}

TEST_F(PlayScriptsLate, Room43WindingNeedsTheKeyAndLocksTheBoardForItsClue) {
    GamePlayScene* p = enter(43);
    give(p, {158});
    walk(7, 6, 7, 2);
    walk(7, 2, 5, 2);
    walk(5, 2, 5, 3);
    tapCell(5, 4);
    ASSERT_EQ(closeUpPicture(p), "c_s23_4.png");
    // Nothing selected: the press does nothing.
    tapPoint(370, 498);
    // Without a selected item the press must not even lock the board, so the lock is checked as
    // well as the sound.
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(playedEffects("oven-dial1.mp3"), 0u);

    select(1);
    // Tapped directly instead of through tapPoint(), whose wait would let time pass before the
    // lock is checked.
    harness->tap(Vec2(370, 498));
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceFrames(2);
    EXPECT_EQ(playedEffects("oven-dial1.mp3"), 1u);
    harness->advanceSeconds(1.2);
    EXPECT_EQ(playedEffects("display.mp3"), 1u);
    harness->tap(Vec2(370, 498));  // locked: ignored
    EXPECT_EQ(playedEffects("oven-dial1.mp3"), 1u);
    harness->advanceSeconds(4.1);
    EXPECT_TRUE(p->touchEnabled);
    // Winding does not use the key up: it is still in the bar and still selected, so the clue can
    // be played again. The crank in room 44 keeps the key instead.
    EXPECT_EQ(p->itemSelectState, 1);
    EXPECT_TRUE(has(p, 158));
    EXPECT_EQ(closeUpPicture(p), "c_s23_4.png");
}

TEST_F(PlayScriptsLate, Room43LockOpensTheDoorToTheLiftRoom) {
    GamePlayScene* p = enter(43);
    walk(7, 6, 3, 6);
    tapCell(3, 7);
    ASSERT_TRUE(play::closeUpOpen(*p));
    // Each dial has its own x on a common row, and the number beside it says how often it is
    // pressed. The second dial gets no press because its starting value is already right.
    const float dials[4] = {126, 196, 266, 336};
    const int presses[4] = {8, 0, 3, 9};
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < presses[d]; ++i) harness->tap(Vec2(dials[d], 826));
    // No confirming tap follows: the last press that completes the combination opens the door at
    // once, and only the close-up stays up for a moment longer.
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(p->gridAt(4, 7), 0);
    EXPECT_EQ(key("stage_23_door"), 1);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.65);
    EXPECT_FALSE(play::closeUpOpen(*p));
    EXPECT_EQ(p->roomSprites[3]->getOpacity(), 0);
    EXPECT_TRUE(p->touchEnabled);

    // Solved, the lock only turns her up.
    tapCell(3, 7);
    EXPECT_FALSE(play::closeUpOpen(*p));

    // She walks on to (4, 7), the cell that the lock has just freed. The change to room 44 proves
    // that the open exit really works and is not just a flag.
    walk(3, 6, 4, 6);
    walk(4, 6, 4, 7);
    harness->advanceSeconds(1.2);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 44);
}

// --- room 44 -----------------------------------------------------------------------

struct BookCase {
    // winding is the number of crank steps before the book is put down. liftAfter is the lift's
    // key: 0 at the top, 1 at the bottom, 2 in the middle.
    const char* name;
    int winding;
    int liftAfter;
};
class Room44Book : public PlayScriptsLate, public ::testing::WithParamInterface<BookCase> {};
// The book alone outweighs one step of winding and sinks to the bottom, but two steps hold the
// lift at the top.
const BookCase kBookCases[] = {{"woundOnceGoesDown", 1, 1}, {"woundTwiceStaysUp", 2, 0}};

TEST_P(Room44Book, TheBookOnThePlatformIsItsWeight) {
    setKey("stage_23_1_elevator_int", GetParam().winding);
    GamePlayScene* p = enter(44);
    give(p, {159});
    select(1);
    tapCell(1, 6);
    EXPECT_EQ(key("stage_23_1_book"), 1);
    EXPECT_EQ(p->roomSprites[7]->getOpacity(), 255);
    // The book now stands on the platform's upper cell, which must be blocked whether or not the
    // lift has gone down.
    EXPECT_EQ(p->gridAt(1, 6), 1);
    EXPECT_EQ(key("stage_23_1_elevator"), GetParam().liftAfter);
    harness->advanceSeconds(1.2);
    EXPECT_TRUE(p->touchEnabled);
    // At the top the platform's sprite is at 568 + 93 = 661, at the bottom at 568 - 267 = 301. The
    // 360 points between them are four cells of 90.
    EXPECT_FLOAT_EQ(p->roomSprites[2]->getPositionY(), GetParam().liftAfter == 1 ? 568 - 267 : 568 + 93);
}
INSTANTIATE_TEST_SUITE_P(Winding, Room44Book, ::testing::ValuesIn(kBookCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayScriptsLate, Room44CrankStepsAndRidesWithTheBook) {
    // The lift starts at the bottom with the book on it, so the only thing that can raise it here
    // is more winding.
    setKey("stage_23_1_elevator", 1);
    setKey("stage_23_1_book", 1);
    GamePlayScene* p = enter(44);
    give(p, {158});
    walk(2, 6, 6, 6);
    tapCell(7, 6);
    ASSERT_EQ(closeUpPicture(p), "c_s24_1.png");
    tapPoint(220, 808);  // no key selected: unchanged
    EXPECT_EQ(key("stage_23_1_elevator_int"), 0);
    EXPECT_EQ(closeUpPicture(p), "c_s24_1.png");

    select(1);
    tapPoint(220, 808);
    EXPECT_EQ(key("stage_23_1_elevator_int"), 1);
    EXPECT_EQ(closeUpPicture(p), "c_s24_2.png");
    // The first press leaves the wind-up key in the crank, so the second press below works with
    // nothing in the bar.
    EXPECT_FALSE(has(p, 158));

    // 1 to 2 with the book on the platform: up it goes.
    tapPoint(220, 808);
    EXPECT_EQ(key("stage_23_1_elevator_int"), 2);
    EXPECT_EQ(key("stage_23_1_elevator"), 0);
    // With the lift up again, the foot of its shaft is blocked. The grid changes at once, although
    // the ride runs on for up to 2.6 seconds.
    EXPECT_EQ(p->gridAt(1, 2), 1);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(2.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_FALSE(play::closeUpOpen(*p));
    EXPECT_FLOAT_EQ(p->roomSprites[2]->getPositionY(), 568 + 93);
}

TEST_F(PlayScriptsLate, Room44StairDownTakesThreeSecondsWithTouchesRefused) {
    GamePlayScene* p = enter(44);
    walk(2, 6, 4, 6);
    // The drag is made directly because walk() would add 0.3 seconds, and the check at 2.9 seconds
    // would then miss the lock.
    harness->drag(at(4, 6), at(4, 7), 12);
    harness->advanceSeconds(2.9);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.2);
    EXPECT_TRUE(p->touchEnabled);
    // The stair takes her from row 6 to row 2 in the same column, so later walks on the lower
    // floor start from (4, 2).
    EXPECT_EQ(hero(p)->gridX, 4);
    EXPECT_EQ(hero(p)->gridY, 2);
    EXPECT_EQ(playedEffects("dash-in-room1.mp3"), 1u);
}

TEST_F(PlayScriptsLate, Room44CoverOpensOnlyWithTheLiftDownAndItsLockOpensTheWay) {
    // The book holds the lift at the bottom. Without it the lift would come back up as she walks
    // about below, and the cover would stay shut.
    setKey("stage_23_1_elevator", 1);
    setKey("stage_23_1_book", 1);
    GamePlayScene* p = enter(44);
    walk(2, 6, 4, 6);
    walk(4, 6, 4, 7);
    // Waits out the three seconds of the stair; a drag made sooner would be refused and she would
    // stay where she is.
    harness->advanceSeconds(3.1);
    walk(4, 2, 6, 2);
    tapCell(7, 2);
    // The key goes from 0 to 1 when the cover opens and to 2 when the lock is solved. Tapping the
    // open cover again changes nothing; the lock itself is reached from (2, 4).
    EXPECT_EQ(key("stage_23_1_panel"), 1);
    EXPECT_EQ(playedEffects("mecha32.mp3"), 1u);
    tapCell(7, 2);  // open already: nothing more
    EXPECT_EQ(playedEffects("mecha32.mp3"), 1u);
    EXPECT_FALSE(play::closeUpOpen(*p));

    walk(6, 2, 2, 2);
    walk(2, 2, 2, 4);
    tapCell(2, 5);
    ASSERT_TRUE(play::closeUpOpen(*p));
    const float dials[4] = {282.5f, 351.5f, 431.5f, 500.5f};
    const int presses[4] = {2, 4, 1, 6};
    // The dials are turned 2, 4, 1 and 6 steps from their starting values, 13 taps in all, and the
    // last one opens the way without a confirming tap.
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < presses[d]; ++i) harness->tap(Vec2(dials[d], 615));
    EXPECT_EQ(key("stage_23_1_panel"), 2);
    EXPECT_EQ(p->exitOpen, 1);
    harness->advanceSeconds(1.3);
    EXPECT_FALSE(play::closeUpOpen(*p));
    EXPECT_EQ(playedEffects("don00.mp3"), 1u);

    walk(2, 4, 2, 2);
    walk(2, 2, 4, 2);
    walk(4, 2, 4, 3);
    harness->advanceSeconds(1.2);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 45);
}

TEST_F(PlayScriptsLate, Room44RideStopsInTheMiddleAtWindingFiveAndComesBackOnlyWithoutTheBook) {
    // Five steps of winding balance her weight halfway, so stepping on to the platform stops the
    // lift in the middle (key 2).
    setKey("stage_23_1_elevator_int", 5);
    GamePlayScene* p = enter(44);
    walk(2, 6, 1, 6);
    EXPECT_EQ(key("stage_23_1_elevator"), 2);
    harness->advanceSeconds(0.9);
    EXPECT_TRUE(p->touchEnabled);
    // The platform sinks 180 points, which is two cells, so she is carried from row 6 to row 4.
    EXPECT_EQ(hero(p)->gridY, 4);
    walk(1, 4, 2, 4);
    // Once she steps off, nothing holds the lift down and it returns to the top without her. Cell
    // (1, 6) is then free to step on again, and the foot of the shaft is blocked.
    EXPECT_EQ(key("stage_23_1_elevator"), 0);
    EXPECT_EQ(p->gridAt(1, 6), 0);
    EXPECT_EQ(p->gridAt(1, 2), 1);
}

// Where a drag ends in room 44 against where the lift and the book are: the
// lift comes back from the middle or the bottom whenever the book is not on
// its platform, the middle spot included.
struct LiftCase {
    // lift uses the key's values 0 top, 1 bottom and 2 middle. book is 0 when it is not placed, 1
    // on the platform and 3 on the middle spot. rides tells whether the drag sets the lift moving,
    // which is checked by its sound.
    const char* name;
    int lift, book, winding;
    int fromX, fromY, toX, toY;
    int liftAfter;
    bool rides;
};
class Room44Lift : public PlayScriptsLate, public ::testing::WithParamInterface<LiftCase> {};
// The first three cases give her own weight against the winding: 4 sinks to the bottom, 5 stops in
// the middle and 6 does not move. In the others the lift starts below, and only a book of value 1
// or a step on to the shaft itself keeps it there.
const LiftCase kLiftCases[] = {
    {"topWindingFiveStopsInTheMiddle", 0, 3, 5, 2, 6, 1, 6, 2, true},
    {"topWindingFourGoesToTheBottom", 0, 3, 4, 2, 6, 1, 6, 1, true},
    {"topWindingSixStays", 0, 0, 6, 2, 6, 1, 6, 0, false},
    {"middleBookOnTheMiddleSpotComesBack", 2, 3, 5, 1, 4, 2, 4, 0, true},
    {"middleNoBookComesBack", 2, 0, 5, 1, 4, 2, 4, 0, true},
    {"middleBookOnThePlatformStays", 2, 1, 5, 1, 4, 2, 4, 2, false},
    {"bottomBookOnTheMiddleSpotComesBack", 1, 3, 4, 3, 2, 2, 2, 0, true},
    {"bottomNoBookComesBack", 1, 0, 0, 3, 2, 2, 2, 0, true},
    {"bottomBookOnThePlatformStays", 1, 1, 0, 3, 2, 2, 2, 1, false},
    {"bottomOntoTheShaftStays", 1, 0, 0, 2, 2, 1, 2, 1, false},
};

TEST_P(Room44Lift, ComesBackWheneverTheBookIsNotOnThePlatform) {
    const LiftCase& c = GetParam();
    setKey("stage_23_1_elevator", c.lift);
    setKey("stage_23_1_book", c.book);
    setKey("stage_23_1_elevator_int", c.winding);
    GamePlayScene* p = enter(44);
    BirdClass* her = hero(p);
    // She is moved by hand, so four things have to change together: the old cell is freed, her
    // grid position and her sprite are set, and the new cell is taken. If one were left out, the
    // drag would start from a board that disagrees with itself.
    p->setGridCell(her->gridX, her->gridY, 0);
    her->gridX = c.fromX;
    her->gridY = c.fromY;
    her->sprite->setPosition(BirdClass::cornerFor(play::kPlayerTag, c.fromX, c.fromY));
    p->setGridCell(c.fromX, c.fromY, 1);

    walk(c.fromX, c.fromY, c.toX, c.toY);
    EXPECT_EQ(key("stage_23_1_elevator"), c.liftAfter);
    EXPECT_EQ(playedEffects("flutter02.mp3"), c.rides ? 1u : 0u);
    harness->advanceSeconds(1.2);
    EXPECT_TRUE(p->touchEnabled);
    // Indexed by the lift's key, not by height: 0 gives 661, 1 gives 661 - 360 = 301 and 2 gives
    // 661 - 180 = 481.
    const float drop[3] = {0, 360, 180};
    EXPECT_FLOAT_EQ(p->roomSprites[2]->getPositionY(), 568 + 93 - drop[c.liftAfter]);
    // Only a lift that has come back changes these cells on its way, so the grid is not checked
    // for cases that stay or go down.
    if (c.rides && c.liftAfter == 0) {
        EXPECT_EQ(p->gridAt(1, 2), 1);
        EXPECT_EQ(p->gridAt(1, 6), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, Room44Lift, ::testing::ValuesIn(kLiftCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- room 45 -----------------------------------------------------------------------

TEST_F(PlayScriptsLate, Room45CollectibleRisesFromAbove) {
    GamePlayScene* p = enter(45);
    walk(4, 2, 5, 2);
    walk(5, 2, 5, 5);
    walk(5, 5, 6, 5);
    tapCell(6, 6);
    // She stands on (6, 5) and taps the cell above her. The key is written and the indicator is
    // fully visible within 0.1 seconds.
    EXPECT_EQ(key("collection_23"), 1);
    EXPECT_EQ(p->collectionIndicator->getOpacity(), 255);
}

// The HUD's two buttons ride down with the finale's slide; every tap on
// one of them, from the first second to the one before it leaves the
// screen, does nothing, and the ending is recorded as usual.
class Room45Finale : public PlayScriptsLate {
protected:
    void tapThroughTheFinale(float buttonX) {
        setKey("latestStage", 27);
        setKey("ending_bool_1", 0);
        setKey("ad_stageSelect_Count", 1);
        GamePlayScene* p = enter(45);
        // Set by hand to skip the three presses and their animation, so the next tap on the
        // mechanism starts the finale directly.
        p->stageState[1] = 3;  // the mechanism worked three times
        walk(4, 2, 5, 2);
        walk(5, 2, 5, 5);
        walk(5, 5, 4, 5);
        tapCell(4, 6);
        ASSERT_EQ(p->stageState[1], 4);
        const std::size_t changes = sceneChanges();
        // The menu slides down, so its height is read again before each tap. The loop ends when it
        // has left the screen, or after 14 seconds at the latest.
        for (int second = 1; second <= 14 && p->hudMenu->getPositionY() > 0; ++second) {
            SCOPED_TRACE(second);
            harness->advanceSeconds(1.0);
            // With no settling time, the checks below see the scene exactly as the tap left it. A
            // hint window or a scene change caused by the tap would fail in that same second.
            tapPoint(buttonX, p->hudMenu->getPositionY(), 0);
            ASSERT_EQ(p->getChildByTag(play::kHintLayerTag), nullptr);
            ASSERT_EQ(sceneChanges(), changes);
        }
        EXPECT_EQ(playedEffects("click2.mp3"), 0u);
        EXPECT_EQ(playedEffects("hint_pushed.mp3"), 0u);
        // The counter was set to 1 beforehand, so a back button that took even one of the taps and
        // counted it would show here.
        EXPECT_EQ(key("ad_stageSelect_Count"), 1);
        harness->advanceSeconds(30.0);
        EXPECT_EQ(key("ending_bool_1"), 2);
        EXPECT_EQ(key("latestStage"), 28);
        harness->advanceSeconds(5.6);
        EXPECT_NE(find<Prev_Ending_2>(), nullptr);
    }
};

// The two tests differ only in the x of the button they follow down the screen.
TEST_F(Room45Finale, KeepsTheBackButtonShut) { tapThroughTheFinale(457.5f); }
TEST_F(Room45Finale, KeepsTheHintButtonShut) { tapThroughTheFinale(582.5f); }

TEST_F(PlayScriptsLate, Room45MechanismWorkedThriceThenTheNormalEnding) {
    setKey("latestStage", 27);
    setKey("ending_bool_1", 0);
    GamePlayScene* p = enter(45);
    walk(4, 2, 5, 2);
    walk(5, 2, 5, 5);
    walk(5, 5, 4, 5);
    tapCell(4, 6);
    ASSERT_EQ(closeUpPicture(p), "c_s25_1.png");
    tapPoint(320, 768);
    EXPECT_EQ(closeUpPicture(p), "c_s25_2.png");
    tapPoint(320, 768);
    EXPECT_EQ(closeUpPicture(p), "c_s25_3.png");
    tapPoint(320, 768);
    // The third press completes the mechanism and locks the board by itself, so its result is read
    // from the counter and not from a picture.
    EXPECT_EQ(p->stageState[1], 3);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_FALSE(play::closeUpOpen(*p));
    EXPECT_EQ(playedEffects("crash04.mp3"), 1u);

    tapCell(4, 6);
    // The same spot now starts the finale instead of opening the close-up, because the counter
    // stands at 3; moving it to 4 marks the finale as begun.
    EXPECT_EQ(p->stageState[1], 4);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(playedEffects("pigeon-take-off1.mp3"), 1u);
    harness->advanceSeconds(5.4);
    EXPECT_EQ(key("ending_hideAd"), 2);
    // About 5.5 seconds in, the ending has only set its first key. latestStage must still be 27
    // here, and it moves to 28 only by the end of the long wait that follows.
    EXPECT_EQ(key("latestStage"), 27);
    harness->advanceSeconds(37.5);
    EXPECT_EQ(key("ending_bool_1"), 2);
    EXPECT_EQ(key("latestStage"), 28);
    EXPECT_EQ(playedEffects("relief01.mp3"), 1u);
    harness->advanceSeconds(5.6);
    // The next scene appears a few seconds after the ending is saved, so the keys are checked
    // first and the scene last.
    EXPECT_NE(find<Prev_Ending_2>(), nullptr);
}

}  // namespace
