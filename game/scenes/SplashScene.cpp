#include "scenes/SplashScene.h"

#include "engine/core/Ref.h"

engine::Scene* SplashScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (SplashScene* layer = SplashScene::create()) scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return engine::createWith(new SplashScene(), &SplashScene::init); }

bool SplashScene::init() { return engine::Layer::init(); }
