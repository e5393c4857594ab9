// The tap scripts, use actions, panels and mechanisms of rooms 5 to 10,
// driven on the real rooms by taps on their spots and close-ups.

#include <string>

#include "engine/core/Harness.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Drives each room's script with simulated taps and checks the trace it leaves. A test opens a
// room, may write stageState to jump to a later step, puts the heroine on a cell beside the spot,
// selects an item if one is needed, then taps. Results are read from stageState, sprite pictures
// and opacities, the item bar, saved keys and the count of sounds played. Timed steps shut
// touchEnabled, so the tests advance simulated time before they tap again or read what the step
// leaves at its end.
class ScriptsRooms5to10 : public PlayTest {
protected:
    // A room entered from the stair, its intro over.
    GamePlayScene* room(int r) {
        // Done before open, so the room starts with its tutorials already marked as seen. The wait
        // that follows keeps the first tap of a test out of the intro.
        markTutorialsSeen();
        GamePlayScene* p = open(r);
        harness->advanceSeconds(4.6);
        return p;
    }
    // A tap on the spot of cell (x, y): kinds 101 to 119 on their picture's
    // centre, the others lower.
    void tapSpot(int x, int y, bool high = true) {
        // Cells count from 1 and are 90 wide and high, with y growing upwards. Cell (4, 7) gives x
        // = 90 * 3 + 50 = 320 and y = 630 + 255 = 885, or 855 with high false.
        harness->tap(Vec2(90.0f * float(x - 1) + 50, 90.0f * float(y) + (high ? 255 : 225)));
        harness->advanceFrames(2);
    }
    void tapBoardElsewhere() {
        // A point near the left edge, above the rows of spots. The tests use it to close an open
        // close-up.
        harness->tap(Vec2(5, 1100));
        harness->advanceFrames(2);
    }
    // A tap on a point given from the window centre (a close-up's picture).
    void tapAt(float dx, float dy) {
        // The window centre is (320, 568), so tapAt(-100, 320) lands on (220, 888).
        harness->tap(Vec2(320 + dx, 568 + dy));
        harness->advanceFrames(2);
    }
    static void hold(GamePlayScene* p, int id) {
        give(p, {id});
        // itemSelectState counts from 1, with 0 for no selection, so the size of the bar selects
        // its last item, the one just given.
        p->itemSelectState = static_cast<int>(p->heldItems.size());
    }
    static bool holds(const GamePlayScene* p, int id) {
        for (int i : bar(p))
            if (i == id) return true;
        return false;
    }
    // The picture of the open close-up's first button, "" with none open.
    static std::string closeUp(const GamePlayScene* p) {
        const Node* overlay = p->getChildByTag(play::kCloseUpTag);
        if (!overlay) return "";
        // The search stops at the first image button in child order, so the answer names the view
        // only while the picture is added ahead of the other image buttons. Menu items of another
        // type are passed over.
        for (const Node* c : overlay->getChildren())
            if (auto* m = dynamic_cast<const Menu*>(c))
                for (const Node* i : m->getChildren())
                    if (auto* b = dynamic_cast<const MenuItemImage*>(i))
                        return b->getNormalImage() ? b->getNormalImage()->getFileName() : "";
        return "";
    }
    // Panel button k (1 to 4) pressed.
    static void pressDial(GamePlayScene* p, int k) {
        switch (k) {
            case 1: p->button_pushed_01(); break;
            case 2: p->button_pushed_02(); break;
            case 3: p->button_pushed_03(); break;
            default: p->button_pushed_04(); break;
        }
    }
    static std::string picture(const GamePlayScene* p, int slot) {
        // Some slots may hold no sprite; an empty name then makes a picture check fail instead of
        // crashing.
        const Sprite* s = p->roomSprites[static_cast<std::size_t>(slot)];
        return s ? s->getFileName() : "";
    }
    static int opacity(const GamePlayScene* p, int slot) {
        const Sprite* s = p->roomSprites[static_cast<std::size_t>(slot)];
        // -1 marks a slot without a sprite, so a missing sprite cannot pass for one faded to 0.
        return s ? s->getOpacity() : -1;
    }
};

// --- room 5 -------------------------------------------------------------------------

struct ReceptacleCase {
    const char* name;
    // The spot needs a column alone, because the test taps row 7 for each case.
    int heroX, heroY, spotX;
    // Index into stageState: 1 is the left receptacle, 2 the middle one, 3 the right one.
    int receptacle;
    int heldBefore;   // stageState of the receptacle
    int selectedId;   // 0: none
    // 0 means empty; otherwise the value names the piece. In these cases 2, 3 and 4 go with items
    // 112, 113 and 114, so placing 113 leaves 3.
    int heldAfter;
    int givenId;      // 0: none
    bool staysSelected;
};
class Room5Receptacles : public ScriptsRooms5to10, public ::testing::WithParamInterface<ReceptacleCase> {};
// The side matters for the left receptacle holding 4: from (2, 7), beside it, nothing happens,
// while from (1, 6), below it, item 114 is given. The right one does answer from its side.
const ReceptacleCase kReceptacles[] = {
    {"middleGivesItsItem", 4, 6, 4, 2, 2, 0, 0, 112, false},
    {"rightFromItsSide", 6, 7, 7, 3, 3, 0, 0, 113, false},
    {"leftHoldingBoxItemOnlyFromBelow", 2, 7, 1, 1, 4, 0, 4, 0, false},
    {"leftHoldingBoxItemFromBelow", 1, 6, 1, 1, 4, 0, 0, 114, false},
    {"emptyTakesAPiece", 4, 6, 4, 2, 0, 113, 3, 0, false},
    {"emptyRefusesOtherItems", 4, 6, 4, 2, 0, 120, 0, 0, true},
};

