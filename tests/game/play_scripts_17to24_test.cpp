// The tap scripts, use actions and panels of rooms 17 to 24, driven on the
// real room files with the heroine put on the cells the cases need.

#include <string>

#include "engine/core/Harness.h"
#include "engine/core/Menu.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// The cases place the heroine with standAt, send a tap through tapSpot, and then read the outcome
// from stageState, the saved keys, the bar and the sprites. stageState belongs to the room being
// played, while key() reads saved values, so several cases check both to see when a change is
// stored.
class PlayScriptsMiddle : public PlayTest {
protected:
    // `kind` is the tag of the piece's sprite, so a piece without a sprite is passed over before
    // its tag is read. The first piece that matches both tag and cell wins, and null means the
    // room has none there.
    static BirdClass* spot(GamePlayScene* p, int kind, int x, int y) {
        for (BirdClass* b : p->boardPieces)
            if (b->sprite && b->sprite->getTag() == kind && b->gridX == x && b->gridY == y) return b;
        return nullptr;
    }
    // A tap on the spot of `kind` on (x, y); false when the room has none.
    bool tapSpot(GamePlayScene* p, int kind, int x, int y) {
        // The null check has to come before centreOf. A true result only means that a tap was
        // sent: a tap that the room refuses also returns true, so a refusal must be read from the
        // state afterwards.
        BirdClass* s = spot(p, kind, x, y);
        if (!s) return false;
        harness->tap(centreOf(s));
        return true;
    }
    // Selects an item by its id, not by its place, so a case need not know the bar's order. With
    // duplicates the first one is tapped.
    void select(GamePlayScene* p, int itemId) {
        for (std::size_t i = 0; i < p->heldItems.size(); ++i)
            if (p->heldItems.at(i)->itemId() == itemId) {
                // heldItems counts from 0 and the bar's slots from 1, so the item at index 2 is
                // tapped at slot(3).
                harness->tap(slot(int(i) + 1));
                harness->advanceSeconds(0.5);
                return;
            }
        // This failure is not fatal: the case runs on with nothing newly selected, so later
        // failures in the same case may only follow from this one.
        ADD_FAILURE() << "item " << itemId << " is not in the bar";
    }
    // The parameter hides the fixture's slot() inside this function. An empty slot gives an empty
    // string, so a comparison with a file name fails instead of reading through null.
    static std::string picture(GamePlayScene* p, int slot) {
        Sprite* s = p->roomSprites[std::size_t(slot)];
        return s ? s->getFileName() : std::string();
    }
    static bool closeUp(GamePlayScene* p) { return play::closeUpOpen(*p); }
    // The panel button k of the open panel pressed.
    static void press(GamePlayScene* p, int k, int times = 1) {
        // Calls the panel handler directly, with no harness time between the presses. Buttons
        // count from 1, unlike the digit sprites: button 4 of room 17's lock changes
        // digitSprites[3].
        for (int i = 0; i < times; ++i) p->openPanelPushed(*p, k);
    }
};

// --- room 17 ------------------------------------------------------------------------

class Room17 : public PlayScriptsMiddle {
protected:
    GamePlayScene* room() { return enter(17); }
    // The fire source in the bar.
    static void giveFire(GamePlayScene* p) { give(p, {128}); }
};

// ductSetup flips between 0 and 1 with the lever, and stageState[1] carries the same value. Touch
// is off one frame after the tap and on again by 0.35 s, which is why lever taps in this room are
// followed by that wait.
TEST_F(Room17, TheLeverSwitchesTheFansAndHoldsTheBoardForAFifthOfASecond) {
    GamePlayScene* p = room();
    standAt(p, 1, 6);
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceFrames(1);
    EXPECT_EQ(p->ductSetup, 1);
    EXPECT_EQ(picture(p, 10), "g_s17_3_2.png");
    EXPECT_FALSE(p->touchEnabled);
    // The emitters trade places with the setup: number 5 has life 0.9 and number 4 has 0 in setup
    // 1, and number 4 is back at 0.9 in setup 0.
    EXPECT_EQ(p->roomParticles[5]->getLife(), 0.9f);
    EXPECT_EQ(p->roomParticles[4]->getLife(), 0.0f);
    harness->advanceSeconds(0.35);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->stageState[1], 1);

    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->ductSetup, 0);
    EXPECT_EQ(p->stageState[1], 0);
    // The lever's picture is the same after both switches, so it cannot tell the setups apart;
    // ductSetup can.
    EXPECT_EQ(picture(p, 10), "g_s17_3_2.png");
    EXPECT_EQ(p->roomParticles[4]->getLife(), 0.9f);

    // Not from below: nothing.
    standAt(p, 2, 6);
    // The spot is there, so the helper returns true; only the unchanged ductSetup shows that the
    // tap from (2, 6) was refused.
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->ductSetup, 0);
}

