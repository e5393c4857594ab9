// Opening a room: the entry ad, the set-up's furniture and grid, the intro
// of a fresh entry, the music, the carried items, one live play scene, and
// the host's quit and reward answers through the real entry points.

#include "engine/services/Log.h"
#include "play/board/GamePlayLayer.h"
#include "play/board/RoomTable.h"
#include "play/items/QuitDialog.h"
#include "platform/HostCallbacks.h"
#include "platform/LabelAttributedBMFont.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// One row of the entry ad table: the room to open, a milestone key to store beforehand, and the
// single ad call that opening must produce.
struct EntryAdCase {
    int room;
    const char* key;  // the milestone key set first, or null
    int value;
    const char* ad;   // null: no ad
};

class PlayEntryAd : public PlayTest, public ::testing::WithParamInterface<EntryAdCase> {};

// The milestone rows come in pairs: with the key at 0 the room asks for the full video, with it at
// 2 for the interstitial. The key does not follow from the room index by a fixed offset: 4 goes
// with getstage5 and 9 with getstage10, but 15 with getstage15 and 21 with getstage20. The room 13
// row sets getstage10 to 0 and still expects the interstitial, so a milestone key counts only in
// its own room.
const EntryAdCase kEntryAds[] = {
    {0, nullptr, 0, nullptr},
    {1, nullptr, 0, "displayInterstitial"},
    {4, "getstage5", 0, "displayEndFullVideoAd"},
    {4, "getstage5", 2, "displayInterstitial"},
    {9, "getstage10", 0, "displayEndFullVideoAd"},
    {9, "getstage10", 2, "displayInterstitial"},
    {15, "getstage15", 0, "displayEndFullVideoAd"},
    {15, "getstage15", 2, "displayInterstitial"},
    {21, "getstage20", 0, "displayEndFullVideoAd"},
    {21, "getstage20", 2, "displayInterstitial"},
    {13, "getstage10", 0, "displayInterstitial"},
    {45, nullptr, 0, "displayInterstitial"},
};

}  // namespace

TEST_P(PlayEntryAd, FollowsTheRoomAndItsMilestone) {
    const EntryAdCase& c = GetParam();
    // The key has to be stored before the room opens, because the ad is checked straight after
    // opening.
    if (c.key) setKey(c.key, c.value);
    ASSERT_NE(open(c.room), nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), c.room);
    // Comparing the whole list also fails the test when a second ad follows the expected one.
    if (c.ad)
        EXPECT_EQ(ads, std::vector<std::string>{c.ad});
    else
        EXPECT_TRUE(ads.empty());
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayEntryAd, ::testing::ValuesIn(kEntryAds));

TEST_F(PlayTest, AnIndexWithoutARoomOpensNothing) {
    // Room 3 gives the mode tag a known value, so the loop can show that a failed opening leaves
    // it untouched.
    ASSERT_NE(open(3), nullptr);
    // 40 is a gap inside the range, skipped by the all-rooms test too; the others lie outside it,
    // 46 directly after room 45, which does open.
    for (int room : {40, 46, -1, 1000}) {
        // Drops what room 3 or the previous round recorded, so the emptiness check covers this
        // attempt alone.
        ads.clear();
        LogCapture log;
        EXPECT_EQ(GamePlayScene::sceneWithGameModeTag(room), nullptr) << room;
        EXPECT_EQ(log.count("does not exist"), 1u) << room;
        EXPECT_TRUE(ads.empty()) << room;
        EXPECT_EQ(GamePlayScene::getGameModeTag(), 3) << room;
    }
}

TEST_F(PlayTest, EveryRoomOpensWithItsHudBarAndIntro) {
    for (int room = 0; room < play::kRoomCount; ++room) {
        if (room == 40) continue;
        GamePlayScene* p = open(room);
        ASSERT_NE(p, nullptr) << room;
        EXPECT_EQ(p->roomCode, play::roomInfo(room)->roomCode) << room;
        ASSERT_NE(p->hudMenu, nullptr) << room;
        for (MenuItemImage* b : p->itemSlotButtons) ASSERT_NE(b, nullptr) << room;
        EXPECT_NE(p->getChildByTag(play::kLabelTag), nullptr) << room;
        // Six seconds outlast the fresh entry: the board opens at 4.5 seconds and the HUD is
        // opaque by 5.
        harness->advanceSeconds(6);
        EXPECT_TRUE(p->touchEnabled) << room;
        EXPECT_EQ(p->hudMenu->getOpacity(), 255) << room;
        // The old harness must be gone before the next is built. A plain assignment would
        // construct the new one first and have two alive at once. Nothing obtained from the old
        // room, p included, may be used after this.
        harness.reset();
        harness = std::make_unique<Harness>();
    }
}

