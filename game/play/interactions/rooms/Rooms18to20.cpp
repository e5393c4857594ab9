// Scripts of rooms 18 to 20.

#include "engine/core/Action.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

constexpr int kMoveLimit = 64;

// Room 18: past 64 moves the collectible is carried away.
void room18Counted(GamePlayScene& scene) {
    if (scene.stageState[7] != 0 || scene.moveCount <= kMoveLimit) return;
    scene.stageState[7] = 2;
    Sprite* s = scene.roomSprites[11];
    if (!s) return;
    const float w = scene.winSize.width, h = scene.winSize.height;
    s->setLocalZOrder(3);
    s->setTexture("g_s18_7_2.png");
    s->runAction(Sequence::create(Spawn::create(MoveTo::create(0.3, Vec2(w / 2 - 180, h / 2 + 140)),
                                                ScaleTo::create(0, 0.9f)),
                                  DelayTime::create(1.0), MoveTo::create(30, Vec2(w / 2 - 140, h / 2 + 300))));
}

// Room 18: four step cells in order open the way; the marker follows her.
void room18Landed(GamePlayScene& scene, BirdClass& hero) {
    const int x = hero.gridX, y = hero.gridY;
    int& steps = scene.stageState[10];
    Sprite* marker = scene.roomSprites[15];
    const Vec2 corner = hero.sprite ? hero.sprite->getPosition() : Vec2();
    if (steps == 4) {
        if (x == 2 && y == 7 && scene.stageState[7] == 0 && scene.moveCount <= kMoveLimit) {
            scene.stageState[7] = 1;
            if (Sprite* s = scene.roomSprites[11]) s->setOpacity(0);
            collectible(scene, {corner + Vec2(45, 60), corner + Vec2(45, 160), 2, 101, "collection_18"});
        }
        return;
    }
    const bool stepCell = (x == 1 && y == 6) || (x == 5 && y == 2) || (x == 3 && y == 4) || (x == 1 && y == 2);
    if (!stepCell) {
        if (marker) marker->setOpacity(0);
        return;
    }
    if (scene.lastDragMoved == 1) {
        if (x == 1 && y == 6) {
            steps = 1;
        } else if (x == 5 && y == 2) {
            steps = steps == 1 ? 2 : 0;
        } else if (x == 3 && y == 4) {
            steps = steps == 2 ? 3 : 0;
        } else if (steps == 3) {
            steps = 4;
            sound(scene, "goro03.mp3");
            if (Sprite* s = scene.roomSprites[13]) s->runAction(MoveBy::create(1.5, Vec2(-200, 0)));
            if (marker) marker->setOpacity(0);
            scene.setGridCell(1, 7, 0);
            GamePlayScene* owner = &scene;
            runSteps(scene, {wait(1.0), step([owner] {
                                 if (Sprite* m = owner->roomSprites[15]) m->setOpacity(0);
                             })});
        } else {
            steps = 0;
        }
        sound(scene, "sound04.mp3");
    }
    if (marker) {
        marker->setOpacity(255);
        marker->setPosition(corner + Vec2(45, 80));
    }
}

}  // namespace

std::vector<RoomScript> scripts18to20() {
    RoomScript room18;
    room18.room = 18;
    room18.counted = room18Counted;
    room18.landed = room18Landed;
    return {room18};
}

}  // namespace play