// Torch k has spot tag 115 + k, state stageState[5 + k] and sprite 11 + k, so torch 3 is 118, 8
// and 14. State 0 is an empty holder, 1 an unlit torch and 2 a lit one.
TEST_F(Room17, ATorchLitUnderItsRunningFanIsBlownOutUnlessSheShieldsIt) {
    GamePlayScene* p = room();
    giveFire(p);
    standAt(p, 2, 5);
    // Fans 1 and 3 run; (2, 5) shields torch 1.
    select(p, 128);
    ASSERT_TRUE(tapSpot(p, 116, 2, 4));
    EXPECT_EQ(p->stageState[6], 2);
    harness->advanceSeconds(0.7);
    // The wait of 0.7 s is longer than the 0.6 s after which an unshielded torch goes out, so a
    // state of 2 here proves the shield.
    EXPECT_EQ(p->stageState[6], 2);
    EXPECT_EQ(picture(p, 12), "g_z_44.png");

    // Torch 3 tapped from (7, 4) is not shielded: out after 0.6 s.
    p->stageState[6] = 1;
    standAt(p, 7, 4);
    select(p, 128);
    ASSERT_TRUE(tapSpot(p, 118, 6, 4));
    EXPECT_EQ(p->stageState[8], 2);
    // The two waits of 0.35 s lie on either side of the 0.6 s limit: the torch is still lit at
    // 0.35 s and out at 0.7 s.
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->roomParticles[3]->getAngle(), -90.0f);
    EXPECT_EQ(p->stageState[8], 2);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[8], 1);
    EXPECT_EQ(picture(p, 14), "g_z_43.png");
    EXPECT_EQ(p->roomParticles[3]->getLife(), 0.0f);
    // Lighting does not use up the fire source, so the same item can light the next torch.
    EXPECT_EQ(bar(p), std::vector<int>{128});
    EXPECT_TRUE(p->touchEnabled);
}

// A lit torch goes from 2 to 3 on a tap, where sprite 6 shows it and its own sprite 12 is hidden,
// and from 3 to 1 on the next, where sprite 12 returns unlit. A tap in state 1 from (2, 5) takes
// it into the bar.
TEST_F(Room17, TorchesGoRoundTheirHolderAndAnUnlitOneIsTakenBack) {
    GamePlayScene* p = room();
    standAt(p, 2, 5);
    // The lit state is written directly, so this case needs neither the fire source nor a shielded
    // lighting.
    p->stageState[6] = 2;
    ASSERT_TRUE(tapSpot(p, 116, 2, 4));
    EXPECT_EQ(p->stageState[6], 3);
    EXPECT_EQ(picture(p, 6), "g_z_45.png");
    EXPECT_EQ(p->roomSprites[12]->getOpacity(), 0);
    harness->advanceSeconds(0.35);
    ASSERT_TRUE(tapSpot(p, 116, 2, 4));
    EXPECT_EQ(p->stageState[6], 1);
    EXPECT_EQ(picture(p, 6), "g_z_42.png");
    EXPECT_EQ(p->roomSprites[12]->getOpacity(), 255);
    harness->advanceSeconds(0.35);

    // From the torch's left (it lies on her right) an unlit torch stays.
    standAt(p, 1, 4);
    ASSERT_TRUE(tapSpot(p, 116, 2, 4));
    EXPECT_EQ(p->stageState[6], 1);
    standAt(p, 2, 5);
    ASSERT_TRUE(tapSpot(p, 116, 2, 4));
    EXPECT_EQ(p->stageState[6], 0);
    // The holder is empty as soon as the tap is handled, but the item is looked for in the bar
    // only after a wait.
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), std::vector<int>{102});
    // ... and goes into the empty middle holder.
    standAt(p, 4, 5);
    select(p, 102);
    ASSERT_TRUE(tapSpot(p, 117, 4, 4));
    EXPECT_EQ(p->stageState[7], 1);
    EXPECT_EQ(p->roomSprites[13]->getOpacity(), 255);
    // Placing an item needs no such wait: its bar slot is already empty here.
    EXPECT_TRUE(bar(p).empty());
}

