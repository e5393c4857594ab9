// Script of room 17: torches blown out and winds shown by where the heroine
// stands under the fans.

#include "engine/core/ParticleSystem.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

constexpr int kBurning = 2;

// Torch k (1 to 3): its state is stageState[5 + k], its picture
// roomSprites[11 + k], its fire roomParticles[k].
void blowOut(GamePlayScene& scene, int k) {
    GamePlayScene* owner = &scene;
    scene.touchEnabled = false;
    runSteps(scene, {wait(0.3), step([owner, k] {
                         if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)])
                             fire->setAngle(-90);
                         owner->touchEnabled = true;
                     }),
                     wait(0.3), step([owner, k] {
                         if (Sprite* torch = owner->roomSprites[static_cast<std::size_t>(11 + k)])
                             torch->setTexture("g_z_43.png");
                         if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)]) {
                             fire->setLife(0);
                             fire->setLifeVar(0);
                             fire->setAngle(100);
                         }
                         owner->stageState[static_cast<std::size_t>(5 + k)] = 1;
                         owner->touchEnabled = true;
                     })});
}

void wind(GamePlayScene& scene, int particle, float life, float lifeVar, int z) {
    if (ParticleSystem* p = scene.roomParticles[static_cast<std::size_t>(particle)]) {
        p->setLife(life);
        p->setLifeVar(lifeVar);
        p->setLocalZOrder(z);
    }
}

void room17Landed(GamePlayScene& scene, BirdClass& hero) {
    const int x = hero.gridX, y = hero.gridY;
    if (y != 5 && y != 6) return;
    const bool odd = x % 2 == 1;
    auto& st = scene.stageState;
    if (odd) {
        if (scene.ductSetup == 0) {
            if (st[6] == kBurning)
                blowOut(scene, 1);
            else if (st[8] == kBurning)
                blowOut(scene, 3);
        } else if (st[7] == kBurning) {
            blowOut(scene, 2);
        }
    }
    if (scene.ductSetup == 0) {
        if (x == 2) wind(scene, 4, 0.2f, 0.5f, 15);
        if (x == 6) wind(scene, 6, 0.2f, 0.5f, 15);
        if (odd) {
            wind(scene, 4, 0.9f, 0.3f, 22);
            wind(scene, 6, 0.9f, 0.3f, 22);
        }
    } else {
        if (x == 4) wind(scene, 5, 0.2f, 0.5f, 15);
        if (odd) wind(scene, 5, 0.9f, 0.3f, 22);
    }
}

}  // namespace

std::vector<RoomScript> scripts17() {
    RoomScript room17;
    room17.room = 17;
    room17.landed = room17Landed;
    return {room17};
}

}  // namespace play
