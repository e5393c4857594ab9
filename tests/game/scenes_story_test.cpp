// The story events: set-up and progress keys per event, the page
// choreography at frame level, the two routes out and the skip, and the
// guards that let only one scene change start.

#include "common/DialogueLines.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "platform/LabelAttributedBMFont.h"
#include "play/board/GamePlayScene.h"
#include "scenes/EventScene.h"
#include "scenes/FigureLoop.h"
#include "scenes/StageSelect.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::plistArray;
using front_test::plistLine;
using front_test::ScreensTest;

namespace {

// Where tests tap for the skip button. Such a tap goes through the input path, so it also shows
// whether the button is live, whereas a direct call to backBtnPushed tests the handler's own
// guard.
const Vec2 kSkip(560, 1098);
// A tap here completes a page that is still being written out, or turns one that is complete. A
// page can therefore need two taps.
const Vec2 kText(320, 300);
// Set-up runs between frames; the 2.0 s dialogue step lands on frame 120.
constexpr unsigned kDialogueFrame = 120;

// Shared steps for the event tests. Every helper drives the scene through frames and taps, so the
// frame counts in the tests are exact and a helper that used more frames would shift them.
class EventTest : public ScreensTest {
protected:
    // Stored keys and replaced assets must be in place before this call, because the scene reads
    // them during set-up. It returns with frame 1 done.
    EventScene* open(int n) {
        director().runWithScene(EventScene::sceneWithEventModeTag(n));
        harness->advanceFrames(1);
        return find<EventScene>();
    }
    // One frame from open plus 119 here makes frame 120, so the label exists on return unless the
    // line file is empty.
    EventScene* openAtDialogue(int n) {
        EventScene* e = open(n);
        harness->advanceFrames(kDialogueFrame - 1);
        return e;
    }
    // Moves forward only; a page already reached costs no frames. While a scripted page holds taps
    // it waits in steps of 6 frames, otherwise it taps. A turn takes effect on the last frame of
    // its tap, so the caller starts at 0 frames after the turn.
    void turnTo(EventScene* e, std::size_t page) {
        // The guard turns a page that never comes into a failed assertion instead of an endless
        // loop.
        for (int guard = 0; guard < 4000 && e->dialogueLabel->currentPageIndex() < page; ++guard) {
            if (e->dialogueLabel->ignoreTaps)
                harness->advanceFrames(6);
            else
                harness->tap(kText);
        }
        // A failed assertion here leaves just this helper; the calling test runs on.
        ASSERT_EQ(e->dialogueLabel->currentPageIndex(), page);
    }
    // Taps the last page away.
    void finish(EventScene* e) {
        // Needs a label with at least one page: with a count of 0 the unsigned subtraction would
        // wrap round to a huge page number.
        turnTo(e, e->dialogueLabel->pageCount() - 1);
        while (e->dialogueLabel->ignoreTaps) harness->advanceFrames(6);
        // The last page may still be writing itself out, and then a first tap merely completes it.
        // The tap after that ends the dialogue.
        if (!e->dialogueLabel->getIsAllCharDisplayed()) harness->tap(kText);
        harness->tap(kText);
        ASSERT_TRUE(e->dialogueLabel->isFinished());
    }
    // Compares the picture's name with the family while leaving the frame number open. The 5
    // stands for one digit plus ".png": "k_e" has 3 characters, so "k_e1.png" with 8 matches and
    // "k_e10.png" with 9 does not.
    static bool shows(Sprite* s, const std::string& family) {
        const std::string& f = s->getFileName();
        return f.size() == family.size() + 5 && f.compare(0, family.size(), family) == 0;
    }
};

// What one event must show and store. The place is the value latestStage moves to, the room is the
// game mode the first showing leads into, and a firstPlate of 20 means the left portrait, anything
// else in the table the right one.
struct EventCase {
    int event;
    int place;
    const char* background;
    const char* music;
    const char* seenKey;
    int room;
    const char* startFamily;
    int firstPlate;
    std::size_t minPages;  // the pages the page script reacts to must exist
};

// minPages is the highest page with a reaction plus one, as pages count from 0: event 0 reacts
// last on page 28 and so needs 29, event 2 on page 42 and so needs 43.
const EventCase kEvents[] = {
    {0, 6, "i_d4.png", "cave1.mp3", "Event_01_see", 5, "k_e", 20, 29},
    {1, 10, "i_d2.png", "cave1.mp3", "Event_02_see", 8, "k_f", 21, 57},
    {2, 15, "i_d3.png", "cave1.mp3", "Event_03_see", 15, "k_d", 20, 43},
    {3, 20, "i_d8.png", "stream01.mp3", "Event_04_see", 16, "k_b", 20, 22},
    {4, 26, "i_d9.png", "wind01.mp3", "Event_05_see", 41, "k_b", 20, 1},
};

// Runs each of its tests once per row of kEvents.
class EventSetUp : public EventTest, public ::testing::WithParamInterface<EventCase> {};

}  // namespace

