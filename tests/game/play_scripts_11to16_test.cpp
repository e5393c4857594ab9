// Room scripts of rooms 11 to 16 on their real room files: taps on the
// spots from the heroine's cell, the use action of their close-ups and the
// panels' buttons.

#include "engine/core/Menu.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// The heroine's cell, the selected item and the panel buttons are set or fired directly here,
// while spots and the board are tapped through touches. A test therefore checks what the scripts
// do from a given cell with a given item, and not how she got there.
class PlayScriptsRooms11to16 : public PlayTest {
protected:
    // A room opened as the stair opens it, its intro over.
    GamePlayScene* room(int r, int entry = 0) {
        GamePlayScene* p = open(r, entry);
        harness->advanceSeconds(5.0);
        return p;
    }
    // The spot piece on (x, y) (of `kind` when several share the cell).
    static BirdClass* spotAt(GamePlayScene* p, int x, int y, int kind = 0) {
        for (BirdClass* piece : p->boardPieces) {
            const int k = piece->kind();
            // Pieces below kind 100 and the heroine may be on the same cell and are passed over.
            // Several spots can share a cell too; without a kind the first in boardPieces order
            // wins.
            if (piece->gridX != x || piece->gridY != y || k < 100 || k == play::kPlayerTag) continue;
            if (kind == 0 || k == kind) return piece;
        }
        return nullptr;
    }
    void tapSpot(GamePlayScene* p, int x, int y, int kind = 0) {
        BirdClass* spot = spotAt(p, x, y, kind);
        ASSERT_NE(spot, nullptr) << "no spot on (" << x << ", " << y << ")";
        harness->touchDown(centreOf(spot));
        harness->touchUp(centreOf(spot));
        harness->advanceFrames(1);
    }
    // The heroine on (hx, hy) taps the spot on (x, y).
    void tapFrom(GamePlayScene* p, int hx, int hy, int x, int y, int kind = 0) {
        // She is placed, not walked, so the side a script sees follows from (hx, hy): the spot on
        // (4, 4) is tapped from above when she is on (4, 5) and from below on (4, 3).
        standAt(p, hx, hy);
        tapSpot(p, x, y, kind);
    }
    // Selects the bar's item `id` (false when it is not held).
    static bool select(GamePlayScene* p, int id) {
        // Sets the slot number, index + 1, without touching the bar: with {128, 130} held, item
        // 130 gives 2. An item that is not held leaves the earlier selection in place.
        for (std::size_t i = 0; i < p->heldItems.size(); ++i)
            if (p->heldItems[i]->itemId() == id) {
                p->itemSelectState = static_cast<int>(i) + 1;
                return true;
            }
        return false;
    }
    static bool holds(GamePlayScene* p, int id) {
        for (int i : bar(p))
            if (i == id) return true;
        return false;
    }
    static Node* closeUp(GamePlayScene* p) { return p->getChildByTag(play::kCloseUpTag); }
    // The file of the close-up's picture (its first button's normal image).
    static std::string closeUpPicture(GamePlayScene* p) {
        // An empty string stands both for no close-up and for one without a picture, so tests that
        // need to know it has closed compare closeUp() with nullptr instead.
        Node* layer = closeUp(p);
        if (!layer) return {};
        for (Node* c : layer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c))
                for (Node* i : m->getChildren())
                    if (auto* b = dynamic_cast<MenuItemImage*>(i))
                        return b->getNormalImage() ? b->getNormalImage()->getFileName() : std::string();
        return {};
    }
    // Presses panel button k `times` times, letting a frame run after each.
    void press(GamePlayScene* p, int k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // k counts from 1. The button is fetched anew on each round, since the frame after a
            // press can take the close-up away or give the panel new buttons.
            MenuItemImage* b = p->panelButtons[static_cast<std::size_t>(k - 1)];
            ASSERT_NE(b, nullptr);
            // activate() fires the button without a touch, so a press during a hold is not stopped
            // by the touch handling; the script has to turn it down itself, as room 12's lock
            // does.
            b->activate();
            harness->advanceFrames(1);
        }
    }
    // A tap on the close-up's picture.
    void tapCloseUp(GamePlayScene* p) {
        Node* layer = closeUp(p);
        ASSERT_NE(layer, nullptr);
        // The panel's own menu is skipped, or one of its buttons could be taken for the picture.
        for (Node* c : layer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c))
                if (m != p->panelMenu)
                    for (Node* i : m->getChildren())
                        if (auto* b = dynamic_cast<MenuItemImage*>(i)) {
                            b->activate();
                            harness->advanceFrames(1);
                            // Returning at once also protects the loops: the press may have
                            // replaced the close-up whose children they walk.
                            return;
                        }
        FAIL() << "the close-up has no picture";
    }
    // A tap on the board beside any close-up.
    void tapBoard() {
        harness->touchDown(Vec2(625, 300));
        harness->touchUp(Vec2(625, 300));
        harness->advanceFrames(1);
    }
    static std::string texture(Sprite* s) { return s ? s->getFileName() : std::string(); }
};

}  // namespace

