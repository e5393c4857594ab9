#pragma once
// The launch screen: a white pause before the title.

#include "engine/core/Scene.h"

class SplashScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static SplashScene* create();
    bool init() override;
};
