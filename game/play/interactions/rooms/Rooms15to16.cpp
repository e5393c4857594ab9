// Scripts of rooms 15 and 16.

#include "engine/core/Action.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Room 15: three moves after the switch the way closes and the light goes.
void room15AfterMove(GamePlayScene& scene, BirdClass& hero) {
    if (scene.exitOpen != 1 || scene.clearStarted != 0) return;
    auto slot = [&scene](int k) { return scene.roomSprites[static_cast<std::size_t>(k)]; };
    if (scene.moveCount == 1) {
        if (Sprite* s = slot(7)) s->setTexture("sd12_5_3_2.png");
    } else if (scene.moveCount == 2) {
        if (Sprite* s = slot(7)) s->setTexture("sd12_5_3_1.png");
    } else if (scene.moveCount == 3) {
        scene.exitOpen = 0;
        if (hero.marker) hero.marker->runAction(FadeIn::create(1.0));
        for (int k : {9, 11})
            if (Sprite* s = slot(k)) s->runAction(FadeOut::create(1.0));
        scene.stageState[1] = 0;
        if (Sprite* s = slot(2)) s->setOpacity(255);
        if (Sprite* s = slot(3)) s->setOpacity(0);
        if (Sprite* s = slot(7)) {
            s->setOpacity(0);
            s->setTexture("sd12_5_3_3.png");
        }
        const int lamp = scene.stageState[4];
        if (Sprite* s = slot(5)) s->setTexture(lamp == 0 ? "g_s12_5d.png" : lamp == 1 ? "g_s12_5e.png" : "g_s12_5f.png");
        sound(scene, "crash09.wav");
    }
}

}  // namespace

std::vector<RoomScript> scripts15to16() {
    RoomScript room15;
    room15.room = 15;
    room15.afterMove = room15AfterMove;
    return {room15};
}

}  // namespace play