TEST_F(PlayTest, SetUpBuildsTheFurnitureAndWallsTheGrid) {
    // The asset number is one above the room index, so room 3 reads Stage_4. The override must be
    // in place before the room opens.
    overrideAsset("Stage_4.plist", front_test::plistArray(""));  // no pieces: only the walls
    GamePlayScene* p = open(3);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->gamePlayLayer, nullptr);
    EXPECT_EQ(p->gamePlayLayer->getLocalZOrder(), -5);
    EXPECT_EQ(p->frameBack->getFileName(), "sc_1b.png");
    EXPECT_EQ(p->frameFront->getLocalZOrder(), 45);
    EXPECT_EQ(p->collectionBox->getPosition(), Vec2(90, 1047));
    EXPECT_EQ(p->collectionIndicator->getLocalZOrder(), 27);
    EXPECT_EQ(p->hudMenu->getPosition(), Vec2(520, 1040));
    EXPECT_EQ(p->itemSlotMenu->getPosition(), Vec2(320, 228));
    EXPECT_EQ(p->touchEndState, 0);
    EXPECT_TRUE(p->itemSlotsEnabled);
    EXPECT_TRUE(p->stepSoundArmed);
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_FALSE(p->buttonsEnabled);
    // Walls are the border cells without the four corners: (0,4) holds 1, while (0,0) and (4,4)
    // hold 0. That makes 28 wall cells around a free 7 by 7 area with coordinates 1 to 7.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const bool corner = (x == 0 || x == 8) && (y == 0 || y == 8);
            const bool border = x == 0 || x == 8 || y == 0 || y == 8;
            EXPECT_EQ(p->collisionGrid[play::cell(x, y)], border && !corner ? 1 : 0) << x << "," << y;
        }
    // The title of room 12 follows the stair order.
    GamePlayScene* twelve = open(12);
    ASSERT_NE(twelve->roomTitleLabel, nullptr);
    // Index 12 shows 14 rather than 13, so the title number cannot be had by adding one to the
    // index.
    EXPECT_EQ(twelve->roomTitleLabel->getString(), "关卡 14");
}

TEST_F(PlayTest, FreshEntryShowsTheIntroAndTypesTheRoomsText) {
    overrideAsset("logo_04.plist", front_test::plistArray(front_test::plistLine(0, 0, "AB") +
                                                         "<dict><key>x</key><integer>1</integer></dict>" +
                                                         front_test::plistLine(0, 0, "CD")));
    GamePlayScene* p = open(3);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->introCover, nullptr);
    EXPECT_EQ(p->introCover->getFileName(), "k.png");
    EXPECT_EQ(p->introCover->getLocalZOrder(), 46);
    ASSERT_NE(p->introLabel, nullptr);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), static_cast<Node*>(p->introLabel));
    EXPECT_EQ(p->introLabel->pageCount(), 2u);  // the line without a comment is skipped
    EXPECT_EQ(p->introLabel->noTapToComplete, 1);
    EXPECT_EQ(p->hudMenu->getOpacity(), 0);
    for (MenuItemImage* b : p->itemSlotButtons) EXPECT_EQ(b->getOpacity(), 0);
    // Past both ends of the intro: the label goes at 4.5 seconds and the HUD has faded in by 5.
    harness->advanceSeconds(5.6);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
    EXPECT_TRUE(p->textLines.empty());
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->hudMenu->getOpacity(), 255);
    for (MenuItemImage* b : p->itemSlotButtons) EXPECT_EQ(b->getOpacity(), 255);
}

// The second argument of open() selects the entry. With 1 the HUD and the item slots must be
// opaque at once, without any time being advanced.
TEST_F(PlayTest, DoorEntryStartsWithoutIntroAndFullyShown) {
    GamePlayScene* p = open(13, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->introCover, nullptr);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
    EXPECT_EQ(p->hudMenu->getOpacity(), 255);
    for (MenuItemImage* b : p->itemSlotButtons) EXPECT_EQ(b->getOpacity(), 255);
}