// The combination is 3, 5, 6, 1, entered as numbers of presses. stageState[5] goes from 0 (locked)
// to 1 (unlocked, item inside) to 2 (item given), and each step after the panel needs its own tap
// on the spot.
TEST_F(Room17, TheLockGivesTheFireSourceOnTheTapAfterItsCombination) {
    GamePlayScene* p = room();
    standAt(p, 7, 6);
    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    ASSERT_TRUE(closeUp(p));
    press(p, 1, 3);
    press(p, 2, 5);
    press(p, 3, 6);
    // Three right digits are not enough; the state may change only with the fourth.
    EXPECT_EQ(p->stageState[5], 0);
    press(p, 4, 1);
    EXPECT_EQ(playedEffects("on07.wav"), 1u);
    EXPECT_EQ(p->digitSprites[3]->getFileName(), "c_s9_s1.png");
    harness->advanceSeconds(0.35);
    // The panel closes by itself after the right combination, which frees the board for the next
    // tap.
    EXPECT_FALSE(closeUp(p));
    EXPECT_EQ(p->stageState[5], 1);

    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    EXPECT_EQ(p->stageState[5], 2);
    EXPECT_EQ(picture(p, 11), "g_s17_2_1.png");
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), std::vector<int>{128});
    // In state 2 the spot neither opens the panel again nor gives a second fire source.
    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    EXPECT_FALSE(closeUp(p));
    EXPECT_EQ(bar(p), std::vector<int>{128});
}

// The room holds two torches; the third is the pole of a standing ladder.
TEST_F(Room17, TheLadderOnSevenSixComesDownAndSplitsIntoTheThirdTorch) {
    GamePlayScene* p = room();
    standAt(p, 7, 5);
    ASSERT_TRUE(tapSpot(p, play::kLadderSpotTag, 7, 6));
    harness->advanceSeconds(1);
    ASSERT_EQ(bar(p), std::vector<int>{104});
    // With the ladder taken down its cell reads 1, the value that rooms 18 and 22 show for a
    // closed cell.
    EXPECT_EQ(p->gridAt(7, 6), 1);
    select(p, 104);
    // The ladder is the only item, in slot 1, so this taps another slot while the ladder is
    // selected. The ladder is then replaced by items 102 and 103.
    harness->tap(slot(3));
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), (std::vector<int>{102, 103}));
}

// The lever is switched first so that fan 2 runs and fans 1 and 3 stand still; torches 1 and 3
// then stay lit with no one shielding them. The middle torch is lit last, from (4, 5), and
// completes the set.
TEST_F(Room17, TheMiddleTorchLitLastUnderItsFanFromItsShieldOpensTheExit) {
    GamePlayScene* p = room();
    giveFire(p);
    standAt(p, 1, 6);
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(0.35);
    for (int k : {1, 3}) {
        // For k = 1 she stands on (2, 5) and taps tag 116 on (2, 4); for k = 3 she stands on (6,
        // 5) and taps tag 118 on (6, 4).
        standAt(p, 2 * k, 5);
        select(p, 128);
        ASSERT_TRUE(tapSpot(p, 115 + k, 2 * k, 4));
        harness->advanceSeconds(0.35);
    }
    // A torch is put into the middle holder by hand. State and opacity are set together, as they
    // are after a real placing.
    p->stageState[7] = 1;
    p->roomSprites[13]->setOpacity(255);
    standAt(p, 4, 5);
    select(p, 128);
    ASSERT_TRUE(tapSpot(p, 117, 4, 4));
    // The exit is still shut 1.7 s after the last lighting and open at 1.9 s, so the two checks
    // enclose the moment it opens.
    harness->advanceSeconds(1.7);
    EXPECT_EQ(p->exitOpen, 0);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(p->stageState[9], 1);
    EXPECT_EQ(p->roomSprites[9]->getOpacity(), 0);
    EXPECT_EQ(p->roomParticles[2]->getSpeed(), 60.0f);
    EXPECT_TRUE(p->touchEnabled);
    for (int k = 6; k <= 8; ++k) EXPECT_EQ(p->stageState[std::size_t(k)], 2);
}

