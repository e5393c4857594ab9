// Scripts of rooms 41 and 42: the stove room (key niche, plate and stove,
// can place, match box) and the engine room (the cage and its knob, the key
// mechanism, the oil can, the water spot, the oil meter and the gear train
// with its lever and gate).

#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Both rooms keep their progress in these keys and use no stageState slot, so a handler sees a
// change as soon as another has stored it, even one made in the other room.
int stored(const char* key) { return GamePlayScene::storedInt(key); }
void store(const char* key, int v) { GamePlayScene::storeInt(key, v); }

// A particle system made into roomParticles[k] and added to the scene.
void addParticles(GamePlayScene& s, int k, const char* file, Vec2 at, int z) {
    ParticleSystem* p = ParticleSystem::create(file);
    // The slot is written before the null test, so a failed create leaves null there and not the
    // pointer of an earlier system.
    s.roomParticles[static_cast<std::size_t>(k)] = p;
    if (!p) return;
    p->resetSystem();
    p->setPosition(at);
    s.addChild(p, z);
}

// A wheel turn: the picture set to `first`, frames a and b alternated,
// `delay` a frame, `loops` times; it ends on `first` again.
FiniteTimeAction* wheelTurn(Sprite* sprite, const char* first, const char* a, const char* b, double delay,
                            unsigned loops) {
    Animation turn;
    turn.frames = {a, b};
    turn.delayPerUnit = delay;
    turn.loops = loops;
    Animate* animate = Animate::create(turn);
    // The callback holds the sprite as a plain pointer, so the action should be run by that same
    // sprite, as turnAfter does. Two frames a loop make 0.1 s and 7 loops last 1.4 s.
    return Sequence::create(CallFunc::create([sprite, first] { sprite->setTexture(first); }), animate);
}
void turnAfter(GamePlayScene& s, int k, double after, const char* first, const char* a, const char* b, double delay,
               unsigned loops) {
    Sprite* sprite = slot(s, k);
    if (!sprite) return;
    // `first` is set inside the sequence, so the old picture stays until `after` has passed.
    sprite->runAction(Sequence::create(DelayTime::create(after), wheelTurn(sprite, first, a, b, delay, loops)));
}

// --- room 41 -----------------------------------------------------------------------

// The can of water on the lit stove becomes hot water after 1.5 s.
void heat(GamePlayScene& scene) {
    GamePlayScene* owner = &scene;
    // The key goes from 4 to 1 in the step, not at the call. Both callers first make sure that the
    // stove is lit and that the can on it is the one with value 4.
    runLocked(scene, {wait(1.5), step([owner] {
                          setPicture(*owner, 5, "g_s22_9c.png");
                          store("stage_22_kan", 1);
                      })});
}