TEST_P(Room5Receptacles, TakeAndPlacePieces) {
    const ReceptacleCase& c = GetParam();
    GamePlayScene* p = room(5);
    p->stageState[static_cast<std::size_t>(c.receptacle)] = c.heldBefore;
    standAt(p, c.heroX, c.heroY);
    if (c.selectedId) hold(p, c.selectedId);
    // Counted before the tap, so the check below sees the clicks of this tap alone.
    const std::size_t clicks = playedEffects("close03.wav");
    tapSpot(c.spotX, 7);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->stageState[static_cast<std::size_t>(c.receptacle)], c.heldAfter);
    if (c.givenId) {
        EXPECT_TRUE(holds(p, c.givenId));
    }
    // With nothing selected the left side is false whatever the bar holds, so those cases must
    // expect false. A piece that was placed is no longer selected, while the refused item 120
    // still is.
    EXPECT_EQ(p->selectedItemId() == c.selectedId && c.selectedId != 0, c.staysSelected);
    // A refused item still clicks. The one silent case is the tap from the wrong side with nothing
    // selected.
    const bool acted = c.givenId || c.selectedId;
    EXPECT_EQ(playedEffects("close03.wav") - clicks, acted ? 1u : 0u);
    // Holds for the case that places 113 in the middle receptacle, whose picture is in slot 8.
    if (c.heldAfter == 3) {
        EXPECT_EQ(picture(p, 8), "g_z_24.png");
    }
    EXPECT_EQ(closeUp(p), "");
}
INSTANTIATE_TEST_SUITE_P(Cases, Room5Receptacles, ::testing::ValuesIn(kReceptacles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptsRooms5to10, Room5SlabSlidesOnceForItsArrangementOnALiftUpSpot) {
    GamePlayScene* p = room(5);
    p->stageState[1] = 1;
    p->stageState[2] = 3;
    p->stageState[3] = 2;
    standAt(p, 4, 4);
    tapSpot(4, 3);  // a lift-up spot that tests nothing
    // This spot shuts the board for its lift like the others, yet stageState[5] stays 0 although
    // the arrangement 1, 3, 2 is already in place.
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.9);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->stageState[5], 0);

    standAt(p, 7, 5);
    tapSpot(6, 5);
    // The state and the two opened cells change with the tap itself, before the slab has finished
    // moving.
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_EQ(p->gridAt(4, 2), 0);
    EXPECT_EQ(p->gridAt(5, 2), 0);
    // The full 180, two cells, must still lie ahead here, after the two frames that tapSpot runs.
    const float x = p->roomSprites[11]->getPositionX();
    harness->advanceSeconds(1.9);
    EXPECT_NEAR(p->roomSprites[11]->getPositionX(), x - 180, 0.5);
    EXPECT_EQ(playedEffects("goro03.mp3"), 1u);

    // The second arrangement takes effect once; the slab stays where it went.
    p->stageState[1] = 2;
    p->stageState[2] = 4;
    p->stageState[3] = 1;
    tapSpot(6, 5);
    harness->advanceSeconds(1.9);
    // Tapped again with the same arrangement to show that it counts once: kachi31.wav stays at one
    // play, and goro03.mp3 at the one from the slab's slide.
    tapSpot(6, 5);
    harness->advanceSeconds(1.9);
    EXPECT_EQ(p->stageState[6], 1);
    EXPECT_EQ(playedEffects("kachi31.wav"), 1u);
    EXPECT_EQ(playedEffects("goro03.mp3"), 1u);
}

TEST_F(ScriptsRooms5to10, Room5BoxOpensThenGivesItsPieceOnceAndTheHiddenPlaceItsCollectible) {
    GamePlayScene* p = room(5);
    // The left receptacle is emptied because a tap on (1, 7) would otherwise give its piece
    // instead of opening the close-up.
    p->stageState[1] = 0;
    standAt(p, 2, 3);
    tapSpot(2, 4);  // the box is shut: nothing
    EXPECT_EQ(closeUp(p), "");

    standAt(p, 1, 6);
    tapSpot(1, 7);
    EXPECT_EQ(closeUp(p), "c_s6_5.png");
    tapAt(-100, 320);
    // The step is recorded and the view changed at once; the board stays shut until the lid's
    // sprite in slot 14 has faded out.
    EXPECT_EQ(p->stageState[8], 1);
    EXPECT_EQ(closeUp(p), "c_s6_6.png");
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(opacity(p, 14), 0);
    tapBoardElsewhere();
    tapSpot(1, 7);
    EXPECT_EQ(closeUp(p), "c_s6_6.png");  // the lid stays open
    tapBoardElsewhere();

    standAt(p, 2, 3);
    tapSpot(2, 4);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 114));
    EXPECT_EQ(p->stageState[4], 0);
    // The piece is gone by now, so the same spot shows a view instead of giving 114 a second time.
    tapSpot(2, 4);
    EXPECT_EQ(closeUp(p), "c_s6_7.png");
    tapBoardElsewhere();

    // The right receptacle is emptied and the second arrangement marked as done by hand, which
    // saves replaying the slab to reach the hidden place.
    p->stageState[3] = 0;
    p->stageState[6] = 1;
    standAt(p, 7, 6);
    tapSpot(7, 7);
    EXPECT_EQ(closeUp(p), "c_s6_3.png");
    tapAt(100, 320);
    // The find is recorded twice, in the saved key and in the room's own stageState[7], and the
    // view changes while the close-up stays open.
    EXPECT_EQ(key("collection_06"), 1);
    EXPECT_EQ(p->stageState[7], 1);
    EXPECT_EQ(closeUp(p), "c_s6_4.png");
}

