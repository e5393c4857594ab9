#pragma once
// Stand-in for the true ending's lead-in screen: an empty screen that logs
// that the ending is not available yet.

#include "engine/core/Scene.h"

class Prev_Ending : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Prev_Ending* create();
    bool init() override;

private:
    Prev_Ending() = default;
};