// In stageState[12], 0 is a shut hatch, 2 an open one with the collectible and 1 an open empty
// one. The four pushes go 0 to 2, to 1, to 0, to 1; the last opening skips 2 because
// stageState[11] records the collectible as taken.
TEST_F(Room17, TheHatchOfTheStillMiddleFanHoldsTheCollectible) {
    GamePlayScene* p = room();
    standAt(p, 1, 6);
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(0.35);
    // Fan 2 runs now; back to fans 1 and 3 for the hatch.
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(0.35);
    standAt(p, 4, 6);
    ASSERT_TRUE(tapSpot(p, 113, 4, 7));
    ASSERT_TRUE(closeUp(p));
    p->button_pushed_item();  // open: the collectible inside
    EXPECT_EQ(p->stageState[12], 2);
    p->button_pushed_item();  // taken
    EXPECT_EQ(p->stageState[11], 1);
    EXPECT_EQ(p->stageState[12], 1);
    EXPECT_EQ(key("collection_17"), 1);
    p->button_pushed_item();  // shut
    EXPECT_EQ(p->stageState[12], 0);
    p->button_pushed_item();  // open, empty now
    EXPECT_EQ(p->stageState[12], 1);
    // Three plays match the three pushes that open or shut the hatch; the push that takes the
    // collectible adds none.
    EXPECT_EQ(playedEffects("close03.wav"), 3u);
}


// --- rooms 18 to 20 -----------------------------------------------------------------

class Rooms18to20 : public PlayScriptsMiddle {};

// stageState[1] is the power, [2] switch A, [5] the column mover's place and [6] the row mover's.
// A switch turns with or without power, but its mover steps only with it, and never past places 1
// and 4 of the column.
TEST_F(Rooms18to20, Room18SwitchesMoveTheirMoversOnlyWhileThePowerIsOn) {
    GamePlayScene* p = enter(18);
    standAt(p, 5, 4);
    ASSERT_TRUE(tapSpot(p, 112, 5, 5));  // switch A, power off
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(picture(p, 8), "g_s18_4_2.png");
    // Switch A has turned to 1 without power, so the column mover stays on 4.
    EXPECT_EQ(p->stageState[5], 4);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.35);
    EXPECT_TRUE(p->touchEnabled);

    standAt(p, 3, 5);
    ASSERT_TRUE(tapSpot(p, 111, 3, 6));  // power on
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(picture(p, 10), "g_s18_6_2.png");
    EXPECT_EQ(picture(p, 6), "g_s18_3_2.png");

    // Switch B to 1: the row mover steps left from 4 to 3.
    standAt(p, 7, 4);
    ASSERT_TRUE(tapSpot(p, 113, 7, 5));
    EXPECT_EQ(p->stageState[6], 3);
    // 0 is an open cell and 1 a closed one: the step to the left opens (4, 3) and closes (5, 3).
    EXPECT_EQ(p->gridAt(4, 3), 0);
    EXPECT_EQ(p->gridAt(5, 3), 1);
    harness->advanceSeconds(0.7);
    EXPECT_TRUE(p->touchEnabled);
    // The sum comes to (320, 528), checked after 0.7 s so that the slide has ended.
    EXPECT_EQ(p->roomSprites[4]->getPosition(), Vec2(320 - 270 + 270, 568 - 40));

    // Switch A back to 0 moves the column mover up from 4: refused at its end.
    standAt(p, 5, 4);
    ASSERT_TRUE(tapSpot(p, 112, 5, 5));
    EXPECT_EQ(p->stageState[2], 0);
    EXPECT_EQ(p->stageState[5], 4);
    harness->advanceSeconds(0.35);
    // Each switch turn to 1 steps the mover down once; the turns back to 0
    // are made with the power off. At its lowest place (6, 4) opens.
    auto power = [&] {
        standAt(p, 3, 5);
        ASSERT_TRUE(tapSpot(p, 111, 3, 6));
        standAt(p, 5, 4);
    };
    // In the first round the mover goes from 4 to 3 with the power on; the power is cut, the
    // switch returns to 0 with the mover still on 3, and the power comes back. With the power left
    // on, that return would lift the mover to 4 again. Each round ends with the switch at 0 and
    // the power on, ready for the next.
    for (int expected : {3, 2, 1}) {
        ASSERT_TRUE(tapSpot(p, 112, 5, 5));  // to 1, power on
        harness->advanceSeconds(0.7);
        EXPECT_EQ(p->stageState[5], expected);
        power();
        ASSERT_TRUE(tapSpot(p, 112, 5, 5));  // to 0, power off
        harness->advanceSeconds(0.35);
        EXPECT_EQ(p->stageState[5], expected);
        power();
    }
    EXPECT_EQ(p->gridAt(6, 4), 0);
    ASSERT_TRUE(tapSpot(p, 112, 5, 5));  // to 1 at the lowest place: refused
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_EQ(p->gridAt(6, 4), 0);
}

