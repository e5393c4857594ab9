// Leaving the play scene for good: the clear of a room with an exit, the
// hand-over to the end-of-stage ad, the progress step into the loading
// screen, and the HUD back button to the stage select; and what the play
// scene asks of the stage flow on its way (play/board/StageExits.h).

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/NativeManager.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/board/StageExits.h"
#include "scenes/EndingScenes.h"
#include "scenes/NextLoadingScene.h"
#include "scenes/StageFlow.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {

// The delays of the clear: squash 0.2 s, back 0.1 s, then 1.2 s to the
// hand-over.
constexpr double kSquashSeconds = 0.2;
constexpr double kUnsquashSeconds = 0.1;
constexpr double kHandOverDelay = 1.2;

using scenes::replaceWithFade;

}  // namespace

void GamePlayScene::gameClear() {
    if (clearStarted == 1) return;
    clearStarted = 1;
    buttonsEnabled = false;
    touchEndState = 9;
    unscheduleUpdate();
    // The loading screen comes ~1.5 s from now: its pictures decode meanwhile.
    if (const stage_flow::ProgressRow* row = stage_flow::progressRow(getGameModeTag()))
        NextLoadingScene::preloadPictures(row->nextRoom);

    const int pose = stage_flow::clearPose(getGameModeTag());
    auto poseStep = [this, pose] {
        BirdClass* hero = heroine();
        if (!hero || !hero->sprite) return;
        hero->sprite->setPosition(hero->sprite->getPosition() + Vec2(-35, -40));
        switch (pose) {
            case 1: hero->animation_clear_01(); break;
            case 2: hero->animation_clear_02(); break;
            default: hero->animation_clear_03(); break;
        }
    };
    auto soundStep = [this] {
        // With the sound off the music is not playing: nothing to end.
        if (!scenes::soundOn()) return;
        playSound("decision25.mp3");
        AudioEngine::get().stopBackgroundMusic();
    };
    auto handOverStep = [this] {
        playSound("step03.wav");
        clear_Stage_Move();
    };

    // The squash runs on the piece whose drag ended on the exit; a clear
    // started without one (a script's own call) squashes the heroine.
    Node* target = draggedPiece && draggedPiece->sprite ? static_cast<Node*>(draggedPiece->sprite) : nullptr;
    if (!target)
        if (BirdClass* hero = heroine()) target = hero->sprite;
    if (!target) target = this;
    target->runAction(Sequence::create(CallFunc::create(poseStep), ScaleTo::create(kSquashSeconds, 1.0f, 0.9f),
                                       ScaleTo::create(kUnsquashSeconds, 1.0f, 1.0f), CallFunc::create(soundStep),
                                       DelayTime::create(kHandOverDelay), CallFunc::create(handOverStep)));
}

void GamePlayScene::clear_Stage_Move() {
    const int room = getGameModeTag();
    stage_flow::removePlaySceneTextures(room);
    if (room == 0) {
        endAdRequested = true;
        progressStep();
        return;
    }
    if (!stage_flow::progressRow(room)) return;
    // Marked first: a host that answers inside the call posts its IntoStage,
    // which must find the request made.
    endAdRequested = true;
    NativeManager::showEndNativeAd();
}

void GamePlayScene::intoStage() {
    const int room = getGameModeTag();
    if (clearStarted != 1 || !endAdRequested) {
        ENGINE_LOGW("play", "IntoStage in room %d before its end-of-stage ad was asked for; ignored", room);
        return;
    }
    if (progressDone) {
        ENGINE_LOGW("play", "IntoStage in room %d after the progress step already ran; ignored", room);
        return;
    }
    progressStep();
}

void GamePlayScene::progressStep() {
    const int room = getGameModeTag();
    const stage_flow::ProgressRow* row = stage_flow::progressRow(room);
    if (!row) {
        ENGINE_LOGW("play", "room %d has no exit; no progress to store", room);
        return;
    }
    if (progressDone) return;
    progressDone = true;
    if (storedInt("latestStage") == row->before) {
        storeInt("latestStage", row->after);
        if (row->milestone) storeInt(row->milestone, 2);
    }
    replaceWithFade(1.0f, NextLoadingScene::sceneWithGameModeTag(row->nextRoom));
}

void GamePlayScene::pressBackBtn() {
    // The clear shuts the HUD for good, whatever reopened the gate since.
    if (!buttonsEnabled || clearStarted == 1) return;
    buttonsEnabled = false;
    leavingScene = true;
    playSound("click2.mp3");
    stopAllActions();
    const int count = storedInt("ad_stageSelect_Count");
    const int next = stage_flow::nextAdCount(count);
    if (next != count) storeInt("ad_stageSelect_Count", next);
    stage_flow::removePlaySceneTextures(getGameModeTag());
    AudioEngine::get().stopBackgroundMusic();
    replaceWithFade(1.0f, StageSelect::createScene());
}

void play::preloadRoom(int room) { stage_flow::preloadRoom(room); }

std::vector<std::string> play::roomPreloadList(int room) { return stage_flow::roomPreloadList(room); }
std::vector<std::string> play::roomBuildPictures(int room, const KeyReader& keys) {
    return stage_flow::roomBuildPictures(room, keys);
}
const std::vector<std::string>& play::roomCloseUpPictures(int room) { return stage_flow::roomCloseUpPictures(room); }

Scene* play::trueEndingScene() { return Prev_Ending::createScene(); }

Scene* play::stageSelectScene() { return StageSelect::createScene(); }
