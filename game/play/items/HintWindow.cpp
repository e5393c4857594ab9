// The hint window over the room: backdrop, plates, text box, mascot, prompt,
// the three hint choices and the back button; its entrance and its closing.

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "platform/LocAssets.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayScene.h"
#include "play/items/HintWindow.h"

using namespace engine;

namespace {

constexpr const char* kHintSound = "hint_pushed.mp3";

Action* pulse() { return Sequence::create(ScaleTo::create(0.2, 1.2f), ScaleTo::create(0.2, 1.0f)); }

// Parts start at opacity 0 so that nothing shows before its own fade. The arrow and portraitLeft
// get no fade-in during the entrance and stay invisible then.
Sprite* transparentSprite(const char* file) {
    Sprite* s = scenes::makeSprite(file);
    s->setOpacity(0);
    return s;
}

}  // namespace

// Builds the window root and its fixed parts, sets the window's state, then hands over to hint_yes
// for the title and mascot, which calls resumeHit for the choices and the prompt.
void GamePlayScene::pressHelpBtn() {
    // The clear shuts the HUD for good, whatever reopened the gate since.
    if (!buttonsEnabled || clearStarted == 1) return;
    // A window on its way out still covers the HUD; a second one never opens.
    if (hintWindow) return;
    // This only holds off taps for the moment: rewardAdUpdate may open the gate again during the
    // entrance, so the hintWindow test above is what prevents a second window.
    buttonsEnabled = false;
    playSound(kHintSound);

    hintWindow = LayerColor::create(Color4B{0, 0, 0, 0});
    if (!hintWindow) return;
    addChild(hintWindow, play::kHintWindowZ, play::kHintLayerTag);
    const Vec2 c(winSize.width / 2, winSize.height / 2);

    hintBackdrop = transparentSprite("h_d.png");
    hintBackdrop->setPosition(c);
    hintWindow->addChild(hintBackdrop, 1, play::kHintBackdropTag);
    hintBackdrop->runAction(FadeIn::create(0.5));

    nextPageArrow = transparentSprite("i_v.png");
    nextPageArrow->setPosition(c + Vec2(100, -360));
    hintWindow->addChild(nextPageArrow, 3);
    // Both moves name absolute places, so the arrow swings 5 units down and back each second
    // without drifting.
    nextPageArrow->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.5, c + Vec2(100, -365)),
                                                                    MoveTo::create(0.5, c + Vec2(100, -360)))));

    portraitLeft = transparentSprite("i_k_a1.png");
    portraitLeft->setFlippedX(true);
    portraitLeft->setPosition(c + Vec2(237, -310));
    hintWindow->addChild(portraitLeft, 2, play::kPortraitLeftTag);

    portraitRight = transparentSprite("i_k_b1.png");
    portraitRight->setFlippedX(true);
    // Starts 50 units right of its resting place and slides in to 237, where portraitLeft already
    // stands. showHintPages gives the plates the same resting place, so the two must change
    // together.
    portraitRight->setPosition(c + Vec2(287, -310));
    hintWindow->addChild(portraitRight, 2, play::kPortraitRightTag);
    portraitRight->runAction(Spawn::create(MoveTo::create(0.5, c + Vec2(237, -310)), FadeIn::create(0.5)));

    nameBox = transparentSprite("i_h1.png");
    nameBox->setFlippedX(true);
    nameBox->setPosition(c + Vec2(-70, -290));
    hintWindow->addChild(nameBox, 1, play::kNameBoxTag);
    nameBox->runAction(FadeIn::create(0.5));

    // Takes every tap that hits none of the window's buttons.
    auto* guardItem = MenuItemImage::create("sc_1b.png", "sc_1b.png", [this](Ref*) { pushed_NULL(); });
    // At z 6 the guard lies under the choice menu (7) and the page-turn button (100). It also
    // carries the wait before a video request, and showRewardAd does nothing if it is gone.
    if (Menu* guard = guardItem ? Menu::create(guardItem) : nullptr) {
        guard->setPosition(c);
        guard->setOpacity(0);
        hintWindow->addChild(guard, 6, play::kHintTapGuardTag);
    }

    // The choice, back and page handlers all refuse to work unless this is 1. It is cleared as
    // soon as closing begins, while hintWindow stays set until the removal.
    hintWindowOpen = 1;
    shownHint = 0;
    askedHint = 0;
    hint_yes();
}

