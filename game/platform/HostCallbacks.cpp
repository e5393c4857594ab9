#include "platform/HostCallbacks.h"

#include "engine/core/Director.h"
#include "engine/services/Log.h"

namespace host_callbacks {

namespace {

// Slots 1 to 3; touched only on the engine's thread.
QuitAnswerReceiver* g_screens[4] = {};

bool validScreen(int screen) { return screen >= kTitleScreen && screen <= kPlayScreen; }

// A screen number the host made up: one line, then nothing.
bool knownHostScreen(const char* call, int screen) {
    if (validScreen(screen)) return true;
    ENGINE_LOGW("host", "%s for screen %d: no such screen; ignored", call, screen);
    return false;
}

PlaySceneReceiver* livePlayScene() { return dynamic_cast<PlaySceneReceiver*>(liveScreen(kPlayScreen)); }

}  // namespace

void registerScreen(int screen, QuitAnswerReceiver* receiver) {
    if (validScreen(screen)) g_screens[screen] = receiver;
}

void unregisterScreen(int screen, QuitAnswerReceiver* receiver) {
    if (validScreen(screen) && g_screens[screen] == receiver) g_screens[screen] = nullptr;
}

QuitAnswerReceiver* liveScreen(int screen) { return validScreen(screen) ? g_screens[screen] : nullptr; }

void addReward(int value) {
    if (PlaySceneReceiver* play = livePlayScene()) play->rewardAdCallback(value);
}

void intoStage() {
    if (PlaySceneReceiver* play = livePlayScene()) {
        play->intoStage();
        return;
    }
    ENGINE_LOGW("host", "IntoStage with no play scene live; ignored");
}

void endGame(int screen) {
    if (!knownHostScreen("EndGame", screen)) return;
    if (QuitAnswerReceiver* r = liveScreen(screen)) r->endGame();
}

void endGameCannel(int screen) {
    if (!knownHostScreen("EndGameCannel", screen)) return;
    if (QuitAnswerReceiver* r = liveScreen(screen)) r->endGameCannel();
}

// The screen is looked up when the posted call runs, so a screen that was
// left in between is not reached.
void postAddReward(int value) {
    engine::Director::getInstance()->post([value] { addReward(value); });
}

void postIntoStage() {
    engine::Director::getInstance()->post([] { intoStage(); });
}

void postEndGame(int screen) {
    engine::Director::getInstance()->post([screen] { endGame(screen); });
}

void postEndGameCannel(int screen) {
    engine::Director::getInstance()->post([screen] { endGameCannel(screen); });
}

}  // namespace host_callbacks