// --- room 11 ----------------------------------------------------------------------------

TEST_F(PlayScriptsRooms11to16, Room11TheVesselHeatsOnceTheFireBurnsUnderIt) {
    GamePlayScene* p = room(11);
    give(p, {128, 130});
    select(p, 130);
    tapFrom(p, 6, 6, 6, 7);  // the vessel now holds item 130
    EXPECT_EQ(p->stageState[3], 2);
    select(p, 128);
    tapFrom(p, 5, 6, 5, 7);  // the fire, lit with the cold vessel on it
    EXPECT_EQ(p->stageState[2], 3);
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 0);  // item 102 burnt with it
    EXPECT_FALSE(p->touchEnabled);
    // Heating is checked on both sides of its end: at 1.4 s the vessel is still in state 2, 0.2 s
    // later it is in state 3 with the board free again.
    harness->advanceSeconds(1.4);
    EXPECT_EQ(p->stageState[3], 2);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(p->stageState[3], 3);
    EXPECT_EQ(texture(p->roomSprites[13]), "g_s12_4_3.png");
    EXPECT_TRUE(p->touchEnabled);

    tapFrom(p, 5, 6, 5, 7);  // the burning fire gives nothing back
    harness->advanceSeconds(0.5);
    EXPECT_FALSE(holds(p, 102));
    tapFrom(p, 6, 6, 6, 7);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 131));
    EXPECT_EQ(p->stageState[3], 0);
}

TEST_F(PlayScriptsRooms11to16, Room11SteamClearsACoverAndItsCell) {
    GamePlayScene* p = room(11);
    give(p, {131});
    select(p, 131);
    // Without this check the 0 expected after the steam would prove nothing, as the cell might
    // have been free from the start.
    EXPECT_NE(p->gridAt(3, 2), 0);
    tapFrom(p, 3, 3, 3, 2);
    EXPECT_FALSE(holds(p, 131));
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->stageState[8], 1);
    EXPECT_EQ(p->gridAt(3, 2), 0);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 129));
    // The cleared spot now turns item 129 into item 130.
    select(p, 129);
    tapFrom(p, 3, 3, 3, 2);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{130});
}

TEST_F(PlayScriptsRooms11to16, Room11CollectibleUnderTheFirstCover) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        // Written in both passes and before room(): the first pass leaves 1 behind, and the room
        // must open with the value this pass wants.
        setKey("collection_12", owned ? 1 : 0);
        GamePlayScene* p = room(11);
        give(p, {131});
        select(p, 131);
        tapFrom(p, 1, 3, 1, 2);
        harness->advanceSeconds(1.6);
        if (!owned) {
            // With the cover gone the collectible still blocks the cell, until the next tap takes
            // it. When it is already owned, the cell is free without that tap.
            EXPECT_NE(p->gridAt(1, 2), 0);
            EXPECT_EQ(p->roomSprites[14]->getOpacity(), 255);
            // The collectible is taken with the sound setting at 0, so the stored key and state 11
            // must not depend on a sound being played. The setting goes back to 1 for what
            // follows.
            setKey("sound", 0);
            tapFrom(p, 1, 3, 1, 2);
            setKey("sound", 1);
            EXPECT_EQ(GamePlayScene::storedInt("collection_12"), 1);
            EXPECT_EQ(p->stageState[11], 1);
        } else {
            EXPECT_EQ(p->roomSprites[14]->getOpacity(), 0);
        }
        EXPECT_EQ(p->gridAt(1, 2), 0);
        EXPECT_EQ(spotAt(p, 1, 2)->kind(), 123);
    }
}

TEST_F(PlayScriptsRooms11to16, Room11PickupsAndTheLadderSpot) {
    GamePlayScene* p = room(11);
    tapFrom(p, 1, 6, 1, 7);
    tapFrom(p, 1, 6, 1, 7);  // once only
    tapFrom(p, 7, 6, 7, 7);
    tapFrom(p, 4, 5, 4, 4);  // from above: nothing
    tapFrom(p, 5, 6, 5, 7);
    harness->advanceSeconds(0.5);
    // The order is that of the taps; the second tap on (1, 7) and the one from above have added
    // nothing.
    EXPECT_EQ(bar(p), (std::vector<int>{128, 129, 102}));
    select(p, 128);
    tapFrom(p, 5, 6, 5, 7);  // with item 102 taken the fire cannot be lit
    // State 1 is the fire without item 102, state 0 the fire with it in place. The refused
    // lighting also leaves item 128 in the bar.
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_TRUE(holds(p, 128));
    select(p, 102);
    tapFrom(p, 5, 6, 5, 7);  // put back
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 255);
    EXPECT_EQ(p->stageState[2], 0);
    tapFrom(p, 4, 3, 4, 4);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 103));
    EXPECT_EQ(spotAt(p, 4, 4)->kind(), play::kLadderSpotTag);
    // A second tap there is the ladder spot's.
    tapFrom(p, 4, 3, 4, 4);
    EXPECT_EQ(p->stageState[5], 1);
}

