// Stand-ins for the hint window and the tutorial, which the play scene
// already calls. Each logs what was asked and changes nothing.

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"

void GamePlayScene::startTutorial() {}

void GamePlayScene::pressHelpBtn() {
    // The clear shuts the HUD for good, whatever reopened the gate since.
    if (!buttonsEnabled || clearStarted == 1) return;
    ENGINE_LOGI("play", "hint window asked for in room %d; not available yet", getGameModeTag());
}

void GamePlayScene::hintBtnPushedCallBack_01() { ENGINE_LOGI("play", "hint 1 page asked for; not available yet"); }
void GamePlayScene::hintBtnPushedCallBack_02() { ENGINE_LOGI("play", "hint 2 page asked for; not available yet"); }
void GamePlayScene::hintBtnPushedCallBack_03() { ENGINE_LOGI("play", "hint 3 page asked for; not available yet"); }