// --- room 6 -------------------------------------------------------------------------

TEST_F(ScriptsRooms5to10, Room6SlotsInOrderUnlockTheBarrierWhichThenBreaks) {
    GamePlayScene* p = room(6);
    standAt(p, 6, 2);
    // While locked the barrier just rattles, and the exit stays shut.
    tapSpot(5, 2);
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);
    EXPECT_EQ(p->exitOpen, 0);

    // Slots 2 to 5 hold 115, 116, 117, 118; take them out (no sound) and
    // put 117, 102, 118, 116, 115 in from the left.
    standAt(p, 4, 6);
    tapSpot(4, 7, false);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 115));
    // Slot 2 lies in column 4, so the slots in columns 4 to 7 are numbered column minus 2; slot 1
    // is apart in column 1.
    EXPECT_EQ(p->stageState[2], 0);
    EXPECT_EQ(opacity(p, 7), 0);
    for (int x = 5; x <= 7; ++x) {
        standAt(p, x, 6);
        tapSpot(x, 7, false);
        harness->advanceSeconds(0.5);
    }
    // The bar keeps the order in which the items were picked up.
    EXPECT_EQ(bar(p), (std::vector<int>{115, 116, 117, 118}));
    give(p, {102});
    // Each pair is a column and the item to put there. Columns 2 and 3 have no slot in this order.
    const int order[5][2] = {{1, 117}, {4, 102}, {5, 118}, {6, 116}, {7, 115}};
    for (const auto& o : order) {
        standAt(p, o[0], 6);
        // Looked up by id each time, because placing an item removes it from the bar and shifts
        // the positions of those after it.
        for (std::size_t i = 0; i < p->heldItems.size(); ++i)
            if (p->heldItems.at(i)->itemId() == o[1]) p->itemSelectState = static_cast<int>(i) + 1;
        tapSpot(o[0], 7, false);
    }
    EXPECT_TRUE(bar(p).empty());
    // stageState[0] follows the barrier: 0 locked, 1 unlocked by the right order, 2 broken by the
    // next tap on it, which also opens the exit.
    EXPECT_EQ(p->stageState[0], 1);
    EXPECT_EQ(picture(p, 4), "g_z_04.png");
    EXPECT_EQ(picture(p, 3), "g_s7_2.png");
    EXPECT_EQ(playedEffects("cursor17.wav"), 1u);

    // Taking one out again leaves it unlocked.
    standAt(p, 1, 6);
    tapSpot(1, 7, false);
    EXPECT_EQ(p->stageState[0], 1);

    standAt(p, 6, 2);
    tapSpot(5, 2);
    EXPECT_EQ(p->stageState[0], 2);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(opacity(p, 4), 0);
}

// One press on the enlarged box. Starting from 0 in room 6, the presses lead to 3, then 2 with the
// collectible taken, then 1, then 2 again. Once it is taken the box alternates between 1 and 2, so
// the collectible cannot be taken twice.
struct BoxCase {
    // slot is the index into stageState where the room keeps its box.
    int room, slot, before, after;
    const char* picture;
    const char* key;  // the collectible taken, or null
};
class EnlargedBox : public ScriptsRooms5to10, public ::testing::WithParamInterface<BoxCase> {};
const BoxCase kBoxes[] = {
    {6, 6, 0, 3, "s_18_1.png", nullptr}, {6, 6, 1, 2, "s_18_1.png", nullptr},
    {6, 6, 2, 1, "s_18.png", nullptr},   {6, 6, 3, 2, "s_18_1.png", "collection_07"},
    {10, 11, 0, 3, "s_25b.png", nullptr}, {10, 11, 2, 1, "s_25.png", nullptr},
    {10, 11, 3, 2, "s_25b.png", "collection_11"},
};

TEST_P(EnlargedBox, EachExamineStepsTheBox) {
    const BoxCase& c = GetParam();
    GamePlayScene* p = room(c.room);
    Sprite* zoom = Sprite::create("s_18.png");
    p->addChild(zoom);
    // The enlarged picture is set by hand instead of being opened from the item bar, so the press
    // starts directly from the state in the row.
    p->zoomSprite = zoom;
    p->stageState[static_cast<std::size_t>(c.slot)] = c.before;
    p->button_pushed_item();
    EXPECT_EQ(p->stageState[static_cast<std::size_t>(c.slot)], c.after);
    EXPECT_EQ(zoom->getFileName(), c.picture);
    if (c.key) {
        EXPECT_EQ(key(c.key), 1);
    }
    // The metal sound belongs to the steps that change the box's picture state; the step that
    // takes the collectible does not play it.
    EXPECT_EQ(playedEffects("metal12.wav"), c.key ? 0u : 1u);
}
INSTANTIATE_TEST_SUITE_P(Cases, EnlargedBox, ::testing::ValuesIn(kBoxes));

