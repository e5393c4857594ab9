// The play scene's 0.5 s host poller and the host's answers it acts on.
// The answers arrive on the engine's thread (the host callbacks post them)
// and only store values; the poller shows the bought hint and the quit
// dialog.

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/items/QuitDialog.h"

void GamePlayScene::rewardAdCallback(int value) {
    rewardValue = value;
    rewardPending = value != 0;
}

void GamePlayScene::endGame() {
    // A confirmation nobody asked for, or one for a dialog already shown.
    if (quitPending != 1 || quit_dialog::isShown(this)) {
        ENGINE_LOGW("play", "quit confirmed with no request waiting; ignored");
        return;
    }
    quitConfirmed = true;
}

void GamePlayScene::endGameCannel() { quitPending = 0; }

void GamePlayScene::rewardAdUpdate(float) {
    if (rewardPending) {
        switch (rewardValue) {
            case 1: hintBtnPushedCallBack_01(); break;
            case 2: hintBtnPushedCallBack_02(); break;
            case 3: hintBtnPushedCallBack_03(); break;
            default: break;
        }
        rewardPending = false;
    } else if (clearStarted == 0 && !leavingScene) {
        // A clear, a leaving fade or an ending keeps the HUD shut.
        buttonsEnabled = true;
    }
    if (quitConfirmed) {
        quitConfirmed = false;
        showQuitDialog();
    }
}

void GamePlayScene::showQuitDialog() {
    quit_dialog::show(this, play::kQuitDialogZ,
                      {[this](engine::Ref*) { pressedYesBtn(); }, [this](engine::Ref*) { pressedNoBtn(); },
                       [this](engine::Ref*) { pushed_NULL(); }});
}
