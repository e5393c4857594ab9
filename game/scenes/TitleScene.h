#pragma once
// The title screen: title art with looping figures and parallax layers, the
// start button and sound switch, the one-time popup after an ending, and
// the back key's quit request.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Menu.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "platform/HostCallbacks.h"

class TitleScene : public engine::Layer, public host_callbacks::QuitAnswerReceiver {
public:
    static constexpr int kCaptionTag = 998;
    static constexpr int kEndingPopupTag = 7001;
    static constexpr int kPopupZ = 120;
    static constexpr int kQuitDialogZ = 120;

    static engine::Scene* createScene();
    static TitleScene* create();
    // The live title, or null while none lives.
    static TitleScene* shareScene();
    // The pictures the title shows when it opens, for the stored progress.
    static std::vector<std::string> openingPictures();

    ~TitleScene() override;
    void update(float dt) override;
    bool init() override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // Host answers (screen 1).
    void endGame() override;
    void endGameCannel() override;

    // Buttons.
    void gameStartButtonPushed(engine::Ref* sender);
    void all_sound_on_off(engine::Ref* sender);
    void reviewButtonPushed(engine::Ref* sender);
    void pressedBatuBtn_1(engine::Ref* sender);
    void Pushed_NULL(engine::Ref* sender);
    // Pushes the credits page; the title builds no button for it.
    void creditButtonPushed(engine::Ref* sender);
    void pressedYesBtn(engine::Ref* sender);
    void pressedNoBtn(engine::Ref* sender);

    // Timed steps.
    void EndGameUpdate(float dt);
    void musicStart();
    void anime_start();
    void anime_start_2();
    void anime_start_3();
    void anime_start_4();
    void anime_start_5();

    // State, read by tests and tools.
    bool buttonsLocked = false;
    int quitPending = 0;
    float animeTimer1 = 0, animeTimer2 = 0, animeTimer3 = 0;
    int animePhase1 = 0, animePhase2 = 0, animePhase3 = 0;
    int startPressed = 0;
    bool quitConfirmed = false;
    engine::MenuItemImage* soundButton = nullptr;
    std::array<engine::Sprite*, 3> parallaxFront{};
    std::array<engine::Sprite*, 3> parallaxMiddle{};
    std::array<engine::Sprite*, 3> parallaxBack{};
    engine::Sprite* figureK = nullptr;
    engine::Sprite* figureY = nullptr;
    engine::Sprite* figureU = nullptr;
    engine::Sprite* figureC = nullptr;
    engine::Sprite* loadingSprite = nullptr;
    engine::MenuItemImage* startButton = nullptr;

private:
    TitleScene() = default;
    static TitleScene* titleSceneInstance;

    bool completed() const;
    void buildScreen();
    void buildEndingPopup(bool trueEnding);
    void chooseStartMode();
    // Strips keep their places in doubles: summed in floats, the three
    // layers' steps drift apart and each crosses a pixel on frames of its
    // own, so the window draws far more frames for the same movement.
    void scrollLayer(std::array<engine::Sprite*, 3>& layer, std::array<double, 3>& x, double step);
    std::array<double, 3> frontX{}, middleX{}, backX{};
    // One animation timer: `first` after firstAfter seconds, then `second`
    // after secondAfter, and round again.
    void alternate(float& timer, int& phase, float firstAfter, float secondAfter, void (TitleScene::*first)(),
                   void (TitleScene::*second)());
    void playFigure(engine::Sprite* figure, std::vector<std::string> frames, double frameSeconds);
};
