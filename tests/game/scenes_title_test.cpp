// The title: its start modes and stored keys, the start button's route,
// the sound switch and the quit exchange with the host.

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Menu.h"
#include "engine/services/Log.h"
#include "platform/HostCallbacks.h"
#include "play/items/QuitDialog.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageSelect.h"
#include "scenes/TitleScene.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::ScreensTest;

namespace {

const Vec2 kStartButton(220, 678);
const Vec2 kSoundButton(70, 678);

class TitleTest : public ScreensTest {
protected:
    TitleScene* open() {
        director().runWithScene(TitleScene::createScene());
        harness->advanceFrames(1);
        return find<TitleScene>();
    }
    std::size_t dialogs(TitleScene* t) {
        std::size_t n = 0;
        for (Node* c : t->getChildren())
            if (c->getTag() == quit_dialog::kQuitDialogTag) ++n;
        return n;
    }
    // Taps the item of a menu inside the node tagged `tag` of the title.
    static Vec2 worldOf(Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // A node's picture in window points.
    static Rect windowBox(const Node* n) {
        const Size s = n->getContentSize();
        const Vec2 a = n->convertToWorldSpace(Vec2(0, 0)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    // Checks that `left` and `right` stand side by side with a gap between
    // them, inside the window; returns the middle of the gap.
    static Vec2 gapBetween(const Node* left, const Node* right) {
        const Rect l = windowBox(left), r = windowBox(right);
        EXPECT_LT(l.maxX(), r.minX()) << "overlap: " << l.minX() << ".." << l.maxX() << " and " << r.minX() << ".."
                                      << r.maxX();
        for (const Rect& b : {l, r}) {
            EXPECT_GE(b.minX(), 0.0f);
            EXPECT_LE(b.maxX(), 640.0f);
            EXPECT_GE(b.minY(), 0.0f);
            EXPECT_LE(b.maxY(), 1136.0f);
        }
        return Vec2((l.maxX() + r.minX()) / 2, (std::max(l.minY(), r.minY()) + std::min(l.maxY(), r.maxY())) / 2);
    }
};

struct StartMode {
    const char* name;
    int trueEnding, ending, hideAd;
    const char* popupPicture;  // null: no popup
    int unlockFrame;           // 0: never locked
    bool titleMusic;
};

class TitleStartModes : public TitleTest, public ::testing::WithParamInterface<StartMode> {};

}  // namespace

TEST_P(TitleStartModes, PopupLockAndMusicFollowTheStoredKeys) {
    const StartMode& m = GetParam();
    setKey("true_ending_bool", m.trueEnding);
    setKey("ending_bool_1", m.ending);
    setKey("ending_hideAd", m.hideAd);
    setKey("lastPlayStageNumber", 9);
    setKey("ad_stageSelect_Count", 3);
    TitleScene* t = open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(store()->getLastStageNumbered("lastPlayStageNumber"), 0);
    EXPECT_EQ(key("ad_stageSelect_Count"), 0);

    Node* popup = t->getChildByTag(TitleScene::kEndingPopupTag);
    if (m.popupPicture) {
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getLocalZOrder(), 120);
        EXPECT_EQ(popup->getChildren()[0]->describePicture(), m.popupPicture);
        EXPECT_EQ(popup->getChildren()[0]->getOpacity(), 0);
    } else {
        EXPECT_EQ(popup, nullptr);
    }

    // Set-up ran before frame 1; a step due after d seconds lands on frame 60 d.
    if (m.unlockFrame) {
        EXPECT_TRUE(t->buttonsLocked);
        harness->advanceFrames(unsigned(m.unlockFrame - 2));
        EXPECT_TRUE(t->buttonsLocked);
        harness->advanceFrames(1);
        EXPECT_FALSE(t->buttonsLocked);
    } else {
        EXPECT_FALSE(t->buttonsLocked);
        harness->advanceFrames(119);
    }
    harness->advanceSeconds(1.0);
    EXPECT_EQ(musicStarts("yasashii_kimoti.mp3"), m.titleMusic ? 1u : 0u);
    if (!m.titleMusic) {
        EXPECT_GE(audio->count("stopBackgroundMusic"), 1u);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    }
    if (m.popupPicture) {
        harness->advanceSeconds(5.0);
        EXPECT_EQ(popup->getChildren()[0]->getOpacity(), 255) << "the message has faded in by 7.0 s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TitleStartModes,
    ::testing::Values(StartMode{"TrueEnding", 2, 0, 0, "cm_a2.png", 420, false},
                      StartMode{"BothEndings", 2, 2, 0, "cm_a2.png", 420, false},
                      StartMode{"NormalEnding", 3, 2, 0, "cm_a1.png", 420, false},
                      StartMode{"HideAd", 0, 0, 2, nullptr, 120, false},
                      StartMode{"Plain", 3, 3, 0, nullptr, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleTest, CompletedGameShowsCompletedArtAndHidesFigures) {
    setKey("latestStage", 28);
    setKey("true_ending_bool", 3);
    TitleScene* t = open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parallaxBack[0]->describePicture(), "t_d1c.png");
    for (Sprite* s : t->parallaxFront) EXPECT_EQ(s->getOpacity(), 0);
    for (Sprite* s : t->parallaxMiddle) EXPECT_EQ(s->getOpacity(), 0);
    for (Sprite* s : {t->figureU, t->figureC, t->figureY}) EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(t->figureK->getOpacity(), 255);
    bool completedArt = false;
    for (Node* c : t->getChildren())
        if (c->describePicture() == "t_d1b.png") completedArt = true;
    EXPECT_TRUE(completedArt);
    EXPECT_EQ(t->getChildByTag(TitleScene::kEndingPopupTag), nullptr);
}

TEST_F(TitleTest, CloseAndReviewMoveTheEndingKeys) {
    setKey("true_ending_bool", 2);
    setKey("ending_bool_1", 2);
    TitleScene* t = open();
    // Review waits for the lock; close answers at once.
    t->reviewButtonPushed(nullptr);
    EXPECT_EQ(key("true_ending_bool"), 2);
    t->pressedBatuBtn_1(nullptr);
    EXPECT_EQ(key("true_ending_bool"), 3);
    EXPECT_EQ(key("ending_bool_1"), 3);
    EXPECT_EQ(t->getChildByTag(TitleScene::kEndingPopupTag), nullptr);
}

TEST_F(TitleTest, ReviewAfterUnlockStoresOnlyTrueEndingAndNextTitleShowsNormalPopup) {
    setKey("true_ending_bool", 2);
    setKey("ending_bool_1", 2);
    TitleScene* t = open();
    harness->advanceSeconds(7.0);
    ASSERT_FALSE(t->buttonsLocked);
    t->reviewButtonPushed(nullptr);
    EXPECT_EQ(key("true_ending_bool"), 3);
    EXPECT_EQ(key("ending_bool_1"), 2);
    EXPECT_NE(t->getChildByTag(TitleScene::kEndingPopupTag), nullptr);
    harness->advanceSeconds(0.4);
    EXPECT_EQ(t->getChildByTag(TitleScene::kEndingPopupTag), nullptr);

    director().replaceScene(TitleScene::createScene());
    harness->advanceFrames(1);
    Node* popup = find<TitleScene>()->getChildByTag(TitleScene::kEndingPopupTag);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getChildren()[0]->describePicture(), "cm_a1.png");
}

struct Route {
    int op;
    bool toOpening;
};
class TitleStartRoute : public TitleTest, public ::testing::WithParamInterface<Route> {};

TEST_P(TitleStartRoute, StartButtonFadesToOpeningOnlyWhileOpIsZero) {
    setKey("op", GetParam().op);
    TitleScene* t = open();
    ASSERT_NE(t, nullptr);
    harness->tap(kStartButton);  // within the first 2.0 s
    EXPECT_EQ(t->startPressed, 1);
    EXPECT_TRUE(t->buttonsLocked);
    EXPECT_FALSE(t->isUpdateScheduled());
    EXPECT_FALSE(t->isScheduled("EndGameUpdate"));
    EXPECT_EQ(playedEffects("enter16.mp3"), 1u);
    EXPECT_EQ(TextureCache::instance().find("t_d1.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().find("t_k3.png"), nullptr);

    // The press landed on frame P; its steps are due 0.3 s (P + 18) and
    // 0.4 s (P + 24) later.
    harness->tap(kStartButton);  // locked now: P + 1, P + 2
    EXPECT_EQ(playedEffects("enter16.mp3"), 1u);
    harness->advanceFrames(15);
    EXPECT_EQ(t->loadingSprite->getOpacity(), 0);
    harness->advanceFrames(1);
    EXPECT_EQ(t->loadingSprite->getOpacity(), 255);
    harness->advanceFrames(5);
    EXPECT_EQ(sceneChanges(), 0u);
    harness->advanceFrames(1);
    EXPECT_EQ(sceneChanges(), 1u);
    harness->advanceFrames(1);
    auto* fade = dynamic_cast<TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    EXPECT_EQ(find<OpeningScene>(true) != nullptr, GetParam().toOpening);
    EXPECT_EQ(find<StageSelect>(true) != nullptr, !GetParam().toOpening);
    EXPECT_EQ(key("op"), GetParam().toOpening ? 1 : GetParam().op);

    harness->advanceSeconds(2.0);
    EXPECT_EQ(musicStarts("yasashii_kimoti.mp3"), 0u) << "a start before 2.0 s keeps the title music off";
    EXPECT_EQ(TitleScene::shareScene(), nullptr) << "the title is gone once the fade has ended";
}

INSTANTIATE_TEST_SUITE_P(Ops, TitleStartRoute, ::testing::Values(Route{0, true}, Route{1, false}, Route{5, false}));

TEST_F(TitleTest, SoundSwitchTogglesStoreClicksAlwaysAndRestartsMusic) {
    TitleScene* t = open();
    harness->advanceSeconds(2.0);
    ASSERT_EQ(musicStarts("yasashii_kimoti.mp3"), 1u);

    harness->tap(kSoundButton);
    EXPECT_FALSE(store()->getSoundOnOff("sound"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(playedEffects("click2.mp3"), 1u);
    EXPECT_EQ(t->soundButton->describePicture(), "t_b_c2.png");

    harness->tap(kSoundButton);
    EXPECT_TRUE(store()->getSoundOnOff("sound"));
    EXPECT_EQ(playedEffects("click2.mp3"), 2u) << "the click plays in both directions";
    EXPECT_EQ(musicStarts("yasashii_kimoti.mp3"), 2u);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(t->soundButton->describePicture(), "t_b_c1.png");

    t->quitPending = 1;
    harness->tap(kSoundButton);
    EXPECT_TRUE(store()->getSoundOnOff("sound")) << "ignored while a quit request is pending";
}

// The sound switch and the start button stand side by side without
// touching; a tap between them does neither. The loading picture, shown
// where the start button's row ends, keeps clear of it too.
TEST_F(TitleTest, SoundAndStartButtonsDoNotOverlapAndTheGapHitsNeither) {
    TitleScene* t = open();
    ASSERT_TRUE(t && t->soundButton && t->startButton && t->loadingSprite);
    const Vec2 gap = gapBetween(t->soundButton, t->startButton);
    gapBetween(t->startButton, t->loadingSprite);
    EXPECT_TRUE(windowBox(t->soundButton).containsPoint(kSoundButton));
    EXPECT_TRUE(windowBox(t->startButton).containsPoint(kStartButton));

    harness->tap(gap);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(store()->getSoundOnOff("sound"));
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);
    EXPECT_EQ(t->startPressed, 0);
    EXPECT_EQ(playedEffects("enter16.mp3"), 0u);
}

// The same for the answers the title shows: Yes and No of the quit dialog,
// review and close of the true-ending popup.
TEST_F(TitleTest, DialogAndPopupAnswersDoNotOverlapAndTheGapHitsNeither) {
    TitleScene* t = open();
    harness->pressBack();
    host_callbacks::postEndGame(1);
    harness->advanceSeconds(0.5);
    Node* dialog = t->getChildByTag(quit_dialog::kQuitDialogTag);
    ASSERT_NE(dialog, nullptr);
    Node* answers = dialog->getChildren()[2];
    harness->tap(gapBetween(answers->getChildren()[0], answers->getChildren()[1]));
    EXPECT_EQ(dialogs(t), 1u);
    EXPECT_EQ(playedEffects("cancel4.mp3"), 0u);
    EXPECT_FALSE(director().isEnded());

    setKey("true_ending_bool", 2);
    t = open();
    harness->advanceSeconds(7.0);
    ASSERT_FALSE(t->buttonsLocked);
    Node* popup = t->getChildByTag(TitleScene::kEndingPopupTag);
    ASSERT_NE(popup, nullptr);
    answers = popup->getChildren()[2];
    harness->tap(gapBetween(answers->getChildren()[0], answers->getChildren()[1]));
    harness->advanceSeconds(0.5);
    EXPECT_NE(t->getChildByTag(TitleScene::kEndingPopupTag), nullptr);
    EXPECT_EQ(key("true_ending_bool"), 2);
}

TEST_F(TitleTest, SoundOffAtLaunchKeepsMusicOffAndShowsOffPicture) {
    store()->changeSoundOnOff("sound");
    TitleScene* t = open();
    EXPECT_EQ(t->soundButton->describePicture(), "t_b_c2.png");
    harness->advanceSeconds(3.0);
    EXPECT_EQ(musicStarts("yasashii_kimoti.mp3"), 0u);
}

TEST_F(TitleTest, QuitExchangeConfirmCancelAndSecondConfirm) {
    TitleScene* t = open();
    ASSERT_EQ(host_callbacks::liveScreen(host_callbacks::kTitleScreen), t);

    harness->pressBack();
    harness->pressBack();  // pending: asks once
    ASSERT_EQ(quitRequests, std::vector<int>{1});
    EXPECT_EQ(t->quitPending, 1);

    // Cancelled by the host: the flag clears and the next back key asks again.
    host_callbacks::postEndGameCannel(1);
    harness->advanceFrames(1);
    EXPECT_EQ(t->quitPending, 0);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(dialogs(t), 0u);
    harness->pressBack();
    EXPECT_EQ(quitRequests.size(), 2u);

    // Two confirmations before one poll show one dialog.
    host_callbacks::postEndGame(1);
    host_callbacks::postEndGame(1);
    harness->advanceSeconds(0.5);
    ASSERT_EQ(dialogs(t), 1u);
    Node* dialog = t->getChildByTag(quit_dialog::kQuitDialogTag);
    EXPECT_EQ(dialog->getLocalZOrder(), 120);
    ASSERT_EQ(dialog->getChildrenCount(), 3u);
    EXPECT_EQ(dialog->getChildren()[0]->describePicture(), "menu_zzz.png");

    // A confirmation while the dialog shows adds none.
    host_callbacks::postEndGame(1);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(dialogs(t), 1u);

    // The tap guard takes taps outside Yes and No.
    harness->tap(kSoundButton);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);

    // No: removed, pending cleared, cancel sound.
    auto* answers = dialog->getChildren()[2];
    Node* no = answers->getChildren()[1];
    harness->tap(worldOf(no));
    EXPECT_EQ(dialogs(t), 0u);
    EXPECT_EQ(t->quitPending, 0);
    EXPECT_EQ(playedEffects("cancel4.mp3"), 1u);
    EXPECT_FALSE(director().isEnded());

    // Yes ends the program.
    harness->pressBack();
    host_callbacks::postEndGame(1);
    harness->advanceSeconds(0.5);
    dialog = t->getChildByTag(quit_dialog::kQuitDialogTag);
    ASSERT_NE(dialog, nullptr);
    Node* yes = dialog->getChildren()[2]->getChildren()[0];
    harness->tap(worldOf(yes));
    EXPECT_TRUE(director().isEnded());
}

// A confirmation shows the dialog only for an open request of the back key
// that no cancel or No has closed since: none of these cases shows one.
TEST_F(TitleTest, ConfirmationWithoutAnOpenRequestShowsNoDialog) {
    auto tapNo = [this](TitleScene* t) {
        Node* dialog = t->getChildByTag(quit_dialog::kQuitDialogTag);
        ASSERT_NE(dialog, nullptr);
        harness->tap(worldOf(dialog->getChildren()[2]->getChildren()[1]));
    };
    struct Case {
        const char* name;
        std::function<void(TitleScene*)> steps;
    };
    const Case cases[] = {
        {"never asked", [](TitleScene*) { host_callbacks::postEndGame(1); }},
        {"confirmed, then cancelled before the poll",
         [this](TitleScene*) {
             harness->pressBack();
             host_callbacks::postEndGame(1);
             host_callbacks::postEndGameCannel(1);
         }},
        {"confirmed again, then No before the poll",
         [this, tapNo](TitleScene* t) {
             harness->pressBack();
             host_callbacks::postEndGame(1);
             harness->advanceSeconds(0.5);
             ASSERT_EQ(dialogs(t), 1u);
             host_callbacks::postEndGame(1);
             tapNo(t);
         }},
        {"No, then the back key again before the host answers",
         [this, tapNo](TitleScene* t) {
             harness->pressBack();
             host_callbacks::postEndGame(1);
             harness->advanceSeconds(0.5);
             host_callbacks::postEndGame(1);
             tapNo(t);
             harness->pressBack();  // open again, not answered yet
         }},
        {"cancelled, then confirmed", [this](TitleScene*) {
             harness->pressBack();
             host_callbacks::postEndGameCannel(1);
             harness->advanceFrames(1);
             host_callbacks::postEndGame(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene* t = open();
        ASSERT_NE(t, nullptr);
        c.steps(t);
        harness->advanceSeconds(1.5);
        EXPECT_EQ(dialogs(t), 0u);
        EXPECT_FALSE(t->quitConfirmed);
    }
    // The title that never asked says why it ignored the answer.
    TitleScene* t = open();
    LogCapture log;
    host_callbacks::postEndGame(1);
    harness->advanceFrames(1);
    EXPECT_EQ(log.count("no quit request pending"), 1u);
    EXPECT_EQ(t->quitPending, 0);
}

TEST_F(TitleTest, HostAnswersReachOnlyTheLiveTitle) {
    host_callbacks::endGame(1);  // no title yet: nothing to reach
    EXPECT_EQ(TitleScene::shareScene(), nullptr);
    TitleScene* t = open();
    EXPECT_FALSE(t->quitConfirmed) << "an answer from before the title does not carry over";
    harness->pressBack();
    harness->tap(kStartButton);
    host_callbacks::postEndGame(1);
    harness->advanceSeconds(1.0);
    EXPECT_EQ(dialogs(t), 0u) << "the poller stopped with the start button";
    harness->advanceSeconds(2.0);
    EXPECT_EQ(host_callbacks::liveScreen(host_callbacks::kTitleScreen), nullptr);
    host_callbacks::endGame(1);  // no effect, no crash
}

// The three timers alternate their animations; each animation ends on the
// figure's first picture. Times are checked a few frames clear of each
// threshold.
TEST_F(TitleTest, AnimationTimersAlternateAndRestoreTheFigures) {
    TitleScene* t = open();
    ASSERT_NE(t, nullptr);
    harness->advanceSeconds(1.9);
    EXPECT_EQ(t->animePhase3, 0);
    EXPECT_EQ(t->figureY->getFileName(), "t_y1.png");
    harness->advanceSeconds(0.2);  // 2.1 s: timer 3 ran anime_start_5 at 2.0 s
    EXPECT_EQ(t->animePhase3, 1);
    harness->advanceSeconds(0.3);  // 2.4 s: the second of six 0.3 s frames
    EXPECT_EQ(t->figureY->getFileName(), "t_y2.png");
    harness->advanceSeconds(1.6);  // 4.0 s: the animation is over, its first picture back
    EXPECT_EQ(t->figureY->getFileName(), "t_y1.png");
    harness->advanceSeconds(0.1);  // 4.1 s: timer 2 ran anime_start_3
    EXPECT_EQ(t->animePhase2, 1);
    EXPECT_EQ(t->animePhase1, 0);
    harness->advanceSeconds(1.0);  // 5.1 s: timer 1 ran anime_start on figures K and U
    EXPECT_EQ(t->animePhase1, 1);
    harness->advanceSeconds(0.2);  // 5.3 s: their second frame
    EXPECT_EQ(t->figureK->getFileName(), "t_k2.png");
    EXPECT_EQ(t->figureU->getFileName(), "t_u2.png");
    harness->advanceSeconds(2.8);  // 8.1 s: timer 3 came round again (6.0 s in phase 1)
    EXPECT_EQ(t->animePhase3, 0);
}

// The three layers scroll by fixed steps per frame; a strip that has left
// the screen goes round behind the one before it in the ring.
TEST_F(TitleTest, ParallaxLayersScrollPerFrameAndWrapBehindTheRing) {
    TitleScene* t = open();
    ASSERT_NE(t, nullptr);
    const float width = t->parallaxFront[0]->getContentSize().width;
    ASSERT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(t->parallaxFront[1]->getPositionX() - t->parallaxFront[0]->getPositionX(), width);
    EXPECT_FLOAT_EQ(t->parallaxBack[2]->getPositionX() - t->parallaxBack[1]->getPositionX(), width);
    EXPECT_FLOAT_EQ(t->parallaxMiddle[0]->getPositionY(), 568.0f);

    const float front = t->parallaxFront[0]->getPositionX();
    const float middle = t->parallaxMiddle[0]->getPositionX();
    const float back = t->parallaxBack[0]->getPositionX();
    harness->advanceFrames(100);
    EXPECT_NEAR(front - t->parallaxFront[0]->getPositionX(), 30.0f, 0.01f);
    EXPECT_NEAR(middle - t->parallaxMiddle[0]->getPositionX(), 10.0f, 0.01f);
    EXPECT_NEAR(back - t->parallaxBack[0]->getPositionX(), 5.0f, 0.01f);
    // A layer's strips land on whole pixels together (the window's rule:
    // the pixel whose centre the left edge reaches), so each step that
    // moves one on the screen moves all three on the same frame.
    auto pixel = [&](Sprite* s) { return std::ceil(s->getPositionX() - width / 2 - 0.5f); };
    for (int frame = 0; frame < 1000; ++frame) {
        harness->advanceFrames(1);
        for (auto* layer : {&t->parallaxFront, &t->parallaxMiddle, &t->parallaxBack})
            for (std::size_t i = 1; i < layer->size(); ++i)
                ASSERT_EQ(pixel((*layer)[i]) - pixel((*layer)[0]), float(i) * width) << "frame " << frame;
    }

    // Run the front layer until its first strip goes round.
    std::array<Sprite*, 3>& f = t->parallaxFront;
    float lastX = f[0]->getPositionX();
    unsigned frames = 0;
    while (frames < 5000 && f[0]->getPositionX() <= lastX) {
        lastX = f[0]->getPositionX();
        harness->advanceFrames(1);
        ++frames;
    }
    ASSERT_LT(frames, 5000u);
    EXPECT_LT(lastX - 0.3f, -(width / 2) - 10 + 0.01f) << "went round only once off screen";
    EXPECT_GE(lastX, -(width / 2) - 10 - 0.01f);
    EXPECT_NEAR(f[0]->getPositionX(), f[2]->getPositionX() + width - 5, 0.01f);
    EXPECT_NEAR(f[1]->getPositionX() - lastX, width - 0.3f, 0.1f) << "the others only scrolled";
}

// The start button drops the title's own pictures and keeps the others.
TEST_F(TitleTest, StartDropsExactlyTheTitlesPictures) {
    const std::vector<std::string> dropped = {
        "t_d1.png", "t_d2.png", "t_d3.png", "t_d4.png", "t_d5.png", "t_log.png", "t_b_d1.png",
        "t_b_c1.png", "t_b_c2.png", "load.png", "t_k1.png", "t_k2.png", "t_k3.png", "t_k4.png",
        "t_u1.png", "t_u2.png", "t_u3.png", "t_u4.png", "t_c1.png", "t_c2.png", "t_c3.png",
        "t_c4.png", "t_y1.png", "t_y2.png", "t_y3.png", "t_y4.png", "t_d1b.png", "t_d1c.png"};
    const std::vector<std::string> kept = {"cm_a1.png", "cm_batu.png", "sc_1b.png", "menu_zzz.png", "ok.png"};
    auto& cache = TextureCache::instance();
    for (const auto& f : dropped) ASSERT_NE(cache.addImage(f), nullptr) << f;
    for (const auto& f : kept) ASSERT_NE(cache.addImage(f), nullptr) << f;
    TitleScene* t = open();
    t->gameStartButtonPushed(nullptr);
    for (const auto& f : dropped) EXPECT_EQ(cache.find(f), nullptr) << f;
    for (const auto& f : kept) EXPECT_NE(cache.find(f), nullptr) << f;
}