// Entering from the loading scene for the first time: the keys are written
// at set-up, the dialogue, first plate and music come on frame 120, and the
// skip button is dead until then.
TEST_P(EventSetUp, KeysAtSetUpAndTheStartOnFrame120) {
    const EventCase& c = GetParam();
    // One below the event's place is the value that lets set-up advance the key, for event 0 from
    // 5 to 6.
    setKey("latestStage", c.place - 1);
    setKey("event_next", 1);
    EventScene* e = open(c.event);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EventScene::getEventModeTag(), c.event);
    EXPECT_EQ(key("latestStage"), c.place);
    EXPECT_EQ(store()->getLastStageNumbered("lastPlayStageNumber"), c.place);
    EXPECT_EQ(key(c.seenKey), 1);
    // The key already reads 1 here, yet seenBefore holds 0: the scene keeps the value from before
    // its own write. Without that, a first showing would look like a replay when the route is
    // chosen.
    EXPECT_EQ(e->seenBefore, 0);
    EXPECT_EQ(e->backgroundSprite->describePicture(), c.background);
    EXPECT_TRUE(shows(e->leadFigure, c.startFamily)) << e->leadFigure->getFileName();
    EXPECT_NE(e->leadFigure->getActionByTag(scenes::kFigureLoopTag), nullptr);
    EXPECT_EQ(e->secondFigure != nullptr, c.event == 2);
    EXPECT_GE(e->textLines.size(), c.minPages) << "the authored file holds every page the script reacts to";
    EXPECT_LE(e->textLines.size(), 100u);

    harness->tap(kSkip);  // dead before the dialogue starts
    EXPECT_EQ(sceneChanges(), 0u);
    // A tap takes two frames. Frame 1 from open, 2 for the tap and 116 here give 119, the last
    // frame before the dialogue.
    harness->advanceFrames(kDialogueFrame - 1 - 2 - 1);  // frame 119
    EXPECT_EQ(e->dialogueLabel, nullptr);
    EXPECT_FALSE(e->skipEnabled);
    EXPECT_EQ(musicStarts(c.music), 0u);
    harness->advanceFrames(1);  // frame 120
    ASSERT_NE(e->dialogueLabel, nullptr);
    EXPECT_EQ(e->dialogueLabel->getPosition(), Vec2(210, 328));
    EXPECT_EQ(e->dialogueLabel->getTag(), scenes::kLabelTag);
    EXPECT_EQ(e->dialogueLabel->pageCount(), e->textLines.size());
    EXPECT_TRUE(e->skipEnabled);
    EXPECT_EQ(musicStarts(c.music), 1u);
    Sprite* first = c.firstPlate == 20 ? e->portraitLeft : e->portraitRight;
    Sprite* other = c.firstPlate == 20 ? e->portraitRight : e->portraitLeft;
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(other->getOpacity(), 0);
    EXPECT_EQ(e->backgroundSprite->getOpacity(), 255);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(e->nameBox->getOpacity(), 255);
}

