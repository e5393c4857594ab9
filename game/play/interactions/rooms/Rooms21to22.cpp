// Scripts of rooms 21 and 22: the hub with its box, passages and secret
// button, and the rock room.

#include <cstdio>

#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Runs one room that watches where the heroine lands and another where she breaks rocks. In room
// 21 a landing feeds two independent sequences, one opening the exit and one revealing a button
// that a tap can then press. Taps there also open the box that gives item 105, needed for each
// rock of room 22, and lead through passages to rooms 22 to 24. Results such as the opened box and
// the broken rocks go both into stageState and through storeInt.
constexpr int kDone = 4;

// Room 21: the stairs sequence (3, 4), (6, 4), (2, 2) opens the exit; the
// secret sequence (2, 3), (4, 3), (3, 5), (5, 5) finds the hidden button.
void room21Landed(GamePlayScene& scene, BirdClass& hero) {
    const int x = hero.gridX, y = hero.gridY;
    // Landings outside columns 2 to 6 or on rows 1 and 6 stop here, so they neither advance nor
    // reset a sequence. Inside the area a cell out of turn does reset it.
    if (x < 2 || x > 6 || y == 1 || y == 6 || scene.lastDragMoved != 1) return;
    if (Sprite* mark = scene.roomSprites[3]) {
        if (hero.sprite) mark->setPosition(hero.sprite->getPosition() + Vec2(45, 80));
        // Tests the state from before this landing, so the mark still shows on the landing that
        // completes the stairs and goes out on the next.
        if (scene.stageState[10] == kDone) mark->setOpacity(0);
    }
    if (scene.stageState[10] != kDone) sound(scene, "sound04.mp3");

    int& stairs = scene.stageState[10];
    if (stairs != kDone) {
        // After (3, 4), a landing on (5, 4) drops the count from 1 to 0, while (3, 4) again keeps
        // it at 1.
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

    // The stored value is 1 once the button is found and 2 once it is pressed; either one ends the
    // search.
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


// --- room 21: the box, the three passages, the secret button ---------------------

void pickaxeBox(GamePlayScene& scene, BirdClass* hero) {
    int& box = scene.stageState[1];
    // The box goes from 0 (locked) to 1 (unlocked) to 2 (emptied), one tap per step. Only
    // unlocking needs item 101 selected.
    if (box == 0 && selected(scene, 101)) {
        useUpSelected(scene);
        sound(scene, "chari05_b.wav");
        box = 1;
        reachUp(hero);
        if (Sprite* lock = scene.roomSprites[4]) lock->setOpacity(0);
        GamePlayScene::storeInt("stage_20_pickaxe", 1);
    } else if (box == 1) {
        box = 2;
        reachUp(hero);
        sound(scene, "kachi10.wav");
        if (Sprite* empty = scene.roomSprites[1]) empty->setOpacity(255);
        giveItem(scene, 105);
        GamePlayScene::storeInt("stage_20_pickaxe", 2);
    } else {
        turnHeroine(scene, kIdle);
    }
}

void passage(GamePlayScene& scene, BirdClass* hero, int kind) {
    // Kind 13, for example, uses slot 3, entry number 2 and room 23. Setting `taken` before the
    // steps run keeps a second tap from starting the passage again.
    int& taken = scene.stageState[static_cast<std::size_t>(kind - 10)];
    if (taken != 0) return;
    reachUp(hero);
    taken = 1;
    sound(scene, "door05.wav");
    storeCarriedItems(scene);
    storeEntryNumber(kind - 11);
    GamePlayScene* owner = &scene;
    runSteps(scene, {step([owner] { owner->touchEnabled = false; }), wait(0.3), passageStep(scene, kind + 10)});
}

TapEnd room21Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 11 || kind > 15) return TapEnd::GoOn;
    scene.touchKind = 0;
    if (scene.touchDirection != 1) return TapEnd::GoOn;
    if (kind == 11) {
        pickaxeBox(scene, hero);
    } else if (kind <= 14) {
        passage(scene, hero, kind);
    } else if (GamePlayScene::storedInt("stage_20_secretBtn") == 1) {
        reachUp(hero);
        GamePlayScene::storeInt("stage_20_secretBtn", 2);
        if (Sprite* button = scene.roomSprites[5]) button->setTexture("ees_16c.png");
        sound(scene, "contact02.mp3");
    }
    return TapEnd::GoOn;
}

// --- room 22: ten rocks for the pickaxe ----------------------------------------------

struct Rock {
    int x, y;
};
// Rock k (kind 30 + k): slot stageState[14 + k], picture roomSprites[21 + k].
constexpr Rock kRocks[] = {{2, 6}, {4, 6}, {5, 6}, {6, 6}, {3, 5}, {2, 4}, {5, 4}, {3, 3}, {4, 3}, {6, 3}};

TapEnd room22Taps(GamePlayScene& scene, BirdClass*) {
    const int kind = scene.touchKind;
    if (kind < 31 || kind > 40) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int k = kind - 30;
    // Here 0 means the rock is in place and 1 that it is broken.
    int& standing = scene.stageState[static_cast<std::size_t>(14 + k)];
    if (scene.touchDirection == 0 || standing != 0 || !selected(scene, 105)) return TapEnd::GoOn;
    // Kind 33 gives k = 3: cell (5, 6), slot 17, picture 24 and key stage_20_1_03. Moving a row in
    // the table would tie a stored key to a different rock.
    const Rock& r = kRocks[k - 1];
    turnHeroine(scene, kPickaxe);
    Sprite* rock = scene.roomSprites[static_cast<std::size_t>(21 + k)];
    smokePuff(scene, rock ? rock->getPosition() : Vec2(), 23 - r.y);
    sound(scene, "gara02.wav");
    char key[32];
    std::snprintf(key, sizeof key, "stage_20_1_%02d", k);
    GamePlayScene::storeInt(key, 1);
    standing = 1;
    if (rock) rock->setOpacity(0);
    scene.setGridCell(r.x, r.y, 0);
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts21to22() {
    RoomScript room21;
    room21.room = 21;
    room21.taps = room21Taps;
    room21.landed = room21Landed;
    RoomScript room22;
    room22.room = 22;
    room22.taps = room22Taps;
    return {room21, room22};
}

}  // namespace play
