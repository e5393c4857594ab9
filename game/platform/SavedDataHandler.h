#pragma once
// The only gateway to the key-value store. Every write is flushed at once.

#include "engine/core/Scene.h"

class SavedDataHandler : public engine::Layer {
public:
    static SavedDataHandler* sharedSavedDataHandler();

    // Integer under the key; 0 when never written.
    int getStageCleaed(const char* key);
    // Integer under the key; 1 when never written.
    int getLastStageNumbered(const char* key);
    // Both store the integer and flush.
    void changeStageCleared(int value, const char* key);
    void saveLastPlayedStageNumber(int value, const char* key);
    // The sound switch; on when never written.
    bool getSoundOnOff(const char* key);
    // Stores the opposite of getSoundOnOff and flushes.
    void changeSoundOnOff(const char* key);
};
