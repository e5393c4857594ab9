// The tap scripts of rooms 0 to 4 on their real room files: each case taps
// a spot from a cell with an item selected or none, from a given state, and
// checks the state, pictures, stored keys, items and sounds that follow;
// then the sequences: room 0's chest close-up, room 3's rock and fishing,
// room 4's three-dial lock.

#include <optional>
#include <tuple>

#include "engine/core/Harness.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Both the plain and the parameterised tests below build on this fixture. Its helpers send touches
// to the scene and read the results from the scene's own tables, so a test sees what a script left
// behind.
class PlayScripts : public PlayTest {
protected:
    // A room entered from the stair, its intro over.
    GamePlayScene* room(int r) {
        markTutorialsSeen();
        GamePlayScene* p = open(r);
        // The wait has to outlast the room's intro, or the first tap of a test would fall into it.
        harness->advanceSeconds(4.6);
        return p;
    }
    // A point inside the hit area of any spot on (x, y).
    static Vec2 spotPoint(int x, int y) { return Vec2(90.0f * float(x - 1) + 50, 90.0f * float(y) + 240); }
    // Advances no time itself, so a test can check what the script did at once, before its timed
    // steps.
    void tap(Vec2 at) {
        harness->touchDown(at);
        harness->touchUp(at);
    }
    // Columns count from 1 and cells are 90 points wide and high: cell (5, 3) gives x = 90 * 4 +
    // 50 = 410 and y = 90 * 3 + 240 = 510. A larger y is higher on the screen.
    void tapCell(int x, int y) { tap(spotPoint(x, y)); }
    // Slot numbers count from 1, and itemSelectState holds the same number, with 0 for no
    // selection. A failed ASSERT leaves this helper but not the test that called it, which would
    // go on with the wrong selection.
    void select(GamePlayScene* p, int slotNumber) {
        tap(slot(slotNumber));
        ASSERT_EQ(p->itemSelectState, slotNumber);
    }
    // The picture of the open close-up, or "" when none is open.
    static std::string closeUpPicture(GamePlayScene* p) {
        Node* overlay = p->getChildByTag(play::kCloseUpTag);
        if (!overlay) return "";
        // Takes the first image button in child order, so the picture's button has to come before
        // other image buttons. An open overlay without such a button gives "?", which can't be
        // mistaken for a closed one.
        for (Node* c : overlay->getChildren())
            if (auto* menu = dynamic_cast<Menu*>(c))
                for (Node* item : menu->getChildren())
                    if (auto* b = dynamic_cast<MenuItemImage*>(item))
                        return b->getNormalImage() ? b->getNormalImage()->getFileName() : "?";
        return "?";
    }
    static std::string picture(GamePlayScene* p, int slotNumber) {
        Sprite* s = p->roomSprites[static_cast<std::size_t>(slotNumber)];
        return s ? s->getFileName() : "";
    }
    // -1 keeps a slot without a sprite apart from a hidden one, whose opacity is 0.
    static int opacity(GamePlayScene* p, int slotNumber) {
        Sprite* s = p->roomSprites[static_cast<std::size_t>(slotNumber)];
        return s ? s->getOpacity() : -1;
    }
};

// --- one tap per case -------------------------------------------------------------

struct Picture {
    int slot;
    const char* file;  // nullptr: hidden (opacity 0)
};