// The limit includes 64. The refused tap at 65 moves comes first, because the collectible can be
// taken only once.
TEST_F(Rooms18to20, Room18CollectibleAnswersFromTheTopCornerWithinSixtyFourMoves) {
    GamePlayScene* p = enter(18);
    // Opens the corner cell by hand, so the movers need not be worked first.
    p->setGridCell(1, 7, 0);
    standAt(p, 1, 7);
    p->moveCount = 65;
    ASSERT_TRUE(tapSpot(p, 115, 1, 6));
    EXPECT_EQ(p->stageState[7], 0);
    p->moveCount = 64;
    ASSERT_TRUE(tapSpot(p, 115, 1, 6));
    EXPECT_EQ(p->stageState[7], 1);
    EXPECT_EQ(key("collection_18"), 1);
    EXPECT_EQ(p->roomSprites[11]->getOpacity(), 0);
}

TEST_F(Rooms18to20, Room19HolesGiveTheirItemsAndTheMachineWarpsOnceLoaded) {
    GamePlayScene* p = enter(19);
    give(p, {165});
    standAt(p, 4, 6);
    select(p, 165);
    ASSERT_TRUE(tapSpot(p, 305, 4, 7));
    EXPECT_EQ(p->stageState[10], 2);
    EXPECT_EQ(key("stage_19_ana01"), 2);
    harness->advanceSeconds(1);
    // The digging item 165 stays in the bar beside the new item 160, so it can be used on the
    // second hole.
    EXPECT_EQ(bar(p), (std::vector<int>{165, 160}));
    ASSERT_TRUE(tapSpot(p, 305, 4, 7));  // dug already
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p).size(), 2u);

    standAt(p, 5, 6);
    select(p, 165);
    ASSERT_TRUE(tapSpot(p, 306, 5, 7));
    EXPECT_EQ(key("stage_19_ana02"), 1);
    harness->advanceSeconds(1);
    // The second hole is saved as 1 and adds nothing to the bar, unlike the first, which is saved
    // as 2.
    EXPECT_EQ(bar(p).size(), 2u);

    give(p, {161});
    standAt(p, 2, 5);
    select(p, 161);
    ASSERT_TRUE(tapSpot(p, 302, 2, 6));
    EXPECT_EQ(p->stageState[2], 1);
    // The first tap loads the machine in the room's state only. The saved key follows with the
    // second tap, which also stores the entry number and the carried items for the next room.
    EXPECT_EQ(key("stage_19_pc"), 0);
    EXPECT_EQ(picture(p, 13), "g_s19_3_2.png");
    ASSERT_TRUE(tapSpot(p, 302, 2, 6));
    EXPECT_EQ(key("stage_19_pc"), 1);
    EXPECT_EQ(key("stage_move_bool"), 1);
    EXPECT_EQ(key("item_01"), 165);
    harness->advanceSeconds(2.2);
    // The mode is read through the static call, since `p` was obtained for the room being left.
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 20);
}

