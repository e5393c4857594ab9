// Scripts of rooms 18 to 20: the power, the switches and the movers of
// room 18; the warp rooms 19 and 20 with their holes, water and lock.

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "engine/core/ParticleSystem.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Drives the puzzles of three rooms from taps, landings and the move counter. A tap handler zeroes
// touchKind for the kinds it knows, so a tap is consumed once, then checks touchDirection and
// often the selected item before acting. Progress lives in scene.stageState, whose slots depend on
// the room: slot 1 is the power in room 18 and the lock in room 20. Rooms 19 and 20 are joined by
// warp and share a vessel, item 109 when empty and 110 or 144 when filled, which is filled in room
// 20 and can be poured out in either.
constexpr int kMoveLimit = 64;

// Room 18: past 64 moves the collectible is carried away.
void room18Counted(GamePlayScene& scene) {
    // Slot 7 is 0 while the collectible waits, 1 once taken and 2 once lost, so the carrying off
    // starts only from 0. The limit is inclusive: at 64 moves nothing happens, at 65 the state
    // turns 2 even if the sprite is missing.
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
    // Counts the cells of the sequence (1, 6), (5, 2), (3, 4), (1, 2) landed on in order. Landing
    // on (1, 6) restarts it at 1 and another step cell out of turn drops it to 0, but cells
    // outside the four leave it alone, so she may walk between them.
    int& steps = scene.stageState[10];
    Sprite* marker = scene.roomSprites[15];
    const Vec2 corner = hero.sprite ? hero.sprite->getPosition() : Vec2();
    // 4 is final: the step cells no longer count, and only a landing on (2, 7) matters while the
    // collectible is neither taken nor lost.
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
    // Without this test, a repeated landing on (5, 2) after a drag that did not set lastDragMoved
    // to 1 would find steps at 2 and drop it to 0. The marker is still placed below in that case.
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
            // The end of this same call shows the marker again, so the lasting hide has to come
            // from a step one second later.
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

// --- shared by the three rooms --------------------------------------------------



// The heroine turns only when the spot lies on her right (touchDirection 2).
void fromTheLeftOnly(GamePlayScene& scene, const Family& family) {
    if (scene.touchDirection == 2) turnHeroine(scene, family);
}

void splash(GamePlayScene& scene, int slot) {
    if (Sprite* s = scene.roomSprites[static_cast<std::size_t>(slot)])
        s->runAction(Sequence::create(FadeIn::create(0.5), FadeOut::create(1.0)));
}

// The water is poured out; the empty vessel comes back half a second later.
void pourOut(GamePlayScene& scene, int splashSlot) {
    // The filled vessel is used up at once, so a caller that must know which water was poured has
    // to read the item id before calling.
    useUpSelected(scene);
    GamePlayScene* owner = &scene;
    runSteps(scene, {wait(0.5), step([owner] { giveItem(*owner, 109); })});
    sound(scene, "water-shed1.mp3");
    splash(scene, splashSlot);
}

// The hole beside the heroine dug with the digging tool (rooms 19 and 20).
void digBeside(GamePlayScene& scene, int& hole, int picture, const char* key) {
    fromTheLeftOnly(scene, kHand);
    clearSelection(scene);
    // `hole` refers to a stageState slot, and the callers dig only while it is 0, so this 1 blocks
    // a second dig.
    hole = 1;
    if (Sprite* s = scene.roomSprites[static_cast<std::size_t>(picture)]) s->setOpacity(255);
    runLocked(scene, {wait(0.1)});
    GamePlayScene::storeInt(key, 1);
    sound(scene, "swing29.mp3");
}

// Starts the effect and queues the room change behind a one-second wait. It returns before the
// change, which lets room 19 store its own key after the call.
void warp(GamePlayScene& scene, BirdClass* hero, int toRoom) {
    reachUp(hero);
    sound(scene, "warp.mp3");
    storeCarriedItems(scene);
    storeEntryNumber(1);
    if (ParticleSystem* fx = ParticleSystem::create("particle_texture_warp.plist")) {
        fx->resetSystem();
        fx->setPosition(fromCentre(scene, 0, 0));
        scene.addChild(fx, 22);
        scene.roomParticles[4] = fx;
    }
    GamePlayScene* owner = &scene;
    // Stored again as the room changes: the vessel a pour gives back half a
    // second later is in the bar by then.
    runSteps(scene, {step([owner] { owner->touchEnabled = false; }), wait(1.0),
                     step([owner] { storeCarriedItems(*owner); }), passageStep(scene, toRoom)});
}

// --- room 18 ------------------------------------------------------------------------

void powerSwitched(GamePlayScene& scene, BirdClass* hero) {
    reachUp(hero);
    // A state other than 0 counts as on and goes back to 0; moverStep moves only while the state
    // is exactly 1.
    const bool on = scene.stageState[1] == 0;
    scene.stageState[1] = on ? 1 : 0;
    if (Sprite* s = scene.roomSprites[10]) s->setTexture(on ? "g_s18_6_2.png" : "g_s18_6_1.png");
    for (int lamp : {6, 7})
        if (Sprite* s = scene.roomSprites[static_cast<std::size_t>(lamp)])
            s->setTexture(on ? "g_s18_3_2.png" : "g_s18_3_1.png");
    sound(scene, "bain.mp3");
    Sprite* screen = scene.roomSprites[14];
    if (!screen) return;
    // The loop below repeats forever, so it carries tag 500 and is stopped here first. Otherwise
    // it would keep replacing the still picture after the power goes off.
    screen->stopActionByTag(500);
    screen->setTexture("19_t1.png");
    if (!on) return;
    Animation a;
    a.frames = {"19_t3.png", "19_t5.png", "19_t2.png", "19_t4.png", "19_t1.png", "19_t1.png"};
    a.delayPerUnit = 1.0;
    a.loops = kRepeatForever;
    if (Animate* loop = Animate::create(a)) {
        loop->setTag(500);
        screen->runAction(loop);
    }
}

struct CellSet {
    int x, y, value;
};

// The cells under a mover's step from `from` to `to`.
std::vector<CellSet> columnCells(int from, int to) {
    // The column mover touches the grid only at its lowest position: (6, 4) is 0 at position 1 and
    // 1 above it, so steps between 2, 3 and 4 return no cells.
    if (from == 2 && to == 1) return {{6, 4, 0}};
    if (from == 1 && to == 2) return {{6, 4, 1}};
    return {};
}
std::vector<CellSet> rowCells(int from, int to) {
    // Keeps one rule for the row mover: at position p from 2 to 5, cell (p + 1, 3) is 0 and the
    // others on its path are 1; at position 1 none is 0. Going from 3 to 2 sets (3, 3) to 0 and
    // (4, 3) to 1. This holds only for steps of one position.
    if (to < from) {
        if (from == 2) return {{3, 3, 1}};
        return {{from, 3, 0}, {from + 1, 3, 1}};
    }
    if (from == 1) return {{3, 3, 0}};
    return {{from + 1, 3, 1}, {from + 2, 3, 0}};
}

// Moves one mover by a single position; `down` lowers the number, which shifts the row mover left.
// Positions run from 1 to 4 for the column and 1 to 5 for the row. With the power off, at the end
// of the travel or without a sprite, position and grid stay as they are.
void moverStep(GamePlayScene& scene, bool column, bool down) {
    int& position = scene.stageState[column ? 5 : 6];
    const int end = down ? 1 : (column ? 4 : 5);
    Sprite* mover = scene.roomSprites[column ? 5 : 4];
    if (scene.stageState[1] != 1 || position == end || !mover) {
        runLocked(scene, {wait(0.3)});
        return;
    }
    const int from = position;
    position += down ? -1 : 1;
    for (const CellSet& c : column ? columnCells(from, position) : rowCells(from, position))
        scene.setGridCell(c.x, c.y, c.value);
    sound(scene, "goro03.mp3");
    // The target is absolute, measured from the centre: at position 2 the column mover goes to
    // height -40 + 180 = 140 and the row mover to x = -270 + 180 = -90.
    const Vec2 to = column ? fromCentre(scene, 180, -40 + 90.0f * float(position))
                           : fromCentre(scene, -270 + 90.0f * float(position), -40);
    GamePlayScene* owner = &scene;
    // Taps stay off for the 0.5 second move and 0.1 more, so no other step starts before this one
    // ends; the last call in the sequence turns them on again.
    scene.touchEnabled = false;
    mover->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.5, to), CallFunc::create([owner] { owner->touchEnabled = false; })),
        DelayTime::create(0.1), CallFunc::create([owner] { owner->touchEnabled = true; })));
}

