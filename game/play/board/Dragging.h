#pragma once
// Board geometry shared by the drag steps and the drag end.

class GamePlayScene;

namespace play {

// Cells a piece of `kind` covers across and up (2 for wide and tall blocks).
int footprintWidth(int kind);
int footprintHeight(int kind);

// The free run of a piece on the axis (1 across, 2 up and down): `low` and
// `high` are the distances from its cells to the nearest blocked cell on
// each side, so 1 means it cannot move that way.
struct Run {
    int low = 0;
    int high = 0;
};
Run freeRun(const GamePlayScene& scene, int kind, int x, int y, int axis);

// Whether the heroine or a block covers cell (x, y).
bool pieceStandsOn(const GamePlayScene& scene, int x, int y);
// Opens cell (x, y) unless a piece stands on it: that cell opens when the
// piece's drag end takes it away.
void freeCell(GamePlayScene& scene, int x, int y);

// A column or row held on the board for a piece `extent` cells long.
int clampToBoard(int v, int extent);
// A coordinate in points held to a sane range.
float clampPoint(float v);

}  // namespace play
