#pragma once
// The opening: seven intro lines over a cover picture, then a typed
// dialogue between two speakers with figures acting out some pages. It
// marks itself seen ("op") at once; its end or its skip button leads to the
// stage select.

#include <array>
#include <string>

#include "common/DialogueLines.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class LabelAttributedBMFont;

class OpeningScene : public engine::Layer {
public:
    static constexpr const char* kLineFile = "opening_event.plist";

    static engine::Scene* scene();
    static OpeningScene* create();

    ~OpeningScene() override;
    void update(float dt) override;
    bool init() override;

    void start_01();
    void setStageBMLabel();
    void musicStart();
    void backBtnPushed(engine::Ref* sender);
    void onDialoguePageChanged(int page);
    void onDialogueFinished(engine::Ref* label);

    // Pictures left in the texture cache by the opening, dropped when it is left.
    static std::vector<std::string> textureList();
    // The pictures the opening shows when it starts.
    static std::vector<std::string> openingPictures();
    void onEnterTransitionDidFinish() override;

    // State, read by tests and tools.
    engine::Sprite* coverSprite = nullptr;
    engine::Sprite* backgroundSprite = nullptr;
    std::array<engine::Label*, 7> introLines{};
    engine::Sprite* leadFigure = nullptr;
    engine::Sprite* secondFigure = nullptr;
    engine::Sprite* nameBox = nullptr;
    engine::Sprite* portraitLeft = nullptr;
    engine::Sprite* portraitRight = nullptr;
    engine::Sprite* nextPageArrow = nullptr;
    LabelAttributedBMFont* dialogueLabel = nullptr;
    scenes::DialogueLines textLines;
    scenes::SpeakerPlates plates;
    float arrowTimer = 0;
    bool skipEnabled = false;
    // Set once the scene has started to leave (skip or end); nothing else
    // may change the scene after that.
    bool leaving = false;

private:
    OpeningScene() = default;
    bool dialogueStarted_ = false;

    void holdTaps(bool held);
    void leaveTo(float fadeSeconds);
    void reactToPage(int page);
};
