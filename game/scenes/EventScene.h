#pragma once
// The story events: five short scenes between stages, each a typed
// dialogue over a background with an animated figure. Entering one marks
// its stair place done; its last page leads into the room that follows it
// (or back to the stage select on a replay), its skip button always to the
// stage select.

#include <array>
#include <string>
#include <vector>

#include "common/DialogueLines.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class LabelAttributedBMFont;

class EventScene : public engine::Layer {
public:
    static constexpr int kEventCount = 5;

    struct EventInfo {
        int stairPlace;          // the event's place on the stair
        const char* background;
        const char* music;
        const char* lineFile;
        const char* seenKey;
        int roomAfter;           // the room the event leads into
        const char* startLoop;   // figure family at the start
        int firstPlateTag;       // the plate shown with the first line
    };
    // The table of event `n` (0 to 4); a number outside is taken as 0.
    static const EventInfo& info(int n);

    // Stores the event number and makes its scene. Callers: the loading
    // scene (2.0 s fade) and the stair's event marks (0.6 s fade).
    static engine::Scene* sceneWithEventModeTag(int eventModeTag);
    // A scene for whatever event number is stored.
    static engine::Scene* scene();
    static EventScene* create();
    static int getEventModeTag();

    ~EventScene() override;
    void update(float dt) override;
    bool init() override;

    void setStageBMLabel();
    void musicStart();
    void backBtnPushed(engine::Ref* sender);
    void onDialogueFinished(engine::Ref* label);
    void onDialoguePageChanged(int page);
    void Pushed_NULL(engine::Ref*) {}

    // Pictures dropped from the texture cache when an event is left.
    static std::vector<std::string> textureList();

    // State, read by tests and tools.
    engine::Sprite* backgroundSprite = nullptr;
    engine::Sprite* nameBox = nullptr;
    engine::Sprite* portraitLeft = nullptr;
    engine::Sprite* portraitRight = nullptr;
    engine::Sprite* nextPageArrow = nullptr;
    engine::Sprite* leadFigure = nullptr;
    engine::Sprite* secondFigure = nullptr;  // event 2 only
    engine::Sprite* thirdFigure = nullptr;   // event 2 only
    LabelAttributedBMFont* dialogueLabel = nullptr;
    scenes::DialogueLines textLines;
    scenes::SpeakerPlates plates;
    int seenBefore = 0;
    float arrowTimer = 0;
    bool skipEnabled = false;
    // Set once the scene has started to leave (skip or last page): nothing
    // may start a second scene change after that.
    bool leaving = false;

private:
    EventScene() = default;
    static int eventModeTag;

    void dialogueStep();
    void holdTaps(bool held);
    void reactToPage(int page);
    bool leadsIntoRoom() const;
};
