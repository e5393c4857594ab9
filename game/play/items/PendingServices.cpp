// Stand-in for the use action, which the play scene already calls. It logs
// what was asked and changes nothing.

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"

void GamePlayScene::button_pushed_item() {
    if (!touchEnabled) return;
    ENGINE_LOGI("play", "use action asked for in room %d; not available yet", getGameModeTag());
}