// Rows fill this aggregate by position, so a new field belongs at the end with a default. A row
// that stops early is still checked against the defaults: exitOpen must be 0, touchKind 0 and no
// close-up open.
struct TapCase {
    const char* name;
    int room;
    std::pair<int, int> hero, spot;
    std::vector<int> bar;  // items in the bar before the tap
    int selectSlot;        // 0: nothing selected
    // Pairs of a stageState index and a value. stateIn is written before the tap; afterwards just
    // the slots named in stateOut are compared, so a change in another slot goes unnoticed.
    std::vector<std::pair<int, int>> stateIn, stateOut;
    std::vector<Picture> pictures;
    // The whole bar in order, not merely what the tap added: {105} after room3RockWithPickaxe says
    // the tool stayed, {} after room1LockWithKey says the key was used up.
    std::vector<int> barOut;
    const char* sound = nullptr;  // nullptr: no sound at all
    std::vector<std::tuple<int, int, int>> cells = {};
    int exitOpen = 0;
    const char* key = nullptr;  // stored as 1
    int touchKindAfter = 0;
    const char* closeUp = nullptr;
    // Unset means the heroine's direction is not checked, which a plain bool could not express.
    std::optional<bool> flipped = std::nullopt;
};

// Separate from PlayScripts because GetParam() works only in a TEST_P, and the TEST_F cases
// further down have no parameter.
class PlayScriptTap : public PlayScripts, public ::testing::WithParamInterface<TapCase> {};

