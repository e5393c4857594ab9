// The opening: intro timeline, the dialogue and its page script, the way
// out by skip and by the last page, and the guards against a second scene
// change.

#include "common/DialogueLines.h"
#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "platform/LabelAttributedBMFont.h"
#include "scenes/FigureLoop.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageSelect.h"
#include "scenes/TitleScene.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::plistArray;
using front_test::plistLine;
using front_test::ScreensTest;

namespace {

// A point on the skip button; the last test checks that the button really covers it.
const Vec2 kSkip(560, 1098);
// A point in the dialogue area, used to complete and turn pages.
const Vec2 kText(320, 300);
// Set-up runs before frame 1; the dialogue starts 21.5 s later.
constexpr unsigned kDialogueFrame = 1290;

// Steps for reaching a given moment of the opening. The page helpers use dialogueLabel directly,
// so they need the dialogue to have started with at least one line.
class OpeningTest : public ScreensTest {
protected:
    OpeningScene* open() {
        director().runWithScene(OpeningScene::scene());
        harness->advanceFrames(1);
        return find<OpeningScene>();
    }
    // Ends on frame 1 + 1290 = 1291, one frame past the start of the dialogue.
    OpeningScene* openAtDialogue() {
        OpeningScene* o = open();
        harness->advanceFrames(kDialogueFrame);
        return o;
    }
    // Taps the dialogue until page `page` shows, waiting out held taps.
    void turnTo(OpeningScene* o, std::size_t page) {
        // A page may take two taps, one to show all its text and one to turn it, so the loop
        // watches the page index and does not count taps. The guard ends it if the page does not
        // come.
        for (int guard = 0; guard < 2000 && o->dialogueLabel->currentPageIndex() < page; ++guard) {
            // Taps are ignored while a page's animation holds them, so time is passed instead, six
            // frames (0.1 s) at a go.
            if (o->dialogueLabel->ignoreTaps)
                harness->advanceFrames(6);
            else
                harness->tap(kText);
        }
        // A failed ASSERT in a helper leaves the helper, not the calling test.
        ASSERT_EQ(o->dialogueLabel->currentPageIndex(), page);
    }
    void completePage(OpeningScene* o) {
        while (o->dialogueLabel->ignoreTaps) harness->advanceFrames(6);
        // A page that is already complete must not be tapped, because that tap would turn it.
        if (!o->dialogueLabel->getIsAllCharDisplayed()) harness->tap(kText);
        ASSERT_TRUE(o->dialogueLabel->getIsAllCharDisplayed());
    }
    // Null unless a fade is running and its arriving scene holds the stage select, so one check
    // covers both.
    TransitionFade* fadeToStageSelect() {
        auto* fade = dynamic_cast<TransitionFade*>(running());
        if (!fade || !find<StageSelect>(true)) return nullptr;
        return fade;
    }
    // A loop is an action with a fixed tag on the figure; once stopped, the tag is no longer
    // found.
    static bool runsLoop(Sprite* s, int tag) { return s->getActionByTag(tag) != nullptr; }
    // Whether the figure shows a picture of `family` ("k_d1.png" ... "k_d4.png").
    static bool shows(Sprite* s, const std::string& family) {
        const std::string& f = s->getFileName();
        // The five extra characters are one digit and ".png": for "k_d", "k_d1.png" has 3 + 5 = 8
        // characters and matches, whichever picture of the loop is up.
        return f.size() == family.size() + 5 && f.compare(0, family.size(), family) == 0;
    }
};

}  // namespace

