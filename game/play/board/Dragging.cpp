// Dragging along a row or column: the picture follows the finger on one
// axis and stops 2 points past the last free cell before the nearest
// blocked one; the heroine turns the way she walks. Only the picture moves:
// the piece keeps its cell until the drag end.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/services/Log.h"
#include "play/board/BirdClass.h"
#include "play/board/Dragging.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace play {

int footprintWidth(int kind) { return kind == kWideBlockTag ? 2 : 1; }
int footprintHeight(int kind) { return kind == kTallBlockTag ? 2 : 1; }

Run freeRun(const GamePlayScene& scene, int kind, int x, int y, int axis) {
    const int w = footprintWidth(kind), h = footprintHeight(kind);
    auto blocked = [&](int cx, int cy) {
        // A lane is blocked where any cell the piece covers across it is.
        if (axis == 1) {
            for (int lane = y; lane < y + h; ++lane)
                if (scene.gridAt(cx, lane) != 0) return true;
        } else {
            for (int lane = x; lane < x + w; ++lane)
                if (scene.gridAt(lane, cy) != 0) return true;
        }
        return false;
    };
    Run run{1, 1};
    if (axis == 1) {
        while (run.low < kGridSize && !blocked(x - run.low, y)) ++run.low;
        while (run.high < kGridSize && !blocked(x + w - 1 + run.high, y)) ++run.high;
    } else {
        while (run.low < kGridSize && !blocked(x, y - run.low)) ++run.low;
        while (run.high < kGridSize && !blocked(x, y + h - 1 + run.high)) ++run.high;
    }
    return run;
}

bool pieceStandsOn(const GamePlayScene& scene, int x, int y) {
    for (const BirdClass* piece : scene.boardPieces) {
        const int kind = piece->kind();
        if (kind != kPlayerTag && kind != kSquareBlockTag && kind != kWideBlockTag && kind != kTallBlockTag) continue;
        if (x >= piece->gridX && x < piece->gridX + footprintWidth(kind) && y >= piece->gridY &&
            y < piece->gridY + footprintHeight(kind))
            return true;
    }
    return false;
}

void freeCell(GamePlayScene& scene, int x, int y) {
    if (!pieceStandsOn(scene, x, y)) scene.setGridCell(x, y, 0);
}

int clampToBoard(int v, int extent) { return std::clamp(v, 1, 8 - extent); }

float clampPoint(float v) {
    // Far outside the window is as good as its edge, and keeps the whole
    // points below within int.
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -100000.0f, 100000.0f);
}

}  // namespace play

