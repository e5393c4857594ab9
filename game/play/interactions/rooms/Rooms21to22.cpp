// Scripts of rooms 21 and 22.

#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

constexpr int kDone = 4;

// Room 21: the stairs sequence (3, 4), (6, 4), (2, 2) opens the exit; the
// secret sequence (2, 3), (4, 3), (3, 5), (5, 5) finds the hidden button.
void room21Landed(GamePlayScene& scene, BirdClass& hero) {
    const int x = hero.gridX, y = hero.gridY;
    if (x < 2 || x > 6 || y == 1 || y == 6 || scene.lastDragMoved != 1) return;
    if (Sprite* mark = scene.roomSprites[3]) {
        if (hero.sprite) mark->setPosition(hero.sprite->getPosition() + Vec2(45, 80));
        if (scene.stageState[10] == kDone) mark->setOpacity(0);
    }
    if (scene.stageState[10] != kDone) sound(scene, "sound04.mp3");

    int& stairs = scene.stageState[10];
    if (stairs != kDone) {
        if (x == 3 && y == 4) {
            stairs = 1;
        } else if (x == 6 && y == 4 && stairs == 1) {
            stairs = 2;
        } else if (x == 2 && y == 2 && stairs == 2) {
            stairs = kDone;
            scene.exitOpen = 1;
            GamePlayScene::storeInt("stage_20_stairs", 1);
            if (Sprite* s = scene.roomSprites[2]) s->setOpacity(255);
            sound(scene, "crash09.wav");
        } else {
            stairs = 0;
        }
    }
    sound(scene, "sound04.mp3");

    if (GamePlayScene::storedInt("stage_20_secretBtn") != 0) return;
    int& secret = scene.stageState[11];
    if (secret == kDone) return;
    if (x == 2 && y == 3) {
        secret = 1;
    } else if (x == 4 && y == 3 && secret == 1) {
        secret = 2;
    } else if (x == 3 && y == 5 && secret == 2) {
        secret = 3;
    } else if (x == 5 && y == 5 && secret == 3) {
        secret = kDone;
        GamePlayScene::storeInt("stage_20_secretBtn", 1);
        if (Sprite* s = scene.roomSprites[5]) s->setOpacity(255);
        sound(scene, "kachi31.wav");
    } else {
        secret = 0;
    }
}

}  // namespace

std::vector<RoomScript> scripts21to22() {
    RoomScript room21;
    room21.room = 21;
    room21.landed = room21Landed;
    return {room21};
}

}  // namespace play