TEST_F(OpeningTest, IntroTimelineUpToTheFirstPage) {
    // Written as 0 first, so that the 1 below is the scene's doing.
    setKey("op", 0);
    OpeningScene* o = open();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(key("op"), 1) << "stored at set-up";
    EXPECT_TRUE(o->skipEnabled);
    EXPECT_EQ(o->coverSprite->describePicture(), "k.png");
    EXPECT_EQ(o->backgroundSprite->describePicture(), "i_d5.png");
    EXPECT_TRUE(o->leadFigure->isFlippedX());
    EXPECT_TRUE(runsLoop(o->leadFigure, scenes::kFigureLoopTag));
    EXPECT_TRUE(runsLoop(o->secondFigure, scenes::kSecondFigureLoopTag));
    ASSERT_NE(o->introLines[0], nullptr);
    EXPECT_EQ(o->introLines[0]->getString(), "私は大きな音で目を覚ました");
    EXPECT_EQ(o->introLines[6]->getPosition(), Vec2(320, 318));

    // Taps before the dialogue do nothing to the intro.
    harness->tap(kText);
    // 1 for opening, 2 for the tap and 86 make 89, one frame before 1.5 s. Two more reach 91,
    // where the line has begun to appear.
    harness->advanceFrames(86);  // frame 89: line 0 still waits
    EXPECT_EQ(o->introLines[0]->getOpacity(), 0);
    harness->advanceFrames(2);
    EXPECT_GT(o->introLines[0]->getOpacity(), 0);
    // 91 + 660 = 751, just past 12.5 s.
    harness->advanceSeconds(11.0);  // 12.5 s: line 6 fully in
    EXPECT_EQ(o->introLines[6]->getOpacity(), 255);
    EXPECT_EQ(o->coverSprite->getOpacity(), 255);
    // 751 + 150 = 901, just past 15.0 s, so the fade-out has barely started and the checks ask for
    // less than 255.
    harness->advanceSeconds(2.5);  // 15.0 s: the cover and lines fade out
    EXPECT_LT(o->coverSprite->getOpacity(), 255);
    EXPECT_LT(o->introLines[3]->getOpacity(), 255);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(o->coverSprite->getOpacity(), 0);
    // The cover takes its next picture once it is invisible, so the swap cannot be seen.
    EXPECT_EQ(o->coverSprite->describePicture(), "i_d6.png");
    EXPECT_EQ(o->dialogueLabel, nullptr);
    EXPECT_EQ(musicStarts("nitiyouno_gogo.mp3"), 0u);

    // The frames spent so far, term by term as above: 961. The remaining 329 lead exactly to frame
    // 1290.
    const unsigned now = 1 + 2 + 86 + 2 + 660 + 150 + 60;
    harness->advanceFrames(kDialogueFrame - now);
    ASSERT_NE(o->dialogueLabel, nullptr);
    EXPECT_EQ(o->dialogueLabel->getTag(), scenes::kLabelTag);
    EXPECT_EQ(o->dialogueLabel->getPosition(), Vec2(210, 337));
    EXPECT_EQ(o->dialogueLabel->getAnchorPoint(), Vec2(0, 1));
    // One page for each line of the script.
    EXPECT_EQ(o->dialogueLabel->pageCount(), o->textLines.size());
    EXPECT_GE(o->textLines.size(), 30u);
    EXPECT_EQ(musicStarts("nitiyouno_gogo.mp3"), 1u);
    // Time for the name box and the first speaker's plate to fade in; the other speaker's plate
    // stays hidden.
    harness->advanceSeconds(1.0);
    EXPECT_EQ(o->nameBox->getOpacity(), 255);
    EXPECT_EQ(o->portraitLeft->getOpacity(), 255);
    EXPECT_EQ(o->portraitRight->getOpacity(), 0);
}

TEST_F(OpeningTest, SkipFromFirstFrameLeadsToStageSelectOnce) {
    OpeningScene* o = open();
    // The tap is finished two frames later. By then the music is stopped, the opening's pictures
    // are dropped and the change is requested, though the fade is not yet running.
    harness->tap(kSkip);
    EXPECT_FALSE(o->skipEnabled);
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_GE(audio->count("stopBackgroundMusic"), 1u);
    EXPECT_EQ(TextureCache::instance().find("k.png"), nullptr);
    EXPECT_EQ(sceneChanges(), 1u);

    // The engine drops input while the fade runs: more taps and keys do nothing.
    harness->advanceFrames(1);
    TransitionFade* fade = fadeToStageSelect();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    for (int i = 0; i < 10; ++i) {
        harness->tap(kSkip);
        harness->pressBack();
    }
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceSeconds(1.0);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_NE(find<StageSelect>(), nullptr);
    EXPECT_EQ(key("op"), 1);
}

