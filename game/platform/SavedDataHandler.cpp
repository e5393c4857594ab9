/*
 * Keeps stage numbers and the sound switch in the key-value store through one shared object.
 * Callers choose the keys, and a null key is turned into an empty one before it reaches the store.
 */
#include "platform/SavedDataHandler.h"

#include "engine/services/KeyValueStore.h"

SavedDataHandler* SavedDataHandler::sharedSavedDataHandler() {
    // Made on first use and kept for the whole process; never in a scene.
    static SavedDataHandler* instance = [] {
        auto* h = new SavedDataHandler();
        h->init();
        return h;
    }();
    return instance;
}

int SavedDataHandler::getStageCleaed(const char* key) {
    return engine::KeyValueStore::instance().getIntegerForKey(key ? key : "", 0);
}

// A key never written reads as 1 here but as 0 in getStageCleaed, so the two are not
// interchangeable.
int SavedDataHandler::getLastStageNumbered(const char* key) {
    return engine::KeyValueStore::instance().getIntegerForKey(key ? key : "", 1);
}

void SavedDataHandler::changeStageCleared(int value, const char* key) {
    auto& store = engine::KeyValueStore::instance();
    store.setIntegerForKey(key ? key : "", value);
    store.flush();
}

void SavedDataHandler::saveLastPlayedStageNumber(int value, const char* key) { changeStageCleared(value, key); }

bool SavedDataHandler::getSoundOnOff(const char* key) {
    return engine::KeyValueStore::instance().getBoolForKey(key ? key : "", true);
}

void SavedDataHandler::changeSoundOnOff(const char* key) {
    auto& store = engine::KeyValueStore::instance();
    // An unwritten switch counts as on, so the first change stores false.
    store.setBoolForKey(key ? key : "", !getSoundOnOff(key));
    store.flush();
}
