// The ending scenes and the title after each ending; the collection
// gallery; the credits page and the update notice.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Menu.h"
#include "scenes/CreditScene.h"
#include "scenes/EndingScenes.h"
#include "scenes/JigsawScene.h"
#include "scenes/StageSelect.h"
#include "scenes/TitleScene.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::ScreensTest;

namespace {
// Middle of the 640 by 1136 window. The tap here ends the ending scene, closes the enlarged
// gallery card and leaves the credits page.
const Vec2 kCentre(320, 568);

// Shared helpers for starting one scene and following the fades after it. The gallery tests derive
// from this too, to reuse them.
class EndingTest : public ScreensTest {
protected:
    // Starts the scene and spends one frame so that find has a running scene to search. That frame
    // counts in the timelines below, which therefore begin at frame 1. The result is null when no
    // direct child of the scene is a T.
    template <class T>
    T* open(Scene* s) {
        director().runWithScene(s);
        harness->advanceFrames(1);
        return find<T>();
    }
    // Null while an ordinary scene runs, so callers assert the pointer before reading the
    // duration.
    TransitionFade* fade() { return dynamic_cast<TransitionFade*>(running()); }
    // Runs until the title stands alone.
    TitleScene* untilTitle(unsigned maxFrames) {
        // Finding the title is not enough, because a fade may still be running around it. The loop
        // goes on until both conditions hold, and maxFrames ends it if the title does not come.
        for (unsigned i = 0; i < maxFrames && !(find<TitleScene>() && !director().isInTransition()); ++i)
            harness->advanceFrames(1);
        // A title still inside a fade when the frames run out counts as a failure, hence null.
        return director().isInTransition() ? nullptr : find<TitleScene>();
    }
};
}  // namespace

TEST_F(EndingTest, TrueEndingLeadInTimeline) {
    // Start from a non-zero value, so that the 0 expected below has to come from the lead-in's own
    // write.
    setKey("lastPlayStageNumber", 27);
    open<Prev_Ending>(Prev_Ending::createScene());
    EXPECT_EQ(key("lastPlayStageNumber"), 0);
    EXPECT_EQ(key("ending_hideAd"), 2);
    // Opening took frame 1, so 178 more give 179, one short of 3.0 s at 60 frames a second.
    // Checking both sides of the boundary fixes the music to that exact frame.
    harness->advanceFrames(178);  // frame 179
    EXPECT_EQ(musicStarts("bullet-train-start1.mp3"), 0u);
    harness->advanceFrames(1);  // 3.0 s
    EXPECT_EQ(musicStarts("bullet-train-start1.mp3"), 1u);
    // 12.0 s are 720 frames: 180 + 720 = 900, which is 15.0 s.
    harness->advanceSeconds(12.0);  // 15.0 s
    EXPECT_EQ(musicStarts("wave1.mp3"), 1u);
    EXPECT_EQ(sceneChanges(), 0u);
    // 900 + 119 = 1019, the last frame before 17.0 s (1020).
    harness->advanceFrames(119);
    EXPECT_EQ(sceneChanges(), 0u);
    harness->advanceFrames(1);  // 17.0 s
    EXPECT_EQ(sceneChanges(), 1u);
    // A scene change is logged on the frame that asks for it, but the fade becomes the running
    // scene on the next one.
    harness->advanceFrames(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 7.0f);
    // Passing true searches the scene the fade leads to; the default would search the lead-in
    // being left.
    EXPECT_NE(find<EndingScene>(true), nullptr);
}

namespace {
// One run of the true ending: the values of true_ending_bool before and after it, and of
// collection_24 before it. The card key is expected to end as 1 in each case, so it needs no field
// of its own.
struct TrueCase {
    const char* name;
    bool sound;
    int trueBefore, trueAfter, cardBefore;
};
class TrueEnding : public EndingTest, public ::testing::WithParamInterface<TrueCase> {};
}  // namespace