TapEnd room41Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 31 || kind > 34 || !hero) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    switch (kind) {
        case 31:
            if (dir != 1) break;
            // 0 means the key has not arrived, 1 that it lies here and 2 that it is taken.
            // releaseKey in room 42 writes the 1; the item given here starts the mechanism there.
            if (stored("stage_22_key") == 1) {
                hero->animation_hand_UP();
                setPicture(scene, 2, "g_s22_18.png");
                giveItem(scene, 101);
                store("stage_22_key", 2);
            } else {
                hero->animation_up();
            }
            break;
        case 32: {
            if (dir != 1) break;
            // 0 is the plate in place, 1 the plate carried off as item 102 and 2 the stove
            // burning. No branch here leaves 2, and at 1 a tap without item 102 does nothing.
            const int plate = stored("stage_22_plate");
            // This has to come before the plain test for 0, which would otherwise take the plate
            // even with item 128 selected.
            if (plate == 0 && selected(scene, 128)) {
                useUpSelected(scene);
                hero->animation_hand_UP();
                addParticles(scene, 1, "particle_texture_fire_2.plist", fromCentre(scene, 88, -10), 20);
                sound(scene, "fire00.wav");
                store("stage_22_plate", 2);
                setOpacity(scene, 3, 0);
                setPicture(scene, 4, "g_z_37.png");
                // Fire and water may come in either order: this covers the can already standing
                // there, and the can branch below covers the stove already lit.
                if (stored("stage_22_kan") == 4) heat(scene);
            } else if (plate == 0) {
                hero->animation_hand_UP();
                store("stage_22_plate", 1);
                setOpacity(scene, 3, 0);
                giveItem(scene, 102);
            } else if (plate == 1 && selected(scene, 102)) {
                useUpSelected(scene);
                hero->animation_hand_UP();
                store("stage_22_plate", 0);
                setOpacity(scene, 3, 255);
                sound(scene, "step07.wav");
            } else if (plate == 2) {
                hero->animation_hand_UP();
                sound(scene, "fire02.mp3");
            }
            break;
        }
        case 33: {
            if (dir == 0) break;
            const int kan = stored("stage_22_kan");
            struct Can {
                int item;
                const char* picture;
                int value;
            };
            // Item, picture and stored value for each can. The values must agree with kHeld below,
            // which maps them back: 163 is stored as 4 and kHeld[4] is 163. After heating the
            // value is 1, so the same can comes back as 157.
            static const Can kCans[4] = {{155, "g_s22_9d.png", 2},
                                         {156, "g_s22_9a.png", 3},
                                         {163, "g_s22_9b.png", 4},
                                         {157, "g_s22_9c.png", 1}};
            if (kan == 0) {
                for (const Can& c : kCans) {
                    if (!selected(scene, c.item)) continue;
                    useUpSelected(scene);
                    turnHeroine(scene, kHand);
                    showPicture(scene, 5, c.picture);
                    sound(scene, "step07.wav");
                    store("stage_22_kan", c.value);
                    if (c.item == 163 && stored("stage_22_plate") == 2) heat(scene);
                    return TapEnd::EndHandler;
                }
                // Reached when none of the four cans is selected, since a can put down has already
                // returned.
                turnHeroine(scene, kIdle);
                if (stored("stage_22_plate") == 2) sound(scene, "fire02.mp3");
            } else if (kan >= 1 && kan <= 4) {
                // Entry 0 is a filler that the test for 1 to 4 keeps from being read.
                static const int kHeld[5] = {0, 157, 155, 156, 163};
                turnHeroine(scene, kHand);
                setOpacity(scene, 5, 0);
                giveItem(scene, kHeld[kan]);
                store("stage_22_kan", 0);
            }
            break;
        }
        case 34: {
            if (dir != 1) break;
            // Three steps for three taps: the first changes the picture, the second gives item
            // 128, which lights the stove, and later ones find nothing.
            const int match = stored("stage_22_match");
            if (match == 0) {
                hero->animation_hand_UP();
                store("stage_22_match", 1);
                setPicture(scene, 6, "g_s22_19d.png");
                sound(scene, "step05.wav");
            } else if (match == 1) {
                hero->animation_hand_UP();
                store("stage_22_match", 2);
                giveItem(scene, 128);
                setPicture(scene, 6, "g_s22_19c.png");
            } else if (match == 2) {
                hero->animation_up();
            }
            break;
        }
        default: break;
    }
    return TapEnd::GoOn;
}

// --- room 42: the gear train ---------------------------------------------------------

constexpr const char* kGearKeys[3] = {"stage_22_1_gear_up", "stage_22_1_gear_mid", "stage_22_1_gear_down"};
constexpr int kGearSlots[3] = {10, 11, 12};
// The values index kGearKeys, kGearSlots and the steam tables, so their order must match those
// arrays.
enum Axle { kUpper = 0, kMiddle = 1, kLower = 2 };

