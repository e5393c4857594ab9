// The end of a drag: the piece snaps to the nearest cell of its free run,
// the move is counted, the heroine's landing sound plays, the grid and the
// piece's cell and draw order follow; then the heroine's cell rules, the
// exits and doors, and the move puzzles.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "platform/SavedDataHandler.h"
#include "play/board/BirdClass.h"
#include "play/board/Dragging.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/ExitsAndDoors.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace {

struct Cell {
    int x, y;
};

// The floors with a sound of their own.
struct SpecialFloor {
    int room;
    std::initializer_list<Cell> cells;
};
const SpecialFloor kSpecialFloors[] = {
    {11, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 3}, {5, 3}}},
    {31, {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {6, 4}}},
    {33, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
};

// Gives false for a room without a row in the table. dragEnd uses it as well as landingFor, so a
// changed cell list affects both the sound and the landing state.
bool onSpecialFloor(int room, int x, int y) {
    for (const SpecialFloor& f : kSpecialFloors) {
        if (f.room != room) continue;
        for (const Cell& c : f.cells)
            if (c.x == x && c.y == y) return true;
    }
    return false;
}

enum class When { EntryFourOrFive, WaterDrained, SpecialFloor, Always };
constexpr int kUnchanged = -1;

// Both room ends are included. `rearm` is the seconds until stepSoundArmed is set again, and
// `stateAfter` goes into landingSoundState unless it is kUnchanged.
struct LandingRow {
    int roomFrom, roomTo;
    When when;
    const char* sound;
    double rearm;
    int stateAfter;
};
// The first row that fits is used; the last one fits every room.
const LandingRow kLandings[] = {
    {42, 42, When::EntryFourOrFive, "snow-seize1.mp3", 0.3, kUnchanged},
    {11, 11, When::SpecialFloor, "snow-seize1.mp3", 0.3, 0},
    {11, 11, When::Always, "mudai.mp3", 0.5, 2},
    {31, 31, When::WaterDrained, "mudai.mp3", 0.5, 2},
    {31, 31, When::SpecialFloor, "water01.mp3", 0.5, 0},
    {31, 31, When::Always, "mudai.mp3", 0.5, 2},
    {32, 32, When::WaterDrained, "mudai.mp3", 0.5, kUnchanged},
    {32, 32, When::Always, "water01.mp3", 0.5, kUnchanged},
    {33, 33, When::WaterDrained, "mudai.mp3", 0.5, kUnchanged},
    {33, 33, When::SpecialFloor, "water01.mp3", 0.5, 0},
    {33, 33, When::Always, "mudai.mp3", 0.5, 2},
    {35, 39, When::Always, "dash-in-room1_2.mp3", 0.5, kUnchanged},
    {0, 45, When::Always, "mudai.mp3", 0.5, kUnchanged},
};

// The order of rows decides. In room 31 a stage21_water of 2 picks "mudai.mp3" even on a special
// cell; otherwise (3, 3) gives "water01.mp3" and state 0, and an unlisted cell gives "mudai.mp3"
// and state 2.
const LandingRow& landingFor(int room, int x, int y) {
    for (const LandingRow& r : kLandings) {
        if (room < r.roomFrom || room > r.roomTo) continue;
        switch (r.when) {
            case When::EntryFourOrFive: {
                const int entry = GamePlayScene::storedInt("stage_move_bool");
                if (entry == 4 || entry == 5) return r;
                break;
            }
            case When::WaterDrained:
                if (GamePlayScene::storedInt("stage21_water") == 2) return r;
                break;
            case When::SpecialFloor:
                if (onSpecialFloor(room, x, y)) return r;
                break;
            case When::Always: return r;
        }
    }
    // Reached by room numbers outside 0 to 45, which get the same row as an ordinary room.
    return kLandings[std::size(kLandings) - 1];
}

void landingSound(GamePlayScene& scene, int room, int x, int y) {
    if (!SavedDataHandler::sharedSavedDataHandler()->getSoundOnOff("sound")) return;
    // While the timer hasn't rearmed the sound, quick moves stay silent, except in state 1, which
    // lets the first step onto a special floor be heard at once.
    if (!scene.stepSoundArmed && scene.landingSoundState != 1) return;
    scene.stepSoundArmed = false;
    const LandingRow& row = landingFor(room, x, y);
    GamePlayScene* owner = &scene;
    play::runSteps(scene, {play::wait(row.rearm), play::step([owner] { owner->stepSoundArmed = true; })});
    // The last landing sound is cut off so that two don't overlap.
    if (scene.stepSoundId != 0) AudioEngine::get().stopEffect(scene.stepSoundId);
    scene.stepSoundId = scene.playSound(row.sound);
    if (row.stateAfter != kUnchanged) scene.landingSoundState = row.stateAfter;
    scene.touchDirection = 0;
}