// The lock's saved key runs from 1 (open) to 2 (vessel given). The vessel is item 109 when empty,
// and 144 or 110 when filled at the first or second water place; a pour turns it back into 109.
TEST_F(Rooms18to20, Room20LockGivesTheVesselAndItsWaterOpensTheGateOrPlantsTheSeed) {
    GamePlayScene* p = enter(20, 1);
    standAt(p, 1, 5);
    ASSERT_TRUE(tapSpot(p, 301, 1, 6));
    ASSERT_TRUE(closeUp(p));
    EXPECT_EQ(p->panelButtons[0]->getNormalImage()->getFileName(), "c_s5_1_0.png");
    press(p, 1, 9);
    // Button 2 is not pressed, so its starting digit is part of the combination.
    press(p, 3, 7);
    EXPECT_EQ(key("stage_19_cop"), 1);
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 0);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[1], 1);
    ASSERT_TRUE(tapSpot(p, 301, 1, 6));
    EXPECT_EQ(key("stage_19_cop"), 2);
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), std::vector<int>{109});

    standAt(p, 3, 6);
    select(p, 109);
    ASSERT_TRUE(tapSpot(p, 305, 3, 7));  // the first water place: item 144
    harness->advanceSeconds(1);
    ASSERT_EQ(bar(p), std::vector<int>{144});

    // Item 144 on the hole only splashes.
    standAt(p, 1, 2);
    select(p, 144);
    ASSERT_TRUE(tapSpot(p, 304, 2, 2));
    harness->advanceSeconds(1);
    EXPECT_EQ(key("stage_19_tane"), 0);
    // The vessel comes back empty even though the seed's key stays 0, so the water is spent on a
    // pour without effect too.
    EXPECT_EQ(bar(p), std::vector<int>{109});

    standAt(p, 4, 6);
    select(p, 109);
    ASSERT_TRUE(tapSpot(p, 306, 4, 7));
    harness->advanceSeconds(1);
    ASSERT_EQ(bar(p), std::vector<int>{110});
    standAt(p, 7, 3);
    select(p, 110);
    ASSERT_TRUE(tapSpot(p, 309, 7, 2));  // the gate's counterpart wants item 144
    harness->advanceSeconds(1);
    EXPECT_EQ(key("stage_19_ori"), 0);
    EXPECT_EQ(bar(p), std::vector<int>{109});
}


// A warp within the half second after a pour still carries the empty vessel
// that the pour gives back.
struct WarpCase {
    // Used as the test's name suffix, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    int room, entry;
    // Seconds between the pour and the tap on the machine. Below 0.5 the vessel is not yet back in
    // the bar.
    double pourToWarp;
    int destination;
};
class Room19And20Warp : public Rooms18to20, public ::testing::WithParamInterface<WarpCase> {};
const WarpCase kWarps[] = {
    {"room19WarpRightAfterAPour", 19, 0, 0.1, 20},
    {"room20WarpRightAfterAPour", 20, 1, 0.1, 19},
    {"room20WarpOnceTheVesselIsBack", 20, 1, 0.6, 19},
};

// The pour uses up item 110. At 0.1 s the bar holds only 165, at 0.6 s also the empty vessel 109;
// the next room must receive both items in either case.
TEST_P(Room19And20Warp, CarriesTheVesselThePourGivesBack) {
    const WarpCase& c = GetParam();
    // Set before the room is entered, so that the machine is already loaded and one tap starts the
    // warp.
    setKey("stage_19_pc", 1);  // room 19's machine holds its item
    GamePlayScene* p = enter(c.room, c.entry);
    give(p, {165, 110});
    standAt(p, 1, 2);
    select(p, 110);
    ASSERT_TRUE(tapSpot(p, 304, 2, 2));
    harness->advanceSeconds(c.pourToWarp);
    EXPECT_EQ(bar(p).size(), c.pourToWarp < 0.5 ? 1u : 2u);
    standAt(p, 2, 5);
    ASSERT_TRUE(tapSpot(p, 302, 2, 6));
    harness->advanceSeconds(2.2);
    ASSERT_EQ(GamePlayScene::getGameModeTag(), c.destination);
    EXPECT_EQ(key("item_01"), 165);
    EXPECT_EQ(key("item_02"), 109);
    EXPECT_EQ(key("item_03"), 1);
    // The scene is fetched anew, because the bar to check is that of the room arrived in.
    EXPECT_EQ(bar(GamePlayScene::sharedScene()), (std::vector<int>{165, 109}));
}
INSTANTIATE_TEST_SUITE_P(Cases, Room19And20Warp, ::testing::ValuesIn(kWarps),
                         [](const auto& i) { return std::string(i.param.name); });

// --- rooms 21 to 24 -----------------------------------------------------------------

class Rooms21to24 : public PlayScriptsMiddle {};

// The saved key goes from 0 to 1 when the box is unlocked and to 2 when the pickaxe is taken.
// Holding the key item is not enough: the first tap fails because it is not selected.
TEST_F(Rooms21to24, Room21BoxOpensWithTheKeyAndGivesThePickaxeOnTheNextTap) {
    GamePlayScene* p = enter(21);
    give(p, {101});
    standAt(p, 1, 6);
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));  // no item: she only looks
    EXPECT_EQ(p->stageState[1], 0);
    select(p, 101);
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(key("stage_20_pickaxe"), 1);
    // The key item is used up by the unlocking, unlike the pickaxe and sickle in the rooms behind.
    EXPECT_TRUE(bar(p).empty());
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    EXPECT_EQ(key("stage_20_pickaxe"), 2);
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), std::vector<int>{105});
    ASSERT_TRUE(tapSpot(p, 111, 1, 7));
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), std::vector<int>{105});
}