// --- rooms 12 and 13 --------------------------------------------------------------------

TEST_F(PlayScriptsRooms11to16, Room12LockOpensOnSixFiveFourThenGivesTheSaw) {
    GamePlayScene* p = room(12);
    tapFrom(p, 4, 5, 4, 6);
    EXPECT_EQ(closeUpPicture(p), "c_s13_2_1.png");
    press(p, 1, 6);
    press(p, 2, 5);
    // The combination is 6 5 4 and the dials start at 0, so three presses here stop one short: 6 +
    // 5 + 3 = 14 clicks and no opening yet.
    press(p, 3, 3);
    EXPECT_EQ(texture(p->digitSprites[2]), "c_s9_s3.png");
    EXPECT_EQ(playedEffects("kachi10.wav"), 14u);
    press(p, 3);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    EXPECT_EQ(texture(p->roomSprites[7]), "g_s13_4_2.png");
    press(p, 3);  // the gate is shut while the lock opens
    EXPECT_EQ(p->panelCells[2], 4);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_EQ(p->stageState[1], 1);
    tapFrom(p, 4, 5, 4, 6);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{132});
    EXPECT_EQ(texture(p->roomSprites[7]), "g_s13_4_3.png");
}

TEST_F(PlayScriptsRooms11to16, Room12TheSawLastsForBothCutsInEitherOrder) {
    for (const bool doorFirst : {true, false}) {
        SCOPED_TRACE(doorFirst ? "door first" : "spot 13 first");
        // The pass before has stored both cuts; without the reset the second room would open with
        // them already made.
        setKey("stage_13_door", 0);
        setKey("stage_13_take", 0);
        GamePlayScene* p = room(12);
        give(p, {132});
        auto door = [&] { tapFrom(p, 6, 5, 6, 6); };
        auto spot13 = [&] { tapFrom(p, 2, 7, 2, 6); };
        select(p, 132);
        doorFirst ? door() : spot13();
        harness->advanceSeconds(0.5);
        EXPECT_TRUE(holds(p, 132));
        // The selection is dropped after the first cut though the saw stays, so it has to be
        // selected again for the second.
        EXPECT_EQ(p->itemSelectState, 0);
        select(p, 132);
        doorFirst ? spot13() : door();
        harness->advanceSeconds(0.5);
        // The saw goes with the second cut, whichever that is, and item 133 is what remains.
        EXPECT_EQ(bar(p), std::vector<int>{133});
        EXPECT_EQ(GamePlayScene::storedInt("stage_13_door"), 1);
        EXPECT_EQ(GamePlayScene::storedInt("stage_13_take"), 1);
        EXPECT_EQ(p->gridAt(6, 6), 0);
    }
}

TEST_F(PlayScriptsRooms11to16, Room12CollectibleFromTheCutSpotsCloseUp) {
    GamePlayScene* p = room(12);
    give(p, {132});
    select(p, 132);
    // Two taps on the same spot do different things: the first cuts with the selected saw, the
    // second opens the close-up.
    tapFrom(p, 2, 7, 2, 6);
    tapFrom(p, 2, 7, 2, 6);
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_2.png");
    tapCloseUp(p);
    EXPECT_EQ(GamePlayScene::storedInt("collection_13"), 1);
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_1.png");
    tapCloseUp(p);  // inert now
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_1.png");
    // Water for the device: item 133 at the stream.
    tapBoard();
    EXPECT_EQ(closeUp(p), nullptr);
    select(p, 133);
    tapFrom(p, 1, 3, 1, 4);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 134));
    EXPECT_FALSE(holds(p, 133));
}

TEST_F(PlayScriptsRooms11to16, Room12SecretButtonAnswersOnlyOnceFound) {
    for (const int found : {0, 1, 2}) {
        SCOPED_TRACE(found);
        setKey("stage_14_secretBtn", found);
        GamePlayScene* p = room(12);
        tapFrom(p, 3, 5, 3, 6);
        // Of the three stored values just 1 reacts: it becomes 2 and contact02.mp3 plays once. 0
        // and 2 stay as they are, without that sound.
        EXPECT_EQ(GamePlayScene::storedInt("stage_14_secretBtn"), found == 1 ? 2 : found);
        EXPECT_EQ(playedEffects("contact02.mp3"), found == 1 ? 1u : 0u);
        audio->clear();
    }
}

TEST_F(PlayScriptsRooms11to16, Room13DeviceShortsWithWaterOnly) {
    GamePlayScene* p = room(13, 1);
    tapFrom(p, 5, 4, 5, 5);
    EXPECT_EQ(playedEffects("electricity1.mp3"), 1u);
    EXPECT_NE(p->gridAt(3, 5), 0);
    give(p, {134});
    select(p, 134);
    tapFrom(p, 5, 4, 5, 5);
    EXPECT_TRUE(bar(p).empty());
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_denki"), 1);
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 0);
    for (auto [x, y] : {std::pair{2, 5}, {2, 6}, {2, 7}, {3, 5}, {4, 5}}) EXPECT_EQ(p->gridAt(x, y), 0);
}