// The ladder spots of rooms 6 and 9 belong to the shared tail: the room's
// script leaves their touch alone.
struct LadderCase {
    int room, heroX, heroY, ladderX, ladderY;
};
class RoomLadder : public ScriptsRooms5to10, public ::testing::WithParamInterface<LadderCase> {};
// In both rooms the heroine stands one cell above the ladder: (4, 5) over (4, 4), and (5, 3) over
// (5, 2).
const LadderCase kLadders[] = {{6, 4, 5, 4, 4}, {9, 5, 3, 5, 2}};

TEST_P(RoomLadder, SpotStillReachesTheSharedTail) {
    const LadderCase& c = GetParam();
    GamePlayScene* p = room(c.room);
    standAt(p, c.heroX, c.heroY);
    tapSpot(c.ladderX, c.ladderY, false);
    harness->advanceSeconds(2.5);
    EXPECT_TRUE(holds(p, 104));
    // Picking the ladder up turns it into item 104 and must also clear its cell, or the grid would
    // still show a ladder there.
    EXPECT_EQ(p->ladderGrid[static_cast<std::size_t>(play::cell(c.ladderX, c.ladderY))], 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, RoomLadder, ::testing::ValuesIn(kLadders));

// --- room 7 -------------------------------------------------------------------------

TEST_F(ScriptsRooms5to10, Room7LockSolvesWithItsCodeAndTheBarrierTakesTwoTaps) {
    GamePlayScene* p = room(7);
    standAt(p, 1, 6);
    hold(p, 101);
    tapSpot(1, 7);  // the box not opened yet: only a rattle, the key stays selected
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);
    EXPECT_EQ(p->selectedItemId(), 101);
    // Item 101 is removed so that finding it in the bar later proves that the solved box gave it.
    p->consumeSelectedItem();

    standAt(p, 6, 6);
    tapSpot(6, 7);
    EXPECT_EQ(closeUp(p), "c_s20_3.png");
    ASSERT_NE(p->panelRowMenus[0], nullptr);
    // The dials start at 0 and each press adds one, so the code entered is 7, 4, 0, 9, with the
    // third dial left untouched.
    for (int i = 0; i < 7; ++i) p->button_pushed_01();
    for (int i = 0; i < 4; ++i) p->button_pushed_02();
    for (int i = 0; i < 9; ++i) p->button_pushed_04();
    EXPECT_EQ(p->panelButtons[3]->getNormalImage()->getFileName(), "c_s5_1_9.png");
    // The last press shuts the board; the panel closes by itself within 0.7 s.
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.7);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(closeUp(p), "");
    EXPECT_TRUE(p->touchEnabled);

    tapSpot(6, 7);
    harness->advanceSeconds(0.5);
    // stageState[2] carries the whole chain: 1 lock solved, 2 key taken, 3 key used on the
    // barrier, 4 barrier gone and exit open.
    EXPECT_EQ(p->stageState[2], 2);
    ASSERT_TRUE(holds(p, 101));

    standAt(p, 1, 6);
    // The key is the one item in the bar, hence position 1.
    p->itemSelectState = 1;
    tapSpot(1, 7);
    EXPECT_EQ(p->stageState[2], 3);
    EXPECT_FALSE(holds(p, 101));
    EXPECT_EQ(p->exitOpen, 0);
    tapSpot(1, 7);
    EXPECT_EQ(p->stageState[2], 4);
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(opacity(p, 4), 0);
}

TEST_F(ScriptsRooms5to10, Room7FishingKeepsTheRodAndSpendsItsSpot) {
    GamePlayScene* p = room(7);
    standAt(p, 2, 6);
    hold(p, 120);
    // The spot is two cells below the heroine, reached because the rod, item 120, is selected.
    tapSpot(2, 4, false);
    // The spot is marked as used when the throw starts, not when item 121 arrives.
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.4);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_TRUE(holds(p, 120));
    EXPECT_TRUE(holds(p, 121));
    EXPECT_EQ(opacity(p, 12), 0);
    // The spot's piece leaves the board with the catch, so the second tap finds nothing and the
    // splash count stays at one.
    EXPECT_EQ(p->findPiece(317), nullptr);
    tapSpot(2, 4, false);
    harness->advanceSeconds(1.4);
    EXPECT_EQ(playedEffects("water-throw-stone1.mp3"), 1u);
}

