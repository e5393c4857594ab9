// Scripts of rooms 25 to 39: the cage and the plate, the key, the rope and
// the secret door, the store's rope and plate, the collectible, the two
// passages taken by tapping, the water switch and the way to the true
// ending. Rooms 30, 31, 32, 35, 37 and 38 have no block: their releases only
// reach the shared tail.

#include <vector>

#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// These are static calls, so secretButtonsUsed can read progress without a scene.
int stored(const char* key) { return GamePlayScene::storedInt(key); }
void store(const char* key, int v) { GamePlayScene::storeInt(key, v); }

// Takes the tap when its kind is one of the room's (31 to `last`).
bool claim(GamePlayScene& scene, BirdClass* hero, int last) {
    // Refusing a null hero here lets the handlers below use hero without a test. A refused tap
    // keeps its kind.
    if (!hero || scene.touchKind < 31 || scene.touchKind > last) return false;
    // The kind is lost here, which is why the handlers copy touchKind before calling claim. A
    // claimed tap stays used up even if no branch acts on it.
    scene.touchKind = 0;
    return true;
}

// --- room 25 -----------------------------------------------------------------------

TapEnd room25Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 32)) return TapEnd::GoOn;
    const int dir = scene.touchDirection;
    if (kind == 31 && dir != 0) {
        // stageState[1] runs 0, 1, 2 and stage_21_ori follows it: one tap uses up item 101, the
        // next hides picture 3 and opens the exit.
        if (scene.stageState[1] == 0 && selected(scene, 101)) {
            scene.stageState[1] = 1;
            turnHeroine(scene, kSquat);
            useUpSelected(scene);
            sound(scene, "chari05_b.wav");
            setOpacity(scene, 4, 0);
            store("stage_21_ori", 1);
            // The return is needed: the state is now 1, so falling through would reach the branch
            // for 1 and open the exit on this same tap.
            return TapEnd::EndHandler;
        }
        if (scene.stageState[1] == 0) {
            turnHeroine(scene, kSquat);
            sound(scene, "metal1.mp3");
        } else if (scene.stageState[1] == 1) {
            turnHeroine(scene, kSquat);
            setOpacity(scene, 3, 0);
            store("stage_21_ori", 2);
            scene.stageState[1] = 2;
            scene.exitOpen = 1;
            sound(scene, "crash09.wav");
        }
    } else if (kind == 32 && scene.stageState[2] == 0 && dir == 1) {
        scene.stageState[2] = 1;
        hero->animation_hand_UP();
        store("stage_21_plate", 1);
        sound(scene, "close03.wav");
        giveItem(scene, 102);
        setPicture(scene, 2, "g_z_14.png");
    }
    return TapEnd::GoOn;
}

// --- room 26 -----------------------------------------------------------------------

TapEnd room26Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 31)) return TapEnd::GoOn;
    // The slot lets item 101 be taken once; room25Taps uses that item up.
    if (kind == 31 && scene.stageState[1] == 0 && scene.touchDirection == 1) {
        scene.stageState[1] = 1;
        hero->animation_hand_UP();
        store("stage_21_1_key", 1);
        sound(scene, "chari13_a.wav");
        giveItem(scene, 101);
        setOpacity(scene, 2, 255);
    }
    return TapEnd::GoOn;
}

// --- room 27 -----------------------------------------------------------------------

void secretDoorOpens(GamePlayScene& scene, BirdClass* hero) {
    scene.touchEnabled = false;
    hero->animation_hand_UP();
    sound(scene, "goro03.mp3");
    GamePlayScene* owner = &scene;
    // The pictures change at 0, 0.2 and 0.4 s, and picture 3 is hidden at 0.6 s. The last step
    // also gives touches back; without it touchEnabled would stay false after the door opens.
    runSteps(scene, {step([owner] { setPicture(*owner, 3, "g21_2b.png"); }), wait(0.2),
                     step([owner] { setPicture(*owner, 3, "g21_2c.png"); }), wait(0.2),
                     step([owner] { setPicture(*owner, 3, "g21_2d.png"); }), wait(0.2), step([owner] {
                         setOpacity(*owner, 3, 0);
                         owner->touchEnabled = true;
                     })});
    // The key and the cell are written as the steps are started, without waiting for the last one.
    // room27Taps tests this key instead of a stageState slot, so a second tap cannot start the
    // door again.
    store("stage_21_2_secret_door", 1);
    scene.collisionGrid[cell(2, 6)] = 0;
}

TapEnd room27Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 33)) return TapEnd::GoOn;
    const int dir = scene.touchDirection;
    if (kind == 31 && dir == 1) {
        hero->animation_up();
        openCloseUp(scene, "c_s21_1.png", Vec2(scene.winSize.width / 2 - 40, scene.winSize.height / 2));
    } else if (kind == 32 && scene.stageState[1] == 0 && dir != 0) {
        turnHeroine(scene, kSquat);
        setOpacity(scene, 2, 0);
        scene.stageState[1] = 1;
        giveItem(scene, 103);
        store("stage_21_2_rope", 1);
        // The cell is opened in the same tap that hides the rope's picture.
        scene.collisionGrid[cell(5, 5)] = 0;
    } else if (kind == 33 && stored("stage_21_2_secret_door") == 0 && dir == 1) {
        secretDoorOpens(scene, hero);
    }
    return TapEnd::GoOn;
}

// --- room 28 -----------------------------------------------------------------------

