// The play scene's 0.5 s host poller and the host's answers it acts on.
// The answers arrive on the engine's thread (the host callbacks post them)
// and only store values; the poller shows the bought hint and the quit
// dialog.

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/items/QuitDialog.h"

void GamePlayScene::rewardAdCallback(int value) {
    // An answer counts once per video asked for in this window; it names the
    // hint to show, which need not be the one asked for.
    if (value < 1 || value > 3) {
        ENGINE_LOGW("play", "reward %d names no hint; ignored", value);
        return;
    }
    if (askedHint == 0) {
        ENGINE_LOGW("play", "reward for hint %d with no video asked for; ignored", value);
        return;
    }
    askedHint = 0;
    rewardValue = value;
    rewardPending = true;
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
        rewardPending = false;
        if (!hintWindow || hintWindowOpen != 1) {
            ENGINE_LOGW("play", "reward for hint %d after its window closed; dropped", rewardValue);
        } else {
            switch (rewardValue) {
                case 1: hintBtnPushedCallBack_01(); break;
                case 2: hintBtnPushedCallBack_02(); break;
                case 3: hintBtnPushedCallBack_03(); break;
                default: break;
            }
        }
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
