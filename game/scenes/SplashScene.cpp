/*
 * Shows the launch picture while a one-shot timer runs, then fades to the title. The title's
 * pictures are asked for during that wait, before its scene is built in gameStart.
 */
#include "scenes/SplashScene.h"

#include "common/SceneSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"
#include "platform/FirstScene.h"
#include "platform/SavedDataHandler.h"
#include "scenes/TitleScene.h"

engine::Scene* SplashScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (SplashScene* layer = SplashScene::create()) scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return engine::createWith(new SplashScene(), &SplashScene::init); }

bool SplashScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* logo = engine::Sprite::create("log5.png")) {
        logo->setPosition(win.width / 2, win.height / 2);
        const engine::Size pic = logo->getContentSize();
        // Width and height scale separately, so the picture fills the window whatever its shape;
        // the test keeps a zero size out of the division.
        if (pic.width > 0 && pic.height > 0) logo->setScale(win.width / pic.width, win.height / pic.height);
        addChild(logo, 0);
    }
    scheduleOnce([this](float dt) { gameStart(dt); }, kShowSeconds, "gameStart");
    scenes::preloadTextures(TitleScene::openingPictures());
    // Written at every launch: "r_home" goes back to 0.
    SavedDataHandler::sharedSavedDataHandler()->saveLastPlayedStageNumber(0, "r_home");
    return true;
}

void SplashScene::gameStart(float) {
    engine::Scene* title = TitleScene::createScene();
    // The timer fires once, so without a title scene the splash simply stays up.
    if (!title) return;
    if (auto* fade = engine::TransitionFade::create(kFadeSeconds, title, engine::colors::white))
        engine::Director::getInstance()->replaceScene(fade);
}

engine::Scene* platform::firstScene() { return SplashScene::createScene(); }
