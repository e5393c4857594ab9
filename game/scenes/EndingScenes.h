#pragma once
// The scenes that close the game: the dark lead-in of the true ending, the
// true ending itself (scrolling layers, left with a tap once it has run for
// 15 s), and the silent outro both endings pass through on the way back to
// the title. The normal ending's last steps, which the last room's finale
// runs, hand over to the outro through NormalEnding.

#include <array>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

// The true ending's lead-in: sounds over a black screen, then a fade
// through white into the true-ending scene. The trigger cell of room 39
// fades to createScene() in 7.0 s.
class Prev_Ending : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Prev_Ending* create();
    ~Prev_Ending() override;
    bool init() override;
    void musicStart();

private:
    Prev_Ending() = default;
};

class EndingScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static EndingScene* create();
    ~EndingScene() override;
    void update(float dt) override;
    bool init() override;

    void pressBackBtn(engine::Ref* sender);
    void anime_start();
    void Pushed_NULL(engine::Ref*) {}

    // State, read by tests and tools.
    engine::Sprite* spriteA = nullptr;  // "ee_a.png"
    engine::Sprite* spriteB = nullptr;  // "ee_b1.png"
    engine::Sprite* spriteC = nullptr;  // "ee_c1.png"
    engine::Sprite* spriteE = nullptr;  // "ee_e1.png"
    engine::Sprite* spriteF = nullptr;  // "ee_f1.png"
    std::array<engine::Sprite*, 3> farTiles{};
    std::array<engine::Sprite*, 3> midTiles{};
    std::array<engine::Sprite*, 3> nearTiles{};
    bool backEnabled = false;

private:
    EndingScene() = default;
    void scrollRow(std::array<engine::Sprite*, 3>& row, float step);
};

// The outro: empties the texture cache and returns to the title.
class Prev_Ending_2 : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Prev_Ending_2* create();
    ~Prev_Ending_2() override;
    bool init() override;

private:
    Prev_Ending_2() = default;
};

// The normal ending's steps that touch the stored progress and leave the
// play scene. The last room's finale (GamePlayScene::stage23_2_ending and
// its second part) calls roomStartsToSlide() when the room begins to slide
// away and finish() at its end step.
struct NormalEnding {
    // "ending_hideAd" := 2 and the banner hidden.
    static void roomStartsToSlide();
    // The closing sound, the ending keys, and a 5.5 s fade to the outro.
    static void finish();
};