// room1LockWithKey, for example, puts her on (6, 6) with item 101 selected in slot 1 and taps (6,
// 7); then state 0 is 1, picture 6 is hidden, the bar is empty and chari05_b.wav has played. Rows
// on the same spot differ in starting state, item or side, so together they pin down what decides
// the outcome.
const TapCase kTaps[] = {
    // Room 0: the chest at (5, 3) shows a different close-up from each side.
    {"room0FromAbove", 0, {5, 4}, {5, 3}, {}, 0, {}, {{2, 0}}, {}, {}, nullptr, {}, 0, nullptr, 0, "c_s1_2.png"},
    {"room0FromAboveOpened", 0, {5, 4}, {5, 3}, {}, 0, {{2, 1}}, {{2, 1}}, {}, {}, nullptr, {}, 0, nullptr, 0,
     "c_s1_4.png"},
    {"room0FromAboveOpenedOwned", 0, {5, 4}, {5, 3}, {}, 0, {{1, 1}, {2, 1}}, {{2, 1}}, {}, {}, nullptr, {}, 0,
     nullptr, 0, "c_s1_5.png"},
    {"room0FromAboveEmptied", 0, {5, 4}, {5, 3}, {}, 0, {{2, 2}}, {{2, 2}}, {}, {}, nullptr, {}, 0, nullptr, 0,
     "c_s1_5.png"},
    {"room0FromBelow", 0, {5, 2}, {5, 3}, {}, 0, {}, {}, {}, {}, nullptr, {}, 0, nullptr, 0, "c_s1_1.png"},
    {"room0FromTheLeft", 0, {4, 3}, {5, 3}, {}, 0, {}, {}, {}, {}, nullptr, {}, 0, nullptr, 0, "c_s1_3.png", true},
    {"room0FromTheRight", 0, {6, 3}, {5, 3}, {}, 0, {}, {}, {}, {}, nullptr, {}, 0, nullptr, 0, "c_s1_3.png", false},

    // Room 1: the barrier's lock, the key box and the collectible box.
    {"room1LockWithKey", 1, {6, 6}, {6, 7}, {101}, 1, {}, {{0, 1}}, {{6, nullptr}}, {}, "chari05_b.wav"},
    {"room1LockWithoutKey", 1, {6, 6}, {6, 7}, {}, 0, {}, {{0, 0}}, {{6, "g_z_02.png"}}, {}, "metal1.mp3"},
    {"room1LockWithAnotherItem", 1, {6, 6}, {6, 7}, {103}, 1, {}, {{0, 0}}, {}, {103}, "metal1.mp3"},
    {"room1BarrierBreaksWithAnyItem", 1, {6, 6}, {6, 7}, {103}, 1, {{0, 1}}, {{0, 2}}, {{5, nullptr}}, {103},
     "crash09.wav", {}, 1},
    {"room1BarrierBroken", 1, {6, 6}, {6, 7}, {}, 0, {{0, 2}}, {{0, 2}}, {}, {}, nullptr, {}, 0},
    {"room1KeyBox", 1, {1, 6}, {1, 7}, {}, 0, {}, {{1, 1}}, {{3, "g_z_06.png"}}, {101}, "close03.wav"},
    {"room1KeyBoxEmpty", 1, {1, 6}, {1, 7}, {}, 0, {{1, 1}}, {{1, 1}}, {}, {}, nullptr},
    {"room1CollectibleBox", 1, {2, 6}, {2, 7}, {}, 0, {}, {{2, 1}, {3, 1}}, {{4, "g_z_06.png"}}, {}, "close03.wav",
     {}, 0, "collection_02"},
    {"room1CollectibleBoxOwned", 1, {2, 6}, {2, 7}, {}, 0, {{3, 1}}, {{2, 1}, {3, 1}}, {{4, "g_z_06.png"}}, {},
     "close03.wav"},

    // Room 2: two items on row 7, the wall switch, the barrier.
    {"room2Item103", 2, {2, 6}, {2, 7}, {}, 0, {}, {{1, 1}}, {{4, nullptr}}, {103}, "button4.mp3", {{2, 7, 0}}},
    {"room2Item102", 2, {3, 6}, {3, 7}, {}, 0, {}, {{2, 1}}, {{5, nullptr}}, {102}, "button4.mp3", {{3, 7, 0}}},
    {"room2Item102Taken", 2, {3, 6}, {3, 7}, {}, 0, {{2, 1}}, {{2, 1}}, {}, {}, nullptr, {{3, 7, 1}}},
    {"room2Switch", 2, {1, 6}, {1, 7}, {}, 0, {}, {{4, 1}}, {{6, "g_z_on3.png"}, {7, nullptr}}, {}, "bain.mp3", {},
     1},
    {"room2SwitchAlreadyOn", 2, {1, 6}, {1, 7}, {}, 0, {{4, 1}}, {{4, 1}}, {{6, "g_z_on1.png"}}, {}, nullptr},
    {"room2BarrierClosed", 2, {5, 2}, {6, 2}, {}, 0, {}, {}, {}, {}, "metal1.mp3"},

    // Room 3: the pickaxe, two boxes, the rock and the barrier.
    {"room3Pickaxe", 3, {5, 6}, {5, 7}, {}, 0, {}, {{1, 1}}, {{8, nullptr}}, {105}, "button4.mp3", {{5, 7, 0}}},
    {"room3BoxItem103", 3, {6, 6}, {6, 7}, {}, 0, {}, {{2, 1}}, {{7, "g_z_14.png"}}, {103}, "close03.wav"},
    {"room3BoxKey", 3, {2, 6}, {2, 7}, {}, 0, {}, {{3, 1}}, {{4, "g_z_06.png"}}, {101}, "close03.wav"},
    {"room3RockWithPickaxe", 3, {2, 3}, {3, 3}, {105}, 1, {}, {{4, 1}}, {{3, "g_z_10.png"}}, {105}, "crash19.mp3",
     {{3, 3, 1}}},
    {"room3RockWithoutPickaxe", 3, {2, 3}, {3, 3}, {101}, 1, {}, {{4, 0}}, {{3, "g_z_09.png"}}, {101}, "step05.wav"},
    {"room3RockCleared", 3, {2, 3}, {3, 3}, {}, 0, {{4, 1}}, {{4, 2}}, {{3, nullptr}}, {102}, "button4.mp3",
     {{3, 3, 0}}},
    {"room3LockWithKey", 3, {2, 3}, {2, 2}, {101}, 1, {}, {{0, 1}}, {{6, nullptr}}, {}, "chari05_b.wav"},
    {"room3LockWithoutKey", 3, {2, 3}, {2, 2}, {}, 0, {}, {{0, 0}}, {}, {}, "metal1.mp3"},
    {"room3BarrierBreaks", 3, {2, 3}, {2, 2}, {}, 0, {{0, 1}}, {{0, 2}}, {{5, nullptr}}, {}, "crash09.wav", {}, 1},
    {"room3FishingNeedsTheRod", 3, {5, 5}, {5, 4}, {103}, 1, {}, {{5, 0}}, {}, {103}, nullptr, {{3, 7, 0}}},
    {"room3FishedUp", 3, {3, 6}, {3, 7}, {}, 0, {{5, 1}}, {{6, 1}}, {{10, "g_s4_2.png"}}, {}, "decide2.wav", {}, 0,
     "collection_04"},
    {"room3NothingFishedYet", 3, {3, 6}, {3, 7}, {}, 0, {}, {{6, 0}}, {{10, "g_s4_0.png"}}, {}, nullptr},

    // Room 4: the box at (7, 7) and the sparking obstacle at (3, 5).
    {"room4BoxLockedFromBelow", 4, {7, 6}, {7, 7}, {}, 0, {}, {{1, 0}}, {}, {}, nullptr, {}, 0, nullptr, 0,
     "c_s5_1.png"},
    {"room4BoxLockedFromTheSide", 4, {6, 7}, {7, 7}, {}, 0, {}, {{1, 0}}, {}, {}, nullptr},
    {"room4BoxUnlocked", 4, {7, 6}, {7, 7}, {}, 0, {{1, 1}}, {{1, 2}}, {{4, "g_z_17.png"}}, {109}, "button4.mp3"},
    {"room4BoxUnlockedFromTheSide", 4, {6, 7}, {7, 7}, {}, 0, {{1, 1}}, {{1, 1}}, {{4, "g_z_16.png"}}, {}, nullptr},
    {"room4BoxEmptyKeepsTheKind", 4, {7, 6}, {7, 7}, {}, 0, {{1, 2}}, {{1, 2}}, {}, {}, nullptr, {}, 0, nullptr, 1},
    {"room4WaterFromTheLeft", 4, {2, 5}, {3, 5}, {110}, 1, {{1, 3}}, {{1, 4}}, {{7, nullptr}}, {}, "byoro02.wav",
     {{4, 5, 0}, {5, 5, 0}, {5, 6, 0}, {5, 7, 0}}},
    {"room4WaterFromBelow", 4, {3, 4}, {3, 5}, {110}, 1, {{1, 3}}, {{1, 4}}, {{7, nullptr}}, {}, "byoro02.wav",
     {{4, 5, 0}, {5, 5, 0}, {5, 6, 0}, {5, 7, 0}}},
    {"room4EmptyVesselOnlySparks", 4, {2, 5}, {3, 5}, {109}, 1, {{1, 2}}, {{1, 2}}, {}, {109},
     "electricity1.mp3", {{4, 5, 1}, {5, 7, 1}}},
    {"room4ObstacleGone", 4, {2, 5}, {3, 5}, {}, 0, {{1, 4}}, {{1, 4}}, {}, {}, nullptr},
};

}  // namespace

