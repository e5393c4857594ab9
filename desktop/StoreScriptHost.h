#pragma once
// A script host whose set-key and expect-key go to the game's store.

#include <string>

#include "desktop/Script.h"
#include "platform/SavedDataHandler.h"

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
};

}  // namespace desktop