namespace {

struct CellRange {
    int x0, x1, y0, y1;
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct CellWrite {
    int x, y, value;
};

struct SlotZ {
    int slot, z;
};

// The room rules that run at every drag step of the heroine, by her cell,
// before her limits are found.
struct DragHook {
    int room;
    CellRange heroine;
    std::initializer_list<CellWrite> cells;
    std::initializer_list<SlotZ> slots;
};

const DragHook kDragHooks[] = {
    {9, {3, 4, 1, 4}, {{3, 5, 1}, {4, 5, 1}}, {{3, 2}, {11, 3}}},
    {9, {2, 2, 5, 5}, {{3, 5, 0}, {4, 5, 0}}, {{3, 18}, {11, 19}}},
    {9, {2, 2, 1, 3}, {}, {{3, 2}, {11, 3}}},
    {12, {3, 7, 1, 1}, {{2, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {3, 5, 0}}, {}},
    {12, {2, 2, 2, 2}, {{1, 2, 1}, {2, 1, 1}, {3, 2, 1}, {3, 3, 1}, {3, 4, 1}, {3, 5, 1}}, {}},
    {12, {1, 1, 1, 1}, {{2, 2, 1}, {2, 1, 0}}, {}},
    {12,
     {1, 1, 3, 4},
     {{2, 1, 1}, {3, 2, 1}, {3, 3, 1}, {3, 4, 1}, {3, 5, 1}, {1, 2, 0}, {2, 2, 0}, {2, 3, 0}, {2, 4, 0}, {2, 5, 0}},
     {}},
    {42, {1, 1, 4, 6}, {{2, 3, 1}, {2, 4, 0}}, {{3, 22}}},
    {42, {1, 1, 1, 3}, {{2, 4, 1}, {2, 3, 0}}, {{3, 18}}},
};

void runDragHooks(GamePlayScene& scene, const BirdClass& hero) {
    const int room = GamePlayScene::getGameModeTag();
    for (const DragHook& h : kDragHooks) {
        if (h.room != room || !h.heroine.holds(hero.gridX, hero.gridY)) continue;
        for (const CellWrite& c : h.cells) scene.setGridCell(c.x, c.y, c.value);
        for (const SlotZ& s : h.slots)
            if (Sprite* sprite = scene.roomSprites[static_cast<std::size_t>(s.slot)]) sprite->setLocalZOrder(s.z);
    }
}

bool enlarged(int state) { return state >= 11 && state <= 16; }

// The picture's coordinate on the dragged axis, held inside the free run:
// past the last free cell it stops 2 points beyond it. The run is measured
// from the piece's own cell, so a picture left off the grid cannot carry
// the piece beyond it.
float limited(const GamePlayScene& scene, const BirdClass& piece, int axis, float p) {
    const int kind = piece.kind();
    if (kind != play::kPlayerTag && kind != play::kSquareBlockTag && kind != play::kWideBlockTag &&
        kind != play::kTallBlockTag)
        return p;
    const int x = play::clampToBoard(piece.gridX, play::footprintWidth(kind));
    const int y = play::clampToBoard(piece.gridY, play::footprintHeight(kind));
    const play::Run run = play::freeRun(scene, kind, x, y, axis);
    const Vec2 corner = BirdClass::cornerFor(kind, x, y);
    const float base = axis == 1 ? corner.x : corner.y;
    const float low = base - 90.0f * float(run.low - 1);
    const float high = base + 90.0f * float(run.high - 1);
    if (p < low) return low - 2;
    if (p > high) return high + 2;
    return p;
}

}  // namespace

void GamePlayScene::moveBlock_X(const Vec2& point) {
    if (clearStarted == 1 || !draggedPiece) return;
    touchKind = 0;
    if (!touchEnabled || enlarged(itemSelectState)) return;
    Sprite* s = draggedPiece->sprite;
    if (!s) return;
    const float p = play::clampPoint(point.x - grabOffset.x);
    s->setPosition(p, dragStartPos.y);

    if (s->getTag() == play::kPlayerTag) {
        const int d = static_cast<int>(std::trunc(float(lastDragX) - p));
        if (d < 0 && playerFacing != 1) {
            draggedPiece->animation_right();
            s->setFlippedX(true);
            playerFacing = 1;
        } else if (d > 0 && playerFacing != 2) {
            draggedPiece->animation_left();
            s->setFlippedX(false);
            playerFacing = 2;
        }
        lastDragX = static_cast<int>(std::trunc(p));
        runDragHooks(*this, *draggedPiece);
    }
    s->setPosition(limited(*this, *draggedPiece, 1, p), dragStartPos.y);
    dragAxis = 1;
}

void GamePlayScene::moveBlock_Y(const Vec2& point) {
    if (clearStarted == 1 || !draggedPiece) return;
    touchKind = 0;
    if (!touchEnabled || enlarged(itemSelectState)) return;
    Sprite* s = draggedPiece->sprite;
    if (!s) return;
    const float p = play::clampPoint(point.y - grabOffset.y);
    s->setPosition(dragStartPos.x, p);

    if (s->getTag() == play::kPlayerTag) {
        const int d = static_cast<int>(std::trunc(float(lastDragY) - p));
        if (d < 0 && playerFacing != 3) {
            draggedPiece->animation_up();
            s->setFlippedX(false);
            playerFacing = 3;
        } else if (d > 0 && playerFacing != 4) {
            draggedPiece->animation_down();
            s->setFlippedX(false);
            playerFacing = 4;
        }
        lastDragY = static_cast<int>(std::trunc(p));
        // Room 9's two cells in row 5 hold her against vertical moves.
        if (getGameModeTag() == 9 && draggedPiece->gridY == 5 &&
            (draggedPiece->gridX == 3 || draggedPiece->gridX == 4)) {
            s->setPosition(dragStartPos);
            return;
        }
        runDragHooks(*this, *draggedPiece);
    }
    s->setPosition(dragStartPos.x, limited(*this, *draggedPiece, 2, p));
    dragAxis = 2;
}

int GamePlayScene::gridAt(int x, int y) const {
    if (x < 0 || x >= play::kGridSize || y < 0 || y >= play::kGridSize) return 1;
    return collisionGrid[static_cast<std::size_t>(play::cell(x, y))];
}

void GamePlayScene::setGridCell(int x, int y, int value) {
    if (x < 0 || x >= play::kGridSize || y < 0 || y >= play::kGridSize) {
        ENGINE_LOGW("board", "cell (%d, %d) is off the grid; not written", x, y);
        return;
    }
    collisionGrid[static_cast<std::size_t>(play::cell(x, y))] = value;
}
