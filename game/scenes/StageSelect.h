#pragma once
// The stage select screen.

#include "engine/core/Scene.h"

class StageSelect : public engine::Layer {
public:
    static engine::Scene* createScene();
    static StageSelect* create();
    bool init() override;
};
