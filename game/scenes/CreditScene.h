#pragma once
// Two small pages pushed over another screen that pop back to it: the
// credits (opened by TitleScene::creditButtonPushed) and the notice about
// the next update (opened by the stage select's update button, which
// closes its gates before the push).

#include <functional>

#include "engine/core/Menu.h"
#include "engine/core/Scene.h"

class CreditScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static CreditScene* create();
    ~CreditScene() override;
    bool init() override;

    void pressCreditBackBtn(engine::Ref* sender);
    void pressCreditUrlBtn1(engine::Ref* sender);
    void pressCreditUrlBtn2(engine::Ref* sender);
    void pressCreditUrlBtn3(engine::Ref* sender);
    void pressCreditUrlBtn4(engine::Ref* sender);

    int backPressed = 0;

private:
    CreditScene() = default;
};

class NextUpdateScene : public engine::Layer {
public:
    // `reopenGates` runs before the page pops back: the stage select passes
    // the reopening of its two input gates.
    static engine::Scene* scene(std::function<void()> reopenGates = {});
    static NextUpdateScene* create();
    ~NextUpdateScene() override;
    bool init() override;

    void backBtnPushed(engine::Ref* sender);
    void osusumeButtonPushed(engine::Ref* sender);
    void Pushed_NULL(engine::Ref*) {}

    engine::MenuItemImage* backButton = nullptr;
    engine::MenuItemImage* recommendButton = nullptr;
    bool buttonsEnabled = false;
    bool backEnabled = false;

private:
    NextUpdateScene() = default;
    std::function<void()> reopenGates_;
};