namespace {

// The choice menu's entrance; its last step opens the gate.
void fadeInChoice(GamePlayScene& scene, Menu* menu, Sprite* mascot) {
    // With cm_bool at 0 the choices are fully shown after 1.5 + 2.5 = 4 seconds, otherwise after
    // 0.6 + 0.5 = 1.1. The mascot skips the delay and is there first.
    const bool firstTiming = GamePlayScene::storedInt("cm_bool") == 0;
    const double delay = firstTiming ? 1.5 : 0.6;
    const double fade = firstTiming ? 2.5 : 0.5;
    // The gate step belongs to the menu's own action, so stopping the menu's actions, as
    // showHintPages and closeHintWindow do, also cancels it.
    if (menu)
        menu->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(fade),
                                         CallFunc::create([&scene] { scene.buttonsEnabled = true; })));
    if (mascot) mascot->runAction(FadeIn::create(fade));
}

}  // namespace

void GamePlayScene::hint_yes() {
    if (!hintWindow) return;
    // At 0 no hint is being paged, and help_page_next ignores taps until showHintPages sets it to
    // 1.
    hintPageIndex = 0;
    playSound(kHintSound);
    const Vec2 c(winSize.width / 2, winSize.height / 2);

    // This picture is only a placeholder: showHintPages sets the chosen hint's texture before it
    // fades the title in.
    hintTitleSprite = transparentSprite("h_g_1a.png");
    hintTitleSprite->setPosition(c + Vec2(0, 260));
    hintWindow->addChild(hintTitleSprite, 8);

    hintHelperSprite = transparentSprite("k_i1.png");
    hintHelperSprite->setPosition(c + Vec2(230, 70));
    hintWindow->addChild(hintHelperSprite, 9);
    Animation frames;
    // One round takes 5 x 0.5 = 2.5 seconds. The list ends on the picture it starts with, so
    // k_i1.png stays for two frames when the loop restarts.
    frames.frames = {"k_i1.png", "k_i2.png", "k_i3.png", "k_i2.png", "k_i1.png"};
    frames.delayPerUnit = 0.5;
    if (Animate* loop = Animate::create(frames)) hintHelperSprite->runAction(RepeatForever::create(loop));

    resumeHit();
}

// Builds the choice row and the prompt anew inside the open window. An earlier menu is removed
// first, and the button pointers are cleared with it because the buttons are its children.
void GamePlayScene::resumeHit() {
    if (!hintWindow) return;
    const Vec2 c(winSize.width / 2, winSize.height / 2);
    if (hintChoiceMenu) hintChoiceMenu->removeFromParent();
    hintChoiceMenu = nullptr;
    hintButtons = {};
    hintBackButton = nullptr;

    static constexpr const char* kChoices[] = {"h_b_a.png", "h_b_b.png", "h_b_c.png"};
    // The three lists share one index: entry k is the picture, handler and hintButtons slot of
    // hint k + 1.
    void (GamePlayScene::*const kActions[])() = {&GamePlayScene::hintBtnPushed_01, &GamePlayScene::hintBtnPushed_02,
                                                 &GamePlayScene::hintBtnPushed_03};
    std::vector<MenuItem*> items;
    for (std::size_t k = 0; k < 3; ++k) {
        // The member pointer is copied into each callback, since kActions is gone once this method
        // returns.
        auto action = kActions[k];
        hintButtons[k] = MenuItemImage::create(kChoices[k], kChoices[k], [this, action](Ref*) { (this->*action)(); });
        // A button that could not be made is left out of the row and stays null in hintButtons,
        // which showHintPages checks before its pulse.
        if (hintButtons[k]) items.push_back(hintButtons[k]);
    }
    hintBackButton = MenuItemImage::create("h_b_d.png", "h_b_d.png", [this](Ref*) { onHelpBackBtnPressed(); });
    if (hintBackButton) items.push_back(hintBackButton);
    hintChoiceMenu = Menu::createWithArray(items);
    if (hintChoiceMenu) {
        hintChoiceMenu->alignItemsHorizontallyWithPadding(30);
        hintChoiceMenu->setPosition(c + Vec2(0, 250));
        hintChoiceMenu->setOpacity(0);
        hintWindow->addChild(hintChoiceMenu, 7, play::kHintChoiceMenuTag);
    }
    fadeInChoice(*this, hintChoiceMenu, hintHelperSprite);

    // The prompt and the hint pages share this tag and place, so the old text must go before the
    // new one is added.
    hintWindow->removeChildByTag(play::kLabelTag);
    const std::string prompt = LocAssets::getInstance()->GetLabelText("HINT_LABEL", "ヒントを選んでください");
    if (Label* label = scenes::makeTextLabel(prompt, 26)) {
        label->setAnchorPoint(Vec2(0, 1));
        label->setPosition(c + Vec2(-270, -240));
        label->setOpacity(0);
        hintWindow->addChild(label, 4, play::kLabelTag);
        label->runAction(FadeIn::create(1.5));
    }
}

