// Room 17's duct switch: either fans 1 and 3 turn or fan 2 alone, and the
// fans that start blow out the burning torches in their air stream.

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"

using namespace engine;

namespace {

// Values of the torch slots stageState[6] to stageState[8]. A torch goes from kBurning to kOut in
// blowOut, and no line here lights it again.
constexpr int kBurning = 2;
constexpr int kOut = 1;

// Fan k (1 to 3): picture roomSprites[2 + k], loop tag 609 + k, air stream
// roomParticles[3 + k].
void setFan(GamePlayScene& scene, int k, bool on) {
    // Fan 1 uses roomParticles[4], roomSprites[3] and tag 610. The air stream is set before the
    // picture is tested, so it follows the switch even when the fan has no sprite.
    if (ParticleSystem* air = scene.roomParticles[static_cast<std::size_t>(3 + k)]) {
        air->setLife(on ? 0.9f : 0);
        air->setLifeVar(on ? 0.3f : 0);
    }
    Sprite* fan = scene.roomSprites[static_cast<std::size_t>(2 + k)];
    if (!fan) return;
    const int tag = 609 + k;
    if (!on) {
        fan->stopActionByTag(tag);
        fan->stopAllActions();
        return;
    }
    // Three frames of 0.1 s make a cycle of 0.3 s. It repeats until setFan is called with `on`
    // false, which is why it carries the fan's tag.
    Animation a;
    a.frames = {"g_s17_1_1.png", "g_s17_1_2.png", "g_s17_1_3.png"};
    a.delayPerUnit = 0.1;
    a.loops = kRepeatForever;
    a.restoreOriginalFrame = true;
    if (Animate* turn = Animate::create(a)) {
        turn->setTag(tag);
        fan->runAction(turn);
    }
}

// Torch k (1 to 3): state stageState[5 + k], picture roomSprites[11 + k],
// fire roomParticles[k].
void blowOut(GamePlayScene& scene, int k) {
    // A torch in any other state is left alone, so switching the duct back and forth does not
    // replay the effect on one that is already out.
    if (scene.stageState[static_cast<std::size_t>(5 + k)] != kBurning) return;
    if (ParticleSystem* fire = scene.roomParticles[static_cast<std::size_t>(k)]) fire->setAngle(-90);
    GamePlayScene* owner = &scene;
    // Touch is shut at once and opens after 0.3 s, while the picture and the state change after
    // 0.6 s. Until then other code still reads the torch as kBurning.
    play::runSteps(scene, {play::step([owner] { owner->touchEnabled = false; }), play::wait(0.3),
                           play::step([owner] { owner->touchEnabled = true; }), play::wait(0.3),
                           play::step([owner, k] {
                               if (Sprite* torch = owner->roomSprites[static_cast<std::size_t>(11 + k)])
                                   torch->setTexture("g_z_43.png");
                               if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)]) {
                                   fire->setLife(0);
                                   fire->setLifeVar(0);
                                   // The angle goes from the -90 of the blown flame to 100 once
                                   // the fire has no life left.
                                   fire->setAngle(100);
                               }
                               owner->stageState[static_cast<std::size_t>(5 + k)] = kOut;
                               owner->touchEnabled = true;
                           })});
}

}  // namespace

void GamePlayScene::stage17_dact() {
    // ductSetup holds the current setup: 0 for fans 1 and 3, 1 for fan 2. A press at 0 therefore
    // starts fan 2 and blows at torch 2; the next press starts fans 1 and 3 and blows at torches 1
    // and 3.
    if (ductSetup == 0) {
        setFan(*this, 1, false);
        setFan(*this, 2, true);
        setFan(*this, 3, false);
        ductSetup = 1;
        blowOut(*this, 2);
        return;
    }
    setFan(*this, 1, true);
    setFan(*this, 2, false);
    setFan(*this, 3, true);
    ductSetup = 0;
    blowOut(*this, 1);
    blowOut(*this, 3);
}
