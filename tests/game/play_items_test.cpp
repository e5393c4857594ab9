// The item bar as a state machine (select, enlarge, close, combine, split,
// its gate), pickups, and the enlarged view with its description and
// examine areas.

#include "engine/services/Log.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Drives the item bar through real taps. Slots count from 1 while heldItems counts from 0.
// itemSelectState ties the tests together: 0 is no selection, n is slot n selected and 10 + n is
// slot n enlarged, so a second tap on slot 2 takes it from 2 to 12.
class PlayItems : public PlayTest {
protected:
    // Sounds are cleared after the room is open and the items are given, so later counts cover the
    // test's own taps alone.
    GamePlayScene* withItems(std::initializer_list<int> ids, int room = 5) {
        GamePlayScene* p = openReady(room);
        give(p, ids);
        audio->clear();
        return p;
    }
    void tapSlot(int k) { harness->tap(slot(k)); }
    static std::string slotPicture(const GamePlayScene* p, int k) {
        // Slot k is button k - 1; passing 0 would wrap to a huge index, so callers must start at
        // 1.
        return p->itemSlotButtons[static_cast<std::size_t>(k - 1)]->getNormalImage()->getFileName();
    }
    // Lets a closed slot gate open again.
    void settle() { harness->advanceSeconds(0.5); }
};

}  // namespace

TEST_F(PlayItems, SelectEnlargeAndCloseAgain) {
    GamePlayScene* p = withItems({101, 102});
    // A first tap selects: the state becomes the slot number and the slot's picture changes.
    tapSlot(1);
    EXPECT_EQ(p->itemSelectState, 1);
    EXPECT_EQ(slotPicture(p, 1), "g_ib_2.png");
    EXPECT_EQ(playedEffects("button.mp3"), 1u);

    // A second tap on the selected slot enlarges it. The icon is hidden by opacity instead of
    // being removed, so the item keeps its place in heldItems while the view is open.
    tapSlot(1);
    EXPECT_EQ(p->itemSelectState, 11);
    ASSERT_NE(p->getChildByTag(play::kItemZoomTag), nullptr);
    EXPECT_EQ(p->getChildByTag(play::kItemZoomTag)->getLocalZOrder(), 101);
    EXPECT_EQ(p->heldItems[0]->sprite->getOpacity(), 0);
    EXPECT_EQ(slotPicture(p, 1), "i_44.png");
    EXPECT_EQ(slotPicture(p, 2), "g_ib_1.png");

    // Opening the view shuts the gate. Without this wait the next tap would be dropped by the
    // gate, and the check that another slot is ignored would prove nothing.
    settle();
    tapSlot(2);  // another slot while one is enlarged
    EXPECT_EQ(p->itemSelectState, 11);
    // No wait is needed here: the ignored tap on slot 2 changed nothing, so it must not have shut
    // the gate either.
    tapSlot(1);
    EXPECT_EQ(p->itemSelectState, 0);
    EXPECT_EQ(p->getChildByTag(play::kItemZoomTag), nullptr);
    EXPECT_EQ(p->heldItems[0]->sprite->getOpacity(), 255);
    EXPECT_EQ(playedEffects("buble02.wav"), 1u);
    EXPECT_EQ(slotPicture(p, 1), "g_ib_1.png");
}

namespace {
// One combination: the bar before, the two slots tapped in order (counted from 1), the bar after,
// and the sound that must play exactly once.
struct CombineCase {
    std::vector<int> before;
    int selected, tapped;
    std::vector<int> after;
    const char* sound;
};
class PlayCombine : public PlayItems, public ::testing::WithParamInterface<CombineCase> {};
// The result replaces the tapped item and the selected one leaves, closing its gap. With {102,
// 101, 103}, selecting 1 and tapping 3 puts 104 in slot 3, which then slides to slot 2: {101,
// 104}. The other way round gives {104, 101}. The last two rows combine the same 106 onto 107 but
// expect different sounds, so the place in the bar matters as well as the ids.
const CombineCase kCombines[] = {
    {{102, 103}, 1, 2, {104}, "swing37_a.mp3"},
    {{102, 103}, 2, 1, {104}, "swing37_a.mp3"},
    {{102, 101, 103}, 1, 3, {101, 104}, "swing37_a.mp3"},
    {{102, 101, 103}, 3, 1, {104, 101}, "swing37_a.mp3"},
    {{119, 103}, 1, 2, {120}, "swing37_a.mp3"},
    {{148, 147}, 2, 1, {146}, "swing37_a.mp3"},
    {{103, 106}, 2, 1, {108}, "swing37_a.mp3"},
    {{135, 101, 101, 101, 101, 107}, 1, 6, {101, 101, 101, 101, 136}, "chair1.mp3"},
    {{106, 101, 101, 101, 101, 107}, 1, 6, {101, 101, 101, 101, 105}, "chair1.mp3"},
    {{107, 101, 101, 101, 101, 106}, 6, 1, {105, 101, 101, 101, 101}, "swing37_a.mp3"},
};
}  // namespace

