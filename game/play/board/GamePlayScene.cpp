/*
 * Opens rooms and keeps the two things that outlast a single visit: the current room index and the
 * pointer to the live play scene. The index sits outside the instance because a new scene already
 * reads it during its own init. The static storage helpers reach the scene only through the
 * pointer, so they also work while no scene lives.
 */
#include "play/board/GamePlayScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "play/board/BirdClass.h"
#include "play/board/RoomTable.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace {
GameModeTag g_gameModeTag = 0;
}  // namespace

GamePlayScene* GamePlayScene::gamePlaySceneInstance = nullptr;

GameModeTag GamePlayScene::getGameModeTag() { return g_gameModeTag; }

Scene* GamePlayScene::sceneWithGameModeTag(GameModeTag room) {
    const play::RoomInfo* info = play::roomInfo(room);
    // An unknown index leaves before an ad is asked for and before the stored index changes, so
    // the current room stays as it was.
    if (!info) {
        ENGINE_LOGW("play", "room %d does not exist; nothing opened", room);
        return nullptr;
    }
    switch (info->entryAd) {
        case play::EntryAd::None: break;
        case play::EntryAd::Interstitial: NativeManager::showAdInst(); break;
        case play::EntryAd::VideoFirst:
            if (storedInt(info->milestoneKey) == 0)
                NativeManager::showEndFullVideoAd();
            else
                NativeManager::showAdInst();
            break;
    }
    // The set-up reads the room index, so it is stored first.
    g_gameModeTag = room;
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    if (GamePlayScene* layer = GamePlayScene::create()) scene->addChild(layer, 0);
    return scene;
}

GamePlayScene* GamePlayScene::create() { return createWith(new GamePlayScene(), &GamePlayScene::init); }

GamePlayScene* GamePlayScene::sharedScene() { return gamePlaySceneInstance; }

GamePlayScene::~GamePlayScene() {
    host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, this);
    // A newer scene may have taken the pointer in its init while this one was still alive; the
    // comparison keeps that newer entry.
    if (gamePlaySceneInstance == this) gamePlaySceneInstance = nullptr;
}

void GamePlayScene::touchBool() { touchEnabled = true; }

void GamePlayScene::buttonPushedBool() { buttonsEnabled = true; }

void GamePlayScene::pushed_NULL() {}

int GamePlayScene::storedInt(const char* key) { return SavedDataHandler::sharedSavedDataHandler()->getStageCleaed(key); }

void GamePlayScene::storeInt(const char* key, int value) {
    SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(value, key);
    // What the rooms behind the doors show may follow the key: their
    // decode-ahead is worked out again at the start of the next frame.
    GamePlayScene* scene = gamePlaySceneInstance;
    // The value is already written at this point; these conditions only skip the decode-ahead.
    // Several keys stored in one frame share a single posted call, since decodeAheadDue stays set
    // until that call runs.
    if (!scene || !scene->isRunning() || scene->leavingScene || scene->clearStarted || scene->decodeAheadDue) return;
    scene->decodeAheadDue = true;
    Director::getInstance()->post([] {
        // The pointer is fetched again instead of captured, because the scene that posted the call
        // may be gone by the time it runs.
        GamePlayScene* s = gamePlaySceneInstance;
        if (!s || !s->decodeAheadDue) return;
        s->decodeAheadDue = false;
        if (s->isRunning() && !s->leavingScene && !s->clearStarted) play::decodeDoorsAhead(*s);
    });
}

unsigned GamePlayScene::playSound(const std::string& file) {
    if (!SavedDataHandler::sharedSavedDataHandler()->getSoundOnOff("sound")) return 0;
    return AudioEngine::get().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

int GamePlayScene::loadTextLines(const ValueVector& lines) {
    textLines = lines;
    return ++textLinesGeneration;
}

