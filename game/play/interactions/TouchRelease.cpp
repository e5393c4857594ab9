// The touch-release handler: the room's script for what the touch-down
// classified, then the shared tail (ladder spot, cart, drag end).

#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

void GamePlayScene::moveBlockCancel(const engine::Vec2&) {
    if (!touchEnabled || (itemSelectState >= 11 && itemSelectState <= 16)) return;
    BirdClass* hero = heroine();

    const play::RoomScript& script = play::roomScript(getGameModeTag());
    if (script.hasBlock) {
        if (script.dismissesCloseUp && play::dismissCloseUp(*this)) {
            touchKind = 0;
        } else if (script.taps && script.taps(*this, hero) == play::TapEnd::EndHandler) {
            return;
        }
    }

    if (touchKind == play::kLadderTouchKind) ladderSpotTouched();
    if (touchKind == play::kCartTouchKind) cartTouched();
    if (draggedPiece) dragEnd();
}
