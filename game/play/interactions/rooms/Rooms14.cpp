// Script of room 14: three wall torches lit in turn open the exit; a rock,
// the switch box and its cloth, two pickups and the bobbing card.

#include "engine/core/Action.h"
#include "engine/core/ParticleSystem.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"
#include "play/items/ItemClass.h"
#include "play/items/Room14Panel.h"

using namespace engine;

namespace play {

namespace {

// Item 136 becomes 137 at spot 47, and 137 lights the holders. Item 102 is the loose torch that
// goes in and out of holders 48 and 49.
constexpr int kPickaxeItem = 105;
constexpr int kTorch = 136;
constexpr int kLitTorch = 137;
constexpr int kUnlitTorch = 102;

void flip(BirdClass* hero, bool flipped) {
    if (hero && hero->sprite) hero->sprite->setFlippedX(flipped);
}

// The heroine's picture moves at once; the torch pose moves it back.
void shiftLeft(BirdClass* hero, float points, bool flipped) {
    // The shift is relative, so each call needs one torch pose after it; two calls in a row would
    // add up.
    if (!hero || !hero->sprite) return;
    hero->sprite->setPositionX(hero->sprite->getPositionX() - points);
    flip(hero, flipped);
}

// Takes the item `id` out of the bar, wherever it is.
void useUp(GamePlayScene& scene, int id) {
    // An item that is not selected is searched for in the bar and selected by its place, counted
    // from 1: index 2 gives itemSelectState 3. The second check then uses it up, or does nothing
    // if the bar has no such item.
    if (!selected(scene, id))
        for (std::size_t i = 0; i < scene.heldItems.size(); ++i)
            if (scene.heldItems[i]->itemId() == id) {
                scene.itemSelectState = static_cast<int>(i) + 1;
                break;
            }
    if (selected(scene, id)) useUpSelected(scene);
}

// --- the torches ------------------------------------------------------------------

// Holder 46, 48 or 49: its state slot, picture and flame.
struct Holder {
    int kind;
    // Index into stageState: 0 is unlit, 1 is lit, and 2, at 48 and 49, means the torch has been
    // taken out.
    int state;
    int picture;
    // Index into roomParticles.
    int flame;
    int z;
};
constexpr Holder kHolders[] = {{46, 5, 15, 1, 16}, {48, 7, 17, 2, 16}, {49, 8, 18, 3, 18}};

// A kind other than 46 and 48 yields the row of 49, so callers must pass one of the three.
const Holder& holder(int kind) { return kHolders[kind == 46 ? 0 : kind == 48 ? 1 : 2]; }

// Selects the lighting pose; the numbers are the points shiftLeft moves the picture.
enum class Approach { Left100, Right60, Right30, Up, Down };

// Undoes only the looks: with a life of 0, new particles vanish at once. Resetting the stageState
// entry is left to the caller, and the system stays in roomParticles until a new flame takes its
// place.
void putOut(GamePlayScene& scene, const Holder& h) {
    if (Sprite* s = slot(scene, h.picture)) s->setTexture("g_z_32.png");
    if (ParticleSystem* f = scene.roomParticles[static_cast<std::size_t>(h.flame)]) {
        f->setLife(0);
        f->setLifeVar(0);
    }
}

// Enforces the order 49, 46, 48. Holder 46 goes out unless 49 burns; 48 goes out if 46 does not
// burn, and takes a burning 49 with it. Example: 49 followed by 48 finds stageState[5] at 0, so
// both go out. A 2 in stageState[8] is kept, since that holder has no torch to put out.
void checkTorches(GamePlayScene& scene, int kind) {
    auto& st = scene.stageState;
    if (kind == 46 && st[8] != 1) {
        putOut(scene, holder(46));
        st[5] = 0;
    } else if (kind == 48 && st[5] == 0) {
        putOut(scene, holder(48));
        if (st[8] == 1) {
            st[8] = 0;
            putOut(scene, holder(49));
        }
        st[7] = 0;
    }
}

// The holder counts as lit at once, the flame appears after 0.8 seconds and the order is checked
// 0.4 seconds later, so a torch lit out of turn burns briefly before it goes out. Item 137 is not
// used up and serves all three holders.
void torchSequence(GamePlayScene& scene, BirdClass* hero, int kind, Approach approach) {
    const Holder& h = holder(kind);
    scene.stageState[static_cast<std::size_t>(h.state)] = 1;
    switch (approach) {
        case Approach::Left100:
            shiftLeft(hero, 100, false);
            if (hero) hero->animation_taimatu_left();
            break;
        case Approach::Right60:
            shiftLeft(hero, 60, true);
            if (hero) hero->animation_taimatu_right_2();
            break;
        case Approach::Right30:
            shiftLeft(hero, 30, true);
            if (hero) hero->animation_taimatu_right();
            break;
        case Approach::Up:
            if (hero) hero->animation_taimatu_up();
            break;
        case Approach::Down:
            if (hero) hero->animation_taimatu_down();
            break;
    }
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.8), step([owner, h] {
                          Sprite* s = slot(*owner, h.picture);
                          if (s) s->setTexture("g_z_33.png");
                          if (ParticleSystem* f = ParticleSystem::create("particle_texture_1.plist")) {
                              f->resetSystem();
                              const Vec2 at = (s ? s->getPosition() : Vec2()) + Vec2(0, 20);
                              f->setPosition(at.x, at.y);
                              owner->addChild(f, h.z);
                              owner->roomParticles[static_cast<std::size_t>(h.flame)] = f;
                          }
                          sound(*owner, "fire00.wav");
                      }),
                      wait(0.4), step([owner, kind] {
                          // Has to come first, so that stage14_clearCheck sees the states after a
                          // wrong torch has been reset.
                          checkTorches(*owner, kind);
                          owner->stage14_clearCheck();
                      })});
}