TEST_P(PlayScriptTap, ReactsByItsRow) {
    const TapCase& c = GetParam();
    GamePlayScene* p = room(c.room);
    ASSERT_NE(p, nullptr);
    standAt(p, c.hero.first, c.hero.second);
    for (int id : c.bar) p->appendHeldItem(id);
    p->item_sort_noEffect();
    if (c.selectSlot) select(p, c.selectSlot);
    // Written straight into the table, without the script that would normally set it, and after
    // the item is selected, so the tap under test is the first to meet this state.
    for (auto [slot, v] : c.stateIn) p->stageState[static_cast<std::size_t>(slot)] = v;
    // Pictures that a state already passed would have changed stay as set up:
    // the cases check only what this tap changes.
    audio->clear();

    tapCell(c.spot.first, c.spot.second);
    // Gives the script's timed steps 0.6 s to finish. A change that comes later than that is not
    // seen by the checks below.
    harness->advanceSeconds(0.6);

    for (auto [slot, v] : c.stateOut) EXPECT_EQ(p->stageState[static_cast<std::size_t>(slot)], v) << "slot " << slot;
    for (const Picture& pic : c.pictures) {
        if (pic.file) {
            EXPECT_EQ(picture(p, pic.slot), pic.file) << "picture " << pic.slot;
        } else {
            // Demands exactly 0, so a slot without a sprite, which reads as -1, fails instead of
            // passing for hidden.
            EXPECT_EQ(opacity(p, pic.slot), 0) << "picture " << pic.slot;
        }
    }
    EXPECT_EQ(bar(p), c.barOut);
    // Counts effects whatever their file: a row without a sound asks for complete silence, whereas
    // a row with one accepts other sounds beside it and repeats of it.
    std::size_t effects = 0;
    for (const auto& call : audio->calls())
        if (call.name == "playEffect") ++effects;
    if (c.sound) {
        EXPECT_GE(playedEffects(c.sound), 1u) << c.sound;
    } else {
        EXPECT_EQ(effects, 0u);
    }
    for (auto [x, y, v] : c.cells) EXPECT_EQ(p->gridAt(x, y), v) << "cell " << x << "," << y;
    EXPECT_EQ(p->exitOpen, c.exitOpen);
    if (c.key) {
        EXPECT_EQ(key(c.key), 1) << c.key;
    }
    // Looks for a collectible stored under the wrong key: of these three, those the row does not
    // name must still be 0. The std::string makes this a comparison of text, as two const char*
    // would compare addresses.
    for (const char* k : {"collection_01", "collection_02", "collection_04"})
        if (!c.key || std::string(k) != c.key) {
            EXPECT_EQ(key(k), 0) << k;
        }
    EXPECT_EQ(p->touchKind, c.touchKindAfter);
    EXPECT_EQ(closeUpPicture(p), c.closeUp ? c.closeUp : "");
    if (c.flipped) {
        EXPECT_EQ(p->heroine()->sprite->isFlippedX(), *c.flipped);
    }
}