TEST_F(OpeningTest, SkipWithSoundOffMakesNoClick) {
    store()->changeSoundOnOff("sound");
    OpeningScene* o = openAtDialogue();
    EXPECT_EQ(musicStarts("nitiyouno_gogo.mp3"), 0u);
    // Called directly; the scene change must not depend on the sound setting.
    o->backBtnPushed(nullptr);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(sceneChanges(), 1u);
}

TEST_F(OpeningTest, PageScriptAndLastPageRoute) {
    OpeningScene* o = openAtDialogue();
    ASSERT_NE(o->dialogueLabel, nullptr);
    LabelAttributedBMFont* label = o->dialogueLabel;

    // Turning to this page starts an animation that holds taps until it is over.
    turnTo(o, 11);
    EXPECT_EQ(label->ignoreTaps, 1);
    EXPECT_EQ(o->backgroundSprite->describePicture(), "i_d7.png");
    // The order is raised so that the new room appears over the cover picture, which is still
    // opaque.
    EXPECT_EQ(o->backgroundSprite->getLocalZOrder(), 3);
    EXPECT_LT(o->backgroundSprite->getOpacity(), 128) << "fades in over the cover";
    harness->advanceFrames(61);
    EXPECT_EQ(o->backgroundSprite->getOpacity(), 255);
    EXPECT_EQ(o->secondFigure->getOpacity(), 255);
    // 61 + 47 = 108 frames, or 1.8 s after the page turn: the end of the hold.
    harness->advanceFrames(47);  // 1.8 s
    EXPECT_EQ(label->ignoreTaps, 0);
    EXPECT_EQ(o->secondFigure->describePicture(), "k_a3.png");
    EXPECT_FALSE(runsLoop(o->secondFigure, scenes::kSecondFigureLoopTag));
    EXPECT_EQ(o->leadFigure->getOpacity(), 255);
    EXPECT_TRUE(shows(o->leadFigure, "k_g"));

    turnTo(o, 13);
    // The new loop sets its first picture when it next runs, so one frame has to pass before the
    // file name tells which loop it is.
    harness->advanceFrames(1);
    EXPECT_TRUE(shows(o->leadFigure, "k_d")) << o->leadFigure->getFileName();
    turnTo(o, 17);
    harness->advanceFrames(1);
    EXPECT_TRUE(shows(o->leadFigure, "k_g")) << o->leadFigure->getFileName();

    turnTo(o, 18);
    EXPECT_EQ(o->coverSprite->getLocalZOrder(), 9);
    EXPECT_EQ(o->coverSprite->describePicture(), "k.png");
    EXPECT_LT(o->coverSprite->getOpacity(), 128);
    // The tap still spends its two frames, which the next step counts: 2 + 58 = 60, or 1.0 s.
    harness->tap(kText);  // held: neither completes nor turns
    EXPECT_EQ(label->currentPageIndex(), 18u);
    harness->advanceFrames(58);  // 1.0 s: the cover hides everything
    EXPECT_EQ(o->coverSprite->getOpacity(), 255);
    EXPECT_EQ(label->getOpacity(), 255);
    // 60 + 34 = 94 frames, just past 1.5 s (90). The room, the figures and the text are changed
    // while the black cover hides them, so the order matters: cover first, then the swap, then the
    // fade-out.
    harness->advanceFrames(34);  // 1.5 s after the page change
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_EQ(o->portraitRight->getOpacity(), 0);
    EXPECT_TRUE(shows(o->leadFigure, "k_d"));
    EXPECT_EQ(o->backgroundSprite->describePicture(), "i_d1.png");
    EXPECT_FALSE(o->leadFigure->isFlippedX());
    EXPECT_EQ(o->leadFigure->getPosition(), Vec2(160, 638));
    // 100 to the left of the window, ready to walk in on a later page.
    EXPECT_EQ(o->secondFigure->getPosition(), Vec2(-100, 808));
    harness->advanceFrames(61);
    EXPECT_EQ(o->coverSprite->getOpacity(), 0) << "the cover has faded out again";

    turnTo(o, 19);
    EXPECT_EQ(label->getOpacity(), 255);
    turnTo(o, 20);
    EXPECT_TRUE(o->secondFigure->isFlippedX());
    EXPECT_TRUE(runsLoop(o->secondFigure, scenes::kSecondFigureLoopTag));
    harness->advanceFrames(1);
    EXPECT_TRUE(shows(o->secondFigure, "k_h")) << o->secondFigure->getFileName();
    turnTo(o, 22);
    EXPECT_EQ(label->ignoreTaps, 1);
    // The figure crosses from -100 to 740, beyond the right edge at 640. It is turned round there
    // for the way back, and the hold ends.
    harness->advanceSeconds(1.6);
    EXPECT_EQ(o->secondFigure->getPosition(), Vec2(740, 808));
    EXPECT_FALSE(o->secondFigure->isFlippedX());
    EXPECT_EQ(label->ignoreTaps, 0);

    turnTo(o, 23);
    harness->advanceSeconds(2.0);  // 1.5 s move, then k_f1 and k_f2 0.4 s later
    EXPECT_EQ(o->secondFigure->getOpacity(), 0);
    EXPECT_EQ(o->secondFigure->getPosition(), Vec2(160, 688));
    EXPECT_FALSE(runsLoop(o->leadFigure, scenes::kFigureLoopTag));
    EXPECT_EQ(o->leadFigure->getFileName(), "k_f2.png");
    harness->advanceSeconds(0.4);
    EXPECT_EQ(o->leadFigure->getFileName(), "k_f4.png");
    EXPECT_EQ(label->ignoreTaps, 1);
    // 2.0 + 0.4 + 2.2 = 4.6 s after the page turn the single pictures are over, the standing loop
    // runs again and taps are free.
    harness->advanceSeconds(2.2);
    EXPECT_TRUE(runsLoop(o->leadFigure, scenes::kFigureLoopTag));
    EXPECT_TRUE(shows(o->leadFigure, "k_b")) << o->leadFigure->getFileName();
    EXPECT_EQ(label->ignoreTaps, 0);

    // The plates follow the speakers of the authored file.
    const auto& lines = o->textLines;
    // From here each page is compared with the script: speaker 1 uses the left plate and 2 the
    // right, with the picture chosen by the line's effect. Other speaker values are passed over.
    for (std::size_t page = 24; page < lines.size(); ++page) {
        turnTo(o, page);
        if (page == 29) {
            harness->advanceFrames(1);
            EXPECT_TRUE(shows(o->leadFigure, "k_c")) << o->leadFigure->getFileName();
        }
        const int sp = lines.speaker(page);
        if (sp == 1) {
            EXPECT_EQ(o->portraitLeft->getOpacity(), 255) << page;
            EXPECT_EQ(o->portraitLeft->describePicture(), scenes::platePicture(1, lines.effect(page))) << page;
        } else if (sp == 2) {
            EXPECT_EQ(o->portraitRight->getOpacity(), 255) << page;
            EXPECT_EQ(o->portraitRight->describePicture(), scenes::platePicture(2, lines.effect(page))) << page;
        }
    }

    // The last page tapped away: straight to the stage select, 3.0 s fade,
    // music stopped without a volume fade.
    completePage(o);
    // Forget earlier calls, so the counts below belong to the leaving alone.
    audio->clear();
    harness->tap(kText);
    EXPECT_TRUE(label->isFinished());
    EXPECT_TRUE(o->leaving);
    EXPECT_FALSE(o->skipEnabled);
    EXPECT_EQ(audio->count("stopBackgroundMusic"), 1u);
    EXPECT_EQ(audio->count("setBackgroundMusicVolume"), 0u);
    EXPECT_EQ(TextureCache::instance().find("i_d7.png"), nullptr);
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceFrames(1);
    TransitionFade* fade = fadeToStageSelect();
    ASSERT_NE(fade, nullptr);
    // 3.0 s here against 1.0 s for the skip, so the length tells which way out was taken.
    EXPECT_FLOAT_EQ(fade->getDuration(), 3.0f);
}

