// The back key asks the host to confirm quitting; the quit dialog's answers.

#include "engine/core/Director.h"
#include "platform/NativeManager.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

void GamePlayScene::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back || quitPending != 0) return;
    quitPending = 1;
    NativeManager::EndGame(host_callbacks::kPlayScreen);
}

void GamePlayScene::pressedYesBtn() { Director::getInstance()->end(); }

void GamePlayScene::pressedNoBtn() {
    playSound("cancel4.mp3");
    removeChildByTag(play::kQuitDialogTag);
    quitPending = 0;
}