void GamePlayScene::onHelpBackBtnPressed() {
    if (!buttonsEnabled || !hintWindow || hintWindowOpen != 1) return;
    buttonsEnabled = false;
    playSound("click2.mp3");
    if (hintBackButton) hintBackButton->runAction(pulse());
    closeHintWindow(true);
}

// Closes under the same conditions as the back button, but without click sound or pulse, and
// without fading the title and mascot or resuming the music.
void GamePlayScene::hint_no() {
    if (!buttonsEnabled || !hintWindow || hintWindowOpen != 1) return;
    buttonsEnabled = false;
    closeHintWindow(false);
}

// Callers must have checked hintWindow, which is used here without a test. The window stays for
// 0.7 seconds while its parts leave, and the delayed step then clears the pointers.
void GamePlayScene::closeHintWindow(bool withFlourish) {
    hintWindowOpen = 0;
    // An answer to a video asked for from this window comes too late now,
    // and one not yet asked for is not asked.
    askedHint = 0;
    if (Node* guard = hintWindow->getChildByTag(play::kHintTapGuardTag)) guard->stopActionByTag(play::kHintRequestAction);
    if (hintChoiceMenu) {
        // Stops an entrance or an end of pages still running, whose last step would open the gate
        // in the middle of the closing.
        hintChoiceMenu->stopAllActions();
        hintChoiceMenu->runAction(FadeOut::create(0.3));
    }
    if (hintBackdrop) hintBackdrop->runAction(FadeOut::create(0.5));
    if (nameBox) nameBox->runAction(FadeOut::create(0.5));
    if (nextPageArrow) nextPageArrow->setOpacity(0);
    // An x position 50 units past the right edge: a width of 640 gives 690. Each plate keeps its
    // height.
    const float away = winSize.width + 50;
    for (Sprite* plate : {portraitRight, portraitLeft}) {
        if (!plate) continue;
        // The entrance slide may still be running and would pull the plate back against the exit
        // move.
        plate->stopAllActions();
        plate->runAction(
            Spawn::create(MoveTo::create(0.7, Vec2(away, plate->getPositionY())), FadeOut::create(0.5)));
    }
    // Runs on the scene, not on the window it removes. Its 0.7 seconds match the plates' exit
    // move, and the gate opens only after the window's state is reset.
    Action* removal = Sequence::create(DelayTime::create(0.7), CallFunc::create([this] {
                                           removeHintWindow();
                                           buttonsEnabled = true;
                                       }));
    removal->setTag(play::kHintRemovalAction);
    runAction(removal);
    hintWindow->removeChildByTag(play::kLabelTag);
    if (!withFlourish) return;
    if (hintTitleSprite) hintTitleSprite->runAction(FadeOut::create(0.2));
    if (hintHelperSprite) hintHelperSprite->runAction(FadeOut::create(0.2));
    auto& audio = AudioEngine::get();
    if (!audio.isBackgroundMusicPlaying() && scenes::soundOn()) audio.resumeBackgroundMusic();
}

// Drops the window and every pointer into it. A second call returns at once.
void GamePlayScene::removeHintWindow() {
    if (!hintWindow) return;
    // eventStart stores scene children in these same four members, so a pointer is cleared only if
    // its node belongs to this window. The parents must be compared before the window is removed,
    // while the nodes still exist.
    auto forget = [this](auto*& part) {
        if (part && part->getParent() == hintWindow) part = nullptr;
    };
    forget(nextPageArrow);
    forget(portraitLeft);
    forget(portraitRight);
    forget(nameBox);
    hintWindow->removeFromParent();
    hintWindow = nullptr;
    hintBackdrop = nullptr;
    hintTitleSprite = nullptr;
    hintHelperSprite = nullptr;
    hintChoiceMenu = nullptr;
    hintButtons = {};
    hintBackButton = nullptr;
    hintWindowOpen = 0;
    shownHint = 0;
    hintPageIndex = 0;
    askedHint = 0;
}

void GamePlayScene::onHelpPreviousPressed() {}

void GamePlayScene::onHelpNextPressed() {}