TEST_F(OpeningTest, SkipAfterTheLastPageDoesNothing) {
    // Two short lines make page 1 the last page, without walking through the whole script.
    overrideAsset("opening_event.plist", plistArray(plistLine(1, 1, "a") + plistLine(2, 1, "b")));
    OpeningScene* o = openAtDialogue();
    turnTo(o, 1);
    completePage(o);
    harness->tap(kText);
    ASSERT_TRUE(o->leaving);
    o->backBtnPushed(nullptr);  // as if the button were reached directly
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(sceneChanges(), 1u);
}

TEST_F(OpeningTest, LastPageAndSkipInTheSameFrameChangeTheSceneOnce) {
    overrideAsset("opening_event.plist", plistArray(plistLine(1, 1, "a") + plistLine(2, 1, "b")));
    OpeningScene* o = openAtDialogue();
    turnTo(o, 1);
    completePage(o);
    // The press goes in a frame early, so the next frame can carry its release first, followed by
    // a complete tap on the skip button.
    director().queueTouch(EventDispatcher::TouchPhase::Began, 0, kText);
    harness->advanceFrames(1);
    // Both releases arrive in one frame, before any fade has begun.
    director().queueTouch(EventDispatcher::TouchPhase::Ended, 0, kText);
    director().queueTouch(EventDispatcher::TouchPhase::Began, 1, kSkip);
    director().queueTouch(EventDispatcher::TouchPhase::Ended, 1, kSkip);
    harness->advanceFrames(1);
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceFrames(1);
    TransitionFade* fade = fadeToStageSelect();
    ASSERT_NE(fade, nullptr);
    // The text's release came first, so its 3.0 s fade has to win over the skip's 1.0 s.
    EXPECT_FLOAT_EQ(fade->getDuration(), 3.0f);
}