TEST_F(PlayScriptsRooms11to16, Room13PanelDrainsTheWaterAndHidesASecondCombination) {
    setKey("stage_20_secretBtn", 2);
    GamePlayScene* p = room(13, 1);
    tapFrom(p, 4, 6, 4, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s13_4_1.png");
    // The panel's cells start at 1, so one press each on buttons 1 and 5 gives 2 1 1 1 2.
    press(p, 1);
    press(p, 5);  // 2 1 1 1 2: the hidden button
    EXPECT_EQ(GamePlayScene::storedInt("stage_14_secretBtn"), 1);
    EXPECT_EQ(texture(p->panelButtons[0]->getNormalImage()), "c_s13_4_3.png");
    harness->advanceSeconds(0.35);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_water"), 0);

    tapFrom(p, 4, 6, 4, 7);  // the panel keeps its cells
    EXPECT_EQ(texture(p->panelButtons[0]->getNormalImage()), "c_s13_4_3.png");
    // Goes on from the kept 2 1 1 1 2, so a single press is enough to reach the water's
    // combination.
    press(p, 2);  // 2 2 1 1 2: the water
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_water"), 1);
    // The key is stored at the press, while the room's own state follows within the next 0.35 s,
    // as the close-up goes. Looked at right away, the state is still 0.
    EXPECT_EQ(p->stageState[2], 0);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(playedEffects("water01_d.wav"), 1u);
    EXPECT_EQ(closeUp(p), nullptr);
}

// --- room 14 ----------------------------------------------------------------------------

namespace {

class Room14 : public PlayScriptsRooms11to16 {
protected:
    // Brings the room to where the order of lighting can be tested: holder 48 has its torch back,
    // paid for with item 102, and the lit torch, item 137, is selected.
    GamePlayScene* litRoom() {
        GamePlayScene* p = room(14);
        give(p, {137, 102});
        select(p, 102);
        tapFrom(p, 6, 7, 7, 7);  // holder 48 gets its torch back
        select(p, 137);
        return p;
    }
    // The heroine on (hx, hy) holds the lit torch to the holder on (x, y).
    void light(GamePlayScene* p, int hx, int hy, int x, int y) {
        tapFrom(p, hx, hy, x, y);
        harness->advanceSeconds(1.3);
    }
};

}  // namespace

TEST_F(Room14, TorchesLitInTurnOpenTheExit) {
    GamePlayScene* p = litRoom();
    EXPECT_EQ(p->stageState[7], 0);
    // The order that counts is 49 on (7, 5), 46 on (1, 7), then 48 on (7, 7). The last one is
    // tapped without light(), so that the end of its hold can be checked closely.
    light(p, 6, 5, 7, 5);
    light(p, 2, 7, 1, 7);
    tapFrom(p, 6, 7, 7, 7);
    harness->advanceSeconds(1.15);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(p->exitOpen, 0);
    harness->advanceSeconds(0.1);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(p->stageState[9], 2);
    EXPECT_EQ(p->roomSprites[4]->getOpacity(), 0);
    EXPECT_EQ(playedEffects("cursor17.wav"), 1u);
    EXPECT_TRUE(holds(p, 137));
    // A burning torch only answers with its sound; the open barrier is silent.
    tapFrom(p, 6, 7, 7, 7);
    EXPECT_EQ(playedEffects("fire02.mp3"), 1u);
    tapFrom(p, 5, 5, 5, 6);
    EXPECT_EQ(playedEffects("metal1.mp3"), 0u);
}

TEST_F(Room14, TorchesLitOutOfTurnGoOut) {
    GamePlayScene* p = litRoom();
    light(p, 2, 7, 1, 7);  // 46 before 49
    EXPECT_EQ(p->stageState[5], 0);
    EXPECT_EQ(texture(p->roomSprites[15]), "g_z_32.png");
    // 49 is the right torch to begin with, so this one is lit in turn; what puts it out is the
    // jump to 48 that follows.
    light(p, 6, 5, 7, 5);
    light(p, 6, 7, 7, 7);  // 48 before 46 puts out 49 as well
    EXPECT_EQ(p->stageState[7], 0);
    EXPECT_EQ(p->stageState[8], 0);
    EXPECT_EQ(texture(p->roomSprites[18]), "g_z_32.png");
    EXPECT_EQ(p->roomParticles[3]->getLife(), 0);
    EXPECT_EQ(p->exitOpen, 0);
}

TEST_F(Room14, TheLeftHoldersAnswerOnlyFromTheirRight) {
    GamePlayScene* p = room(14);
    give(p, {136});
    select(p, 136);
    // From these two cells the tap must not even start a hold, hence the check of touchEnabled
    // right after it.
    for (auto [hx, hy] : {std::pair{1, 6}, {1, 4}}) {
        tapFrom(p, hx, hy, 1, 5);  // from above and below
        EXPECT_TRUE(p->touchEnabled);
    }
    tapFrom(p, 3, 5, 1, 5);  // two cells to the right
    EXPECT_EQ(p->stageState[6], 1);
    harness->advanceSeconds(1.3);
    EXPECT_EQ(bar(p), std::vector<int>{137});
}

TEST_F(Room14, TheClothMarksTheSwitchesAndTheGridOpensTheBox) {
    GamePlayScene* p = room(14);
    give(p, {135});
    tapFrom(p, 2, 2, 2, 3);
    ASSERT_EQ(closeUpPicture(p), "c_s14_1.png");
    // The handler is called without a touch. With item 135 held but not selected it answers with
    // its sound and leaves the close-up and state 2 as they were.
    p->stage14_nunoCheck();  // the cover tapped without the cloth
    EXPECT_EQ(playedEffects("chari13_a.wav"), 1u);
    EXPECT_EQ(p->stageState[2], 0);
    EXPECT_NE(closeUp(p), nullptr);
    press(p, 1);  // without the cloth: only the switch
    EXPECT_EQ(p->panelCells[0], 1);
    select(p, 135);
    // This second press switches button 1 off again. It does not lay the cloth, although that is
    // selected now; button 5 does.
    press(p, 1);
    EXPECT_EQ(playedEffects("wipe1.mp3"), 0u);
    press(p, 5);  // the cloth laid from a button: the switch first
    EXPECT_EQ(p->panelCells[4], 1);
    EXPECT_EQ(playedEffects("wipe1.mp3"), 1u);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.55);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(texture(p->panelButtons[4]->getNormalImage()), "c_s14_5.png");
    EXPECT_EQ(texture(p->panelButtons[5]->getNormalImage()), "c_s14_8.png");
    EXPECT_EQ(texture(p->panelButtons[5]->getSelectedImage()), "c_s14_9.png");
    // Button 5 went on when the cloth was laid and is switched off here. As button 1 was pressed
    // twice too, the switches left on at the end are 2, 6, 7 and 9, the same as in the test below.
    press(p, 5);
    for (int k : {2, 6, 7}) press(p, k);
    EXPECT_EQ(texture(p->panelButtons[5]->getNormalImage()), "c_s14_9.png");
    press(p, 9);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_EQ(p->stageState[2], 2);
    EXPECT_EQ(p->roomSprites[11]->getOpacity(), 0);
    tapFrom(p, 2, 2, 2, 3);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 105));
    EXPECT_EQ(texture(p->roomSprites[10]), "g_z_17.png");
}

