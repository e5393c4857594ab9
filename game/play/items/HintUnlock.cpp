// A hint choice: an unlocked hint shows its pages at once, a locked one asks
// the host for a rewarded video. The host's answer is taken by
// rewardAdCallback (HostPoller.cpp) and shown by the poller.

#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "platform/NativeManager.h"
#include "play/board/GamePlayScene.h"
#include "play/items/HintTable.h"
#include "play/items/HintWindow.h"

using namespace engine;

void GamePlayScene::hintBtnPushed_01() { chooseHint(1); }
void GamePlayScene::hintBtnPushed_02() { chooseHint(2); }
void GamePlayScene::hintBtnPushed_03() { chooseHint(3); }

void GamePlayScene::chooseHint(int n) {
    if (!buttonsEnabled || !hintWindow || hintWindowOpen != 1) return;
    buttonsEnabled = false;
    unlockLevel(n);
    if (storedInt(hintKey.c_str()) != 0)
        showHintPages(n);
    else
        showRewardAd(n);
}

void GamePlayScene::showRewardAd(int n) {
    if (!hintWindow) return;
    Node* guard = hintWindow->getChildByTag(play::kHintTapGuardTag);
    if (!guard) return;
    // The guard is transparent already: its fade is the wait before asking.
    guard->stopActionByTag(play::kHintRequestAction);
    Action* request = Sequence::create(FadeOut::create(0.6), CallFunc::create([this, n, guard] {
                                           if (storedInt("cm_bool") != 0) {
                                               guard->removeFromParent();
                                               return;
                                           }
                                           // Set first: a host may answer within the call.
                                           askedHint = n;
                                           NativeManager::showRewardAd(n);
                                       }));
    request->setTag(play::kHintRequestAction);
    guard->runAction(request);
}