TEST_F(ScriptsRooms5to10, Room7UseActionGivesTheCollectibleNearItsPlaceAndItem119Elsewhere) {
    GamePlayScene* p = room(7);
    // The same kind of close-up shows a different view by where she stands: here the collectible,
    // from (3, 3) item 119.
    standAt(p, 6, 2);
    tapSpot(7, 2);
    EXPECT_EQ(closeUp(p), "c_s8_2.png");
    tapAt(120, 35);
    EXPECT_EQ(key("collection_08"), 1);
    tapBoardElsewhere();
    tapSpot(7, 2);
    tapAt(120, 35);  // inert now
    EXPECT_EQ(closeUp(p), "c_s8_2.png");
    tapBoardElsewhere();

    standAt(p, 3, 3);
    tapSpot(3, 2);
    EXPECT_EQ(closeUp(p), "c_s8_3.png");
    tapAt(-100, 35);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 119));
    EXPECT_EQ(p->stageState[4], 1);
    // Taking 119 updates both the picture in the room and the close-up, which stays open.
    EXPECT_EQ(picture(p, 11), "g_s8_1.png");
    EXPECT_EQ(closeUp(p), "c_s8_4.png");
}

// --- room 8 -------------------------------------------------------------------------

TEST_F(ScriptsRooms5to10, Room8LiftGoesDownAFloorAPressAndUpInOneMove) {
    GamePlayScene* p = room(8);
    // Both start positions are kept, as the lift must come back to exactly these after going up.
    const Vec2 carTop = p->roomSprites[8]->getPosition();
    const Vec2 viewTop = p->roomSprites[9]->getPosition();
    standAt(p, 2, 3);
    tapSpot(2, 4);
    EXPECT_EQ(closeUp(p), "c_s9_3_1.png");

    p->button_pushed_DOWN();
    EXPECT_FALSE(p->touchEnabled);
    p->button_pushed_DOWN();  // refused while moving
    harness->advanceSeconds(1.1);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_NEAR(p->roomSprites[8]->getPositionY(), carTop.y - 250, 0.5);
    // Five more presses after the first reach floor 6, the lowest one.
    for (int i = 0; i < 5; ++i) {
        p->button_pushed_DOWN();
        harness->advanceSeconds(1.1);
    }
    EXPECT_EQ(p->stageState[2], 6);
    EXPECT_NEAR(p->roomSprites[9]->getPositionY(), viewTop.y - 750, 0.5);
    // Reaching the bottom sets the mark at once; the key's own state follows a few seconds later.
    EXPECT_EQ(p->stageState[11], 1);
    harness->advanceSeconds(4.2);
    EXPECT_EQ(p->stageState[5], 1);  // the key behind the lift shows

    p->button_pushed_DOWN();  // the bottom: a click, no move
    // At the bottom the count steps to 7 for a moment and falls back to 6, so 7 is a passing value
    // and not a floor.
    EXPECT_EQ(p->stageState[2], 7);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(p->stageState[2], 6);
    EXPECT_TRUE(p->touchEnabled);

    p->button_pushed_UP();
    harness->advanceSeconds(1.3);
    // The two waits bracket the ride: still moving after 1.3 s, over by 1.5 s, from floor 6
    // straight to 0.
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(0.2);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->stageState[2], 0);
    EXPECT_NEAR(p->roomSprites[8]->getPositionY(), carTop.y, 0.5);
    EXPECT_NEAR(p->roomSprites[9]->getPositionY(), viewTop.y, 0.5);
    EXPECT_EQ(p->liftUpButton->getNormalImage()->getFileName(), "c_s9_3_4.png");
    tapBoardElsewhere();

    // The key through the shaft view, from below its spot.
    standAt(p, 4, 3);
    tapSpot(4, 4);
    EXPECT_EQ(closeUp(p), "c_s9_4a.png");
    tapAt(-150, 200);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 101));
    EXPECT_EQ(p->stageState[5], 2);
    EXPECT_EQ(picture(p, 9), "g_s9_2_6b.png");
    tapAt(-150, 200);  // the view left behind does nothing
    harness->advanceSeconds(0.5);
    // A single 101 shows that the second tap gave no further key.
    EXPECT_EQ(bar(p), (std::vector<int>{101}));
}

// A down press ends the shake left over from the last move and nothing else
// the scene runs: the landing sound's re-arming and the item bar's reopening
// go on.
TEST_F(ScriptsRooms5to10, Room8DownStopsOnlyTheShake) {
    GamePlayScene* p = room(8);
    BirdClass* hero = p->heroine();
    standAt(p, 2, 3);
    // Floor 1 is written directly, so one press brings the lift to floor 2.
    p->stageState[2] = 1;
    p->button_pushed_DOWN();  // to floor 2, where the lift shakes
    // Advanced frame by frame to stop as soon as the board opens. A longer fixed wait could let
    // the shake end before the next press.
    for (int i = 0; i < 120 && !p->touchEnabled; ++i) harness->advanceFrames(1);
    ASSERT_TRUE(p->touchEnabled);
    ASSERT_NE(p->getActionByTag(play::kLiftShakeStepTag), nullptr);

    harness->drag(centreOf(hero), centreOf(hero) + Vec2(0, -90), 6);  // (2, 2)
    harness->advanceFrames(1);
    ASSERT_EQ(hero->gridY, 2);
    ASSERT_EQ(playedEffects("mudai.mp3"), 1u);
    // Closes the item slots for a short time, which gives the press below a second running action
    // that it must leave alone.
    p->item_sort_effect(0, -1);
    p->button_pushed_DOWN();  // within the re-arm time and the bar's 0.4 s
    EXPECT_EQ(p->getActionByTag(play::kLiftShakeStepTag), nullptr);

    harness->advanceSeconds(1.2);
    EXPECT_EQ(p->stageState[2], 3);
    EXPECT_TRUE(p->itemSlotsEnabled);
    EXPECT_TRUE(p->stepSoundArmed);
    harness->drag(centreOf(hero), centreOf(hero) + Vec2(0, 90), 6);  // (2, 3)
    harness->advanceFrames(1);
    ASSERT_EQ(hero->gridY, 3);
    // A second landing sound is possible just because the re-arming survived the press.
    EXPECT_EQ(playedEffects("mudai.mp3"), 2u);
}