// The last switch pressed with the cloth selected both solves the grid and
// starts laying the cloth: the solve stands, no cloth panel follows.
TEST_F(Room14, ASolvingPressWithTheClothSelectedStaysSolved) {
    GamePlayScene* p = room(14);
    give(p, {135});
    tapFrom(p, 2, 2, 2, 3);
    ASSERT_EQ(closeUpPicture(p), "c_s14_1.png");
    // The cloth is not selected until the last press, so the one wipe1.mp3 counted below comes
    // from that press.
    for (int k : {2, 6, 7}) press(p, k);
    select(p, 135);
    press(p, 9);
    EXPECT_EQ(playedEffects("wipe1.mp3"), 1u);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[2], 2);
    // The cloth's 0.5 s end after the solve's wait, so state 2 is checked a second time at 0.65 s:
    // a late cloth step would have turned it into 1.
    harness->advanceSeconds(0.3);  // past the cloth's 0.5 s
    EXPECT_EQ(p->stageState[2], 2);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_TRUE(holds(p, 135));
    tapFrom(p, 2, 2, 2, 3);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 105));
}

TEST_F(Room14, TheCardIsTakenOnlyNearTheTopFromAbove) {
    GamePlayScene* p = room(14);
    tapFrom(p, 7, 2, 7, 1);  // still low
    EXPECT_EQ(p->stageState[11], 0);
    // The card moves, so time and side are tested apart: from above but too early, then high
    // enough but from the side, then both as needed.
    harness->advanceSeconds(4.5);  // near the top of its path
    tapFrom(p, 6, 1, 7, 1);        // from the side
    EXPECT_EQ(p->stageState[11], 0);
    tapFrom(p, 7, 2, 7, 1);
    EXPECT_EQ(p->stageState[11], 1);
    EXPECT_EQ(GamePlayScene::storedInt("collection_14"), 1);
    EXPECT_EQ(p->roomSprites[21]->getOpacity(), 0);
}

TEST_F(Room14, TheRockBreaksThenGivesItsRubble) {
    GamePlayScene* p = room(14);
    tapFrom(p, 4, 4, 4, 5);
    EXPECT_EQ(playedEffects("step05.wav"), 1u);
    give(p, {105});
    select(p, 105);
    tapFrom(p, 4, 4, 4, 5);
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(p->itemSelectState, 1);  // the pickaxe stays, selected
    EXPECT_EQ(texture(p->roomSprites[9]), "g_z_10.png");
    // State 1 is a broken rock that still blocks its cell; the cell becomes free when the rubble
    // is taken by the next tap.
    EXPECT_NE(p->gridAt(4, 5), 0);
    tapFrom(p, 4, 4, 4, 5);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), (std::vector<int>{105, 102}));
    EXPECT_EQ(p->gridAt(4, 5), 0);
}

