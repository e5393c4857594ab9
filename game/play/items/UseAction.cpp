// The use-or-examine action of an open close-up, and the panel buttons: the
// room's own handlers come from its room-script entry.

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/RoomScripts.h"

void GamePlayScene::button_pushed_item() {
    if (!touchEnabled) return;
    // Removed before the room's handler runs, because a handler may open a new close-up under the
    // same tag, as room 5's box does. A room without a use action just has its close-up closed.
    removeChildByTag(play::kCloseUpTag);
    const play::RoomScript& script = play::roomScript(getGameModeTag());
    if (script.useAction) script.useAction(*this);
}

namespace {
// Passes the press to the handler stored in the scene, or drops it when none is set. Touch is not
// tested here, so a handler that needs the gate must test it itself.
void pushPanelButton(GamePlayScene& scene, int button) {
    if (scene.openPanelPushed) scene.openPanelPushed(scene, button);
}
}  // namespace

// Buttons count from 1: button_pushed_07 passes 7, not an index of 6.
void GamePlayScene::button_pushed_01() { pushPanelButton(*this, 1); }
void GamePlayScene::button_pushed_02() { pushPanelButton(*this, 2); }
void GamePlayScene::button_pushed_03() { pushPanelButton(*this, 3); }
void GamePlayScene::button_pushed_04() { pushPanelButton(*this, 4); }
void GamePlayScene::button_pushed_05() { pushPanelButton(*this, 5); }
void GamePlayScene::button_pushed_06() { pushPanelButton(*this, 6); }
void GamePlayScene::button_pushed_07() { pushPanelButton(*this, 7); }
void GamePlayScene::button_pushed_08() { pushPanelButton(*this, 8); }
void GamePlayScene::button_pushed_09() { pushPanelButton(*this, 9); }