// GoogleTest builds the test names from these strings, so a row's name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rooms0to4, PlayScriptTap, ::testing::ValuesIn(kTaps),
                         [](const auto& info) { return std::string(info.param.name); });

// --- room 0: the chest's close-up ------------------------------------------------------

struct ChestCase {
    const char* name;
    bool owned;
    std::vector<std::string> pictures;  // after the board tap, then after each tap on the close-up
};
class PlayChest : public PlayScripts, public ::testing::WithParamInterface<ChestCase> {};
// The last picture of a row is repeated: one more tap on the emptied chest must change nothing.
// With the collectible already owned, the c_s1_4.png step is skipped.
const ChestCase kChests[] = {
    {"notOwned", false, {"c_s1_2.png", "c_s1_4.png", "c_s1_5.png", "c_s1_5.png"}},
    {"owned", true, {"c_s1_2.png", "c_s1_5.png", "c_s1_5.png"}},
};

TEST_P(PlayChest, OpensThenGivesTheCollectibleOnce) {
    const ChestCase& c = GetParam();
    // Has to be stored before the room opens, as stageState[1] is expected to reflect it on entry.
    if (c.owned) setKey("collection_01", 1);
    GamePlayScene* p = room(0);
    ASSERT_EQ(p->stageState[1], c.owned ? 1 : 0);
    standAt(p, 5, 4);
    tapCell(5, 3);
    const Vec2 closeUpPoint(320 - 80, 568 + 160);
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
        if (i > 0) {
            tap(closeUpPoint);
            // The opening tap holds the board for about a tenth of a second, so 0.2 s keeps the
            // next tap from being refused.
            harness->advanceSeconds(0.2);
        }
        EXPECT_EQ(closeUpPicture(p), c.pictures[i]) << "step " << i;
    }
    // The two cases end on the same picture but in different states: 1 is opened with nothing to
    // take, 2 is opened and emptied.
    EXPECT_EQ(p->stageState[2], c.owned ? 1 : 2);
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_EQ(key("collection_01"), 1);
    EXPECT_EQ(playedEffects("decide2.wav"), c.owned ? 0u : 1u);
    EXPECT_EQ(p->collectionIndicator->getOpacity(), 255);

    // A tap beside the close-up closes it; opened again it shows its last
    // picture.
    tap(Vec2(50, 300));
    EXPECT_EQ(closeUpPicture(p), "");
    tapCell(5, 3);
    EXPECT_EQ(closeUpPicture(p), "c_s1_5.png");
}