TapEnd room18Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    const bool up = scene.touchDirection == 1;
    switch (kind) {
        case 11:
            scene.touchKind = 0;
            if (up) powerSwitched(scene, hero);
            break;
        case 15:
            scene.touchKind = 0;
            // A second way to the collectible, from (1, 7), the cell the finished sequence sets to
            // 0. Slot 7 is shared with the landing on (2, 7) and the move limit, so only one of
            // the three outcomes can happen.
            if (!hero || hero->gridX != 1 || hero->gridY != 7 || scene.stageState[7] != 0 ||
                scene.moveCount > kMoveLimit)
                break;
            hero->animation_squat_L();
            if (hero->sprite) hero->sprite->setFlippedX(true);
            scene.stageState[7] = 1;
            if (Sprite* s = scene.roomSprites[11]) s->setOpacity(0);
            {
                const Vec2 corner = heroinePosition(scene);
                collectible(scene, {corner + Vec2(45, 60), corner + Vec2(45, 160), 2, 101, "collection_18"});
            }
            break;
        case 16:
            scene.touchKind = 0;
            if (!up) break;
            turnHeroine(scene, kIdle);
            openCloseUp(scene, "c_s18_1.png", fromCentre(scene, -150, 50));
            break;
        case 12:
        case 13: {
            scene.touchKind = 0;
            if (!up) break;
            reachUp(hero);
            sound(scene, "chair1.mp3");
            const bool a = kind == 12;
            // The switch flips even when the mover cannot move, and its new value sets the
            // direction: 1 is down, 0 is up. With the power on, taps therefore alternate; to go
            // the same way twice, the switch has to be flipped once in between with the power off.
            int& sw = scene.stageState[a ? 2 : 3];
            sw = sw == 0 ? 1 : 0;
            if (Sprite* s = scene.roomSprites[a ? 8 : 9]) {
                if (a)
                    s->setTexture(sw == 1 ? "g_s18_4_2.png" : "g_s18_4_1.png");
                else
                    s->setTexture(sw == 1 ? "g_s18_5_1.png" : "g_s18_5_2.png");
            }
            moverStep(scene, a, sw == 1);
            break;
        }
        default: break;
    }
    return TapEnd::GoOn;
}