TEST_F(OpeningTest, EmptyDialogueFinishesAtOnce) {
    overrideAsset("opening_event.plist", plistArray(""));
    OpeningScene* o = openAtDialogue();
    // With no lines there is no label to tap, so the scene must leave by itself, the same way as
    // after a last page.
    EXPECT_EQ(o->dialogueLabel, nullptr);
    EXPECT_TRUE(o->leaving);
    EXPECT_FALSE(o->skipEnabled);
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceFrames(1);
    TransitionFade* fade = fadeToStageSelect();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 3.0f);
}

TEST_F(OpeningTest, LongDialogueKeepsEveryPage) {
    std::string body;
    // Speakers run 0, 1, 2 in turn, so lines that belong to neither plate are included.
    for (int i = 0; i < 150; ++i) body += plistLine(i % 3, 1, "p" + std::to_string(i));
    overrideAsset("opening_event.plist", plistArray(body));
    OpeningScene* o = openAtDialogue();
    ASSERT_NE(o->dialogueLabel, nullptr);
    EXPECT_EQ(o->dialogueLabel->pageCount(), 150u);
    EXPECT_EQ(o->textLines.size(), 150u);
}

TEST_F(OpeningTest, BackKeyDoesNothing) {
    open();
    harness->pressBack();
    harness->advanceFrames(5);
    // A back key that was passed on would show up as a quit request or a scene change.
    EXPECT_TRUE(quitRequests.empty());
    EXPECT_EQ(sceneChanges(), 0u);
}