// The last page of a first showing leads into the event's room: 1.0 s of
// falling volume, then a 3.0 s fade.
TEST_P(EventSetUp, LastPageOfAFirstShowingLeadsIntoTheRoom) {
    const EventCase& c = GetParam();
    // 3 is not one below the place of any event in the table, so set-up must leave the key alone.
    // The seen key is left unset, which makes this a first showing.
    setKey("latestStage", 3);
    EventScene* e = openAtDialogue(c.event);
    EXPECT_EQ(key("latestStage"), 3) << "only the place before the event's is advanced";
    finish(e);
    EXPECT_TRUE(e->leaving);
    const std::uint64_t end = harness->frame();
    std::vector<float> volumes;
    for (int i = 0; i < 60; ++i) {
        // Checked before each of the 60 frames, so the change may not start earlier than the last
        // of them.
        EXPECT_EQ(sceneChanges(), 0u);
        harness->advanceFrames(1);
        volumes.push_back(audio->getBackgroundMusicVolume());
    }
    EXPECT_EQ(harness->frame() - end, 60u);
    // The volume falls in steps of 0.2 every 12 frames. Index 11 is frame 12, after one step
    // (0.8), and index 47 is frame 48, after four (0.2). The fifth step falls on frame 60, where
    // the music stops.
    EXPECT_FLOAT_EQ(volumes[11], 0.8f);
    EXPECT_FLOAT_EQ(volumes[47], 0.2f);
    EXPECT_FLOAT_EQ(volumes[59], 1.0f) << "set back when the music stops";
    EXPECT_EQ(sceneChanges(), 1u);
    // The change is requested on frame 60, but the transition becomes the running scene one frame
    // later.
    harness->advanceFrames(1);
    auto* fade = dynamic_cast<TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 3.0f);
    EXPECT_NE(find<GamePlayScene>(true), nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), c.room);
}

INSTANTIATE_TEST_SUITE_P(Events, EventSetUp, ::testing::ValuesIn(kEvents),
                         [](const auto& info) { return "Event" + std::to_string(info.param.event); });

namespace {
// The seen key and event_next as stored before the event opens, and the route they must give.
struct RouteCase {
    const char* name;
    int event, seen, eventNext;
    bool intoRoom;
};
class EventRoutes : public EventTest, public ::testing::WithParamInterface<RouteCase> {};
}  // namespace

