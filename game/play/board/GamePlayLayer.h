#pragma once
// The board's touch layer, under everything else in the play scene. A touch
// that comes down is classified by the play scene, its moves choose the drag
// axis past a 12-point dead zone and step the drag, and its release goes to
// the touch-release handler. One finger at a time: a second one is ignored
// while the first is down, and a cancelled touch ends like a release. A
// touch that came down while the board was shut stays refused to its end:
// its moves and its release do nothing, even once the board opens.

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

class GamePlayScene;

class GamePlayLayer : public engine::Layer {
public:
    static constexpr float kDeadZone = 12;

    static GamePlayLayer* create(GamePlayScene* owner);
    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    engine::Vec2 lastTouch;
    // The id of the finger being followed, or -1.
    int activeTouch = -1;
    // The followed finger came down while the board refused touches.
    bool refused = false;

private:
    explicit GamePlayLayer(GamePlayScene* owner) : owner_(owner) {}
    void release(engine::Touch* touch);
    GamePlayScene* owner_ = nullptr;
};