TEST_P(PlayCombine, TheResultTakesTheTappedPlace) {
    const CombineCase& c = GetParam();
    GamePlayScene* p = openReady(5);
    for (int id : c.before) p->appendHeldItem(id);
    p->item_sort_noEffect();
    audio->clear();
    tapSlot(c.selected);
    tapSlot(c.tapped);
    EXPECT_EQ(bar(p), c.after);
    EXPECT_EQ(p->itemSelectState, 0);
    EXPECT_EQ(playedEffects(c.sound), 1u);
    // Checks the icons' positions as well as the list, since closing the gap has to move the
    // pictures along with their entries.
    for (std::size_t i = 0; i < p->heldItems.size(); ++i) EXPECT_EQ(p->heldItems[i]->getPosition(), slot(int(i) + 1));
    // The used-up icon left the scene too.
    const auto icons = std::count_if(p->getChildren().begin(), p->getChildren().end(),
                                     [](Node* n) { return dynamic_cast<ItemClass*>(n) != nullptr; });
    EXPECT_EQ(static_cast<std::size_t>(icons), p->heldItems.size());
}

INSTANTIATE_TEST_SUITE_P(Recipes, PlayCombine, ::testing::ValuesIn(kCombines));

// When two items have no recipe, the second tap acts as a plain selection, which explains the two
// button sounds and the unchanged bar.
TEST_F(PlayItems, WithoutARecipeTheSelectionMoves) {
    GamePlayScene* p = withItems({101, 109});
    tapSlot(1);
    tapSlot(2);
    EXPECT_EQ(p->itemSelectState, 2);
    EXPECT_EQ(slotPicture(p, 2), "g_ib_2.png");
    EXPECT_EQ(slotPicture(p, 1), "g_ib_1.png");
    EXPECT_EQ(playedEffects("button.mp3"), 2u);
    EXPECT_EQ(bar(p), (std::vector<int>{101, 109}));
}

TEST_F(PlayItems, ACombinedItemSplitsIntoTheFirstEmptySlot) {
    GamePlayScene* p = withItems({104, 101});
    tapSlot(1);
    // Slot 5 is empty, yet the second part lands in slot 3, the first empty one. 104 turns into
    // 102 where it stands and 103 goes to the end, so the bar stays without gaps.
    tapSlot(5);
    EXPECT_EQ(bar(p), (std::vector<int>{102, 101, 103}));
    EXPECT_EQ(p->heldItems[0]->sprite->getFileName(), "i_02.png");
    EXPECT_EQ(p->itemSelectState, 0);
    EXPECT_EQ(playedEffects("poafa.mp3"), 1u);

    // A plain item on an empty slot keeps its selection, silently.
    settle();
    // Cleared so that the count below holds the selecting tap's sound and would show any sound
    // made by the tap on the empty slot.
    audio->clear();
    tapSlot(2);
    tapSlot(6);
    EXPECT_EQ(p->itemSelectState, 2);
    EXPECT_EQ(audio->count("playEffect"), 1u);  // the selection's own sound
    // An empty slot 1 is an empty bar.
    GamePlayScene* empty = withItems({});
    tapSlot(1);
    EXPECT_EQ(empty->itemSelectState, 0);
    // With nothing in slot 1 the tap neither selects nor plays a sound.
    EXPECT_EQ(audio->count("playEffect"), 0u);
}