TapEnd room28Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 32)) return TapEnd::GoOn;
    const int dir = scene.touchDirection;
    if (kind == 31 && scene.stageState[1] == 0 && dir == 1) {
        scene.stageState[1] = 1;
        hero->animation_hand_UP();
        store("stage_21_3_rope", 1);
        sound(scene, "close03.wav");
        giveItem(scene, 103);
        setPicture(scene, 2, "g_z_06.png");
    } else if (kind == 32 && scene.stageState[2] == 0 && dir != 0) {
        turnHeroine(scene, kHand);
        scene.stageState[2] = 1;
        store("stage_21_3_plate", 1);
        sound(scene, "close03.wav");
        giveItem(scene, 102);
        setOpacity(scene, 4, 0);
    }
    return TapEnd::GoOn;
}

// --- room 29 -----------------------------------------------------------------------

TapEnd room29Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 31)) return TapEnd::GoOn;
    if (kind == 31 && scene.stageState[1] == 0 && scene.touchDirection == 1) {
        scene.stageState[1] = 1;
        hero->animation_hand_UP();
        setOpacity(scene, 2, 0);
        const Vec2 p = heroinePosition(scene);
        // No key is stored directly here: collection_21 is passed on to collectible, and
        // stageState[1] stops a second taking.
        collectible(scene, {p + Vec2(45, 160), p + Vec2(45, 210), 1.5f, 101, "collection_21"});
    }
    return TapEnd::GoOn;
}

// --- rooms 33 and 36: passages taken by tapping ------------------------------------

void passage(GamePlayScene& scene, BirdClass* hero, const char* doorSound, int toRoom) {
    hero->animation_hand_UP();
    sound(scene, doorSound);
    // The carried items and the entry number are stored before the steps that end in the change of
    // room. Touches go off ahead of the 0.3 s wait, so a further tap does not get in between.
    storeCarriedItems(scene);
    storeEntryNumber(1);
    GamePlayScene* owner = &scene;
    runSteps(scene, {step([owner] { owner->touchEnabled = false; }), wait(0.3), passageStep(scene, toRoom)});
}

TapEnd room33Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 31)) return TapEnd::GoOn;
    // With another value in latestStage the tap is still claimed, but nothing happens. Room 36 has
    // no such condition.
    if (kind == 31 && stored("latestStage") == 28 && scene.touchDirection == 1)
        passage(scene, hero, "door_op01.mp3", 34);
    return TapEnd::GoOn;
}

TapEnd room36Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 31)) return TapEnd::GoOn;
    if (kind == 31 && scene.touchDirection == 1) passage(scene, hero, "door05.wav", 37);
    return TapEnd::GoOn;
}

// --- room 34 -----------------------------------------------------------------------

bool secretButtonsUsed() {
    // The three keys must each be exactly 2: stored values 2, 2 and 1 give false.
    for (const char* key : {"stage_20_secretBtn", "stage_14_secretBtn", "stage_10_secretBtn"})
        if (stored(key) != 2) return false;
    return true;
}

TapEnd room34Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 32)) return TapEnd::GoOn;
    if (scene.touchDirection != 1) return TapEnd::GoOn;
    if (kind == 31) {
        hero->animation_up();
        openCloseUp(scene, "c_e1.png", Vec2(scene.winSize.width / 2, scene.winSize.height / 2));
    } else if (kind == 32 && secretButtonsUsed() && stored("stage21_water") != 2) {
        hero->animation_hand_UP();
        setPicture(scene, 5, "s_e5.png");
        setPicture(scene, 3, "s_e6.png");
        setOpacity(scene, 4, 0);
        setOpacity(scene, 2, 0);
        store("stage21_water", 2);
        sound(scene, "bain.mp3");
        sound(scene, "stream02.mp3");
    } else if (kind == 32) {
        hero->animation_up();
    }
    return TapEnd::GoOn;
}

// --- room 39 -----------------------------------------------------------------------

TapEnd room39Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (!claim(scene, hero, 31)) return TapEnd::GoOn;
    if (kind != 31 || scene.touchDirection != 1) return TapEnd::GoOn;
    hero->animation_hand_UP();
    // The hand movement above plays even with the door open; the key keeps the sound, pictures and
    // cells to the first successful tap.
    if (stored("stage_21_14_door_open") != 0) return TapEnd::GoOn;
    sound(scene, "train-steam1.mp3");
    store("stage_21_14_door_open", 1);
    GamePlayScene* owner = &scene;
    runSteps(scene, {step([owner] { setPicture(*owner, 1, "es_10b.png"); }), wait(0.2), step([owner] {
                         setPicture(*owner, 1, "es_10c.png");
                         setOpacity(*owner, 0, 255);
                         owner->touchEnabled = true;
                     })});
    // Both cells are opened at once, while the second picture waits 0.2 s.
    scene.collisionGrid[cell(3, 5)] = 0;
    scene.collisionGrid[cell(3, 6)] = 0;
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts25to39() {
    std::vector<RoomScript> out;
    const struct {
        int room;
        TapEnd (*taps)(GamePlayScene&, BirdClass*);
    } withTaps[] = {{25, room25Taps}, {26, room26Taps}, {27, room27Taps}, {28, room28Taps}, {29, room29Taps},
                    {33, room33Taps}, {34, room34Taps}, {36, room36Taps}, {39, room39Taps}};
    for (const auto& t : withTaps) {
        RoomScript r;
        r.room = t.room;
        r.taps = t.taps;
        out.push_back(r);
    }
    // These rooms get no taps function. Together with the table above they make up 25 to 39, but
    // room 30 comes after room 39 in the result, so a script has to be found by its room number,
    // not by its position.
    for (int room : {30, 31, 32, 35, 37, 38}) {
        RoomScript r;
        r.room = room;
        r.hasBlock = false;
        out.push_back(r);
    }
    return out;
}

}  // namespace play