// The tap is live from 15 s, once; the keys, the fade and the title's
// popup and figures afterwards.
TEST_P(TrueEnding, TapFrom15sRecordsTheEndingAndTheTitleShowsItsPopup) {
    const TrueCase& c = GetParam();
    // Turns the sound off in this test's fresh store, before the scene is made.
    if (!c.sound) store()->changeSoundOnOff("sound");
    setKey("true_ending_bool", c.trueBefore);
    setKey("collection_24", c.cardBefore);
    setKey("ending_hideAd", 2);  // as the lead-in stores it
    EndingScene* e = open<EndingScene>(EndingScene::createScene());
    ASSERT_NE(e, nullptr);
    // Frame 1 from opening plus 479 is 480, which is 8.0 s.
    harness->advanceFrames(479);  // frame 480: 8.0 s
    EXPECT_EQ(playedEffects("ship-big-whistle1.mp3"), c.sound ? 1u : 0u);
    // 480 + 417 = 897. A tap spends two frames, press and release, so it ends on 899, one frame
    // before 15.0 s.
    harness->advanceFrames(417);  // frame 897
    harness->tap(kCentre);        // released on frame 899
    EXPECT_EQ(key("collection_24"), c.cardBefore) << "a tap before 15 s does nothing";
    // Frame 900, exactly 15.0 s: the scene starts to accept the tap.
    harness->advanceFrames(1);
    EXPECT_TRUE(e->backEnabled);
    // Two taps in a row: the first is taken and clears backEnabled, and the second must not start
    // another scene change, which the count of 1 further down confirms.
    harness->tap(kCentre);
    harness->tap(kCentre);
    EXPECT_FALSE(e->backEnabled);
    EXPECT_EQ(key("true_ending_bool"), c.trueAfter);
    EXPECT_EQ(key("collection_24"), 1);
    // With sound on, the scene change waits while the music goes down to 0.2, so it is still
    // missing after the two taps and present 1.2 s later. With sound off there is no such wait and
    // the change is already logged.
    if (c.sound) {
        EXPECT_EQ(sceneChanges(), 0u);
        harness->advanceSeconds(1.2);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
    }
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceFrames(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 5.0f);
    EXPECT_NE(find<Prev_Ending_2>(true), nullptr);
    // The limit is 1200 frames or 20 s, which has to cover the 5 s fade, the outro and the fade to
    // the title.
    TitleScene* t = untilTitle(60 * 20);
    ASSERT_NE(t, nullptr);
    // One change from the ending to the outro, one from the outro to the title.
    EXPECT_EQ(sceneChanges(), 2u);
    Node* popup = t->getChildByTag(TitleScene::kEndingPopupTag);
    // The value 2 makes the title show the popup. The case that stays at 3 expects none.
    EXPECT_EQ(popup != nullptr, c.trueAfter == 2);
    for (Sprite* s : {t->figureU, t->figureC, t->figureY}) EXPECT_EQ(s->getOpacity(), 0);
    // The title has to bring the volume back up from the 0.2 left by the ending.
    harness->advanceSeconds(2.0);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
}