TEST_F(PlayItems, TheGateShutsAfterEachChange) {
    GamePlayScene* p = withItems({102, 103, 101});
    tapSlot(1);
    tapSlot(2);  // 104 now in slot 1
    ASSERT_EQ(bar(p), (std::vector<int>{104, 101}));
    EXPECT_FALSE(p->itemSlotsEnabled);
    // The two waits bracket the opening: a tap 0.3 s after the combination is dropped, one at 0.4
    // s is taken.
    harness->advanceSeconds(0.3);
    tapSlot(2);
    EXPECT_EQ(p->itemSelectState, 0);  // still shut
    harness->advanceSeconds(0.1);
    tapSlot(2);
    EXPECT_EQ(p->itemSelectState, 2);

    // The enlarged view shuts it for 0.3 s.
    tapSlot(2);
    ASSERT_EQ(p->itemSelectState, 12);
    // The same bracket for the view: a tap at 0.2 s leaves it open, and the one at 0.3 s closes
    // it.
    harness->advanceSeconds(0.2);
    tapSlot(2);
    EXPECT_EQ(p->itemSelectState, 12);
    harness->advanceSeconds(0.1);
    tapSlot(2);
    EXPECT_EQ(p->itemSelectState, 0);
}

// A later change has to restart the wait. If the first pickup's timer still opened the gate, it
// would be open at the first check, while the second pickup is still running.
TEST_F(PlayItems, TwoChangesInARowKeepTheGateShutForTheLater) {
    GamePlayScene* p = withItems({});
    p->getItemEffect(Vec2(300, 500), 101);
    harness->advanceSeconds(0.3);
    p->getItemEffect(Vec2(300, 500), 109);
    harness->advanceSeconds(0.2);
    EXPECT_FALSE(p->itemSlotsEnabled);  // 0.5 s after the first, 0.2 s after the second
    harness->advanceSeconds(0.3);
    EXPECT_TRUE(p->itemSlotsEnabled);
}

TEST_F(PlayItems, APickupRisesAndJoinsTheBar) {
    GamePlayScene* p = withItems({101, 102, 103, 109, 110});
    // Selects a slot first, so that the pickup has a selection to clear.
    tapSlot(2);
    audio->clear();
    // The point passed in is the lower left corner of cell (4, 4). The picture appears 45 to the
    // right and 150 above it, at (320, 690).
    p->getItemEffect(Vec2(275, 540), 144);
    Node* rising = nullptr;
    for (Node* c : p->getChildren())
        if (c->getLocalZOrder() == play::kPickupZ) rising = c;
    ASSERT_NE(rising, nullptr);
    RefPtr<Node> keep(rising);  // so it can be looked at once it has left
    EXPECT_EQ(rising->describePicture(), "ik_10.png");
    EXPECT_EQ(rising->getPosition(), Vec2(320, 690));
    // One frame is enough for the item to reach the bar; the picture's removal is checked half a
    // second later.
    harness->advanceFrames(1);
    ASSERT_EQ(bar(p), (std::vector<int>{101, 102, 103, 109, 110, 144}));
    EXPECT_EQ(p->heldItems[5]->getPosition(), Vec2(590, 228));
    EXPECT_EQ(p->heldItems[5]->sprite->getFileName(), "i_10.png");
    EXPECT_EQ(p->itemSelectState, 0);  // the selection is cleared
    EXPECT_EQ(slotPicture(p, 2), "g_ib_1.png");
    EXPECT_EQ(playedEffects("button4.mp3"), 1u);
    harness->advanceSeconds(0.5);
    // The picture removed itself (and is freed): no pickup picture is left.
    for (Node* c : p->getChildren()) EXPECT_NE(c->getLocalZOrder(), play::kPickupZ);
}

// A pickup clears a plain selection but must leave an enlarged view alone, because clearing state
// 11 would leave the view on screen with no slot to close it from.
TEST_F(PlayItems, APickupKeepsAnEnlargedView) {
    GamePlayScene* p = withItems({101});
    tapSlot(1);
    tapSlot(1);
    ASSERT_EQ(p->itemSelectState, 11);
    p->getItemEffect(Vec2(275, 540), 110);
    harness->advanceFrames(1);
    EXPECT_EQ(p->itemSelectState, 11);
    EXPECT_NE(p->getChildByTag(play::kItemZoomTag), nullptr);
    EXPECT_EQ(bar(p).size(), 2u);
}

