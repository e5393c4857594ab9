#pragma once
// The launch screen: one picture over the whole window for 3.0 s, then a
// fade from white into the title.

#include "engine/core/Scene.h"

class SplashScene : public engine::Layer {
public:
    static constexpr float kShowSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.5f;

    static engine::Scene* createScene();
    static SplashScene* create();
    bool init() override;
    void gameStart(float dt);

private:
    SplashScene() = default;
};