// Holders 48 and 49 hold a loose torch (item 102).
void tapHolder(GamePlayScene& scene, BirdClass* hero, int kind) {
    // From state 0 item 137 lights the torch, and otherwise the torch is taken out, giving state
    // 2. From 2, item 102 puts it back and returns to 0. State 1 answers with a sound only, so a
    // burning torch can't be removed.
    const Holder& h = holder(kind);
    int& state = scene.stageState[static_cast<std::size_t>(h.state)];
    const int dir = scene.touchDirection;
    if (state == 0) {
        if (!selected(scene, kLitTorch)) {
            if (dir < 1 || dir > 4) return;
            turnHeroine(scene, kHand);
            if (Sprite* s = slot(scene, h.picture)) s->setOpacity(0);
            state = 2;
            giveItem(scene, kUnlitTorch);
            return;
        }
        // At most one of these runs, as dir holds a single value. Direction 4 has no effect with
        // item 137, although a torch can be taken out from there.
        if (dir == 5) torchSequence(scene, hero, kind, Approach::Right60);
        if (dir == 1) torchSequence(scene, hero, kind, Approach::Up);
        if (dir == 2) torchSequence(scene, hero, kind, Approach::Right30);
        if (dir == 3 && kind == 49) torchSequence(scene, hero, kind, Approach::Down);
    } else if (state == 1) {
        turnHeroine(scene, kIdle);
        sound(scene, "fire02.mp3");
    } else if (state == 2) {
        const bool accepted = dir == 1 || dir == 2 || (kind == 49 && dir == 3);
        if (!accepted) return;
        // At 48 the hand pose shows even without item 102; at 49 it comes only once the item check
        // has passed.
        if (kind == 48) {
            turnHeroine(scene, kHand);
            if (dir == 1) flip(hero, false);
        } else {
            turnHeroine(scene, kIdle);
        }
        if (!selected(scene, kUnlitTorch)) return;
        if (kind == 49) turnHeroine(scene, kHand);
        useUpSelected(scene);
        state = 0;
        if (Sprite* s = slot(scene, h.picture)) {
            s->setTexture("g_z_32.png");
            s->setOpacity(255);
        }
        sound(scene, "step07.wav");
    }
}

// The fire source: the torch (item 136) is lit as item 137.
void lightHandTorch(GamePlayScene& scene, BirdClass* hero) {
    // Set at once, so that another tap does not start this again. The items are exchanged after
    // 0.6 + 0.6 = 1.2 seconds, and useUp finds item 136 even if it is no longer selected by then.
    scene.stageState[6] = 1;
    shiftLeft(hero, 100, false);
    if (hero) hero->animation_taimatu_left_2();
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.6), step([owner] { sound(*owner, "fire00.wav"); }), wait(0.6), step([owner] {
                          useUp(*owner, kTorch);
                          giveItem(*owner, kLitTorch);
                      })});
}

// --- the other spots ----------------------------------------------------------------

void tapRock(GamePlayScene& scene) {
    // stageState[1] goes from 0 (whole) over 1 (broken) to 2 (rubble taken), one tap for each
    // step, and the pickaxe is not used up. The 105 given to findPiece below means the spot of
    // kind 5, not the pickaxe item with the same number.
    auto& st = scene.stageState;
    if (st[1] == 0 && selected(scene, kPickaxeItem)) {
        st[1] = 1;
        turnHeroine(scene, kPickaxe);
        // The dust is kept in no roomParticles slot, so it is set to remove itself when it ends.
        if (ParticleSystem* dust = ParticleSystem::create("particle_texture_smoke_2.plist")) {
            dust->resetSystem();
            const Vec2 at = slot(scene, 9) ? slot(scene, 9)->getPosition() : Vec2();
            dust->setPosition(at.x, at.y);
            dust->setAutoRemoveOnFinish(true);
            scene.addChild(dust, 18);
        }
        if (Sprite* s = slot(scene, 9)) s->setTexture("g_z_10.png");
        sound(scene, "crash19.mp3");
        // The rubble is taken with a tap anywhere on a full cell.
        if (BirdClass* spot = scene.findPiece(105))
            if (spot->sprite) spot->sprite->setTexture("touch_img.png");
    } else if (st[1] == 0) {
        turnHeroine(scene, scene.selectedItemId() != 0 ? kIdle : kHand);
        sound(scene, "step05.wav");
    } else if (st[1] == 1) {
        st[1] = 2;
        if (Sprite* s = slot(scene, 9)) s->setOpacity(0);
        turnHeroine(scene, kSquat);
        giveItem(scene, kUnlitTorch);
        // The cell changes only when the rubble is taken, not when the rock breaks.
        scene.setGridCell(4, 5, 0);
    }
}