// --- room 15 ----------------------------------------------------------------------------

TEST_F(PlayScriptsRooms11to16, Room15SwitchOpensTheWayAndATapRestartsTheCount) {
    GamePlayScene* p = room(15);
    tapFrom(p, 1, 6, 1, 7);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 0);
    EXPECT_EQ(p->roomSprites[7]->getOpacity(), 255);
    EXPECT_EQ(texture(p->roomSprites[5]), "g_s12_5a.png");
    // A count in progress is set up by hand, with its moves and its picture; the tap has to bring
    // both back to the start, 0 and sd12_5_3_3.png.
    p->moveCount = 2;
    p->roomSprites[7]->setTexture("sd12_5_3_1.png");
    tapFrom(p, 1, 6, 1, 7);
    EXPECT_EQ(p->moveCount, 0);
    EXPECT_EQ(texture(p->roomSprites[7]), "sd12_5_3_3.png");
    EXPECT_EQ(playedEffects("bain.mp3"), 2u);
    tapFrom(p, 2, 6, 1, 7);  // from the side: nothing
    EXPECT_EQ(playedEffects("bain.mp3"), 2u);
}

TEST_F(PlayScriptsRooms11to16, Room15BoxLockWantsTheSwitchOn) {
    GamePlayScene* p = room(15);
    tapFrom(p, 5, 6, 5, 7);
    EXPECT_EQ(closeUp(p), nullptr);
    tapFrom(p, 1, 6, 1, 7);
    tapFrom(p, 5, 6, 5, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s12_5_4.png");
    EXPECT_EQ(texture(p->digitSprites[0]), "c_s13_s0.png");
    press(p, 1, 3);
    press(p, 2, 8);
    press(p, 3, 5);
    // 3 + 8 + 5 = 16 presses on dials that start at 0, so the combination is 3 8 5.
    EXPECT_EQ(playedEffects("button71.mp3"), 16u);
    EXPECT_EQ(playedEffects("shoot16_b.wav"), 1u);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[4], 1);
    EXPECT_EQ(texture(p->roomSprites[5]), "g_s12_5b.png");
    // The switch goes off by itself; the open box still gives its pickaxe.
    p->stageState[1] = 0;
    tapFrom(p, 5, 6, 5, 7);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{105});
    EXPECT_EQ(texture(p->roomSprites[5]), "g_s12_5f.png");
    tapFrom(p, 1, 6, 1, 7);  // on again with the box emptied
    // The box's picture depends on the switch as well: once emptied it is g_s12_5f.png with the
    // switch off and g_s12_5c.png with it on.
    EXPECT_EQ(texture(p->roomSprites[5]), "g_s12_5c.png");
}

TEST_F(PlayScriptsRooms11to16, Room15RockBreaksFromAnySideAndThePickaxeStays) {
    for (auto [hx, hy] : {std::pair{4, 6}, {5, 7}, {3, 7}}) {
        SCOPED_TRACE(hx);
        GamePlayScene* p = room(15);
        give(p, {105});
        select(p, 105);
        tapFrom(p, hx, hy, 4, 7);
        EXPECT_EQ(p->stageState[3], 1);
        EXPECT_EQ(p->itemSelectState, 1);
        EXPECT_EQ(playedEffects("crash19.mp3"), 1u);
        tapFrom(p, hx, hy, 4, 7);
        harness->advanceSeconds(0.5);
        EXPECT_EQ(bar(p), (std::vector<int>{105, 102}));
        EXPECT_EQ(p->gridAt(4, 7), 0);
        // Without this the next pass would count two crash19.mp3 where it expects one.
        audio->clear();
    }
}

TEST_F(PlayScriptsRooms11to16, Room15FishingFromTwoCellsAbove) {
    GamePlayScene* p = room(15);
    give(p, {108});
    select(p, 108);
    // Two spots share (1, 4), so the kind picks the one that is tapped: 316 from one cell above
    // must leave state 5 alone, 317 from two cells above starts the fishing.
    tapFrom(p, 1, 5, 1, 4, 316);  // right above: not the fishing
    EXPECT_EQ(p->stageState[5], 0);
    tapFrom(p, 1, 6, 1, 4, 317);
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_TRUE(holds(p, 108));
    int ladderSpots = 0;
    // Both spots of the cell must turn into ladder spots, so they are counted; spotAt() would
    // return just the first.
    for (BirdClass* piece : p->boardPieces)
        if (piece->gridX == 1 && piece->gridY == 4 && piece->kind() == play::kLadderSpotTag) ++ladderSpots;
    EXPECT_EQ(ladderSpots, 2);
    harness->advanceSeconds(1.25);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.1);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_TRUE(holds(p, 103));
    EXPECT_EQ(p->roomSprites[6]->getOpacity(), 0);
}