// The room follows when the event was unseen or event_next is 1; in the other rows the stage
// select follows. Seen 5 with event_next 2 shows that a seen value other than 1 still counts as
// seen, and an event_next other than 1 does not lead to the room.
TEST_P(EventRoutes, RouteByTheSeenKeyAndEventNext) {
    const RouteCase& c = GetParam();
    // Two short pages replace the authored text, so the dialogue ends after a few taps. The route
    // does not depend on the text.
    overrideAsset(EventScene::info(c.event).lineFile, plistArray(plistLine(1, 1, "a") + plistLine(2, 1, "b")));
    setKey(EventScene::info(c.event).seenKey, c.seen);
    setKey("event_next", c.eventNext);
    EventScene* e = openAtDialogue(c.event);
    finish(e);
    // 60 frames for the falling volume and one for the transition to become the running scene.
    harness->advanceFrames(61);
    auto* fade = dynamic_cast<TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), c.intoRoom ? 3.0f : 1.0f);
    EXPECT_EQ(find<GamePlayScene>(true) != nullptr, c.intoRoom);
    EXPECT_EQ(find<StageSelect>(true) != nullptr, !c.intoRoom);
    EXPECT_EQ(sceneChanges(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Routes, EventRoutes,
                         ::testing::Values(RouteCase{"ReplayFromStair", 0, 1, 0, false},
                                           RouteCase{"SeenFromLoading", 1, 1, 1, true},
                                           RouteCase{"FirstFromStair", 4, 0, 0, true},
                                           RouteCase{"FirstFromLoading", 2, 0, 1, true},
                                           RouteCase{"SeenOtherEventNext", 3, 5, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stage 12 lies beyond event 0's place 6, so a replay must not pull latestStage back, although the
// last played stage does become 6.
TEST_F(EventTest, ReplayKeepsLaterProgress) {
    setKey("latestStage", 12);
    setKey("Event_01_see", 1);
    EventScene* e = open(0);
    EXPECT_EQ(e->seenBefore, 1);
    EXPECT_EQ(key("latestStage"), 12);
    EXPECT_EQ(store()->getLastStageNumbered("lastPlayStageNumber"), 6);
}

// Page -> reaction, frame by frame: the family shown one frame after the
// page turn, and the flip where the table names one.
namespace {
// One expected reaction. Rows of an event must stand in rising page order, because the test walks
// them in one showing and cannot turn back.
struct LoopRow {
    int event;
    std::size_t page;
    const char* family;
    int flipped;  // -1 unchanged, 0 not flipped, 1 flipped
};
// A row may name the family already on show, as page 7 of event 2 does; it then checks that the
// family stays.
const LoopRow kLoops[] = {
    {0, 5, "k_b", -1},  {0, 10, "k_l", -1}, {0, 14, "k_b", -1}, {0, 21, "k_k", 0},  {0, 28, "k_n", 0},
    {1, 8, "k_e", -1},  {1, 13, "k_b", -1}, {1, 27, "k_l", -1}, {1, 30, "k_e", -1}, {1, 40, "k_f", -1},
    {1, 44, "k_e", -1}, {1, 49, "k_b", -1}, {1, 56, "k_c", -1}, {2, 2, "k_m", -1},  {2, 3, "k_m", 1},
    {2, 4, "k_m", 0},   {2, 5, "k_g", -1},  {2, 7, "k_g", -1},  {3, 9, "k_l", -1},  {3, 11, "k_e", -1},
    {3, 13, "k_b", -1}, {3, 21, "k_c", -1},
};
}  // namespace

TEST_F(EventTest, PageTableOfLoopChanges) {
    for (int ev = 0; ev < 4; ++ev) {
        SCOPED_TRACE("event " + std::to_string(ev));
        EventScene* e = openAtDialogue(ev);
        ASSERT_NE(e->dialogueLabel, nullptr);
        std::string family = EventScene::info(ev).startLoop;
        std::size_t page = 0;
        for (const LoopRow& row : kLoops) {
            // The condition below skips the look at the page before when that page was just
            // checked: in event 2, row 3 follows row 2 directly, while row 7 after row 5 first
            // looks at page 6.
            if (row.event != ev) continue;
            // The page before: still the old loop.
            if (row.page - 1 > page) {
                turnTo(e, row.page - 1);
                if (ev == 2 && row.page - 1 >= 8) continue;
                harness->advanceFrames(1);
                EXPECT_TRUE(shows(e->leadFigure, family)) << row.page - 1 << " " << e->leadFigure->getFileName();
            }
            turnTo(e, row.page);
            // The new loop must be running in the same frame as the turn; its picture follows one
            // frame later.
            EXPECT_NE(e->leadFigure->getActionByTag(scenes::kFigureLoopTag), nullptr);
            harness->advanceFrames(1);
            EXPECT_TRUE(shows(e->leadFigure, row.family)) << row.page << " " << e->leadFigure->getFileName();
            if (row.flipped >= 0) {
                EXPECT_EQ(e->leadFigure->isFlippedX(), row.flipped == 1) << row.page;
            }
            // The plate rule follows the reaction.
            const int sp = e->textLines.speaker(row.page);
            // Speaker 1 belongs to the left portrait and speaker 2 to the right. Any other speaker
            // value leaves both unchecked.
            if (sp == 1) {
                EXPECT_EQ(e->portraitLeft->getOpacity(), 255) << row.page;
            }
            if (sp == 2) {
                EXPECT_EQ(e->portraitRight->getOpacity(), 255) << row.page;
            }
            family = row.family;
            page = row.page;
        }
        // An empty scene and one frame take the old event off the stage before the next one opens.
        director().replaceScene(Scene::create());
        harness->advanceFrames(1);
    }
}

// Event 4 has no reactions: every page changes only the plates.
TEST_F(EventTest, Event4TurnsOnlyThePlates) {
    EventScene* e = openAtDialogue(4);
    // Taken before the first turn, so a page that moved the figure would show up on any later
    // comparison.
    const Vec2 at = e->leadFigure->getPosition();
    for (std::size_t p = 1; p < e->textLines.size(); ++p) {
        turnTo(e, p);
        harness->advanceFrames(1);
        EXPECT_TRUE(shows(e->leadFigure, "k_b")) << p;
        EXPECT_EQ(e->leadFigure->getPosition(), at);
        EXPECT_EQ(e->dialogueLabel->ignoreTaps, 0);
    }
}

// Event 2's scripted pages: taps held for exactly their length.
TEST_F(EventTest, Event2ScriptedPagesHoldTapsForTheirLength) {
    EventScene* e = openAtDialogue(2);
    LabelAttributedBMFont* label = e->dialogueLabel;
    EXPECT_EQ(e->leadFigure->getPosition(), Vec2(460, 638));
    EXPECT_EQ(e->secondFigure->getPosition(), Vec2(790, 808));
    EXPECT_TRUE(e->thirdFigure->isFlippedX());
    EXPECT_EQ(e->secondFigure->getOpacity(), 255);

    turnTo(e, 8);
    EXPECT_EQ(label->ignoreTaps, 1);
    // This tap also uses two frames, which is why 87 more make 89.
    harness->tap(kText);  // neither completes nor turns
    EXPECT_EQ(label->currentPageIndex(), 8u);
    harness->advanceFrames(87);  // 89 frames after the turn
    EXPECT_EQ(label->ignoreTaps, 1);
    harness->advanceFrames(1);  // 90: the move ends and taps are released
    EXPECT_EQ(label->ignoreTaps, 0);
    EXPECT_EQ(e->secondFigure->getPosition(), Vec2(-100, 808));
    EXPECT_TRUE(e->secondFigure->isFlippedX());
    EXPECT_TRUE(e->leadFigure->isFlippedX());
    harness->advanceFrames(1);
    EXPECT_TRUE(shows(e->leadFigure, "k_d"));
    // Whether the text has finished after some 90 frames depends on the length of the page, so
    // both outcomes of the next tap are accepted.
    const bool wasComplete = label->getIsAllCharDisplayed();
    harness->tap(kText);
    if (wasComplete) {
        EXPECT_EQ(label->currentPageIndex(), 9u) << "the first tap after the move turns the page";
    } else {
        EXPECT_TRUE(label->getIsAllCharDisplayed()) << "the first tap after the move completes the page";
    }

    // If the tap above already turned to page 9, this uses no frames. Either way the count below
    // starts at the turn: 90 for the move, 24 for the next picture and 60 more until taps are
    // released, 174 frames or 2.9 s.
    turnTo(e, 9);
    harness->advanceFrames(90);
    EXPECT_EQ(e->secondFigure->getPosition(), Vec2(160, 668));
    EXPECT_EQ(e->secondFigure->getOpacity(), 0);
    EXPECT_EQ(e->thirdFigure->getFileName(), "k_o2.png");
    harness->advanceFrames(24);
    EXPECT_EQ(e->thirdFigure->getFileName(), "k_o3.png");
    EXPECT_EQ(label->ignoreTaps, 1);
    harness->advanceFrames(60);
    EXPECT_EQ(label->ignoreTaps, 0);

    turnTo(e, 42);
    // This extra frame keeps every later check one frame past its step: the move ends at 90 and is
    // checked at 91, the poses change at 114, 138, 162 and 186, the loop returns at 210 and taps
    // at 270.
    harness->advanceFrames(1);
    EXPECT_EQ(e->secondFigure->getOpacity(), 255);
    EXPECT_EQ(e->thirdFigure->getFileName(), "k_o1.png");
    harness->advanceFrames(90);
    EXPECT_EQ(e->secondFigure->getOpacity(), 0);
    EXPECT_EQ(e->leadFigure->getActionByTag(scenes::kFigureLoopTag), nullptr);
    EXPECT_EQ(e->leadFigure->getFileName(), "k_f1.png");
    const char* poses[] = {"k_f2.png", "k_f4.png", "k_f2.png", "k_f1.png"};
    for (const char* pose : poses) {
        harness->advanceFrames(24);
        EXPECT_EQ(e->leadFigure->getFileName(), pose);
    }
    harness->advanceFrames(24);
    EXPECT_NE(e->leadFigure->getActionByTag(scenes::kFigureLoopTag), nullptr);
    EXPECT_EQ(label->ignoreTaps, 1);
    harness->advanceFrames(60);  // 4.5 s after the turn
    EXPECT_EQ(label->ignoreTaps, 0);
    EXPECT_TRUE(shows(e->leadFigure, "k_b"));
    EXPECT_EQ(e->secondFigure->getPosition(), Vec2(480, 688));
    EXPECT_NE(e->secondFigure->getActionByTag(scenes::kSecondFigureLoopTag), nullptr);
}

namespace {
// The stored count before the skip and the value expected after it.
struct SkipCase {
    int count, stored;
};
}  // namespace

TEST_F(EventTest, SkipAdvancesTheAdCountAndLeadsToTheStageSelectOnce) {
    // 4 goes back to 0 instead of reaching 5, while 9 and -1, outside the counted range, stay as
    // they are.
    const SkipCase cases[] = {{0, 1}, {3, 4}, {4, 0}, {9, 9}, {-1, -1}};
    // The stage select the skip leads to clears the count when it equals the
    // host's ad count: a count the host never reports keeps the event's value.
    host->registerInt("getInstAdCont", "()I", [] { return 99; });
    // The scene change counter runs on across the cases, so each case compares with its own
    // starting value.
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.count);
        setKey("ad_stageSelect_Count", c.count);
        setKey("event_next", 1);
        EventScene* e = openAtDialogue(1);
        const std::size_t before = sceneChanges();
        harness->tap(kSkip);
        EXPECT_EQ(key("ad_stageSelect_Count"), c.stored);
        EXPECT_FALSE(e->skipEnabled);
        e->backBtnPushed(nullptr);  // a second press reached directly
        EXPECT_EQ(sceneChanges(), before + 1);
        harness->advanceFrames(1);
        auto* fade = dynamic_cast<TransitionFade*>(running());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        EXPECT_NE(find<StageSelect>(true), nullptr) << "even on the way into the room";
        // Lets the 1.0 s fade run out before the next case opens its event.
        harness->advanceSeconds(1.0);
    }
    EXPECT_EQ(TextureCache::instance().find("i_d2.png"), nullptr);
}

// Skip is dead once the last page is gone: the music fade runs to its end,
// one scene change starts and the volume ends at 1.0.
TEST_F(EventTest, SkipDuringTheMusicFadeDoesNothing) {
    overrideAsset("event_002.plist", plistArray(plistLine(2, 1, "a") + plistLine(1, 1, "b")));
    // A skip that still worked would store 3, so an unchanged 2 shows that the press was ignored.
    setKey("ad_stageSelect_Count", 2);
    EventScene* e = openAtDialogue(1);
    finish(e);
    harness->advanceFrames(30);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    // Starts the count of click sounds afresh, just before the two presses under test.
    audio->clear();
    harness->tap(kSkip);
    e->backBtnPushed(nullptr);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(key("ad_stageSelect_Count"), 2);
    // 30 frames before the presses, 2 for the tap and 28 here reach frame 60, where the scene
    // change is due.
    harness->advanceFrames(28);
    EXPECT_EQ(sceneChanges(), 1u);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    harness->advanceFrames(1);
    EXPECT_NE(find<GamePlayScene>(true), nullptr);
}

// A skip that cuts the music short leaves the volume at full.
TEST_F(EventTest, SkipLeavesTheMusicVolumeAtFull) {
    EventScene* e = openAtDialogue(3);
    AudioEngine::get().setBackgroundMusicVolume(0.4f);  // as left by a fade elsewhere
    e->backBtnPushed(nullptr);
    // No frame runs after the press, so both the stop and the return to full volume must happen
    // inside it.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The event starts its own music only when none is playing; a track carried in from elsewhere is
// kept.
TEST_F(EventTest, MusicAlreadyPlayingGoesOn) {
    AudioEngine::get().playBackgroundMusic("Deep_Search.mp3", true);
    openAtDialogue(3);
    EXPECT_EQ(musicStarts("stream01.mp3"), 0u);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(EventTest, SoundOffStartsNoMusicAndNoClick) {
    // The call toggles the switch, and the store starts with sound on, so one call turns it off.
    store()->changeSoundOnOff("sound");
    EventScene* e = openAtDialogue(0);
    EXPECT_EQ(musicStarts("cave1.mp3"), 0u);
    EXPECT_TRUE(e->skipEnabled);
    harness->tap(kSkip);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(sceneChanges(), 1u);
}

// With no lines there is no label, so finish cannot be used. The event starts leaving on frame 120
// by itself and takes the usual 60 frames, plus one for the transition.
TEST_F(EventTest, EmptyLineFileEndsTheEventAtItsStart) {
    overrideAsset("event_004.plist", plistArray(""));
    EventScene* e = openAtDialogue(3);
    EXPECT_EQ(e->dialogueLabel, nullptr);
    EXPECT_TRUE(e->leaving);
    EXPECT_FALSE(e->skipEnabled);
    harness->advanceFrames(61);
    EXPECT_EQ(sceneChanges(), 1u);
    EXPECT_NE(find<GamePlayScene>(true), nullptr);
}

TEST_F(EventTest, ArrowAndBackKey) {
    EventScene* e = openAtDialogue(0);
    harness->pressBack();
    harness->advanceFrames(2);
    EXPECT_TRUE(quitRequests.empty());
    EXPECT_EQ(sceneChanges(), 0u);
    EXPECT_EQ(e->nextPageArrow->getOpacity(), 0);
    // Page 0 is still writing itself out, so this tap completes it, and the wait for the arrow
    // starts here. The arrow is still hidden after 0.9 s and fully shown by 1.1 s.
    harness->tap(kText);
    ASSERT_TRUE(e->dialogueLabel->getIsAllCharDisplayed());
    harness->advanceSeconds(0.9);
    EXPECT_EQ(e->nextPageArrow->getOpacity(), 0);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(e->nextPageArrow->getOpacity(), 255);
    // The page is complete now, so this tap turns it, and the arrow must hide at once.
    harness->tap(kText);
    EXPECT_EQ(e->nextPageArrow->getOpacity(), 0);
}

TEST_F(EventTest, LeavingDropsTheEventPictures) {
    auto& cache = TextureCache::instance();
    const std::vector<std::string> list = EventScene::textureList();
    EXPECT_EQ(list.size(), 41u);
    EventScene* e = openAtDialogue(0);
    // Proves the background was in the cache beforehand; otherwise the empty lookups below would
    // prove nothing. They run without a further frame, so the press itself must drop the pictures.
    ASSERT_NE(cache.find("i_d4.png"), nullptr);
    e->backBtnPushed(nullptr);
    for (const auto& f : list) EXPECT_EQ(cache.find(f), nullptr) << f;
}