struct ShaftCase {
    const char* name;
    // These go to stageState 2, 5, 9, 11 and 10 in that order.
    int floor, key, sign, mark, owned;
    const char* picture;  // "" : no close-up
    bool takesCollectible;
};
class Room8Shaft : public ScriptsRooms5to10, public ::testing::WithParamInterface<ShaftCase> {};
// A waiting key decides the view first. Without one, sign 5 gives the collectible's view and sign
// 7 the plain one. With the lift at floor 2 the spot opens nothing.
const ShaftCase kShafts[] = {
    {"firstLook", 0, 0, 7, 0, 0, "c_s9_5.png", false},
    {"keyWhateverTheSign", 0, 1, 7, 0, 0, "c_s9_4a.png", false},
    {"collectibleAtFloorFive", 0, 0, 5, 0, 0, "c_s9_4a.png", true},
    {"collectibleOwned", 0, 0, 5, 0, 1, "c_s9_4a.png", false},
    {"liftBelow", 2, 0, 0, 0, 0, "", false},
};

TEST_P(Room8Shaft, ShowsWhatTheLiftLeft) {
    const ShaftCase& c = GetParam();
    GamePlayScene* p = room(8);
    p->stageState[2] = c.floor;
    p->stageState[5] = c.key;
    p->stageState[9] = c.sign;
    p->stageState[11] = c.mark;
    p->stageState[10] = c.owned;
    standAt(p, 4, 3);
    tapSpot(4, 4);
    EXPECT_EQ(closeUp(p), c.picture);
    // With the key waiting, the point tapped below would take the key, which the lift test covers.
    if (c.key) return;
    tapAt(-150, 200);
    EXPECT_EQ(key("collection_09"), c.takesCollectible ? 1 : 0);
    EXPECT_EQ(p->stageState[10], c.takesCollectible || c.owned ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, Room8Shaft, ::testing::ValuesIn(kShafts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptsRooms5to10, Room8LockItemsAndBarrier) {
    GamePlayScene* p = room(8);
    standAt(p, 6, 4);
    tapSpot(6, 5);
    EXPECT_EQ(closeUp(p), "c_s9_2_1.png");
    // Dials are pressed as 1 to 4 but stored from 0, so digitSprites[2] is the third dial and
    // shows its 8.
    const int code[4] = {3, 1, 8, 5};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < code[k]; ++i) pressDial(p, k + 1);
    EXPECT_EQ(p->digitSprites[2]->getFileName(), "c_s9_s8.png");
    harness->advanceSeconds(0.4);
    EXPECT_EQ(p->stageState[3], 1);
    EXPECT_EQ(closeUp(p), "");
    tapSpot(6, 5);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 122));
    EXPECT_EQ(picture(p, 7), "g_z_08.png");

    // Item 145 answers from below or from its right only.
    standAt(p, 2, 3);
    tapSpot(3, 3);
    // From (2, 3) she is on the item's left, and it is not given.
    EXPECT_EQ(p->stageState[7], 0);
    standAt(p, 4, 3);
    tapSpot(3, 3);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->stageState[7], 1);
    EXPECT_TRUE(holds(p, 145));

    standAt(p, 6, 2);
    tapSpot(7, 2);
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);
    // Items 122 and 145 are already in the bar, so the key becomes the third and is the one
    // selected.
    hold(p, 101);
    tapSpot(7, 2);
    // The key's tap already hides the barrier's picture, but the exit opens with the tap after it.
    EXPECT_EQ(p->stageState[6], 1);
    EXPECT_EQ(opacity(p, 4), 0);
    tapSpot(7, 2);
    EXPECT_EQ(p->stageState[6], 2);
    EXPECT_EQ(p->exitOpen, 1);
}

// --- room 9 -------------------------------------------------------------------------