TEST_F(PlayTest, TheIntrosLastStepLeavesALaterTextAlone) {
    GamePlayScene* p = open(3);
    ASSERT_NE(p, nullptr);
    // Two seconds in, the intro is still running, so the new text arrives before the intro's last
    // step at 4.5 seconds.
    harness->advanceSeconds(2);
    ValueVector itemText{Value(ValueMap{{"comment", Value("item")}})};
    p->loadTextLines(itemText);
    // Now at about 5 seconds, the last step has run. It must remove its own label yet keep the one
    // line loaded meanwhile; after an undisturbed intro the list ends up empty.
    harness->advanceSeconds(3);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
    EXPECT_EQ(p->textLines.size(), 1u);
}

namespace {
// One row of the music table: the room and entry, the sound state beforehand, and the one start or
// stop expected from the room.
struct MusicCase {
    int room;
    int entry;
    bool musicPlaying;  // something plays before the room opens
    bool soundOn;
    const char* started;  // music started by the room, or null
    bool stopped;
};
class PlayMusic : public PlayTest, public ::testing::WithParamInterface<MusicCase> {};
// Room 5 starts its track only when nothing plays and sound is on. The entry matters as well: room
// 33 replaces running music through entry 2 but leaves it alone through entry 1, and room 35
// starts a track through entry 1 only. Room 45 is the one row that expects a stop.
const MusicCase kMusic[] = {
    {5, 0, false, true, "Deep_Search.mp3", false},
    {5, 0, true, true, nullptr, false},
    {5, 0, false, false, nullptr, false},
    {33, 2, true, true, "atmos02.mp3", false},
    {33, 1, true, true, nullptr, false},
    {30, 1, false, true, "atmos02.mp3", false},
    {27, 3, false, true, "Deep_Search.mp3", false},
    {34, 1, false, true, "atmos03.mp3", false},
    {35, 1, false, true, "different-dimension1.mp3", false},
    {35, 2, false, true, nullptr, false},
    {45, 1, true, true, nullptr, true},
};
}  // namespace