TEST_F(OpeningTest, ArrowShowsOnceAPageHasBeenCompleteForASecond) {
    OpeningScene* o = openAtDialogue();
    ASSERT_NE(o->dialogueLabel, nullptr);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(o->nextPageArrow->getOpacity(), 0) << "hidden while the page is typed";
    completePage(o);
    // 0.9 s and then 0.2 s more, 1.1 s in all, stand on either side of the one-second wait.
    harness->advanceSeconds(0.9);
    EXPECT_EQ(o->nextPageArrow->getOpacity(), 0);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(o->nextPageArrow->getOpacity(), 255);
    const float y = o->nextPageArrow->getPositionY();
    // The arrow moves up and down, so its height is checked as a range.
    EXPECT_TRUE(y >= 188.0f && y <= 193.0f) << y;
    harness->tap(kText);  // turns to page 1
    // The timer starts again from 0 with the new page, so the full second has to pass anew.
    ASSERT_EQ(o->dialogueLabel->currentPageIndex(), 1u);
    EXPECT_EQ(o->nextPageArrow->getOpacity(), 0) << "a new page hides it again";
    EXPECT_FLOAT_EQ(o->arrowTimer, 0.0f);
}

// The dialogue start is still pending when the skip comes late in the
// intro; the old scene lives on through the fade, and must not start the
// dialogue or its music under the stage select.
TEST_F(OpeningTest, SkipJustBeforeTheDialogueStartsNothingMore) {
    OpeningScene* o = open();
    // 1 + 1250 = 1251, and the tap ends on 1253. The 60-frame fade then runs to about 1314, while
    // 45 more frames reach 1298, past the dialogue's start at 1290.
    harness->advanceFrames(kDialogueFrame - 40);
    harness->tap(kSkip);
    harness->advanceFrames(45);  // past 21.5 s, the fade still running
    ASSERT_TRUE(director().isInTransition());
    EXPECT_EQ(o->dialogueLabel, nullptr);
    EXPECT_EQ(musicStarts("nitiyouno_gogo.mp3"), 0u);
    harness->advanceSeconds(1.0);
    EXPECT_NE(find<StageSelect>(), nullptr);
    EXPECT_EQ(musicStarts("nitiyouno_gogo.mp3"), 0u);
    EXPECT_EQ(sceneChanges(), 1u);
}

// Leaving drops the opening's own pictures and keeps the others.
TEST_F(OpeningTest, LeavingDropsExactlyTheOpeningsPictures) {
    const std::vector<std::string> dropped = {
        "k.png",    "i_d5.png", "k_a1.png", "k_a2.png",   "i_v.png",    "i_k_a1.png", "i_k_b1.png",
        "i_h1.png", "i_d6.png", "i_d7.png", "k_d1.png",   "k_d2.png",   "k_d3.png",   "k_d4.png",
        "k_g1.png", "k_g2.png", "k_g3.png", "k_g4.png",   "k_h1.png",   "k_h2.png",   "k_f1.png",
        "k_f2.png", "k_f4.png", "k_c1.png", "k_c2.png",   "k_c3.png",   "k_c4.png",   "i_k_a2.png",
        "i_k_a3.png", "i_k_b2.png", "i_k_b3.png", "i_k_b4.png", "i_k_b5.png"};
    const std::vector<std::string> kept = {"k_b1.png", "k_b2.png", "k_a3.png", "i_d1.png", "skip_a.png"};
    auto& cache = TextureCache::instance();
    // Each picture is loaded first, so a later miss means it was dropped and not that it had never
    // been there.
    for (const auto& f : dropped) ASSERT_NE(cache.addImage(f), nullptr) << f;
    for (const auto& f : kept) ASSERT_NE(cache.addImage(f), nullptr) << f;
    OpeningScene* o = open();
    o->backBtnPushed(nullptr);
    for (const auto& f : dropped) EXPECT_EQ(cache.find(f), nullptr) << f;
    for (const auto& f : kept) EXPECT_NE(cache.find(f), nullptr) << f;
}

