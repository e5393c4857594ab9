#include "scenes/StageSelect.h"

#include "engine/core/Ref.h"

engine::Scene* StageSelect::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (StageSelect* layer = StageSelect::create()) scene->addChild(layer);
    return scene;
}

StageSelect* StageSelect::create() { return engine::createWith(new StageSelect(), &StageSelect::init); }

bool StageSelect::init() { return engine::Layer::init(); }