TEST_F(ScriptsRooms5to10, Room9DialFittedTurnedTakenOutAndTheLockGivesItsItem) {
    GamePlayScene* p = room(9);
    standAt(p, 2, 5);
    tapSpot(2, 6);
    EXPECT_EQ(closeUp(p), "c_s10_1_1.png");
    p->button_pushed_01();  // no dial fitted: the dials do not turn
    EXPECT_EQ(p->panelCells[0], 0);
    EXPECT_EQ(playedEffects("cursor37.wav"), 0u);
    tapBoardElsewhere();

    hold(p, 148);
    tapSpot(2, 6);
    tapAt(-60, 288);  // the invisible fitting button, left of the dials
    // Fitting moves 148 out of the bar and into the panel, and the view changes to the one with
    // the dial.
    EXPECT_EQ(p->stageState[10], 1);
    EXPECT_FALSE(holds(p, 148));
    EXPECT_EQ(closeUp(p), "c_s10_1_1d.png");
    const int code[4] = {8, 7, 6, 3};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < code[k]; ++i) pressDial(p, k + 1);
    EXPECT_EQ(p->digitSprites[0]->getFileName(), "c_s9_s8.png");
    harness->advanceSeconds(0.4);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(closeUp(p), "");

    tapSpot(2, 6);
    harness->advanceSeconds(0.5);
    // The lock's state runs 1 solved, 2 item 123 given, and 3 once the dial has been taken out
    // again below.
    EXPECT_EQ(p->stageState[2], 2);
    EXPECT_TRUE(holds(p, 123));
    tapSpot(2, 6);
    EXPECT_EQ(closeUp(p), "c_s10_1_1d.png");
    tapAt(-60, 288);  // takes the dial back out
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 148));
    EXPECT_EQ(p->stageState[10], 0);
    EXPECT_EQ(p->stageState[2], 3);
    EXPECT_EQ(p->panelCells[0], 1);
    EXPECT_EQ(closeUp(p), "");
}

// The fitting button lies partly under dial 1: the dial takes the taps there,
// the button only its own strip left of the dials.
TEST_F(ScriptsRooms5to10, Room9FittingButtonAnswersOnlyBesideTheDials) {
    GamePlayScene* p = room(9);
    p->stageState[10] = 1;  // the dial fitted
    standAt(p, 2, 5);
    tapSpot(2, 6);
    ASSERT_EQ(closeUp(p), "c_s10_1_1d.png");
    for (float dx : {10.0f, -22.0f}) {  // dial 1's centre and its left edge, next to the fitting button
        SCOPED_TRACE(dx);
        // Compared with the count before the tap, so each tap must turn the dial by exactly one
        // and leave 148 fitted.
        const int before = p->panelCells[0];
        tapAt(dx, 288);
        EXPECT_EQ(p->stageState[10], 1);
        EXPECT_EQ(p->panelCells[0], before + 1);
        EXPECT_FALSE(holds(p, 148));
        EXPECT_EQ(closeUp(p), "c_s10_1_1d.png");
    }
    ASSERT_NE(p->digitSprites[0], nullptr);
    // Two taps from 0 leave the dial on 2.
    EXPECT_EQ(p->digitSprites[0]->getFileName(), "c_s9_s2.png");
    tapAt(-60, 288);  // the fitting button, beside the dials: the dial comes out
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->stageState[10], 0);
    EXPECT_TRUE(holds(p, 148));
}

TEST_F(ScriptsRooms5to10, Room9FrontViewWithItem146KeepsItSelectedUntilTheCloseUpCloses) {
    GamePlayScene* p = room(9);
    standAt(p, 6, 2);
    hold(p, 146);
    tapSpot(6, 3);
    EXPECT_EQ(closeUp(p), "c_s10_2_1.png");
    // Set while the close-up opened with item 146 is shown, and cleared when it closes. The item
    // itself is not used up.
    EXPECT_EQ(p->stageState[9], 1);
    EXPECT_EQ(p->selectedItemId(), 146);
    tapBoardElsewhere();
    EXPECT_EQ(p->stageState[9], 0);
    EXPECT_EQ(closeUp(p), "");
    // With 146 deselected the same spot shows another view.
    p->itemSelectState = 0;
    tapSpot(6, 3);
    EXPECT_EQ(closeUp(p), "c_s10_2_1m.png");
}

TEST_F(ScriptsRooms5to10, Room9SideOfTheObjectOpensWithItem123AndGivesTheKeyOnTheThirdTap) {
    GamePlayScene* p = room(9);
    standAt(p, 5, 3);
    hold(p, 123);
    // The view on opening, before the tap on it. The first tap changes no picture on reopening;
    // the second does.
    const char* views[3] = {"c_s10_3_1.png", "c_s10_3_1.png", "c_s10_3_2.png"};
    for (int i = 0; i < 3; ++i) {
        // Closes the close-up left by the previous pass; on the first pass none is open.
        tapBoardElsewhere();
        tapSpot(6, 3);
        EXPECT_EQ(closeUp(p), views[i]) << i;
        tapAt(50, 200);
        harness->advanceSeconds(0.5);
        EXPECT_EQ(p->stageState[3], i + 1);
    }
    // Item 123 is needed for the view but is kept, while the key comes with the third tap.
    EXPECT_TRUE(holds(p, 123));
    EXPECT_TRUE(holds(p, 101));
    EXPECT_EQ(closeUp(p), "c_s10_3_3.png");

    // The collectible and the barrier.
    tapBoardElsewhere();
    standAt(p, 7, 5);
    tapSpot(7, 6);
    EXPECT_EQ(key("collection_10"), 1);
    EXPECT_EQ(opacity(p, 10), 0);
    standAt(p, 2, 3);
    // Item 123 is in the bar as well, so the key's position is looked up by id.
    for (std::size_t i = 0; i < p->heldItems.size(); ++i)
        if (p->heldItems.at(i)->itemId() == 101) p->itemSelectState = static_cast<int>(i) + 1;
    tapSpot(2, 2);
    tapSpot(2, 2);
    EXPECT_EQ(p->stageState[1], 2);
    EXPECT_EQ(p->exitOpen, 1);
}