TEST_P(PlayMusic, StartsByTheRoomsRuleOneSecondIn) {
    const MusicCase& c = GetParam();
    // Only the sound-off rows make this call, so the test relies on sound being on at the start.
    if (!c.soundOn) store()->changeSoundOnOff("sound");
    if (c.musicPlaying) AudioEngine::get().playBackgroundMusic("other.mp3", true);
    // Clearing comes after the priming track, or that start would be counted as the room's own.
    audio->clear();
    ASSERT_NE(open(c.room, c.entry), nullptr);
    // The checks at 0.9 and 1.1 seconds bracket the one-second mark: nothing may happen before it,
    // and everything expected must have happened just after.
    harness->advanceSeconds(0.9);
    EXPECT_EQ(audio->count("playBackgroundMusic"), 0u);
    EXPECT_EQ(audio->count("stopBackgroundMusic"), 0u);
    harness->advanceSeconds(0.2);
    if (c.started) {
        EXPECT_EQ(musicStarts(c.started), 1u);
        // The total is checked next to the named track, so an additional start of some other music
        // fails too.
        EXPECT_EQ(audio->count("playBackgroundMusic"), 1u);
    } else {
        EXPECT_EQ(audio->count("playBackgroundMusic"), 0u);
    }
    EXPECT_EQ(audio->count("stopBackgroundMusic"), c.stopped ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayMusic, ::testing::ValuesIn(kMusic));

TEST_F(PlayTest, CarriedItemsAreRestoredInSlotOrder) {
    // Only 102 and 144 come back as items. The 1s and the 0 leave no entry in the bar, and 999 is
    // skipped with one log line.
    const int stored[6] = {102, 1, 0, 999, 144, 1};
    const char* keys[6] = {"item_01", "item_02", "item_03", "item_04", "item_05", "item_06"};
    for (int i = 0; i < 6; ++i) setKey(keys[i], stored[i]);
    LogCapture log;
    GamePlayScene* p = open(13, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bar(p), (std::vector<int>{102, 144}));
    EXPECT_EQ(log.count("999"), 1u);
    EXPECT_EQ(p->heldItems[1]->sprite->getFileName(), "i_10.png");
    // Gaps close up: 144 was stored under item_05 but becomes the second held item and sits in
    // slot 2. Slots count from 1, heldItems from 0.
    EXPECT_EQ(p->heldItems[1]->getPosition(), slot(2));
    EXPECT_EQ(p->heldItems[1]->getLocalZOrder(), 106);
    // A room without carried items ignores the keys.
    EXPECT_TRUE(bar(open(45, 1)).empty());
}

TEST_F(PlayTest, OneLivePlaySceneAndHostCallsOnlyReachIt) {
    GamePlayScene* first = open(1);
    ASSERT_NE(first, nullptr);
    Scene* second = GamePlayScene::sceneWithGameModeTag(2);
    ASSERT_NE(second, nullptr);
    // The newer scene becomes the shared one as soon as it is created, before the director
    // switches to it.
    GamePlayScene* live = GamePlayScene::sharedScene();
    EXPECT_NE(live, first);
    director().replaceScene(second);
    // The frames let the swap take place. The first scene's departure must not clear the pointer
    // that already belongs to the second.
    harness->advanceFrames(2);
    EXPECT_EQ(GamePlayScene::sharedScene(), live);
    EXPECT_EQ(host_callbacks::liveScreen(host_callbacks::kPlayScreen), live);

    // Once no play scene lives, the host's calls do nothing.
    director().replaceScene(Scene::create());
    harness->advanceFrames(2);
    EXPECT_EQ(GamePlayScene::sharedScene(), nullptr);
    host_callbacks::postEndGame(3);
    host_callbacks::postAddReward(1);
    host_callbacks::postIntoStage();
    // No expectation follows. The posted calls get frames to run in, and the test passes if they
    // do so without a live scene.
    harness->advanceFrames(2);
}

// --- the quit exchange ------------------------------------------------------

namespace {
// Counts the direct children carrying the dialog's tag. getChildByTag returns just one match and
// could not reveal a second dialog.
std::size_t dialogs(const GamePlayScene* p) {
    std::size_t n = 0;
    for (Node* c : p->getChildren())
        if (c->getTag() == play::kQuitDialogTag) ++n;
    return n;
}
}  // namespace

TEST_F(PlayTest, BackKeyAsksOnceAndConfirmShowsTheDialogAtTheNextPoll) {
    GamePlayScene* p = openReady(5);
    harness->pressBack();
    // The second press comes while the first request is unanswered and must not send another.
    harness->pressBack();
    EXPECT_EQ(quitRequests, std::vector<int>{3});
    host_callbacks::postEndGame(3);
    // A posted answer takes effect on a later frame and only sets the flag. The next half-second
    // poll uses the flag up and puts up the dialog.
    harness->advanceFrames(1);
    EXPECT_TRUE(p->quitConfirmed);
    harness->advanceSeconds(0.5);
    EXPECT_FALSE(p->quitConfirmed);
    ASSERT_EQ(dialogs(p), 1u);
    EXPECT_EQ(p->getChildByTag(play::kQuitDialogTag)->getLocalZOrder(), 999);

    // No: the dialog goes, the back key asks again.
    p->pressedNoBtn();
    EXPECT_EQ(dialogs(p), 0u);
    EXPECT_EQ(playedEffects("cancel4.mp3"), 1u);
    harness->pressBack();
    EXPECT_EQ(quitRequests, (std::vector<int>{3, 3}));
}

TEST_F(PlayTest, HostCancelLetsTheBackKeyAskAgain) {
    GamePlayScene* p = openReady(5);
    harness->pressBack();
    host_callbacks::postEndGameCannel(3);
    harness->advanceFrames(1);
    // The cancel clears the pending request directly, with no dialog in between, so the next press
    // asks the host again.
    EXPECT_EQ(p->quitPending, 0);
    harness->pressBack();
    EXPECT_EQ(quitRequests, (std::vector<int>{3, 3}));
}

TEST_F(PlayTest, ConfirmationsNobodyAskedForShowNoDialog) {
    GamePlayScene* p = openReady(5);
    LogCapture log;
    host_callbacks::postEndGame(3);  // no request waiting
    // A full second spans two polls, long enough for a wrongly accepted confirmation to show its
    // dialog.
    harness->advanceSeconds(1);
    EXPECT_EQ(dialogs(p), 0u);
    EXPECT_EQ(log.count("no request waiting"), 1u);

    harness->pressBack();
    host_callbacks::postEndGame(3);
    // Both confirmations answer the same single request, so they may yield one dialog between
    // them.
    host_callbacks::postEndGame(3);  // a double confirmation
    harness->advanceSeconds(1);
    EXPECT_EQ(dialogs(p), 1u);
    host_callbacks::postEndGame(3);  // while the dialog shows
    harness->advanceSeconds(1);
    EXPECT_EQ(dialogs(p), 1u);
}

TEST_F(PlayTest, YesEndsTheProgram) {
    GamePlayScene* p = openReady(5);
    harness->pressBack();
    host_callbacks::postEndGame(3);
    harness->advanceSeconds(0.6);
    ASSERT_EQ(dialogs(p), 1u);
    p->pressedYesBtn();
    EXPECT_TRUE(director().isEnded());
}

// --- the poller's gate ------------------------------------------------------

TEST_F(PlayTest, PollerReopensTheHudButNotWhileLeaving) {
    GamePlayScene* p = open(3);
    // Just past the first poll at 0.5 seconds and well before the second at 1.0.
    harness->advanceSeconds(0.55);
    EXPECT_TRUE(p->buttonsEnabled);  // long before the start sequence opens it
    EXPECT_FALSE(p->touchEnabled);

    // The state is forced by hand: buttons shut and a reward waiting, set on the scene itself
    // rather than posted by the host.
    p->buttonsEnabled = false;
    p->rewardPending = true;
    p->rewardValue = 2;
    // Reaches 1.05 seconds, so exactly one more poll has run. It spends itself on the reward, and
    // the buttons wait for the poll at 1.5.
    harness->advanceSeconds(0.5);
    EXPECT_FALSE(p->rewardPending);
    EXPECT_FALSE(p->buttonsEnabled);  // the reward poll does not reopen it
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(p->buttonsEnabled);

    p->gameClear();
    // Three further polls pass, and none may reopen the buttons once the room is cleared.
    harness->advanceSeconds(1.5);
    EXPECT_FALSE(p->buttonsEnabled);
}

// --- the start sequence, frame by frame ----------------------------------------

namespace {
// One row of the timing table, mostly used in pairs a frame apart: 29 and 30 surround the first
// poll (0.5 x 60), 269 and 270 the board opening after a fresh entry (4.5 x 60), 59 and 60 the
// same after a door entry.
struct GateCase {
    const char* name;
    int entry;
    unsigned frame;  // frames run since the room opened
    bool touches, buttons;
    // A lower bound, so 0 accepts whatever opacity the fade has reached, while 255 demands a fully
    // opaque HUD.
    int hudOpacityAtLeast;
};
class PlayStartSequence : public PlayTest, public ::testing::WithParamInterface<GateCase> {};
// The scene enters on the first frame: a step of t seconds lands on frame
// round(t x 60).
const GateCase kGates[] = {
    {"freshBeforePoll", 0, 29, false, false, 0},
    {"freshFirstPoll", 0, 30, false, true, 0},
    {"freshJustBeforeBoard", 0, 269, false, true, 0},
    {"freshBoardOpens", 0, 270, true, true, 0},
    {"freshHudOpaque", 0, 300, true, true, 255},
    {"doorJustBefore", 1, 59, false, true, 255},
    {"doorBoardOpens", 1, 60, true, true, 255},
};
// Supplies the row's name as the test name suffix. GoogleTest needs these to be unique and made of
// letters, digits or underscores.
std::string gateName(const ::testing::TestParamInfo<GateCase>& i) { return i.param.name; }
}  // namespace

TEST_P(PlayStartSequence, OpensTheGatesOnTime) {
    const GateCase& c = GetParam();
    GamePlayScene* p = open(3, c.entry);
    ASSERT_NE(p, nullptr);
    // One frame less, because the table counts the opening frame as the first.
    harness->advanceFrames(c.frame - 1);
    EXPECT_EQ(p->touchEnabled, c.touches);
    EXPECT_EQ(p->buttonsEnabled, c.buttons);
    EXPECT_GE(p->hudMenu->getOpacity(), c.hudOpacityAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Frames, PlayStartSequence, ::testing::ValuesIn(kGates), gateName);

TEST_F(PlayTest, TheIntroTypesFromOneSecondAndIsGoneAtFourAndAHalf) {
    overrideAsset("logo_04.plist", front_test::plistArray(front_test::plistLine(0, 0, "ABCDEFGHIJ")));
    GamePlayScene* p = open(3);
    LabelAttributedBMFont* label = p->introLabel;
    ASSERT_NE(label, nullptr);
    harness->advanceFrames(59);
    EXPECT_EQ(label->getString(), "");
    harness->advanceFrames(30);
    // Half a second later typing has begun, but the ten-letter page is unfinished, which the tap
    // check below depends on.
    EXPECT_NE(label->getString(), "");
    // A tap does not complete the page.
    harness->tap(Vec2(320, 643));
    EXPECT_FALSE(label->getIsAllCharDisplayed());
    // Computed from the harness's own counter, so frames used by the tap need no separate count.
    // It stops at frame 269, where the label must still exist; the single frame after it reaches
    // 270, which is 4.5 seconds.
    harness->advanceFrames(270 - 1 - harness->frame());
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), static_cast<Node*>(label));
    harness->advanceFrames(1);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
}