TEST_F(Rooms21to24, Room21SecretButtonAnswersOnlyOnceFound) {
    GamePlayScene* p = enter(21);
    standAt(p, 7, 6);
    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    EXPECT_EQ(key("stage_20_secretBtn"), 0);
    // The key is changed while the room is being played and the next tap obeys it, so the tap
    // reads the saved value: 0 is not found, 1 found and 2 pressed.
    setKey("stage_20_secretBtn", 1);
    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    EXPECT_EQ(key("stage_20_secretBtn"), 2);
    EXPECT_EQ(picture(p, 5), "ees_16c.png");
    EXPECT_EQ(playedEffects("contact02.mp3"), 1u);
    ASSERT_TRUE(tapSpot(p, 115, 7, 7));
    EXPECT_EQ(playedEffects("contact02.mp3"), 1u);
}

struct PassageCase {
    // `kind` and `x` locate the passage's spot in row 7, `entry` is the number saved for the next
    // room, and `room` is the mode expected on arrival.
    int kind, x, entry, room;
};
class Room21Passage : public PlayScriptsMiddle, public ::testing::WithParamInterface<PassageCase> {};
const PassageCase kPassages[] = {{112, 2, 1, 22}, {113, 4, 2, 23}, {114, 6, 3, 24}};

// Entry number and items are already saved at the tap, before the scene changes. Two items are
// carried, and item_03 reads 1 after them, as it does in the warp cases.
TEST_P(Room21Passage, LeadsIntoItsRoomWithTheItemsCarried) {
    const PassageCase c = GetParam();
    GamePlayScene* p = enter(21);
    give(p, {105, 149});
    standAt(p, c.x, 6);
    ASSERT_TRUE(tapSpot(p, c.kind, c.x, 7));
    EXPECT_EQ(key("stage_move_bool"), c.entry);
    EXPECT_EQ(key("item_01"), 105);
    EXPECT_EQ(key("item_02"), 149);
    EXPECT_EQ(key("item_03"), 1);
    harness->advanceSeconds(1.5);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), c.room);
}
INSTANTIATE_TEST_SUITE_P(Passages, Room21Passage, ::testing::ValuesIn(kPassages));

// Rock n has spot tag 300 + n and state stageState[14 + n], so rock 9 is 309 and 23, and its saved
// key ends in 09. The bushes and the plant of the next rooms are numbered the same way.
TEST_F(Rooms21to24, Room22RocksBreakWithThePickaxeKeptSelectedAndStayBroken) {
    GamePlayScene* p = enter(22, 1);
    give(p, {105});
    standAt(p, 4, 2);
    ASSERT_EQ(p->gridAt(4, 3), 1);
    select(p, 105);
    ASSERT_TRUE(tapSpot(p, 309, 4, 3));
    EXPECT_EQ(p->stageState[23], 1);
    EXPECT_EQ(p->gridAt(4, 3), 0);
    EXPECT_EQ(key("stage_20_1_09"), 1);
    EXPECT_EQ(p->selectedItemId(), 105);
    harness->advanceSeconds(1);
    standAt(p, 3, 2);
    // There is no new select here: the pickaxe is still selected after the first rock and must
    // work again.
    ASSERT_TRUE(tapSpot(p, 308, 3, 3));
    EXPECT_EQ(p->stageState[22], 1);
    EXPECT_EQ(playedEffects("gara02.wav"), 2u);
    harness->advanceSeconds(1);
    ASSERT_TRUE(tapSpot(p, 308, 3, 3));  // gone already
    EXPECT_EQ(playedEffects("gara02.wav"), 2u);

    // Entering again builds the room from the saved keys, so the broken rock and its open cell
    // must come from there. `p` has to be assigned anew.
    p = enter(22, 1);
    EXPECT_EQ(p->stageState[23], 1);
    EXPECT_EQ(p->gridAt(4, 3), 0);
}