void gearTurn(GamePlayScene& s, Axle axle, double after, double delay, unsigned loops) {
    turnAfter(s, kGearSlots[axle], after, "g_s22_12.png", "g_s22_12.png", "g_s22_13.png", delay, loops);
}
void flakesFall(GamePlayScene& s, Axle axle) {
    // The upper axle has its own flakes; others share slot 17. Opacity and picture are set again
    // first because an earlier fall ends faded out. The whole takes 0.1 + 0.7 + 1.0 = 1.8 s.
    Sprite* flakes = slot(s, axle == kUpper ? 16 : 17);
    if (!flakes) return;
    flakes->setOpacity(255);
    flakes->setTexture("ko_1.png");
    Animation fall;
    fall.frames = {"ko_1.png", "ko_2.png"};
    fall.delayPerUnit = 0.05;
    fall.loops = 7;
    flakes->runAction(Sequence::create(DelayTime::create(0.1), Animate::create(fall), FadeOut::create(1.0)));
}
void wobble(GamePlayScene& s, Axle axle) {
    // The last turn goes back to 0, so the gear ends straight after 0.4 s.
    if (Sprite* g = slot(s, kGearSlots[axle]))
        g->runAction(Sequence::create(RotateTo::create(0.1, 10), RotateTo::create(0.1, 0), RotateTo::create(0.1, 10),
                                      RotateTo::create(0.1, 0)));
}
void gateShuts(GamePlayScene& s, double a, double b) {
    GamePlayScene* owner = &s;
    runSteps(s, {wait(a), step([owner] { setPicture(*owner, 4, "g_s22_22c.png"); }), wait(b), step([owner] {
                     setPicture(*owner, 4, "g_s22_22d.png");
                     owner->playSound("don00.mp3");
                 })});
    store("stage_22_1_saku", 0);
}
void gateOpens(GamePlayScene& s) {
    GamePlayScene* owner = &s;
    runSteps(s, {wait(0.3), step([owner] { setPicture(*owner, 4, "g_s22_22c.png"); }), wait(0.7),
                 step([owner] { setPicture(*owner, 4, "g_s22_22b.png"); })});
    store("stage_22_1_saku", 1);
}
void clink(GamePlayScene& s) {
    sound(s, "saucer-caffee-place1.mp3");
    runLocked(s, {wait(0.3)});
}
// The can goes round through its item numbers: 156 filled at the water becomes 163, heated on the
// stove becomes 157, and used here comes back as 156 after 0.5 s. The gear's key is left to the
// caller.
void freeWithHotWater(GamePlayScene& s, Axle axle) {
    useUpSelected(s);
    sound(s, "train-steam1.mp3");
    static const float kSteamY[3] = {230, 50, -130};
    static const int kSteamZ[3] = {16, 18, 22};
    addParticles(s, 4, "particle_texture_jyouki.plist", fromCentre(s, -90, kSteamY[axle]), kSteamZ[axle]);
    GamePlayScene* owner = &s;
    runLocked(s, {wait(0.5), step([owner, axle] {
                      setPicture(*owner, kGearSlots[axle], "g_s22_12.png");
                      giveItem(*owner, 156);
                  })});
}
void releaseKey(GamePlayScene& s) {
    // Once the key has been released or taken, driving the train again does not bring a second
    // one.
    if (stored("stage_22_key") != 0) return;
    store("stage_22_key", 1);
    GamePlayScene* owner = &s;
    runSteps(s, {wait(0.5), step([owner] { owner->playSound("cursor17.wav"); })});
}
// The middle and the lower gear turn together with the gate open: it shuts
// and the key drops into the stove room's niche.
void trainDrives(GamePlayScene& s) {
    gateShuts(s, 0.3, 0.7);
    gearTurn(s, kMiddle, 0.1, 0.2, 4);
    gearTurn(s, kLower, 0.2, 0.3, 3);
    releaseKey(s);
}

// A gear taken off, put on, freed with hot water or stuck; true when the
// tap did something (the caller adds what follows).
enum class GearTap { Nothing, Taken, PutOn, Freed, Stuck };
GearTap tapGear(GamePlayScene& s, Axle axle, const Family& squat, const Family& reach) {
    // 0 is an empty axle, 1 a stuck gear and 2 a free gear. A free gear comes off whatever is
    // selected; an empty axle without item 170 gives Nothing. The hot water test has to precede
    // the plain test for 1, or a stuck gear could not be freed.
    const int v = stored(kGearKeys[axle]);
    if (v == 2) {
        turnHeroine(s, squat);
        store(kGearKeys[axle], 0);
        giveItem(s, 170);
        setOpacity(s, kGearSlots[axle], 0);
        return GearTap::Taken;
    }
    if (v == 0 && selected(s, 170)) {
        useUpSelected(s);
        turnHeroine(s, squat);
        sound(s, "step05.wav");
        store(kGearKeys[axle], 2);
        showPicture(s, kGearSlots[axle], "g_s22_12.png");
        return GearTap::PutOn;
    }
    if (v == 1 && selected(s, 157)) {
        freeWithHotWater(s, axle);
        turnHeroine(s, reach);
        // Stored at once, though the picture follows 0.5 s later, so the caller can already count
        // this gear as free.
        store(kGearKeys[axle], 2);
        return GearTap::Freed;
    }
    if (v == 1) {
        turnHeroine(s, squat);
        clink(s);
        return GearTap::Stuck;
    }
    return GearTap::Nothing;
}