// Five quick taps (0.2 s) on pages that alternate speakers: each plate is
// brought forward again while its last jump is still in the air, and both
// settle on their own place.
TEST_F(OpeningTest, QuickPageTurnsLeaveThePlatesOnTheirPlace) {
    // The speakers become 1, 2, 1, 2, 1, 2, 1. Empty texts leave nothing to type, so each tap
    // turns a page at once.
    std::string body = plistLine(1, 1, "");
    for (int i = 0; i < 6; ++i) body += plistLine(i % 2 == 0 ? 2 : 1, 1, "");
    overrideAsset("opening_event.plist", plistArray(body));
    OpeningScene* o = openAtDialogue();
    ASSERT_NE(o->dialogueLabel, nullptr);
    completePage(o);
    harness->advanceSeconds(0.6);  // speaker A's plate has faded in
    const std::uint64_t first = harness->frame();
    for (int i = 0; i < 5; ++i) harness->tap(kText);
    // Five taps of two frames are 10, inside the limit of 12 frames or 0.2 s. A slower run would
    // let the jumps finish and test nothing.
    ASSERT_LE(harness->frame() - first, 12u);
    ASSERT_EQ(o->dialogueLabel->currentPageIndex(), 5u) << "every tap turned a page";
    // Page 5 belongs to speaker 2, so the right plate is the one showing.
    EXPECT_EQ(o->portraitRight->getOpacity(), 255);
    EXPECT_EQ(o->portraitLeft->getOpacity(), 0);
    harness->advanceSeconds(1.0);
    // Both plates share one resting place and opacity decides which is seen, so the hidden one
    // must have landed correctly as well.
    EXPECT_EQ(o->portraitRight->getPosition(), Vec2(83, 258));
    EXPECT_EQ(o->portraitLeft->getPosition(), Vec2(83, 258));
}

// Speaker B's first line turned to while speaker A's plate still fades in:
// A's plate stays hidden behind B's.
TEST_F(OpeningTest, OtherSpeakerDuringTheFirstPlateFadeHidesIt) {
    overrideAsset("opening_event.plist", plistArray(plistLine(1, 1, "") + plistLine(2, 1, "") + plistLine(2, 2, "")));
    OpeningScene* o = openAtDialogue();
    ASSERT_NE(o->dialogueLabel, nullptr);
    completePage(o);
    harness->tap(kText);
    ASSERT_EQ(o->dialogueLabel->currentPageIndex(), 1u);
    // The 30 frames are the 0.5 s fade. Later than this, the fade would be over and the case would
    // not arise.
    ASSERT_LT(harness->frame(), 1u + kDialogueFrame + 30u) << "within the 0.5 s fade";
    // Long enough for the interrupted fade to have brought the left plate back, had it not been
    // stopped.
    harness->advanceSeconds(1.0);
    EXPECT_EQ(o->portraitLeft->getOpacity(), 0);
    EXPECT_EQ(o->portraitRight->getOpacity(), 255);
}

// The skip button stands wholly inside the window.
TEST_F(OpeningTest, SkipButtonLiesInsideTheWindow) {
    OpeningScene* o = open();
    MenuItem* skip = nullptr;
    // The button is the first item of a menu directly under the scene's layer. Menus without items
    // are skipped, and the last one that fits is used.
    for (Node* c : o->getChildren())
        if (auto* m = dynamic_cast<Menu*>(c); m && !m->getChildren().empty())
            skip = dynamic_cast<MenuItem*>(m->getChildren()[0]);
    ASSERT_NE(skip, nullptr);
    const Size s = skip->getContentSize();
    // Two opposite corners are converted to window coordinates, so the button's scale and its
    // parents' positions are taken into account.
    const Vec2 low = skip->convertToWorldSpace(Vec2(0, 0)), high = skip->convertToWorldSpace(Vec2(s.width, s.height));
    EXPECT_GE(low.x, 0.0f);
    EXPECT_GE(low.y, 0.0f);
    EXPECT_LE(high.x, 640.0f);
    EXPECT_LE(high.y, 1136.0f);
    // Ties the button to kSkip, the point the other tests tap.
    EXPECT_TRUE(Rect(low.x, low.y, high.x - low.x, high.y - low.y).containsPoint(kSkip));
}