// While stageState[2] is 0 or 1 a tap shows the panel, which is told whether the state is still 0.
// At 2 the box gives the pickaxe, and 3 ends it. The states 1 and 2 are not written here.
void tapBox(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    if (hero) {
        hero->animation_up();
        flip(hero, false);
    }
    if (st[2] == 0 || st[2] == 1) {
        showRoom14Panel(scene, st[2] == 0);
    } else if (st[2] == 2) {
        if (hero) hero->animation_hand_UP();
        st[2] = 3;
        if (Sprite* s = slot(scene, 10)) s->setTexture("g_z_17.png");
        if (Sprite* s = slot(scene, 11)) s->setOpacity(0);
        sound(scene, "close03.wav");
        giveItem(scene, kPickaxeItem);
    }
}

void takeCard(GamePlayScene& scene) {
    Sprite* card = slot(scene, 21);
    // The card can be taken only while its y lies above the middle minus 230. With a height of 960
    // the limit is 250: at 251 the tap succeeds, at 250 it does nothing and can be tried again.
    if (!card || card->getPositionY() <= scene.winSize.height / 2 - 230) return;
    if (BirdClass* hero = scene.heroine()) hero->animation_squat_DOWN();
    card->setOpacity(0);
    scene.stageState[11] = 1;
    const Vec2 at = heroinePosition(scene);
    collectible(scene, {at + Vec2(45, 150), at + Vec2(45, 200), 1.5f, 99, "collection_14"});
}

// Spots 13 and 14: a pickup lying on the floor.
void pickUp(GamePlayScene& scene, int state, int picture, int item) {
    int& taken = scene.stageState[static_cast<std::size_t>(state)];
    if (taken != 0 || scene.touchDirection < 1 || scene.touchDirection > 4) return;
    turnHeroine(scene, kHand);
    if (Sprite* s = slot(scene, picture)) s->setOpacity(0);
    taken = 1;
    giveItem(scene, item);
}

// The first switch picks this room's kinds, and touchKind is cleared for those alone. A new spot
// therefore has to be added to both switches, or its tap passes through unhandled.
TapEnd room14Taps(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    const int kind = scene.touchKind;
    const int dir = scene.touchDirection;
    switch (kind) {
        case 20: case 3: case 5: case 12: case 13: case 14: case 46: case 47: case 48: case 49: case 19: break;
        default: return TapEnd::GoOn;
    }
    scene.touchKind = 0;
    // Condition for the poses that reach to the left at spots 46 and 47; it is false without a
    // heroine or when she stands in column 4.
    const bool fromLeftSide = (dir == 4 || dir == 6) && hero && hero->gridX != 4;
    switch (kind) {
        case 20:
            if (dir == 3 && st[11] == 0) takeCard(scene);
            break;
        case 3:
            if (dir == 0) break;
            turnHeroine(scene, kIdle);
            if ((dir == 1 || dir == 3) && hero) flip(hero, false);
            openCloseUp(scene, "c_s14_14.png", fromCentre(scene, -160, 160));
            break;
        case 5:
            if (dir != 0) tapRock(scene);
            break;
        case 12:
            if (dir == 1) tapBox(scene, hero);
            break;
        case 13: pickUp(scene, 3, 13, 135); break;
        case 14: pickUp(scene, 4, 14, 103); break;
        case 46:
            // Unlike at 48 and 49, the torch can't be taken out here, so only item 137 has an
            // effect.
            if (fromLeftSide && st[5] == 0 && selected(scene, kLitTorch))
                torchSequence(scene, hero, 46, Approach::Left100);
            break;
        case 47:
            if (fromLeftSide && st[6] == 0 && selected(scene, kTorch)) lightHandTorch(scene, hero);
            break;
        case 48:
        case 49: tapHolder(scene, hero, kind); break;
        case 19:
            if (dir == 0 || st[9] == 2) break;
            turnHeroine(scene, kSquat);
            sound(scene, "metal1.mp3");
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts14() {
    RoomScript room14;
    room14.room = 14;
    room14.taps = room14Taps;
    return {room14};
}

}  // namespace play