TEST_F(PlayScriptsRooms11to16, Room15CloseUpShowsTheCollectibleOnlyWhileSwitchedOn) {
    GamePlayScene* p = room(15);
    tapFrom(p, 3, 7, 2, 7);
    EXPECT_EQ(closeUpPicture(p), "c_s12_5_1.png");
    tapBoard();
    tapFrom(p, 1, 6, 1, 7);
    tapFrom(p, 3, 7, 2, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s12_5_2.png");
    tapCloseUp(p);
    EXPECT_EQ(GamePlayScene::storedInt("collection_15"), 1);
    EXPECT_EQ(closeUpPicture(p), "c_s12_5_3.png");
    EXPECT_EQ(p->collectionIndicator->getOpacity(), 255);
}

// --- room 16 ----------------------------------------------------------------------------

TEST_F(PlayScriptsRooms11to16, Room16LampOnByATapOffByAHold) {
    GamePlayScene* p = room(16);
    tapFrom(p, 3, 3, 3, 4);
    EXPECT_EQ(p->stageState[6], 1);
    // While the lamp is on, column 4 is blocked on rows 5 to 7; the hold that puts it out frees
    // these cells again.
    for (int y : {5, 6, 7}) EXPECT_NE(p->gridAt(4, y), 0);
    EXPECT_EQ(p->roomSprites[14]->getOpacity(), 0);
    EXPECT_EQ(playedEffects("keikoutou.mp3"), 1u);
    tapSpot(p, 3, 4);  // on already: the tap changes nothing
    EXPECT_EQ(playedEffects("keikoutou.mp3"), 1u);

    const Vec2 lamp = centreOf(spotAt(p, 3, 4));
    harness->touchDown(lamp);
    // 2.1 s without a touchUp make this a hold. A tap does nothing to a lit lamp, so the hold is
    // what puts it out.
    harness->advanceSeconds(2.1);
    harness->touchUp(lamp);
    harness->advanceFrames(1);
    EXPECT_EQ(p->stageState[6], 0);
    for (int y : {5, 6, 7}) EXPECT_EQ(p->gridAt(4, y), 0);
    EXPECT_EQ(playedEffects("keikoutou.mp3"), 1u);  // its release ran no script
}

TEST_F(PlayScriptsRooms11to16, Room16ItemInTheLightAndTheKeyboardsDarkPicture) {
    GamePlayScene* p = room(16);
    tapFrom(p, 4, 3, 5, 3);
    EXPECT_EQ(closeUpPicture(p), "c_s16_3_1b.png");
    tapCloseUp(p);  // inert in the dark
    EXPECT_TRUE(bar(p).empty());
    tapBoard();
    tapFrom(p, 3, 3, 3, 4);
    tapFrom(p, 5, 2, 5, 3);
    ASSERT_EQ(closeUpPicture(p), "c_s16_3_1a.png");
    tapCloseUp(p);
    EXPECT_EQ(p->stageState[7], 1);
    EXPECT_EQ(closeUpPicture(p), "c_s16_3_1.png");
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{101});
    // Placed in the dark, then lit: the keyboard's dark picture is the lit one.
    p->stageState[6] = 0;
    select(p, 101);
    tapBoard();
    tapFrom(p, 5, 6, 5, 7);
    EXPECT_EQ(p->stageState[3], 1);
    // State 13 records whether the keyboard has been lit: 0 while item 101 was put in place in the
    // dark, 1 once the lamp is on.
    EXPECT_EQ(p->stageState[13], 0);
    tapFrom(p, 3, 3, 3, 4);
    EXPECT_EQ(p->stageState[13], 1);
}

struct MelodyCase {
    const char* name;
    std::vector<int> keys;
    bool solves;
    int step;  // melodyStep after the keys
};
class Room16Melody : public PlayScriptsRooms11to16, public ::testing::WithParamInterface<MelodyCase> {};
// The melody is 3 2 1 6 5. In startedOver the second 3 counts as a new first note, so the step
// stays 1 and the rest completes it. In fourthKeyResets the 4 sets the step to 0, and 1, 6 and 5
// cannot begin a melody, so it ends at 0.
const MelodyCase kMelodies[] = {
    {"played", {3, 2, 1, 6, 5}, true, 5},
    {"wrongLastKey", {3, 2, 1, 6, 6}, false, 0},
    {"startedOver", {3, 3, 2, 1, 6, 5}, true, 5},
    {"fourthKeyResets", {3, 2, 4, 1, 6, 5}, false, 0},
};