// --- room 19 ------------------------------------------------------------------------

struct Hole {
    // `picture` indexes roomSprites while `slot` indexes stageState. `value` goes both into that
    // slot and under `key`, and an `item` of 0 means the hole gives nothing.
    int kind, picture, slot, value;
    const char* key;
    int item;
};
// Looked up as kind - 35, so the rows must stay in order of kind without gaps. The holes that give
// an item use the value 2, the others 1.
constexpr Hole kHoles[] = {
    {35, 8, 10, 2, "stage_19_ana01", 160},
    {36, 9, 11, 1, "stage_19_ana02", 0},
    {37, 10, 12, 1, "stage_19_ana03", 0},
    {38, 11, 13, 2, "stage_19_ana04", 161},
};

// Expects the caller to have checked that the hole's slot is 0, since the value written here is
// what marks it as dug.
void digHole(GamePlayScene& scene, BirdClass* hero, const Hole& h) {
    reachUp(hero);
    if (Sprite* s = scene.roomSprites[static_cast<std::size_t>(h.picture)]) s->setOpacity(255);
    scene.stageState[static_cast<std::size_t>(h.slot)] = h.value;
    runLocked(scene, {wait(0.1)});
    GamePlayScene::storeInt(h.key, h.value);
    if (h.item != 0) {
        GamePlayScene* owner = &scene;
        const int item = h.item;
        runSteps(scene, {wait(0.3), step([owner, item] { giveItem(*owner, item); })});
    }
    sound(scene, "swing29.mp3");
}

