// Scripts of rooms 0 to 4. Rooms 1, 2 and 3 handle their close-ups in their
// own cases.

#include "engine/core/Action.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Room 1: the gap in row 5 moves on by one place at each counted move.
void room1Moved(GamePlayScene& scene) {
    int& phase = scene.stageState[4];
    if (phase != 0) phase = phase % 4 + 1;
}

struct GapRule {
    int phase;
    int heroX;      // her column in row 5 that advances the phase instead
    int nextPhase;
    float gapX;     // the gap's place, from the window's centre
    int openX;      // the open cell of (5, 5), (6, 5), (7, 5)
};
constexpr GapRule kGapRules[] = {
    {2, 6, 1, 270, 7},
    {3, 7, 2, 180, 6},
    {4, 6, 3, 90, 5},
    {1, 5, 4, 180, 6},
};

void room1AfterMove(GamePlayScene& scene, BirdClass& hero) {
    for (const GapRule& r : kGapRules) {
        if (scene.stageState[4] != r.phase) continue;
        if (hero.gridX == r.heroX && hero.gridY == 5) {
            scene.stageState[4] = r.nextPhase;
            return;
        }
        if (Sprite* gap = scene.roomSprites[8]) {
            gap->stopAllActions();
            gap->runAction(MoveTo::create(0.2, Vec2(scene.winSize.width / 2 + r.gapX, scene.winSize.height / 2 + 140)));
        }
        for (int x = 5; x <= 7; ++x) scene.setGridCell(x, 5, x == r.openX ? 0 : 1);
        return;
    }
}

// Room 2: the collectible on (1, 2).
void room2Landed(GamePlayScene& scene, BirdClass& hero) {
    if (hero.gridX != 1 || hero.gridY != 2 || scene.stageState[3] != 0) return;
    scene.stageState[3] = 1;
    const float w = scene.winSize.width, h = scene.winSize.height;
    collectible(scene, {Vec2(w / 2 - 270, h / 2 + 20), Vec2(w / 2 - 270, h / 2 + 120), 2, 101, "collection_03"});
}

// Room 2: after the switch the exit stays open for one move; the second
// move closes it (the exit test runs first, so the closing move still
// clears the room when it lands on the exit).
void room2AfterMove(GamePlayScene& scene, BirdClass&) {
    if (scene.stageState[4] != 1 || scene.clearStarted != 0) return;
    if (scene.moveCount == 1) {
        if (Sprite* s = scene.roomSprites[6]) s->setTexture("g_z_on2.png");
    } else if (scene.moveCount > 1) {
        if (Sprite* s = scene.roomSprites[6]) s->setTexture("g_z_on1.png");
        scene.exitOpen = 0;
        scene.stageState[4] = 0;
        if (Sprite* s = scene.roomSprites[7]) s->setOpacity(255);
        sound(scene, "crash09.wav");
    }
}

}  // namespace

std::vector<RoomScript> scripts0to4() {
    RoomScript room1;
    room1.room = 1;
    room1.dismissesCloseUp = false;
    room1.moved = room1Moved;
    room1.afterMove = room1AfterMove;
    RoomScript room2;
    room2.room = 2;
    room2.dismissesCloseUp = false;
    room2.landed = room2Landed;
    room2.afterMove = room2AfterMove;
    RoomScript room3;
    room3.room = 3;
    room3.dismissesCloseUp = false;
    return {room1, room2, room3};
}

}  // namespace play
