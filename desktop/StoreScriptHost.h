#pragma once
// A script host whose set-key and expect-key go to the game's store, and
// whose open-room and expect-room go to the game's play scene.

#include <string>

#include "desktop/Script.h"
#include "engine/core/Director.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayScene.h"

namespace desktop {

class StoreScriptHost : public ScriptHost {
public:
    bool setKey(const std::string& key, int value) override {
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(value, key.c_str());
        return true;
    }
    bool storedKey(const std::string& key, int& value) override {
        value = SavedDataHandler::sharedSavedDataHandler()->getStageCleaed(key.c_str());
        return true;
    }
    // As the stair opens a room, without its fade: the room runs from the
    // next frame.
    bool openRoom(int room) override {
        engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
        if (!scene) return false;
        engine::Director::getInstance()->replaceScene(scene);
        return true;
    }
    int currentRoom() override {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!GamePlayScene::sharedScene() || !sceneHasClass(running, "GamePlayScene")) return -1;
        return GamePlayScene::getGameModeTag();
    }
};

}  // namespace desktop
