// Leaving the play scene. The back button returns to the stage select; the
// clear and the progress step are stand-ins that log.

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "scenes/StageSelect.h"

using namespace engine;

void GamePlayScene::pressBackBtn() {
    if (!buttonsEnabled) return;
    buttonsEnabled = false;
    leavingScene = true;
    playSound("click2.mp3");
    stopAllActions();
    AudioEngine::get().stopBackgroundMusic();
    if (Scene* next = StageSelect::createScene())
        if (auto* fade = TransitionFade::create(1.0f, next)) Director::getInstance()->replaceScene(fade);
}

void GamePlayScene::gameClear() {
    if (clearStarted == 1) return;
    clearStarted = 1;
    buttonsEnabled = false;
    touchEndState = 9;
    unscheduleUpdate();
    ENGINE_LOGI("play", "room %d cleared; the way on is not available yet", getGameModeTag());
}

void GamePlayScene::intoStage() {
    ENGINE_LOGI("play", "progress step asked for in room %d; not available yet", getGameModeTag());
}