struct SecretCase {
    int otherRoom, before, after;
    const char* sound;
};
class Room9Secret : public ScriptsRooms5to10, public ::testing::WithParamInterface<SecretCase> {};
// The other room's key must be 2 before this button answers. Then it goes from 0 to 1 and from 1
// to 2, each with its own sound, and a tap at 2 changes nothing.
const SecretCase kSecrets[] = {
    {0, 0, 0, nullptr}, {2, 0, 1, "sound02.mp3"}, {2, 1, 2, "contact02.mp3"}, {2, 2, 2, nullptr}};

TEST_P(Room9Secret, ButtonAnswersOnlyOnceRoomTwelvesIsFound) {
    const SecretCase& c = GetParam();
    // Both keys are saved before the room is entered, so it opens with this progress.
    setKey("stage_14_secretBtn", c.otherRoom);
    setKey("stage_10_secretBtn", c.before);
    GamePlayScene* p = room(9);
    standAt(p, 4, 4);
    tapSpot(4, 5, false);
    EXPECT_EQ(key("stage_10_secretBtn"), c.after);
    if (c.sound) {
        EXPECT_EQ(playedEffects(c.sound), 1u);
        EXPECT_FALSE(p->touchEnabled);
        harness->advanceSeconds(0.35);
    }
    // Also checked for the silent cases, where the tap must never have shut the board.
    EXPECT_TRUE(p->touchEnabled);
}
INSTANTIATE_TEST_SUITE_P(Cases, Room9Secret, ::testing::ValuesIn(kSecrets));

// --- room 10 ------------------------------------------------------------------------

TEST_F(ScriptsRooms5to10, Room10SlotsBlockTheirCellsAndABalanceOpensTheGate) {
    GamePlayScene* p = room(10);
    EXPECT_EQ(p->gridAt(5, 6), 1);
    standAt(p, 4, 6);
    tapSpot(5, 6, false);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 125));
    EXPECT_EQ(p->stageState[5], 0);
    // A filled slot blocks its cell, so taking the weight out must open the cell again.
    EXPECT_EQ(p->gridAt(5, 6), 0);
    EXPECT_EQ(opacity(p, 6), 0);

    standAt(p, 4, 1);
    tapSpot(4, 2, false);  // the gate rattles while shut
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);

    // 125 into slot 3: the left group weighs 3 + 5 + 2 + 1 = 11; the right
    // one 0 + 0 + 1 + 0 with the heroine's 10 on it.
    p->stageState[10] = 10;
    standAt(p, 2, 4);
    p->itemSelectState = 1;
    tapSpot(2, 5, false);
    // Item 125 counts as 2. Without it the left side is 3 + 5 + 0 + 1 = 9 against 11; with it both
    // sides are 11 and the gate opens.
    EXPECT_EQ(p->stageState[3], 2);
    EXPECT_EQ(p->gridAt(2, 5), 1);
    EXPECT_EQ(picture(p, 4), "g_s11_3.png");
    EXPECT_EQ(p->exitOpen, 1);
    EXPECT_EQ(opacity(p, 1), 0);

    // Taking it out again leaves the gate open; the gate no longer rattles.
    tapSpot(2, 5, false);
    EXPECT_EQ(p->exitOpen, 1);
    standAt(p, 4, 1);
    tapSpot(4, 2, false);
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);
}

// A block pushed onto an empty slot's cell keeps that cell blocked when the
// slot is filled and emptied under it; the cell opens once the block leaves.
TEST_F(ScriptsRooms5to10, Room10SlotEmptiedUnderABlockKeepsItsCellUntilTheBlockLeaves) {
    GamePlayScene* p = room(10);
    BirdClass* block = p->findPiece(play::kSquareBlockTag);
    ASSERT_TRUE(block);
    ASSERT_EQ(p->gridAt(6, 5), 0);  // slot 8 starts empty
    // 180 is two cells up, which brings the block from row 3 onto the empty slot.
    harness->drag(centreOf(block), centreOf(block) + Vec2(0, 180), 12);
    harness->advanceSeconds(0.6);
    ASSERT_EQ(block->gridY, 5);

    standAt(p, 7, 5);
    hold(p, 124);
    tapSpot(6, 5, false);
    // Item 124 counts as 5.
    ASSERT_EQ(p->stageState[8], 5);
    EXPECT_EQ(p->gridAt(6, 5), 1);
    // Placing 124 used up the selection, so this second tap takes it out again.
    tapSpot(6, 5, false);
    harness->advanceSeconds(0.5);
    ASSERT_EQ(p->stageState[8], 0);
    EXPECT_TRUE(holds(p, 124));
    EXPECT_EQ(p->gridAt(6, 5), 1) << "the cell under the block was opened";

    // A block directly beside the heroine cannot be dragged, and at (7, 5) she stands right next
    // to it, so she is moved away first.
    standAt(p, 1, 1);
    harness->drag(centreOf(block), centreOf(block) - Vec2(0, 90), 12);
    harness->advanceSeconds(0.6);
    ASSERT_EQ(block->gridY, 4);
    EXPECT_EQ(p->gridAt(6, 5), 0);
}

}  // namespace
