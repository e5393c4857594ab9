#pragma once
// The collection gallery: 24 cards on a 4 x 6 grid, each shown once its
// collectible is owned; a tapped card shows enlarged over a shade, a tap on
// the enlarged card closes it, the back button pops back to the screen
// underneath (the stage select, which pushes the gallery with a 1.0 s fade
// after closing its own gates).

#include <functional>

#include "engine/core/Menu.h"
#include "engine/core/Scene.h"

class JigsawScene : public engine::Layer {
public:
    static constexpr int kCardCount = 24;
    static constexpr int bigCardTag = 500;
    static constexpr int bigCardShadeTag = 501;

    // `reopenGates` runs when the back button acts, before the pop: the
    // stage select passes the reopening of its two input gates.
    static engine::Scene* scene(std::function<void()> reopenGates = {});
    static JigsawScene* create();

    // The stored key of card k (1 to 24); null outside.
    static const char* cardKey(int card);
    // Where card k sits, in design points.
    static engine::Vec2 cardPosition(int card);

    ~JigsawScene() override;
    bool init() override;

    void cardBtnPushed(engine::Ref* sender);
    void pressReturnBtn(engine::Ref* sender);
    void backBtnPushed(engine::Ref* sender);
    void Pushed_NULL(engine::Ref*) {}

    // State, read by tests and tools.
    engine::MenuItemImage* backButton = nullptr;
    engine::Menu* bigCardMenu = nullptr;
    bool buttonsEnabled = false;
    bool leaving = false;

private:
    JigsawScene() = default;
    std::function<void()> reopenGates_;
};
