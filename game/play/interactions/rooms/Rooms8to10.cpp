// Scripts of rooms 8 to 10.

#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

bool within(const BirdClass& hero, int x0, int x1, int y0, int y1) {
    return hero.gridX >= x0 && hero.gridX <= x1 && hero.gridY >= y0 && hero.gridY <= y1;
}

// Room 10: the heroine's weight on either scale; balanced, the exit opens.
void room10Landed(GamePlayScene& scene, BirdClass& hero) {
    auto& st = scene.stageState;
    if (within(hero, 2, 3, 5, 6)) {
        st[9] = 10;
        st[10] = 0;
    } else if (within(hero, 5, 6, 5, 6)) {
        st[10] = 10;
        st[9] = 0;
    } else {
        st[9] = 0;
        st[10] = 0;
    }
    if (scene.exitOpen != 0) return;
    if (st[1] + st[2] + st[3] + st[4] + st[9] != 11 || st[5] + st[6] + st[7] + st[8] + st[10] != 11) return;
    sound(scene, "crash09.wav");
    if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_4.png");
    if (Sprite* s = scene.roomSprites[1]) s->setOpacity(0);
    scene.exitOpen = 1;
    scene.moveCount = 0;
}

// Room 10: the open exit holds for one move and closes at the second.
void room10AfterMove(GamePlayScene& scene, BirdClass&) {
    if (scene.exitOpen != 1 || scene.clearStarted != 0) return;
    if (scene.moveCount == 1) {
        if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_5.png");
    } else if (scene.moveCount > 1) {
        if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_6.png");
        scene.exitOpen = 0;
        if (Sprite* s = scene.roomSprites[1]) s->setOpacity(255);
        sound(scene, "crash09.wav");
    }
}

}  // namespace

std::vector<RoomScript> scripts8to10() {
    RoomScript room10;
    room10.room = 10;
    room10.landed = room10Landed;
    room10.afterMove = room10AfterMove;
    return {room10};
}

}  // namespace play