void leverPulled(GamePlayScene& s, BirdClass* hero) {
    // The lever is dead until the oil meter has been filled, which stores 1 in this key.
    if (stored("stage_22_1_switch") != 1 || s.touchDirection != 1) return;
    hero->animation_hand_UP();
    const int up = stored(kGearKeys[kUpper]);
    const bool gateOpen = stored("stage_22_1_saku") == 1;
    Sprite* lever = slot(s, 14);
    GamePlayScene* owner = &s;
    // With a gear on the upper axle and the gate shut, the lever drives the train. From upper 1,
    // middle 1 and gate 0 one pull ends with 2, 2 and 1: the turning frees stuck gears and the
    // gate opens.
    if ((up == 1 || up == 2) && !gateOpen) {
        sound(s, "bain.mp3");
        sound(s, "goro03.mp3");
        if (lever) lever->runAction(Blink::create(2.0, 6));
        s.touchEnabled = false;
        gearTurn(s, kUpper, 0, 0.1, 7);
        // 2.1 s outlasts the 2 s blink and the gears' turning. It is started before the early
        // return below, so touches come back in that case too.
        runSteps(s, {wait(2.1), step([owner] { owner->touchEnabled = true; })});
        if (up == 1) {
            flakesFall(s, kUpper);
            store(kGearKeys[kUpper], 2);
        }
        const int mid = stored(kGearKeys[kMiddle]);
        // Without a middle gear the upper one turns alone and the gate stays shut.
        if (mid == 0) return;
        gearTurn(s, kMiddle, 0.1, 0.1, 7);
        if (mid == 1) {
            flakesFall(s, kMiddle);
            store(kGearKeys[kMiddle], 2);
        }
        if (stored("stage_22_1_saku") == 0) gateOpens(s);
    } else if (up == 1 || up == 2) {
        sound(s, "bain.mp3");
        sound(s, "hit05.mp3");
        if (lever) lever->runAction(Blink::create(1.0, 3));
        // With the gate already open the train is blocked: the gear wobbles and no key changes.
        wobble(s, kUpper);
        runLocked(s, {wait(1.1)});
    } else if (up == 0) {
        if (lever) lever->runAction(Blink::create(0.3, 2));
        runLocked(s, {wait(0.4)});
        sound(s, "bain.mp3");
    }
}

void gearTrainTap(GamePlayScene& s, BirdClass* hero, int kind) {
    const int dir = s.touchDirection;
    const bool gateOpen = stored("stage_22_1_saku") == 1;
    switch (kind) {
        case 35: {
            if (dir != 1) return;
            const GearTap t = tapGear(s, kUpper, kSquat, kHand);
            // Taking the upper gear lets the gate drop, and the middle gear turns with it. The key
            // is not released here, since that happens in trainDrives alone.
            if (t == GearTap::Taken && gateOpen && stored(kGearKeys[kMiddle]) == 2) {
                gearTurn(s, kMiddle, 0.1, 0.2, 4);
                gateShuts(s, 0.3, 0.7);
            }
            return;
        }
        case 34: {
            if (dir != 1 && dir != 3 && dir != 4) return;
            const GearTap t = tapGear(s, kMiddle, kSquat, kHand);
            // Without the middle gear nothing holds the gate, so it falls in 0.2 s instead of 1 s.
            if (t == GearTap::Taken && gateOpen) gateShuts(s, 0.1, 0.1);
            // Freeing the middle gear under an open gate depends on its neighbours. A gear on the
            // upper axle blocks it. With the upper axle empty, an empty lower axle lets the gate
            // shut, a stuck lower gear blocks it, and a free one drives the train and releases the
            // key.
            if (t != GearTap::Freed || !gateOpen) return;
            if (stored(kGearKeys[kUpper]) != 0) {
                wobble(s, kMiddle);
                return;
            }
            switch (stored(kGearKeys[kLower])) {
                case 0:
                    gateShuts(s, 0.3, 0.7);
                    gearTurn(s, kMiddle, 0.1, 0.2, 4);
                    break;
                case 1: wobble(s, kMiddle); break;
                case 2: trainDrives(s); break;
                default: break;
            }
            return;
        }
        case 33: {
            if (dir != 3 && dir != 4) return;
            const GearTap t = tapGear(s, kLower, kSquat, kHand);
            // Freeing the lower gear has this effect; putting one on does not.
            if (t == GearTap::Freed && stored(kGearKeys[kMiddle]) == 2 && gateOpen) trainDrives(s);
            return;
        }
        case 36: leverPulled(s, hero); return;
        default: return;
    }
}

