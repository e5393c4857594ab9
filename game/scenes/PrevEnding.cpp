/*
 * Wraps a plain layer in a scene of its own. A scene that can't be made comes back as null; a
 * missing layer leaves an empty one.
 */
#include "scenes/PrevEnding.h"

#include "engine/services/Log.h"

using namespace engine;

Scene* Prev_Ending::createScene() {
    ENGINE_LOGI("scenes", "the true ending was reached; it is not available yet");
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    if (Prev_Ending* layer = Prev_Ending::create()) scene->addChild(layer);
    return scene;
}

Prev_Ending* Prev_Ending::create() { return createWith(new Prev_Ending(), &Prev_Ending::init); }

bool Prev_Ending::init() { return Layer::init(); }