// The plant takes two taps: the sickle cuts it to state 1, then the next tap gives item 101 and
// hides it. Rock eight goes from 1 (broken, collectible showing) to 2 (collectible taken).
TEST_F(Rooms21to24, Room23PlantGivesTheKeyAndRockEightTheCollectible) {
    GamePlayScene* p = enter(23, 2);
    give(p, {149, 105});
    standAt(p, 6, 6);
    ASSERT_TRUE(tapSpot(p, 309, 6, 7));  // no sickle: she only looks up
    EXPECT_EQ(p->stageState[23], 0);
    select(p, 149);
    ASSERT_TRUE(tapSpot(p, 309, 6, 7));
    EXPECT_EQ(p->stageState[23], 1);
    EXPECT_EQ(picture(p, 30), "g_s15_5_7.png");
    harness->advanceSeconds(1);  // the sickle's swing holds the board
    ASSERT_TRUE(tapSpot(p, 309, 6, 7));
    EXPECT_EQ(key("stage_20_2_09"), 2);
    EXPECT_EQ(p->roomSprites[30]->getOpacity(), 0);
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), (std::vector<int>{149, 105, 101}));

    standAt(p, 2, 6);
    p->setGridCell(2, 6, 1);
    select(p, 105);
    ASSERT_TRUE(tapSpot(p, 308, 2, 7));
    EXPECT_EQ(p->stageState[22], 1);
    EXPECT_EQ(p->roomSprites[29]->getOpacity(), 255);
    harness->advanceSeconds(1);
    ASSERT_TRUE(tapSpot(p, 308, 2, 7));
    EXPECT_EQ(p->stageState[22], 2);
    EXPECT_EQ(key("collection_20"), 1);
    EXPECT_EQ(picture(p, 29), "sd15_5_3b.png");
}

TEST_F(Rooms21to24, Room23RockEightWithTheCollectibleOwnedShowsTheEmptyPlace) {
    // Ownership is set before entering. The broken rock then goes straight from 0 to 2 and skips
    // state 1, in which the collectible could be taken.
    setKey("collection_20", 1);
    GamePlayScene* p = enter(23, 2);
    give(p, {105});
    standAt(p, 2, 6);
    select(p, 105);
    ASSERT_TRUE(tapSpot(p, 308, 2, 7));
    EXPECT_EQ(p->stageState[22], 2);
    EXPECT_EQ(picture(p, 29), "sd15_5_3b.png");
    harness->advanceSeconds(1);
    ASSERT_TRUE(tapSpot(p, 308, 2, 7));
    harness->advanceSeconds(1);
    // A further tap on the empty place must not play the sound either.
    EXPECT_EQ(playedEffects("decide2.wav"), 0u);
}

// The combination is 7, 3, 1. The saved key becomes 1 at the last press and 2 when the sickle is
// taken, so the lock too needs a second tap after its panel closes.
TEST_F(Rooms21to24, Room24LockGivesTheSickleWhichClearsTheBushes) {
    GamePlayScene* p = enter(24, 3);
    give(p, {105});
    standAt(p, 2, 5);
    ASSERT_TRUE(tapSpot(p, 115, 2, 6));
    ASSERT_TRUE(closeUp(p));
    press(p, 1, 7);
    press(p, 2, 3);
    press(p, 3, 1);
    EXPECT_EQ(key("stage_20_3_kama"), 1);
    EXPECT_EQ(p->panelButtons[0]->getNormalImage()->getFileName(), "16_b7.png");
    harness->advanceSeconds(0.35);
    EXPECT_FALSE(closeUp(p));
    EXPECT_EQ(p->stageState[1], 1);
    ASSERT_TRUE(tapSpot(p, 115, 2, 6));
    EXPECT_EQ(key("stage_20_3_kama"), 2);
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p), (std::vector<int>{105, 149}));

    // The pickaxe does nothing to a bush; the sickle clears it.
    select(p, 105);
    ASSERT_TRUE(tapSpot(p, 307, 2, 4));
    EXPECT_EQ(p->stageState[21], 0);
    select(p, 149);
    ASSERT_TRUE(tapSpot(p, 307, 2, 4));
    EXPECT_EQ(p->stageState[21], 1);
    EXPECT_EQ(key("stage_20_3_07"), 1);
    EXPECT_EQ(p->roomSprites[28]->getOpacity(), 0);
    harness->advanceSeconds(1);
    // She stands on the cell of the bush just cleared to reach the next one at (2, 3); the sickle
    // is still selected from before.
    standAt(p, 2, 4);
    ASSERT_TRUE(tapSpot(p, 111, 2, 3));
    EXPECT_EQ(p->stageState[11], 1);
    EXPECT_EQ(key("stage_20_3_11"), 1);
}

}  // namespace