// --- room 42: the rest -----------------------------------------------------------------

void knobTurned(GamePlayScene& s) {
    GamePlayScene* owner = &s;
    const int mechanism = stored("stage_22_1_kinko");
    const int cage = stored("stage_22_1_ori");
    sound(s, "doorknob1.mp3");
    // Until item 170 sits in the mechanism, the knob turns once and the cage stays as it is.
    if (mechanism != 2) {
        s.touchEnabled = false;
        turnAfter(s, 6, 0.1, "g_s22_7a.png", "g_s22_7a.png", "g_s22_7b.png", 0.2, 1);
        turnAfter(s, 7, 0.1, "g_s22_7c.png", "g_s22_7c.png", "g_s22_7d.png", 0.2, 1);
        runSteps(s, {wait(0.6), step([owner] { owner->touchEnabled = true; })});
        return;
    }
    // 1 is the open cage; 0 and 2 are both shut, 2 with the collectible inside, so either one
    // opens.
    const bool opening = cage != 1;
    if (opening) {
        // Three loops of two 0.2 s frames after 0.1 s end at 1.3 s, just as the cage picture is
        // hidden.
        turnAfter(s, 6, 0.1, "g_s22_7b.png", "g_s22_7a.png", "g_s22_7b.png", 0.2, 3);
        turnAfter(s, 7, 0.1, "g_s22_7c.png", "g_s22_7c.png", "g_s22_7d.png", 0.2, 3);
    } else {
        turnAfter(s, 6, 0.1, "g_s22_7a.png", "g_s22_7b.png", "g_s22_7a.png", 0.2, 3);
        turnAfter(s, 7, 0.1, "g_s22_7c.png", "g_s22_7d.png", "g_s22_7c.png", 0.2, 3);
    }
    turnAfter(s, 15, 0.3, "g_s22_3.png", "g_s22_2.png", "g_s22_3.png", 0.3, 2);
    if (opening) {
        store("stage_22_1_ori", 1);
        // The exit opens at once, whereas on closing it is shut in the last step, 1.3 s later.
        s.exitOpen = 1;
        runLocked(s, {wait(0.6), step([owner] {
                          setPicture(*owner, 5, "g_s22_13b.png");
                          owner->playSound("crash09.wav");
                      }),
                      wait(0.7), step([owner] { setOpacity(*owner, 5, 0); })});
        return;
    }
    runLocked(s, {wait(0.6), step([owner] {
                      setOpacity(*owner, 5, 255);
                      owner->playSound("crash09.wav");
                  }),
                  wait(0.7), step([owner] {
                      // Closing the cage is what puts the collectible in it, unless collection_22
                      // is already stored. One left inside when the cage is opened again is
                      // therefore back at the next closing.
                      const bool owned = stored("collection_22") != 0;
                      setPicture(*owner, 5, owned ? "g_s22_13a.png" : "g_s22_13c.png");
                      store("stage_22_1_ori", owned ? 0 : 2);
                      owner->exitOpen = 0;
                  })});
}

