// Stand-in for the touch-release handler: it ends the touch (the dragged
// piece back where it was, the axis free again) and answers no object yet.

#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"

void GamePlayScene::moveBlockCancel(const engine::Vec2&) {
    if (draggedPiece && draggedPiece->sprite) draggedPiece->sprite->setPosition(dragStartPos);
    draggedPiece = nullptr;
    dragAxis = 0;
    touchKind = 0;
}