TapEnd room19Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    const int side = scene.touchDirection;
    const int item = scene.selectedItemId();
    auto& st = scene.stageState;
    switch (kind) {
        case 40: {
            scene.touchKind = 0;
            if (side != 3 || st[4] != 1) break;
            if (hero) hero->animation_hand_DOWN();
            // Only state 1 allows the pick-up, and moving on to 2 keeps a later tap from giving it
            // again.
            st[4] = 2;
            Sprite* c = scene.roomSprites[7];
            const Vec2 at = c ? c->getPosition() : Vec2();
            if (c) c->setOpacity(0);
            collectible(scene, {at, at + Vec2(0, 100), 2, kPickupZ, "collection_19"});
            break;
        }
        case 31:
            scene.touchKind = 0;
            if (side == 1) turnHeroine(scene, kIdle);
            break;
        case 32:
            scene.touchKind = 0;
            if (side != 1) break;
            turnHeroine(scene, kIdle);
            // Takes two taps: the first uses up item 161, which comes from the hole of kind 38,
            // and a later one warps.
            if (st[2] == 0) {
                if (item != 161) break;
                reachUp(hero);
                useUpSelected(scene);
                st[2] = 1;
                if (Sprite* s = scene.roomSprites[13]) s->setTexture("g_s19_3_2.png");
                sound(scene, "step07.wav");
                sound(scene, "display.mp3");
            } else if (st[2] == 1) {
                warp(scene, hero, 20);
                GamePlayScene::storeInt("stage_19_pc", 1);
            }
            break;
        case 33:
            scene.touchKind = 0;
            if (side != 2 && side != 3) break;
            turnHeroine(scene, kIdle);
            if (st[14] != 0) break;
            turnHeroine(scene, kHand);
            st[14] = 1;
            if (Sprite* s = scene.roomSprites[12]) s->setOpacity(0);
            giveItem(scene, 165);
            GamePlayScene::storeInt("stage_19_scop", 1);
            break;
        case 34:
            scene.touchKind = 0;
            if (side == 0 || item == 0) break;
            if (item == 110 || item == 144) {
                fromTheLeftOnly(scene, kWater);
                pourOut(scene, 18);
            } else if (item == 165) {
                if (st[15] == 0) digBeside(scene, st[15], 17, "stage_19_ana000");
            } else {
                fromTheLeftOnly(scene, kIdle);
            }
            break;
        case 35:
        case 36:
        case 37:
        case 38: {
            scene.touchKind = 0;
            if (side != 1) break;
            turnHeroine(scene, kIdle);
            const Hole& h = kHoles[kind - 35];
            if (item == 165 && st[static_cast<std::size_t>(h.slot)] == 0) digHole(scene, hero, h);
            break;
        }
        case 39:
            scene.touchKind = 0;
            if (side == 0 || st[9] != 0) break;
            if (item == 144 || item == 110) {
                turnHeroine(scene, kWater);
                pourOut(scene, 19);
            } else {
                turnHeroine(scene, kSquat);
                sound(scene, "metal1.mp3");
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// --- room 20 ------------------------------------------------------------------------

void room20LockPressed(GamePlayScene& scene, int button);

// Built afresh for the close-up and for each press, so both work from the same description. It
// names room20LockPressed as its callback, hence the declaration ahead of it.
Panel room20Lock(const GamePlayScene& scene) {
    Panel p;
    p.buttons = 3;
    p.valuePictures = "c_s5_1_%d.png";
    p.spacing = 14;
    p.menuPoint = fromCentre(scene, 53, 243);
    p.pushed = room20LockPressed;
    return p;
}

void room20LockPressed(GamePlayScene& scene, int button) {
    // Continues only if the press is accepted and the cells read 9, 0, 7. The key is stored at
    // once, but slot 1 turns 1 only in the callback given to solvePanel; after that a tap hands
    // out the vessel instead of opening the lock.
    if (!pressPanelCell(scene, room20Lock(scene), button, "metal10.mp3")) return;
    if (!panelMatches(scene, 0, {9, 0, 7})) return;
    if (Sprite* s = scene.roomSprites[8]) s->setOpacity(0);
    GamePlayScene::storeInt("stage_19_cop", 1);
    GamePlayScene* owner = &scene;
    solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[1] = 1; });
}