TapEnd room42Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    // Kind 20 lies outside the row of 31 to 40 and needs its own test.
    if (!hero || !(kind == 20 || (kind >= 31 && kind <= 40))) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    if (kind >= 33 && kind <= 36) {
        gearTrainTap(scene, hero, kind);
        return TapEnd::GoOn;
    }
    switch (kind) {
        case 31:
            if (dir == 1) knobTurned(scene);
            break;
        case 38: {
            if (dir != 1) break;
            // 0 needs item 101, 1 needs item 170 and 2 is complete. Item 170 is also the gear of
            // the three axles, so taking it back here returns the state to 1 and stops the knob
            // from working the cage.
            const int mechanism = stored("stage_22_1_kinko");
            if (mechanism == 0 && selected(scene, 101)) {
                useUpSelected(scene);
                hero->animation_hand_UP();
                setOpacity(scene, 15, 255);
                sound(scene, "chari05_b.wav");
                store("stage_22_1_kinko", 1);
            } else if (mechanism == 1 && selected(scene, 170)) {
                useUpSelected(scene);
                hero->animation_hand_UP();
                setPicture(scene, 15, "g_s22_2.png");
                sound(scene, "step05.wav");
                store("stage_22_1_kinko", 2);
            } else if (mechanism == 0 || mechanism == 1) {
                hero->animation_up();
            } else if (mechanism == 2) {
                hero->animation_hand_UP();
                setPicture(scene, 15, "g_s22_1.png");
                giveItem(scene, 170);
                store("stage_22_1_kinko", 1);
            }
            break;
        }
        case 39: {
            if (dir != 1) break;
            const int cage = stored("stage_22_1_ori");
            if (cage == 0) {
                hero->animation_squat_UP();
                sound(scene, "metal1.mp3");
            } else if (cage == 2) {
                hero->animation_squat_UP();
                setPicture(scene, 5, "g_s22_13a.png");
                const Vec2 p = heroinePosition(scene);
                collectible(scene, {p + Vec2(45, 160), p + Vec2(45, 210), 1.5f, 101, "collection_22"});
                // Storing 0 makes the next tap find an empty, shut cage. The open cage, 1, has no
                // branch here.
                store("stage_22_1_ori", 0);
            }
            break;
        }
        case 40: {
            if (dir == 0) break;
            const int oil = stored("stage_22_1_oil");
            // The first tap takes can 155 and opens its cell. From then on the same spot fills the
            // empty can, turning 156 into 163.
            if (oil == 0) {
                turnHeroine(scene, kHand);
                scene.setGridCell(7, 5, 0);
                store("stage_22_1_oil", 1);
                giveItem(scene, 155);
                setOpacity(scene, 9, 0);
            } else if (oil == 1 && selected(scene, 156)) {
                useUpSelected(scene);
                turnHeroine(scene, kSquat);
                giveItem(scene, 163);
            }
            break;
        }
        case 20: {
            const int entry = scene.entryNumber;
            // The water can be reached from entries 4 and 5; the direction of the tap is not
            // looked at.
            if ((entry == 4 || entry == 5) && selected(scene, 156)) {
                useUpSelected(scene);
                turnHeroine(scene, kSquat);
                giveItem(scene, 163);
            }
            break;
        }
        case 37:
            if (dir != 1) break;
            if (stored("stage_22_1_oil_metar") == 0 && selected(scene, 155)) {
                GamePlayScene* owner = &scene;
                // Can 155 goes at once and 156 comes 0.6 s later; with touches off, no tap can
                // fall in between while neither is held.
                scene.touchEnabled = false;
                useUpSelected(scene);
                hero->animation_hand_UP();
                runSteps(scene, {wait(0.6), step([owner] {
                                     giveItem(*owner, 156);
                                     owner->touchEnabled = true;
                                 })});
                sound(scene, "mizu05.mp3");
                setOpacity(scene, 13, 255);
                if (Sprite* lever = slot(scene, 14)) lever->runAction(FadeIn::create(1.0));
                store("stage_22_1_oil_metar", 1);
                // This value is what leverPulled waits for.
                store("stage_22_1_switch", 1);
                // Going on from here would play animation_up over the hand movement just started.
                return TapEnd::EndHandler;
            }
            hero->animation_up();
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts41to42() {
    RoomScript room41;
    room41.room = 41;
    room41.taps = room41Taps;
    RoomScript room42;
    room42.room = 42;
    room42.taps = room42Taps;
    return {room41, room42};
}

}  // namespace play