// Both 0 and 1 become 2 and give the popup, while 3 stays 3. The lambda uses the name field as the
// test's suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, TrueEnding,
                         ::testing::Values(TrueCase{"FirstSoundOn", true, 0, 2, 0},
                                           TrueCase{"FirstSoundOff", false, 1, 2, 0},
                                           TrueCase{"SeenAgain", true, 3, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndingTest, EndingSceneTilesScrollAndWrap) {
    EndingScene* e = open<EndingScene>(EndingScene::createScene());
    // Taken after the opening frame, so the ten frames below are the whole distance measured.
    const float x0 = e->nearTiles[0]->getPositionX();
    harness->advanceFrames(10);
    // Ten frames move the tile 1.5 to the left, or 0.15 a frame; the tolerance allows for float
    // rounding.
    EXPECT_NEAR(e->nearTiles[0]->getPositionX(), x0 - 1.5f, 0.01f);
    // Push the first near tile past the left edge: it wraps behind the third.
    e->nearTiles[0]->setPositionX(-(e->nearTiles[0]->getContentSize().width / 2) - 11);
    // For a tile 640 wide the position just set is -320 - 11 = -331. The wrap is done by the
    // scene's per-frame step, so one frame must pass before it shows.
    harness->advanceFrames(1);
    // The tile lands one width behind the third, less an overlap of 5. With the third at 1270 and
    // a width of 640 that is 1270 + 640 - 5 = 1905.
    EXPECT_NEAR(e->nearTiles[0]->getPositionX(),
                e->nearTiles[2]->getPositionX() + e->nearTiles[0]->getContentSize().width - 5, 0.01f);
}

namespace {
// The values of latestStage and ending_bool_1 before and after the finale's end step.
struct NormalCase {
    const char* name;
    int latestBefore, latestAfter, endingBefore, endingAfter;
};
class NormalEndingTest : public EndingTest, public ::testing::WithParamInterface<NormalCase> {};
}  // namespace

// The finale's end step: keys, a 5.5 s fade to the outro, the music
// stopped at 3.5 s, the title 6.5 s after the outro with its popup and art.
TEST_P(NormalEndingTest, EndStepThroughTheOutroToTheTitle) {
    const NormalCase& c = GetParam();
    setKey("latestStage", c.latestBefore);
    setKey("ending_bool_1", c.endingBefore);
    // The steps of NormalEnding are called without a scene object, so an empty scene is enough to
    // fade from.
    director().runWithScene(Scene::create());
    harness->advanceFrames(1);
    // Music has to be playing for the stop at 3.5 s to have something to act on.
    AudioEngine::get().playBackgroundMusic("Deep_Search.mp3", true);
    NormalEnding::roomStartsToSlide();
    EXPECT_EQ(key("ending_hideAd"), 2);
    NormalEnding::finish();
    EXPECT_EQ(playedEffects("relief01.mp3"), 1u);
    EXPECT_EQ(key("latestStage"), c.latestAfter);
    EXPECT_EQ(key("ending_bool_1"), c.endingAfter);
    harness->advanceFrames(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 5.5f);
    // The outro's steps count from its set-up, made with the fade.
    const std::size_t stops = audio->count("stopBackgroundMusic");
    // One frame has passed since the end step, so this gives 1 + 208 = 209 and the next frame is
    // 210, or 3.5 s. The check compares with the count taken just before, because earlier steps
    // may have logged stops as well.
    harness->advanceFrames(208);  // frame 209 after the end step
    EXPECT_EQ(audio->count("stopBackgroundMusic"), stops);
    harness->advanceFrames(1);  // 3.5 s
    EXPECT_EQ(audio->count("stopBackgroundMusic"), stops + 1);
    // 3.5 s + 2.0 s = 5.5 s, the length of the fade, so the outro now runs alone.
    harness->advanceSeconds(2.0);
    EXPECT_NE(find<Prev_Ending_2>(), nullptr);
    EXPECT_FALSE(director().isInTransition());
    harness->advanceSeconds(1.0);  // 6.5 s: the title is asked for
    EXPECT_EQ(sceneChanges(), 2u);
    harness->advanceFrames(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 4.0f);
    EXPECT_NE(find<TitleScene>(true), nullptr);
    // 300 frames leave one second to spare over the 4.0 s fade.
    TitleScene* t = untilTitle(60 * 5);
    ASSERT_NE(t, nullptr);
    Node* popup = t->getChildByTag(TitleScene::kEndingPopupTag);
    EXPECT_EQ(popup != nullptr, c.endingAfter == 2);
    // The title's back picture follows latestStage: 28 gives t_d1c.png, and the case that stays at
    // 20 gives t_d4.png.
    EXPECT_EQ(t->parallaxBack[0]->describePicture(), c.latestAfter == 28 ? "t_d1c.png" : "t_d4.png");
}

// The stage number moves from 27 to 28, but 20 is left as it is, although that case still records
// the ending and gets the popup. A stored 3 is kept, so a repeat shows none.
INSTANTIATE_TEST_SUITE_P(Cases, NormalEndingTest,
                         ::testing::Values(NormalCase{"First", 27, 28, 0, 2}, NormalCase{"Again", 28, 28, 3, 3},
                                           NormalCase{"OutOfOrder", 20, 20, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- gallery ---------------------------------------------------------------------------

namespace {
// Puts screens on top of another scene, so these tests watch the depth of the scene stack as well
// as the layers. The credits and update notice tests use it too.
class GalleryTest : public EndingTest {
protected:
    // A stage select underneath, the gallery pushed over it as the stair does.
    JigsawScene* push() {
        director().runWithScene(StageSelect::createScene());
        harness->advanceFrames(1);
        // The callback counts how often the gallery reports its closing. The wait of 1.1 s
        // outlasts the 1.0 s fade, during which input is dropped.
        director().pushScene(TransitionFade::create(1.0f, JigsawScene::scene([this] { ++reopened; })));
        harness->advanceSeconds(1.1);
        return find<JigsawScene>();
    }
    // Reads the cards from the menus at z-order 1, where each item's tag is its card number. The
    // list is sorted because the order of the children need not be the order of the numbers.
    static std::vector<int> shownCards(JigsawScene* g) {
        std::vector<int> cards;
        for (Node* c : g->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c); m && m->getLocalZOrder() == 1)
                for (Node* item : m->getChildren()) cards.push_back(item->getTag());
        std::sort(cards.begin(), cards.end());
        return cards;
    }
    int reopened = 0;
};
const Vec2 kBack(570, 1028);
}  // namespace

TEST_F(GalleryTest, CardsFollowTheirKeys) {
    struct Case {
        std::vector<const char*> keys;
        std::vector<int> cards;
    };
    // Each row pairs stored keys with the cards they should show. Key and card numbers can differ:
    // collection_15 shows card 13, while collection_24 shows card 24. The first row, with no keys,
    // shows an empty gallery.
    const Case cases[] = {{{}, {}},
                          {{"collection_15"}, {13}},
                          {{"collection_13", "collection_14", "collection_20", "collection_16"}, {14, 15, 16, 17}},
                          {{"collection_24", "collection_01"}, {1, 24}}};
    for (const Case& c : cases) {
        // The rows share one store, so the previous row's keys are cleared first.
        for (int k = 1; k <= 24; ++k) setKey(JigsawScene::cardKey(k), 0);
        for (const char* k : c.keys) setKey(k, 1);
        setKey("collection_02", 2);  // only 1 shows a card
        // The gallery is made after the keys are written, and a new one is made for each row.
        JigsawScene* g = open<JigsawScene>(JigsawScene::scene());
        EXPECT_EQ(shownCards(g), c.cards);
    }
    // Plain numbers here, because the other gallery tests take their tap points from cardPosition
    // and would follow it if it moved.
    EXPECT_EQ(JigsawScene::cardPosition(13), Vec2(100, 522));
    EXPECT_EQ(JigsawScene::cardPosition(24), Vec2(540, 260));
}

TEST_F(GalleryTest, EnlargeCloseAndNoSecondBigCard) {
    // These two keys show cards 13 and 14, the two tapped in this test.
    setKey("collection_15", 1);
    setKey("collection_13", 1);
    JigsawScene* g = push();
    ASSERT_NE(g, nullptr);
    harness->tap(JigsawScene::cardPosition(13));
    ASSERT_NE(g->bigCardMenu, nullptr);
    EXPECT_EQ(g->bigCardMenu->getTag(), JigsawScene::bigCardTag);
    EXPECT_EQ(g->bigCardMenu->getChildren()[0]->describePicture(), "s_t13.png");
    EXPECT_NE(g->getChildByTag(JigsawScene::bigCardShadeTag), nullptr);
    EXPECT_EQ(playedEffects("page10.mp3"), 1u);
    // The buttons are off while the card fades in, which is why the back tap below must leave
    // reopened at 0.
    EXPECT_FALSE(g->buttonsEnabled);
    harness->tap(kBack);  // during the fade-in: nothing
    EXPECT_EQ(reopened, 0);
    harness->advanceSeconds(1.0);
    EXPECT_TRUE(g->buttonsEnabled);
    // A card left uncovered by the enlarged one: no second enlarged card.
    g->cardBtnPushed(g->getChildren().back());
    // Counted by hand, because a lookup by tag gives one node and would hide a duplicate.
    std::size_t big = 0;
    for (Node* c : g->getChildren())
        if (c->getTag() == JigsawScene::bigCardTag) ++big;
    EXPECT_EQ(big, 1u);
    EXPECT_EQ(playedEffects("page10.mp3"), 1u);
    harness->tap(kCentre);  // the enlarged card closes
    EXPECT_EQ(playedEffects("page09.mp3"), 1u);
    // Thirteen frames, a little over 0.2 s, are allowed for the card and its shade to go. The
    // pointer must be null and the buttons live again by then, or the next card could not open.
    harness->advanceFrames(13);
    EXPECT_EQ(g->getChildByTag(JigsawScene::bigCardTag), nullptr);
    EXPECT_EQ(g->getChildByTag(JigsawScene::bigCardShadeTag), nullptr);
    EXPECT_EQ(g->bigCardMenu, nullptr);
    EXPECT_TRUE(g->buttonsEnabled);
    // Opening a different card shows that closing left nothing behind from the first.
    harness->tap(JigsawScene::cardPosition(14));
    EXPECT_EQ(g->bigCardMenu->getChildren()[0]->describePicture(), "s_t14.png");
}

// Fast repeated back taps before the pop takes effect: one pop.
TEST_F(GalleryTest, BackPopsOnceUnderFastTaps) {
    JigsawScene* g = push();
    // The stage select lies under the gallery.
    ASSERT_EQ(director().sceneStackSize(), 2u);
    // Queued touches are all delivered in the next frame, unlike tap, which spends frames of its
    // own. Two fingers thus press and release before the pop can change the running scene, and the
    // direct call afterwards is a third try.
    director().queueTouch(EventDispatcher::TouchPhase::Began, 0, kBack);
    director().queueTouch(EventDispatcher::TouchPhase::Ended, 0, kBack);
    director().queueTouch(EventDispatcher::TouchPhase::Began, 1, kBack);
    director().queueTouch(EventDispatcher::TouchPhase::Ended, 1, kBack);
    harness->advanceFrames(1);
    g->backBtnPushed(nullptr);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_EQ(director().sceneStackSize(), 1u);
    harness->advanceFrames(1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 1.0f);
    // Taps at the same spot during the fade back. With one scene left on the stack, another pop
    // would leave nothing to run, hence the isEnded check at the end.
    for (int i = 0; i < 5; ++i) harness->tap(kBack);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(director().sceneStackSize(), 1u);
    EXPECT_NE(find<StageSelect>(), nullptr);
    EXPECT_FALSE(director().isEnded());
}

TEST_F(GalleryTest, BackKeyDoesNothing) {
    push();
    harness->pressBack();
    harness->advanceFrames(2);
    // Both numbers stay as push left them: the gallery is still on top and its callback has not
    // run.
    EXPECT_EQ(director().sceneStackSize(), 2u);
    EXPECT_EQ(reopened, 0);
}

// --- credits and update notice ---------------------------------------------------------

TEST_F(GalleryTest, CreditsPopOnce) {
    director().runWithScene(TitleScene::createScene());
    harness->advanceFrames(1);
    // The handler is called directly; the 1.1 s wait then lets the change to the credits finish.
    find<TitleScene>()->creditButtonPushed(nullptr);
    harness->advanceSeconds(1.1);
    CreditScene* c = find<CreditScene>();
    ASSERT_NE(c, nullptr);
    // The tap leaves the page and the direct call tries again at once. One sound and a stack of
    // one show that the second try was ignored.
    harness->tap(kCentre);
    c->pressCreditBackBtn(nullptr);
    EXPECT_EQ(playedEffects("cancel4.mp3"), 1u);
    harness->advanceSeconds(1.1);
    EXPECT_NE(find<TitleScene>(), nullptr);
    EXPECT_EQ(director().sceneStackSize(), 1u);
}

TEST_F(GalleryTest, UpdateNoticeReturnsToOneStageSelect) {
    // Both stored values run in one test on one fixture, so the counter is reset on each pass and
    // the trace tells which value failed.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        setKey("next_update_scene_bool", stored);
        reopened = 0;
        director().runWithScene(StageSelect::createScene());
        harness->advanceFrames(1);
        director().pushScene(TransitionFade::create(1.0f, NextUpdateScene::scene([this] { ++reopened; })));
        harness->advanceSeconds(1.1);
        NextUpdateScene* n = find<NextUpdateScene>();
        ASSERT_NE(n, nullptr);
        // A tap on the button and a direct call to its handler: the callback must still run once.
        harness->tap(Vec2(438, 146));
        n->backBtnPushed(nullptr);
        EXPECT_EQ(reopened, 1);
        // The way back takes longer when the stored value is 1, so that pass gets 3.1 s instead of
        // 2.1 s before the fade must be over.
        harness->advanceSeconds(stored == 0 ? 2.1 : 3.1);
        EXPECT_FALSE(director().isInTransition());
        EXPECT_EQ(director().sceneStackSize(), 1u) << "one stage select, nothing under it";
        EXPECT_NE(find<StageSelect>(), nullptr);
    }
}