INSTANTIATE_TEST_SUITE_P(Room0, PlayChest, ::testing::ValuesIn(kChests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayScripts, Room0ChestOpeningHoldsTheBoardForATenthOfASecond) {
    GamePlayScene* p = room(0);
    standAt(p, 5, 4);
    tapCell(5, 3);
    tap(Vec2(240, 728));
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(playedEffects("step07.wav"), 1u);
    // The hold is checked from both sides: the board is locked straight after the tap and free
    // again by 0.15 s.
    harness->advanceSeconds(0.15);
    EXPECT_TRUE(p->touchEnabled);
}

TEST_F(PlayScripts, Room0DraggingWithTheCloseUpOpenClosesItAndStillMoves) {
    GamePlayScene* p = room(0);
    standAt(p, 5, 2);
    tapCell(5, 3);
    ASSERT_EQ(closeUpPicture(p), "c_s1_1.png");
    const Vec2 from = centreOf(p->heroine());
    harness->touchDown(from);
    // Ten moves of 9 points make 90, exactly one cell down, so gridY goes from 2 to 1. The whole
    // drag is one move in moveCount, not ten.
    for (int i = 1; i <= 10; ++i) harness->touchMove(from - Vec2(0, 9.0f * float(i)));
    harness->touchUp(from - Vec2(0, 90));
    EXPECT_EQ(closeUpPicture(p), "");
    EXPECT_EQ(p->heroine()->gridY, 1);
    EXPECT_EQ(p->moveCount, 1);
}

// The shared room-picture helpers and the barrier take a slot or state
// number from a script: one outside the room's tables changes nothing.
TEST_F(PlayScripts, RoomHelpersIgnoreNumbersOutsideTheRoomsTables) {
    GamePlayScene* p = room(0);
    for (int k : {-1, 36, 1000}) {
        EXPECT_EQ(play::slot(*p, k), nullptr) << k;
        play::hide(*p, k);
        play::showPicture(*p, k, "g_z_14.png");
    }
    const auto state = p->stageState;
    const int exit = p->exitOpen;
    // A bad index must not be answered like a locked barrier, hence GoOn here and no metal1.mp3
    // below.
    for (int k : {-1, 25}) EXPECT_EQ(play::barrier(*p, k, 0, 1), play::TapEnd::GoOn) << k;
    EXPECT_EQ(p->stageState, state);
    EXPECT_EQ(p->exitOpen, exit);
    EXPECT_EQ(playedEffects("metal1.mp3"), 0u);
}

// --- room 3: the rock and the fishing ----------------------------------------------------

TEST_F(PlayScripts, Room3RockBreaksKeepsThePickaxeThenGivesItsItemAndALadderSpot) {
    GamePlayScene* p = room(3);
    standAt(p, 2, 3);
    give(p, {105});
    select(p, 1);
    tapCell(3, 3);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(bar(p), std::vector<int>{105});
    EXPECT_EQ(p->itemSelectState, 1);
    EXPECT_EQ(p->stageState[4], 1);

    // The pickaxe is still selected, yet state 1 makes this tap collect item 102 rather than
    // strike again.
    tapCell(3, 3);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(bar(p), (std::vector<int>{105, 102}));
    EXPECT_EQ(p->gridAt(3, 3), 0);
    BirdClass* spot = nullptr;
    // The tag alone does not say which ladder spot this is, so the cell is compared too: (3, 4) is
    // right above the rock's (3, 3). The sprite is tested first because it is dereferenced next.
    for (BirdClass* piece : p->boardPieces)
        if (piece->sprite && piece->sprite->getTag() == play::kLadderSpotTag && piece->gridX == 3 &&
            piece->gridY == 4)
            spot = piece;
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getLocalZOrder(), 21);
    // The rock's spot changes its picture; the pickaxe's icon, which shares
    // its node tag, does not.
    EXPECT_EQ(p->findPiece(105)->sprite->getFileName(), "ik_01.png");
    EXPECT_NE(p->heldItems[0]->sprite->getFileName(), "ik_01.png");
    EXPECT_EQ(p->stageState[4], 2);
    tapCell(3, 3);
    EXPECT_EQ(p->stageState[4], 2);
    EXPECT_EQ(bar(p).size(), 2u);
}

