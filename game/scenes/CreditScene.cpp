/*
 * Builds two full-page screens, the credits and the update notice, and leads back from them. For
 * each, scene() wraps a layer whose init() places the page picture and the buttons. Leaving works
 * once per layer: the first accepted press shuts a flag that is not opened again, so the running
 * transition cannot be started twice. The credits pop themselves off the scene stack, while the
 * notice first checks whether a scene lies underneath and otherwise replaces itself with a new
 * stage select.
 */
#include "scenes/CreditScene.h"

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {
// The order follows the button numbers: pressCreditUrlBtn1 opens entry 0 and pressCreditUrlBtn4
// opens entry 3.
constexpr const char* kCreditSites[4] = {"https://lumbrava.example/credits/music-1",
                                         "https://lumbrava.example/credits/sound-1",
                                         "https://lumbrava.example/credits/sound-2",
                                         "https://lumbrava.example/credits/music-2"};
constexpr const char* kStorePage = "https://lumbrava.example/app";

// Grows to `scale` and returns to 1.0 in 0.4 s. It ends at 1.0 whatever the scale was before, so
// repeated presses do not add up.
Action* pulse(float scale) { return Sequence::create(ScaleTo::create(0.2, scale), ScaleTo::create(0.2, 1.0f)); }
}  // namespace

// --- credits ---------------------------------------------------------------------------

Scene* CreditScene::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    // If the layer cannot be created the scene is still returned, but empty; null means that the
    // scene itself failed.
    if (CreditScene* layer = CreditScene::create()) s->addChild(layer);
    return s;
}

CreditScene* CreditScene::create() { return createWith(new CreditScene(), &CreditScene::init); }
CreditScene::~CreditScene() = default;

bool CreditScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    backPressed = 0;
    Sprite* page = scenes::makeSprite("credit_dodai.png");
    page->setPosition(centre);
    addChild(page, 0);
    // The button uses the page's own picture at the page's place and is made invisible, so a tap
    // anywhere on the page goes back.
    auto* back = MenuItemImage::create("credit_dodai.png", "credit_dodai.png", [this](Ref* s) { pressCreditBackBtn(s); });
    if (Menu* m = Menu::create(back)) {
        m->setPosition(centre);
        m->setOpacity(0);
        addChild(m, 3);
    }
    return true;
}

void CreditScene::pressCreditBackBtn(Ref*) {
    // Without this test a second tap during the one-second transition would ask for another pop
    // and could take away the scene underneath as well.
    if (backPressed != 0) return;
    backPressed = 1;
    scenes::playEffect("cancel4.mp3");
    Director::getInstance()->popSceneWithTransition(1.0f);
}

void CreditScene::pressCreditUrlBtn1(Ref*) { NativeManager::openUrl(kCreditSites[0]); }
void CreditScene::pressCreditUrlBtn2(Ref*) { NativeManager::openUrl(kCreditSites[1]); }
void CreditScene::pressCreditUrlBtn3(Ref*) { NativeManager::openUrl(kCreditSites[2]); }
void CreditScene::pressCreditUrlBtn4(Ref*) { NativeManager::openUrl(kCreditSites[3]); }

// --- update notice ---------------------------------------------------------------------

Scene* NextUpdateScene::scene(std::function<void()> reopenGates) {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (NextUpdateScene* layer = NextUpdateScene::create()) {
        // Handed over after create(), so init() cannot use it yet. It may be empty and is tested
        // before each call.
        layer->reopenGates_ = std::move(reopenGates);
        s->addChild(layer);
    }
    return s;
}

NextUpdateScene* NextUpdateScene::create() { return createWith(new NextUpdateScene(), &NextUpdateScene::init); }
NextUpdateScene::~NextUpdateScene() = default;

bool NextUpdateScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    backEnabled = true;
    Sprite* page = scenes::makeSprite("next.png");
    page->setPosition(w / 2, h / 2);
    addChild(page, 0);

    backButton = MenuItemImage::create("next_b2.png", "next_b2.png", [this](Ref* s) { backBtnPushed(s); });
    if (Menu* m = Menu::create(backButton)) {
        m->setPosition(w / 2 + 118, h / 2 - 422);
        addChild(m, 3);
    }
    recommendButton = MenuItemImage::create("next_b1.png", "next_b1.png", [this](Ref* s) { osusumeButtonPushed(s); });
    if (Menu* m = Menu::create(recommendButton)) {
        m->setPosition(w / 2 - 200, h / 2 - 422);
        addChild(m, 3);
    }
    buttonsEnabled = true;
    // The ad stays hidden while the notice is open, and both ways through backBtnPushed show it
    // again.
    NativeManager::hideAd();
    return true;
}

// Leaves the notice in one of two ways. A stored value other than 0 gives a silent exit with a 3 s
// transition; 0 gives the click sound and 2 s.
void NextUpdateScene::backBtnPushed(Ref*) {
    if (!backEnabled || !buttonsEnabled) return;
    // Also shuts the recommend button, so the store page cannot be opened while the scene is
    // changing.
    buttonsEnabled = false;
    Director* d = Director::getInstance();
    // The notice itself counts as one scene: a stack of 2 has something to go back to, a stack of
    // 1 does not, and popping it would leave no scene.
    const bool underneath = d->sceneStackSize() >= 2;
    if (SavedDataHandler::sharedSavedDataHandler()->getLastStageNumbered("next_update_scene_bool") != 0) {
        NativeManager::showAd();
        if (backButton) backButton->runAction(pulse(1.2f));
        if (underneath) {
            // Back to the stage select underneath: a new one would leave two.
            if (reopenGates_) reopenGates_();
            d->popSceneWithTransition(3.0f);
        } else if (Scene* next = StageSelect::createScene()) {
            if (auto* fade = TransitionFade::create(3.0f, next)) d->replaceScene(fade);
        }
        return;
    }
    scenes::playEffect("click2.mp3");
    // Called before the pop, so the scene underneath has its gates open when it returns. In this
    // branch it also runs when nothing lies underneath.
    if (reopenGates_) reopenGates_();
    if (backButton) backButton->runAction(pulse(1.2f));
    NativeManager::showAd();
    if (underneath) {
        d->popSceneWithTransition(2.0f);
    } else if (Scene* next = StageSelect::createScene()) {
        if (auto* fade = TransitionFade::create(2.0f, next)) d->replaceScene(fade);
    }
}

// Leaves buttonsEnabled as it is, so the player can come back from the store page and press either
// button again.
void NextUpdateScene::osusumeButtonPushed(Ref*) {
    if (!buttonsEnabled) return;
    if (recommendButton) recommendButton->runAction(pulse(1.3f));
    NativeManager::openUrl(kStorePage);
}