TEST_P(Room16Melody, ReleasesTheBarrier) {
    const MelodyCase& c = GetParam();
    GamePlayScene* p = room(16);
    // State 3 is what placing item 101 sets; writing it here saves fetching the item first.
    p->stageState[3] = 1;
    tapFrom(p, 5, 6, 5, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s16_4_d.png");
    for (int k : c.keys) press(p, k);
    EXPECT_EQ(p->melodyStep, c.step);
    harness->advanceSeconds(0.65);
    EXPECT_EQ(p->stageState[4], c.solves ? 1 : 0);
    EXPECT_EQ(p->stageState[3], c.solves ? 2 : 1);
    EXPECT_EQ(closeUp(p) == nullptr, c.solves);
    // A failed melody leaves the close-up open and state 4 at 0, so there is no released barrier
    // to try.
    if (!c.solves) return;
    EXPECT_EQ(texture(p->roomSprites[5]), "g_z_04.png");
    tapFrom(p, 7, 6, 7, 7);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(p->roomSprites[5]->getOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Room16Melody, ::testing::ValuesIn(kMelodies),
                         [](const ::testing::TestParamInfo<MelodyCase>& i) { return std::string(i.param.name); });

TEST_F(PlayScriptsRooms11to16, Room16FirstLockOpensInTheDarkFromColumnOne) {
    GamePlayScene* p = room(16);
    tapFrom(p, 1, 6, 1, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s5_1.png");
    EXPECT_EQ(texture(p->panelButtons[0]->getNormalImage()), "c_s5_1_1.png");
    press(p, 1, 6);
    press(p, 2, 5);
    press(p, 3, 3);
    // These dials begin at 1, not 0, so three presses show 4; with 6 and 5 presses on the other
    // two the combination is 7 6 4.
    EXPECT_EQ(texture(p->panelButtons[2]->getNormalImage()), "c_s5_1_4.png");
    EXPECT_EQ(playedEffects("metal10.mp3"), 14u);
    EXPECT_EQ(p->roomSprites[4]->getOpacity(), 0);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(closeUp(p), nullptr);
    tapFrom(p, 1, 6, 1, 7);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{139});
}

TEST_F(PlayScriptsRooms11to16, Room16BoxTakesTheLockPartThenItsDialsTurn) {
    GamePlayScene* p = room(16);
    tapFrom(p, 6, 2, 6, 3);
    ASSERT_EQ(closeUpPicture(p), "c_s16_2_1.png");
    press(p, 1);  // the closed box's dials do nothing
    // This lock's cells are not the first in panelCells: index 3 is checked, and it keeps its
    // starting 1 as long as the part is missing.
    EXPECT_EQ(p->panelCells[3], 1);
    tapCloseUp(p);  // without the part: the same close-up again
    ASSERT_EQ(closeUpPicture(p), "c_s16_2_1.png");
    EXPECT_EQ(p->stageState[8], 0);
    give(p, {139});
    select(p, 139);
    tapCloseUp(p);
    EXPECT_TRUE(bar(p).empty());
    EXPECT_EQ(p->stageState[8], 1);
    EXPECT_EQ(texture(p->roomSprites[11]), "g_s16_1_3.png");
    EXPECT_EQ(texture(p->digitSprites[0]), "c_s9_s1.png");
    press(p, 1, 2);
    press(p, 2, 3);
    press(p, 3, 6);
    // The digits start from 1, so 2, 3 and 6 presses give 3 4 7.
    EXPECT_EQ(texture(p->digitSprites[2]), "c_s9_s7.png");
    EXPECT_EQ(playedEffects("on07.wav"), 1u);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[8], 2);
    EXPECT_EQ(texture(p->roomSprites[11]), "g_s16_1_2b.png");
    tapFrom(p, 6, 2, 6, 3);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{103});
}

TEST_F(PlayScriptsRooms11to16, Room16RowTwoTurnsTheSecondLockBeforeColumnFiveKeys) {
    GamePlayScene* p = room(16);
    p->stageState[3] = 1;
    tapFrom(p, 5, 6, 5, 7);
    // She is moved with the keyboard still open, because her cell decides what a button does: on
    // row 2 button 4 turns panelCells[3] from 1 to 2 and plays no note, while button 3 still plays
    // its own and takes the melody to step 1.
    standAt(p, 5, 2);
    press(p, 4);
    EXPECT_EQ(p->panelCells[3], 2);
    EXPECT_EQ(playedEffects("piano_f1.mp3"), 0u);
    press(p, 3);
    EXPECT_EQ(playedEffects("piano_e1.mp3"), 1u);
    EXPECT_EQ(p->melodyStep, 1);
}

TEST_F(PlayScriptsRooms11to16, Room16LidWithTheCollectibleOwned) {
    // Stored before the room opens, so the first tap finds the collectible already owned and the
    // second has nothing to give, hence no decide2.wav.
    setKey("collection_16", 1);
    GamePlayScene* p = room(16);
    tapFrom(p, 4, 3, 4, 4);
    EXPECT_EQ(texture(p->roomSprites[17]), "g_s16_5b.png");
    EXPECT_EQ(p->roomSprites[17]->getOpacity(), 255);
    tapFrom(p, 4, 3, 4, 4);
    EXPECT_EQ(playedEffects("decide2.wav"), 0u);
}