TEST_F(PlayScripts, Room3FishingHoldsTheBoardAndShowsTheCatch) {
    GamePlayScene* p = room(3);
    standAt(p, 5, 5);
    give(p, {108});
    select(p, 1);
    const Vec2 heroAt = p->heroine()->sprite->getPosition();
    tapCell(5, 4);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_EQ(p->gridAt(3, 7), 1);
    EXPECT_EQ(playedEffects("water-throw-stone1.mp3"), 1u);
    harness->advanceFrames(1);
    EXPECT_EQ(p->heroine()->sprite->getPosition(), heroAt - Vec2(0, 90));

    // The end of the hold is bracketed: still on after a second, over 0.35 s later. Picture 10
    // turns from g_s4_0.png into g_s4_1.png within that same span.
    harness->advanceSeconds(1.0);
    EXPECT_FALSE(p->touchEnabled);  // a tap now is refused
    EXPECT_EQ(picture(p, 9), "g_s4_4.png");
    EXPECT_EQ(picture(p, 10), "g_s4_0.png");
    harness->advanceSeconds(0.35);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(picture(p, 10), "g_s4_1.png");
    EXPECT_EQ(playedEffects("on07.wav"), 1u);
    EXPECT_EQ(bar(p), std::vector<int>{108});

    // The catch from (3, 6): the collectible; once taken it is not offered again.
    harness->advanceSeconds(1.0);
    standAt(p, 3, 6);
    tapCell(3, 7);
    EXPECT_EQ(key("collection_04"), 1);
    EXPECT_EQ(picture(p, 10), "g_s4_2.png");
    tapCell(3, 7);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(playedEffects("decide2.wav"), 1u);
}

TEST_F(PlayScripts, Room3FishingWithTheCollectibleOwnedShowsAnEmptyCatch) {
    // With the key stored up front, fishing ends on g_s4_2.png, the same picture that is left
    // after the collectible has been taken.
    setKey("collection_04", 1);
    GamePlayScene* p = room(3);
    standAt(p, 5, 5);
    give(p, {108});
    select(p, 1);
    tapCell(5, 4);
    harness->advanceSeconds(1.4);
    EXPECT_EQ(picture(p, 10), "g_s4_2.png");
    standAt(p, 3, 6);
    tapCell(3, 7);
    EXPECT_EQ(playedEffects("decide2.wav"), 0u);
}

// --- room 4: the three-dial lock ------------------------------------------------------------

namespace {
// The dials' centres: three 80-point buttons 14 apart around (323, 861).
Vec2 dial(int k) { return Vec2(323 + 94.0f * float(k - 2), 861); }
}  // namespace