// Both pickups are started before any frame runs. If the second call overwrote the first one's
// pending id, 110 would be lost; the order of the calls is also the order in the bar.
TEST_F(PlayItems, TwoPickupsInOneFrameBothArrive) {
    GamePlayScene* p = withItems({});
    p->getItemEffect(Vec2(275, 540), 110);
    p->getItemEffect(Vec2(275, 540), 111);
    harness->advanceFrames(2);
    EXPECT_EQ(bar(p), (std::vector<int>{110, 111}));
}

TEST_F(PlayItems, ASeventhItemIsRefused) {
    GamePlayScene* p = withItems({101, 102, 103, 109, 110, 111});
    // The capture has to exist before the pickup, or the refusal's log line would be missed.
    LogCapture log;
    p->getItemEffect(Vec2(275, 540), 112);
    harness->advanceSeconds(1);
    EXPECT_EQ(bar(p).size(), 6u);
    EXPECT_EQ(log.count("bar is full"), 1u);
    EXPECT_EQ(playedEffects("chari13_a.wav"), 1u);
    // A full bar has no empty slot to split into.
    p->appendHeldItem(104);
    // The limit of six holds for a direct append too, not just for the pickup path.
    EXPECT_EQ(bar(p).size(), 6u);
}

TEST_F(PlayItems, UsingUpTheSelectedItemClosesTheGap) {
    GamePlayScene* p = withItems({101, 102, 103});
    tapSlot(2);
    // Taking 102 out of slot 2 moves 103 from slot 3 into its place and clears the selection.
    p->consumeSelectedItem();
    EXPECT_EQ(bar(p), (std::vector<int>{101, 103}));
    EXPECT_EQ(p->heldItems[1]->getPosition(), slot(2));
    EXPECT_EQ(p->itemSelectState, 0);
    EXPECT_EQ(p->selectedItemId(), 0);
    // A selection whose slot no longer exists reads as nothing.
    p->itemSelectState = 5;
    // State 5 points at index 4 of a two-item list. Both reading and consuming must check the
    // range first, and consuming then changes nothing.
    EXPECT_EQ(p->selectedItemId(), 0);
    p->consumeSelectedItem();
    EXPECT_EQ(bar(p).size(), 2u);
}

TEST_F(PlayItems, Room9HookRunsTheUseActionOnce) {
    GamePlayScene* p = withItems({101, 102}, 9);
    // The use action removes the open close-up first: a marker shows it ran.
    auto closeUp = [p] {
        Node* marker = Node::create();
        p->addChild(marker, play::kCloseUpZ, play::kCloseUpTag);
    };
    closeUp();
    // Arms the room's hook. The next selecting tap runs the use action and sets the value back to
    // 0, so the second marker survives the tap on slot 2.
    p->stageState[9] = 1;
    tapSlot(1);
    EXPECT_EQ(p->stageState[9], 0);
    EXPECT_EQ(p->getChildByTag(play::kCloseUpTag), nullptr);
    closeUp();
    tapSlot(2);
    EXPECT_NE(p->getChildByTag(play::kCloseUpTag), nullptr);
}

// --- the enlarged view ------------------------------------------------------

