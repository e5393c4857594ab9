#pragma once
// The short screen between a cleared stage and the next: a picture of the
// stage just finished and a small figure walking across, with a jingle and
// the rectangle ad. Six seconds after its fade-in it fades on to the next
// room, or first to the story event that stands before that room.

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class NextLoadingScene : public engine::Layer {
public:
    static constexpr float kWaitSeconds = 6.0f;   // from the end of the fade-in
    static constexpr float kFadeOutSeconds = 2.0f;
    static constexpr int kWalkerTag = 50;

    // Stores the next room and makes the screen's scene; the caller fades to it.
    static engine::Scene* sceneWithGameModeTag(int nextRoom);
    // The screen for the next room stored last.
    static engine::Scene* scene();
    static NextLoadingScene* create();
    static int nextRoom();

    // The picture shown before a room ("cm_1.png" for a room without one),
    // and the story event entered before it (-1: none).
    static const char* pictureFor(int nextRoom);
    static int eventBefore(int nextRoom);
    // Starts decoding the pictures the screen before `nextRoom` shows.
    static void preloadPictures(int nextRoom);

    ~NextLoadingScene() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void loadScene(float dt);

    engine::Sprite* picture = nullptr;
    engine::Sprite* walker = nullptr;
    // Set once the timer step has started the way on.
    bool leaving = false;

private:
    NextLoadingScene() = default;
    static int nextRoom_;
};