void room20LockCloseUp(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s5_1.png", fromCentre(scene, 70, 250));
    if (!overlay) return;
    // Menus already in the overlay are made invisible, not removed. This runs before addPanel, so
    // nothing the panel adds is affected.
    for (Node* child : overlay->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child)) menu->setOpacity(0);
    if (Sprite* s = Sprite::create("c_s5_1.png")) {
        s->setFlippedX(true);
        s->setPosition(fromCentre(scene, 37, 250));
        overlay->addChild(s);
    }
    addPanel(scene, overlay, room20Lock(scene));
}

struct WaterPlace {
    const char* picture;
    float dx;
};
// Looked up as kind - 35, so the order must match kinds 35 to 38.
constexpr WaterPlace kWaterPlaces[] = {
    {"c_s19_4_1.png", -185}, {"c_s19_4_2.png", -95}, {"c_s19_4_3.png", -5}, {"c_s19_4_4.png", 85}};

TapEnd room20Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    const int side = scene.touchDirection;
    const int item = scene.selectedItemId();
    auto& st = scene.stageState;
    switch (kind) {
        case 31:
            scene.touchKind = 0;
            if (side != 1) break;
            turnHeroine(scene, kIdle);
            // Slot 1 goes from 0 (locked) to 1 (solved) to 2 (emptied). At 2 a tap only turns her,
            // so this place gives the vessel once.
            if (st[1] == 0) {
                room20LockCloseUp(scene);
            } else if (st[1] == 1) {
                reachUp(hero);
                if (Sprite* s = scene.roomSprites[7]) s->setTexture("g_z_17.png");
                st[1] = 2;
                sound(scene, "close03.wav");
                giveItem(scene, 109);
                GamePlayScene::storeInt("stage_19_cop", 2);
            }
            break;
        case 32:
            scene.touchKind = 0;
            if (side != 1) break;
            turnHeroine(scene, kIdle);
            warp(scene, hero, 19);
            break;
        case 33: scene.touchKind = 0; break;
        case 34:
            scene.touchKind = 0;
            if (side == 0) break;
            if (item == 110 || item == 144) {
                fromTheLeftOnly(scene, kWater);
                pourOut(scene, 9);
                // Either water can be poured, but only 110 is recorded here and only 144 at kind
                // 39. `item` was read on entry, so the test still works after pourOut has used up
                // the selection.
                if (item == 110) GamePlayScene::storeInt("stage_19_tane", 1);
            } else if (item == 165) {
                if (st[15] == 0) digBeside(scene, st[15], 17, "stage_19_1_ana000");
            } else {
                fromTheLeftOnly(scene, kIdle);
            }
            break;
        case 35:
        case 36:
        case 37:
        case 38:
            scene.touchKind = 0;
            if (side != 1) break;
            turnHeroine(scene, kIdle);
            // With the empty vessel selected, kind 35 fills it as 144 and the other three as 110.
            // With another item or none, the tap opens the close-up of that place.
            if (item == 109) {
                reachUp(hero);
                useUpSelected(scene);
                giveItem(scene, kind == 35 ? 144 : 110);
                sound(scene, "mizu01.mp3");
            } else {
                const WaterPlace& w = kWaterPlaces[kind - 35];
                openCloseUp(scene, w.picture, fromCentre(scene, w.dx, 300));
            }
            break;
        case 39:
            scene.touchKind = 0;
            if (side == 0) break;
            if (item == 144 || item == 110) {
                turnHeroine(scene, kWater);
                pourOut(scene, 10);
                if (item == 144) GamePlayScene::storeInt("stage_19_ori", 1);
            } else {
                turnHeroine(scene, kSquat);
                sound(scene, "metal1.mp3");
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

}  // namespace

// Only room 18 reacts to landings and the move count; the other two leave those hooks at their
// defaults.
std::vector<RoomScript> scripts18to20() {
    RoomScript room18;
    room18.room = 18;
    room18.taps = room18Taps;
    room18.counted = room18Counted;
    room18.landed = room18Landed;
    RoomScript room19;
    room19.room = 19;
    room19.taps = room19Taps;
    RoomScript room20;
    room20.room = 20;
    room20.taps = room20Taps;
    return {room18, room19, room20};
}

}  // namespace play