TEST_F(PlayItems, TheViewShowsTheLastTextInTheFirstLinesFrame) {
    // Three lines with different speakers and texts show which line supplies what: the frame
    // s_d_s2.png comes from the first line's speaker 2, the label from the last line. Item 144
    // reads item_44.plist and s_44.png, its id less 100.
    overrideAsset("item_44.plist",
                  front_test::plistArray(front_test::plistLine(2, 1, "one") + front_test::plistLine(1, 0, "two") +
                                         front_test::plistLine(1, 0, "three")));
    GamePlayScene* p = withItems({144});
    tapSlot(1);
    tapSlot(1);
    Node* view = p->getChildByTag(play::kItemZoomTag);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(p->zoomSprite, nullptr);
    EXPECT_EQ(p->zoomSprite->getFileName(), "s_44.png");
    EXPECT_EQ(p->zoomSprite->getPosition(), Vec2(320, 668));
    auto* label = dynamic_cast<Label*>(view->getChildByTag(play::kLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "three");
    EXPECT_EQ(label->getPosition(), Vec2(100, 563));
    bool frame = false;
    for (Node* c : view->getChildren())
        if (c->describePicture() == "s_d_s2.png" && c->getLocalZOrder() == 2) frame = true;
    EXPECT_TRUE(frame);
    EXPECT_EQ(p->lineSpeakers[0], 2);
    EXPECT_EQ(p->textLines.size(), 3u);
    EXPECT_EQ(playedEffects("button.mp3"), 2u);
}

namespace {
struct DescriptionCase {
    int room;
    int item;
    const char* file;
};
class PlayDescription : public PlayItems, public ::testing::WithParamInterface<DescriptionCase> {};
// Item 102 reads its own item_02.plist in rooms 24 and 43 but item_80.plist in 25 and 39, so the
// choice is not a plain "from room 25 on".
const DescriptionCase kDescriptions[] = {
    {25, 102, "item_80.plist"}, {24, 102, "item_02.plist"}, {43, 102, "item_02.plist"},
    {41, 128, "item_81.plist"}, {16, 128, "item_28.plist"}, {39, 102, "item_80.plist"},
};
}  // namespace

TEST_P(PlayDescription, DeeperRoomsReadTheirOwnFile) {
    const DescriptionCase& c = GetParam();
    // Each file's text is its own name, so the label tells directly which file was read.
    for (const char* f : {"item_80.plist", "item_02.plist", "item_81.plist", "item_28.plist"})
        overrideAsset(f, front_test::plistArray(front_test::plistLine(1, 0, f)));
    GamePlayScene* p = withItems({c.item}, c.room);
    tapSlot(1);
    tapSlot(1);
    auto* label = dynamic_cast<Label*>(p->getChildByTag(play::kItemZoomTag)->getChildByTag(play::kLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), c.file);
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayDescription, ::testing::ValuesIn(kDescriptions));

TEST_F(PlayItems, TheDiaryTurnsItsPageAndStartsOnTheFirst) {
    GamePlayScene* p = withItems({122}, 8);
    // Left on the second page on purpose: opening the view must put it back to 0, the first page.
    p->stageState[12] = 1;
    tapSlot(1);
    tapSlot(1);
    EXPECT_EQ(p->stageState[12], 0);
    Node* view = p->getChildByTag(play::kItemZoomTag);
    Node* area = nullptr;
    for (Node* c : view->getChildren())
        if (c->getLocalZOrder() == 5) area = c;
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getPosition(), Vec2(320, 756));
    // Waits past the 0.3 s for which a newly opened view keeps the slot gate shut.
    harness->advanceSeconds(0.4);
    harness->tap(Vec2(320, 756));
    EXPECT_EQ(p->stageState[12], 1);
    EXPECT_EQ(p->zoomSprite->getFileName(), "s_22b.png");
    EXPECT_EQ(playedEffects("page10.mp3"), 1u);
    harness->tap(Vec2(320, 756));
    EXPECT_EQ(p->zoomSprite->getFileName(), "s_22.png");

    // Room 16 shows its own second page; another room has no area.
    GamePlayScene* sixteen = withItems({122}, 16);
    tapSlot(1);
    tapSlot(1);
    // Called directly instead of through a tap on the area, so this checks the page picture alone.
    sixteen->stage16_diary();
    EXPECT_EQ(sixteen->zoomSprite->getFileName(), "s_64.png");
    GamePlayScene* other = withItems({122}, 5);
    tapSlot(1);
    tapSlot(1);
    for (Node* c : other->getChildByTag(play::kItemZoomTag)->getChildren()) EXPECT_NE(c->getLocalZOrder(), 5);
}

TEST_F(PlayItems, OpeningTheViewStepsTheUseActionBack) {
    // Each pair is stageState[6] before the taps and after the view is open: 3 falls to 0, 2 falls
    // to 1, and 1 and 0 stay. A new scene per pair keeps an open view from reaching the next one.
    const int steps[][2] = {{3, 0}, {2, 1}, {1, 1}, {0, 0}};
    for (const auto& s : steps) {
        GamePlayScene* p = withItems({118}, 6);
        p->stageState[6] = s[0];
        tapSlot(1);
        tapSlot(1);
        EXPECT_EQ(p->stageState[6], s[1]) << s[0];
    }
}