TEST_F(PlayScripts, Room4LockOpensOnEightFourTwo) {
    GamePlayScene* p = room(4);
    standAt(p, 7, 6);
    tapCell(7, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s5_1.png");
    ASSERT_NE(p->panelButtons[2], nullptr);
    EXPECT_EQ(p->panelButtons[0]->getNormalImage()->getFileName(), "c_s5_1_0.png");

    for (int i = 0; i < 8; ++i) tap(dial(1));
    for (int i = 0; i < 4; ++i) tap(dial(2));
    // The dials now read 8, 4 and 1, one short of the combination, so 13 clicks have sounded and
    // the lock has not opened.
    tap(dial(3));
    EXPECT_EQ(p->panelButtons[0]->getNormalImage()->getFileName(), "c_s5_1_8.png");
    EXPECT_EQ(p->panelButtons[1]->getSelectedImage()->getFileName(), "c_s5_1_4.png");
    EXPECT_EQ(playedEffects("metal10.mp3"), 13u);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 0u);
    // Kept now because the picture slides 50 points down as the lock opens.
    const Vec2 lockAt = p->roomSprites[8]->getPosition();

    tap(dial(3));
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    EXPECT_FALSE(p->touchEnabled);
    // The dial would go on to 3 if this tap got through; it stays at 2 and the click count at 14.
    tap(dial(3));  // refused while the lock slides away
    EXPECT_EQ(p->panelCells[2], 2);
    EXPECT_EQ(playedEffects("metal10.mp3"), 14u);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(closeUpPicture(p), "c_s5_1.png");
    EXPECT_EQ(p->stageState[1], 0);
    harness->advanceSeconds(0.15);
    EXPECT_EQ(closeUpPicture(p), "");
    EXPECT_EQ(p->stageState[1], 1);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->roomSprites[8]->getPosition(), lockAt - Vec2(0, 50));
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 0);

    // The next tap on the box takes the empty vessel.
    tapCell(7, 7);
    harness->advanceSeconds(0.6);
    EXPECT_EQ(bar(p), std::vector<int>{109});
    EXPECT_EQ(p->stageState[1], 2);
}

TEST_F(PlayScripts, Room4DialsWrapAndKeepTheirDigitsWhenReopened) {
    GamePlayScene* p = room(4);
    standAt(p, 7, 6);
    tapCell(7, 7);
    // Digits run from 0 to 9, so ten taps bring the dial back to where it began.
    for (int i = 0; i < 10; ++i) tap(dial(1));
    EXPECT_EQ(p->panelCells[0], 0);
    EXPECT_EQ(p->panelButtons[0]->getNormalImage()->getFileName(), "c_s5_1_0.png");
    tap(dial(2));
    tap(dial(2));
    tap(Vec2(50, 300));  // beside the close-up: it closes
    EXPECT_EQ(closeUpPicture(p), "");
    tapCell(7, 7);
    EXPECT_EQ(p->panelButtons[1]->getNormalImage()->getFileName(), "c_s5_1_2.png");
    EXPECT_EQ(p->stageState[1], 0);
}

TEST_F(PlayScripts, Room4WateredObstacleSmokes) {
    // The smoke's own file: any emitter will do here.
    overrideAsset("particle_texture_smoke.plist",
                  engine::FileUtils::instance().getStringFromFile("particle_texture_1.plist"));
    GamePlayScene* p = room(4);
    standAt(p, 2, 5);
    // State 3 is the one in which item 110 works on the obstacle, as in the water rows of kTaps;
    // set by hand to skip the steps that lead there.
    p->stageState[1] = 3;
    give(p, {110});
    select(p, 1);
    tapCell(3, 5);
    ASSERT_NE(p->roomParticles[0], nullptr);
    // x = 230 is also the tap point's x for (3, 5); y = 758 lies 68 points above its 690.
    EXPECT_EQ(p->roomParticles[0]->getPosition(), Vec2(320 - 90, 568 + 190));
    EXPECT_EQ(p->roomParticles[0]->getLocalZOrder(), 18);
    EXPECT_TRUE(bar(p).empty());
    EXPECT_EQ(p->itemSelectState, 0);
}