int roundCell(float v) {
    const float r = engine::roundHalfAway(play::clampPoint(v));
    return static_cast<int>(r);
}

}  // namespace

void GamePlayScene::dragEnd() {
    BirdClass* piece = draggedPiece;
    if (!piece || !piece->sprite) return;
    Sprite* s = piece->sprite;
    const int kind = s->getTag();
    const int room = getGameModeTag();
    const int w = play::footprintWidth(kind), h = play::footprintHeight(kind);

    // 1. Snap to the nearest cell, held on the board and within the run the
    //    piece's own cell has on the axis it was dragged along.
    int axis = dragAxis;
    dragAxis = 0;
    // Rounds to the nearest column: a piece at 200 gives 195 / 90 = 2.17, so column 3, whose left
    // edge is at 185. The row uses 372 while row 2 rests at 360, so a piece must be 57 points
    // above row 2 to count as row 3, but only 33 below it to count as row 1.
    int x = roundCell((s->getPositionX() - 5) / 90) + 1;
    int y = roundCell((s->getPositionY() - 372) / 90) + 2;
    const int ownX = play::clampToBoard(piece->gridX, w), ownY = play::clampToBoard(piece->gridY, h);
    // With no recorded axis, the one on which the cell differs is taken, x before y. The other
    // coordinate then stays at the piece's own cell, so a move is never diagonal.
    if (axis == 0) axis = x != ownX ? 1 : (y != ownY ? 2 : 0);
    if (axis == 1) {
        const play::Run run = play::freeRun(*this, kind, ownX, ownY, 1);
        // The run counts the piece's own cell, hence the - 1: from column 3 with low 2 and high 1,
        // x is held to 2 or 3.
        x = std::clamp(x, ownX - (run.low - 1), ownX + (run.high - 1));
        y = ownY;
    } else if (axis == 2) {
        const play::Run run = play::freeRun(*this, kind, ownX, ownY, 2);
        y = std::clamp(y, ownY - (run.low - 1), ownY + (run.high - 1));
        x = ownX;
    } else {
        x = ownX;
        y = ownY;
    }
    s->setPosition(90.0f * float(x - 1) + 5, 90.0f * float(y) + 180);

    const play::RoomScript& script = play::roomScript(room);
    // 2. and 3. The move is counted when it changed cell.
    if (piece->gridX == x && piece->gridY == y) {
        // gridX, gridY and the grid still hold the old cell until step 5, so `moved` and `counted`
        // run before they change, though the sprite has already snapped.
        lastDragMoved = 0;
    } else if (clearStarted != 1) {
        ++moveCount;
        lastDragMoved = 1;
        // State 2 is left by landing on ordinary floor. Changing it to 1 must come before
        // landingSound, which lets state 1 through even when the sound isn't armed.
        if (onSpecialFloor(room, x, y) && landingSoundState == 2) landingSoundState = 1;
        if (kind == play::kPlayerTag) landingSound(*this, room, x, y);
        if (script.moved) script.moved(*this);
    }
    // 4.
    if (script.counted) script.counted(*this);

    // 5. The grid.
    lastDragX = static_cast<int>(std::trunc(s->getPositionX()));
    lastDragY = static_cast<int>(std::trunc(s->getPositionY()));
    // The whole old footprint is cleared before the new one is marked, because they can overlap: a
    // piece two wide going from column 2 to 3 keeps column 3, which clearing afterwards would
    // wipe.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) setGridCell(piece->gridX + i, piece->gridY + j, 0);
    piece->gridX = x;
    piece->gridY = y;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) setGridCell(x + i, y + j, 1);
    // A lower row is drawn in front: row 1 gets 21, row 5 gets 17.
    if (kind == play::kPlayerTag || kind == play::kSquareBlockTag) piece->setLocalZOrder(22 - y);
    if (kind != play::kPlayerTag) {
        if (script.blockLanded) script.blockLanded(*this, *piece);
        return;
    }

    // 6. to 8. What the heroine's new cell does.
    if (script.landed) script.landed(*this, *piece);
    // Also runs when she was let go on the cell she came from, since lastDragMoved isn't tested
    // here.
    play::exitAndDoorTests(*this, *piece);
    if (script.afterMove) script.afterMove(*this, *piece);
}
