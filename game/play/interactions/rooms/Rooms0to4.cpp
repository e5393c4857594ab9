// Scripts of rooms 0 to 4. Rooms 1, 2 and 3 open no close-ups and leave
// them alone.

#include <utility>

#include "engine/core/Action.h"
#include "engine/core/ParticleSystem.h"
#include "play/board/BirdClass.h"
#include "play/board/Dragging.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Room 1: the gap in row 5 moves on by one place at each counted move.
void room1Moved(GamePlayScene& scene) {
    int& phase = scene.stageState[4];
    // Phases run 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1. Phase 0 means that the gap has
    // not been set going, and it stays 0 here.
    if (phase != 0) phase = phase % 4 + 1;
}

struct GapRule {
    int phase;
    int heroX;      // her column in row 5 that advances the phase instead
    int nextPhase;
    // Columns lie 90 apart: 90, 180 and 270 stand for columns 5, 6 and 7, so gapX and openX of a
    // row must agree.
    float gapX;     // the gap's place, from the window's centre
    int openX;      // the open cell of (5, 5), (6, 5), (7, 5)
};
// The open column goes 7, 6, 5, 6 over phases 2, 3, 4, 1, back and forth. In each row heroX is the
// gap's column in the phase before, and nextPhase is that phase. When phase 1 has just become 2
// and she stands in the gap at (6, 5), the phase is set back to 1, the gap stays, and the next
// counted move tries again.
constexpr GapRule kGapRules[] = {
    {2, 6, 1, 270, 7},
    {3, 7, 2, 180, 6},
    {4, 6, 3, 90, 5},
    {1, 5, 4, 180, 6},
};

// The column of the gap's open cell in row 5; 0 until the gap first moves,
// while it stands on the room's first place, (6, 5).
constexpr std::size_t kGapColumnSlot = 5;

int gapColumn(const GamePlayScene& scene) {
    const int x = scene.stageState[kGapColumnSlot];
    return x >= 5 && x <= 7 ? x : 6;
}

// The gap's cell is open, the other two of row 5 blocked; a piece standing
// in the gap keeps its cell.
void applyGapCells(GamePlayScene& scene) {
    const int open = gapColumn(scene);
    // With the gap at column 6, cells 5 and 7 get 1 and cell 6 gets 0, or 1 while a piece stands
    // there. The test for a piece keeps two pieces from sharing the cell.
    for (int x = 5; x <= 7; ++x) scene.setGridCell(x, 5, x == open && !pieceStandsOn(scene, x, 5) ? 0 : 1);
}

// Runs after room1Moved has advanced the phase, and turns that phase into the gap's place. Phase 0
// matches no row, so nothing moves before the gap is set going.
void room1AfterMove(GamePlayScene& scene, BirdClass& hero) {
    for (const GapRule& r : kGapRules) {
        if (scene.stageState[4] != r.phase) continue;
        if (hero.gridX == r.heroX && hero.gridY == 5) {
            scene.stageState[4] = r.nextPhase;
            return;
        }
        if (Sprite* gap = scene.roomSprites[8]) {
            // A slide still running is stopped first, or two moves would pull at the sprite
            // together. MoveTo aims at a fixed place, so a slide cut short leaves no error behind.
            gap->stopAllActions();
            gap->runAction(MoveTo::create(0.2, Vec2(scene.winSize.width / 2 + r.gapX, scene.winSize.height / 2 + 140)));
        }
        // The column is kept for room1BlockLanded, which has to restore the same cells after a
        // block's drag.
        scene.stageState[kGapColumnSlot] = r.openX;
        applyGapCells(scene);
        return;
    }
}

// After a block's drag row 5 holds the gap's cells again: a cell the block
// leaves opens only when it is the gap's. The gap itself moves at the
// heroine's next drag.
void room1BlockLanded(GamePlayScene& scene, BirdClass&) {
    if (scene.stageState[4] != 0) applyGapCells(scene);
}

// Room 2: the collectible on (1, 2).
void room2Landed(GamePlayScene& scene, BirdClass& hero) {
    // stageState[3] lets the collectible appear only once, however often she lands here.
    if (hero.gridX != 1 || hero.gridY != 2 || scene.stageState[3] != 0) return;
    scene.stageState[3] = 1;
    const float w = scene.winSize.width, h = scene.winSize.height;
    collectible(scene, {Vec2(w / 2 - 270, h / 2 + 20), Vec2(w / 2 - 270, h / 2 + 120), 2, 101, "collection_03"});
}

// Room 2: after the switch the exit stays open for one move; the second
// move closes it (the exit test runs first, so the closing move still
// clears the room when it lands on the exit).
void room2AfterMove(GamePlayScene& scene, BirdClass&) {
    // The switch sets stageState[4] to 1 and moveCount to 0. The move that brings the count to 1
    // only changes the switch's picture, the one that brings it to 2 shuts the exit. Once a clear
    // has started, nothing is shut any more.
    if (scene.stageState[4] != 1 || scene.clearStarted != 0) return;
    if (scene.moveCount == 1) {
        if (Sprite* s = scene.roomSprites[6]) s->setTexture("g_z_on2.png");
    } else if (scene.moveCount > 1) {
        if (Sprite* s = scene.roomSprites[6]) s->setTexture("g_z_on1.png");
        scene.exitOpen = 0;
        // Back at 0 the switch can be pulled again, because room2Taps asks for this value.
        scene.stageState[4] = 0;
        if (Sprite* s = scene.roomSprites[7]) s->setOpacity(255);
        sound(scene, "crash09.wav");
    }
}


// The sprite stays in the scene at opacity 0, so its place in roomSprites remains valid and it can
// be shown again, as room 2 does with its barrier.
void hide(Sprite* s) {
    if (s) s->setOpacity(0);
}

// Only the picture changes: a sprite that was hidden stays hidden.
void show(Sprite* s, const char* picture) {
    if (s) s->setTexture(picture);
}

// A missing sprite gives the point (0, 0), so effects placed by it still have a position.
Vec2 positionOf(const Sprite* s) { return s ? s->getPosition() : Vec2(); }


// A smoke puff from a particle file, started at `at`.
ParticleSystem* smoke(GamePlayScene& scene, const char* file, Vec2 at, int z, bool removeWhenDone) {
    // Gives null when the file yields no particles. With removeWhenDone the system removes itself
    // at its end, so only a caller passing false should keep the pointer, as room4Water does.
    ParticleSystem* ps = ParticleSystem::create(file);
    if (!ps) return nullptr;
    ps->resetSystem();
    ps->setPosition(at);
    ps->setAutoRemoveOnFinish(removeWhenDone);
    scene.addChild(ps, z);
    return ps;
}

// --- room 0: the chest at (5, 3), a different close-up from each side -----------

TapEnd room0Taps(GamePlayScene& scene, BirdClass*) {
    if (scene.touchKind != 1) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int side = scene.touchDirection;
    // A touch from no neighbouring side is used up without a close-up.
    if (side < 1 || side > 4) return TapEnd::GoOn;
    turnHeroine(scene, kIdle);
    if (side == 1) {
        openCloseUp(scene, "c_s1_1.png", fromCentre(scene, 70, 160));
    } else if (side == 2 || side == 4) {
        openCloseUp(scene, "c_s1_3.png", fromCentre(scene, 70, 160));
    } else {
        const Vec2 at = fromCentre(scene, -80, 160);
        // stageState[2] counts the steps of opening and stageState[1] notes that the collectible
        // is gone: 0 shows the closed chest, 1 with the collectible still there the filled one,
        // everything else the empty one. room0Use moves these values on.
        if (scene.stageState[2] == 0)
            openCloseUpForItem(scene, "c_s1_2.png", at);
        else if (scene.stageState[2] == 1 && scene.stageState[1] == 0)
            openCloseUpForItem(scene, "c_s1_4.png", at);
        else
            openCloseUp(scene, "c_s1_5.png", at);
    }
    return TapEnd::GoOn;
}

// The chest's close-up from above: the first tap opens it, the second takes
// the collectible inside.
void room0Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    const Vec2 at = fromCentre(scene, -80, 160);
    if (scene.stageState[2] == 0) {
        scene.stageState[2] = 1;
        if (scene.stageState[1] == 0)
            openCloseUpForItem(scene, "c_s1_4.png", at);
        else
            openCloseUp(scene, "c_s1_5.png", at);
        runLocked(scene, {wait(0.1)});
        sound(scene, "step07.wav");
        if (hero) hero->animation_hand_DOWN();
    } else if (scene.stageState[2] == 1) {
        scene.stageState[2] = 2;
        // Both slots are set before the collectible appears, so a further use of the close-up
        // matches neither branch and gives nothing.
        scene.stageState[1] = 1;
        openCloseUp(scene, "c_s1_5.png", at);
        const Vec2 from = positionOf(scene.roomSprites[4]) + Vec2(0, 100);
        collectible(scene, {from, from + Vec2(0, 50), 1.5f, 101, "collection_01"});
        if (hero) hero->animation_hand_DOWN();
    }
}

// --- room 1: two boxes and a locked barrier before the exit -------------------------

TapEnd room1Taps(GamePlayScene& scene, BirdClass* hero) {
    // Kind 1 is the barrier, kinds 2 and 3 are the boxes. Other kinds are left in touchKind,
    // because the ladder spot and the cart are tested after this returns.
    const int kind = scene.touchKind;
    if (kind < 1 || kind > 3) return TapEnd::GoOn;
    scene.touchKind = 0;
    if (scene.touchDirection == 0) return TapEnd::GoOn;
    int* state = scene.stageState.data();
    if (kind == 1) {
        // The barrier takes two taps. With item 101 selected, the first brings state[0] from 0 to
        // 1 and uses the item up; the next brings it to 2 and opens the exit. Without the item a
        // tap at 0 only makes a noise. Item 101 comes from the box of kind 2.
        if (state[0] == 0 && selected(scene, 101)) {
            state[0] = 1;
            turnHeroine(scene, kSquat);
            useUpSelected(scene);
            sound(scene, "chari05_b.wav");
            hide(scene.roomSprites[6]);
            return TapEnd::EndHandler;
        }
        if (state[0] == 0) {
            turnHeroine(scene, kSquat);
            sound(scene, "metal1.mp3");
        } else if (state[0] == 1) {
            turnHeroine(scene, kSquat);
            hide(scene.roomSprites[5]);
            state[0] = 2;
            scene.exitOpen = 1;
            sound(scene, "crash09.wav");
        }
    } else if (kind == 2 && state[1] == 0) {
        state[1] = 1;
        reachUp(hero);
        sound(scene, "close03.wav");
        giveItem(scene, 101);
        show(scene.roomSprites[3], "g_z_06.png");
    } else if (kind == 3 && state[2] == 0) {
        reachUp(hero);
        state[2] = 1;
        sound(scene, "close03.wav");
        // The collectible has its own slot apart from the box's, so a box can be opened without
        // giving one when state[3] is already set.
        if (state[3] == 0) {
            state[3] = 1;
            const Vec2 from = positionOf(scene.roomSprites[4]);
            collectible(scene, {from, from + Vec2(0, 50), 1.5f, 101, "collection_02"});
        }
        show(scene.roomSprites[4], "g_z_06.png");
    }
    return TapEnd::GoOn;
}

// --- room 2: two items on blocked cells, the wall switch, the barrier ------------------

TapEnd room2Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind != 1 && kind != 4 && kind != 11 && kind != 12) return TapEnd::GoOn;
    scene.touchKind = 0;
    int* state = scene.stageState.data();
    const bool beside = scene.touchDirection != 0;
    if (kind == 1 && state[1] == 0 && beside) {
        turnHeroine(scene, kSquat);
        hide(scene.roomSprites[4]);
        state[1] = 1;
        giveItem(scene, 103);
        // The item stood on a blocked cell; taking it frees (2, 7), so she can walk there. The
        // second item does the same for (3, 7).
        scene.setGridCell(2, 7, 0);
    } else if (kind == 4 && state[2] == 0 && beside) {
        turnHeroine(scene, kSquat);
        hide(scene.roomSprites[5]);
        state[2] = 1;
        giveItem(scene, 102);
        scene.setGridCell(3, 7, 0);
    } else if (kind == 11 && scene.touchDirection == 1) {
        // She reaches for the switch even while it is on, but the count of moves starts anew only
        // when state[4] is 0.
        reachUp(hero);
        if (state[4] == 0) {
            state[4] = 1;
            show(scene.roomSprites[6], "g_z_on3.png");
            hide(scene.roomSprites[7]);
            scene.exitOpen = 1;
            // room2AfterMove counts from the switch, so the moves made before it must not use up
            // the time the exit stays open.
            scene.moveCount = 0;
            sound(scene, "bain.mp3");
        }
    } else if (kind == 12 && beside && scene.exitOpen == 0) {
        turnHeroine(scene, kSquat);
        sound(scene, "metal1.mp3");
    }
    return TapEnd::GoOn;
}

// --- room 3: pickaxe, rock, two boxes, the locked barrier, fishing -----------------------

void room3Strike(GamePlayScene& scene) {
    turnHeroine(scene, kPickaxe);
    smoke(scene, "particle_texture_smoke_2.plist", positionOf(scene.roomSprites[3]), 20, true);
    sound(scene, "crash19.mp3");
    // stageState[4] follows the rock: 0 whole, 1 broken, 2 cleared. The next tap on it, with any
    // item or none selected, goes to room3ClearRock.
    scene.stageState[4] = 1;
    show(scene.roomSprites[3], "g_z_10.png");
}

// The broken rock cleared: item 102, its cell free and a ladder spot above it.
void room3ClearRock(GamePlayScene& scene) {
    turnHeroine(scene, kSquat);
    hide(scene.roomSprites[3]);
    scene.stageState[4] = 2;
    giveItem(scene, 102);
    scene.setGridCell(3, 3, 0);
    if (BirdClass* spot = BirdClass::create()) {
        spot->birdBlockIndividual(Vec2(3, 4), kLadderSpotTag);
        // The grid place is set as well as the position, and the spot joins boardPieces besides
        // being a child of the scene, so searches over the board's pieces find it too.
        spot->gridX = 3;
        spot->gridY = 4;
        scene.addChild(spot, 21, kLadderSpotTag);
        spot->setLocalZOrder(21);
        scene.boardPieces.pushBack(spot);
    }
    // The rock's spot is a board piece; the pickaxe's icon shares its tag.
    if (BirdClass* rock = scene.findPiece(105))
        if (rock->sprite) rock->sprite->setTexture("ik_01.png");
}

void room3Fish(GamePlayScene& scene) {
    // Touches are turned off before the steps start, so none can come in between.
    scene.touchEnabled = false;
    sound(scene, "water-throw-stone1.mp3");
    scene.setGridCell(3, 7, 1);
    scene.stageState[5] = 1;
    GamePlayScene* owner = &scene;
    runLocked(scene, {step([owner] {
                          BirdClass* hero = owner->heroine();
                          if (!hero || !hero->sprite) return;
                          // Only the picture moves down by 90; gridX and gridY still name her old
                          // cell.
                          hero->sprite->setPosition(hero->sprite->getPosition() - Vec2(0, 90));
                          hero->animation_fishing();
                      }),
                      wait(0.7), step([owner] { show(owner->roomSprites[9], "g_s4_4.png"); }), wait(0.6),
                      step([owner] {
                          // The slot is read when the step runs: the picture with the catch
                          // appears only while the collectible has not been taken.
                          show(owner->roomSprites[10], owner->stageState[6] != 0 ? "g_s4_2.png" : "g_s4_1.png");
                          sound(*owner, "on07.wav");
                      })});
}

TapEnd room3Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    // This list has to match the cases below. A kind missing here never reaches its case, and a
    // kind that belongs to the ladder spot or the cart would be lost if it were listed, since
    // touchKind is cleared for every kind found.
    static constexpr int kKinds[] = {1, 2, 3, 5, 6, 17, 18};
    bool known = false;
    for (int k : kKinds) known = known || k == kind;
    if (!known) return TapEnd::GoOn;
    scene.touchKind = 0;
    int* state = scene.stageState.data();
    const int side = scene.touchDirection;
    switch (kind) {
        case 1:
            if (state[1] == 0 && side == 1) {
                if (hero) hero->animation_squat_UP();
                state[1] = 1;
                hide(scene.roomSprites[8]);
                giveItem(scene, 105);
                scene.setGridCell(5, 7, 0);
            }
            break;
        case 2:
            if (state[2] == 0 && side == 1) {
                state[2] = 1;
                reachUp(hero);
                sound(scene, "close03.wav");
                show(scene.roomSprites[7], "g_z_14.png");
                giveItem(scene, 103);
            }
            break;
        case 3:
            if (state[3] == 0 && side == 1) {
                reachUp(hero);
                state[3] = 1;
                sound(scene, "close03.wav");
                show(scene.roomSprites[4], "g_z_06.png");
                giveItem(scene, 101);
            }
            break;
        case 5:
            if (side == 0) break;
            // The rock takes two taps from a neighbouring cell: a blow with item 105 selected,
            // then clearing. Without the item a whole rock only gets her hand and a sound.
            if (state[4] == 0 && selected(scene, 105)) {
                room3Strike(scene);
            } else if (state[4] == 0) {
                turnHeroine(scene, kHand);
                sound(scene, "step05.wav");
            } else if (state[4] == 1) {
                room3ClearRock(scene);
            }
            break;
        case 6:
            // barrier decides itself whether the release ends here, so its answer is passed on in
            // place of GoOn.
            if (side != 0) return barrier(scene, 0, 6, 5);
            break;
        case 17:
            if (side == 3 && state[5] == 0 && selected(scene, 108)) room3Fish(scene);
            break;
        case 18:
            // The catch can be taken once, from side 1, and only after room3Fish has set state[5].
            if (state[5] == 1 && state[6] == 0 && side == 1) {
                state[6] = 1;
                if (hero) hero->animation_squat_UP();
                show(scene.roomSprites[10], "g_s4_2.png");
                const Vec2 from = positionOf(scene.roomSprites[10]);
                collectible(scene, {from, from + Vec2(0, 50), 1.5f, 101, "collection_04"});
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// --- room 4: the box's three-dial lock, the vessel, the sparking obstacle --------------

void room4LockPushed(GamePlayScene& scene, int button);

// The description is built afresh for opening the close-up and for each press, so both work with
// the same three dials. It names room4LockPushed, which in turn calls this, hence the declaration
// above.
Panel room4Lock(const GamePlayScene& scene) {
    Panel p;
    p.buttons = 3;
    p.valuePictures = "c_s5_1_%d.png";
    p.spacing = 14;
    p.menuPoint = fromCentre(scene, 3, 293);
    p.pushed = room4LockPushed;
    return p;
}

// 8 4 2 opens the lock: it slides down and fades, then the close-up goes.
void room4LockPushed(GamePlayScene& scene, int button) {
    // A press that the panel does not accept ends here, without a look at the dials.
    if (!pressPanelCell(scene, room4Lock(scene), button, "metal10.mp3")) return;
    // The dials are compared after each accepted press, so the lock opens on the press that
    // completes 8 4 2, whichever dial was last, and no confirming is needed.
    if (panelMatches(scene, 0, {8, 4, 2})) slideLockOut(scene, 8, 1);
}

void room4Water(GamePlayScene& scene, BirdClass* hero) {
    if (hero) hero->animation_water_UP();
    useUpSelected(scene);
    // At 4 further taps on the obstacle are ignored, so it cannot be put out twice.
    scene.stageState[1] = 4;
    hide(scene.roomSprites[7]);
    // The obstacle held four cells, (4, 5) and column 5 from row 5 to 7, and all become free
    // together. Only the first pair names its type; the others take it from there.
    for (auto [x, y] : {std::pair{4, 5}, {5, 5}, {5, 6}, {5, 7}}) scene.setGridCell(x, y, 0);
    // This smoke does not remove itself, so its pointer can be kept in roomParticles.
    scene.roomParticles[0] = smoke(scene, "particle_texture_smoke.plist", fromCentre(scene, -90, 190), 18, false);
    sound(scene, "byoro02.wav");
}

TapEnd room4Taps(GamePlayScene& scene, BirdClass* hero) {
    // One slot carries the whole room: 0 locked, 1 unlocked with item 109 inside, 2 taken, 3
    // filled at a ladder spot, 4 used on the obstacle. A new step has to keep this order, since
    // the test below counts everything from 2 on as an empty box.
    int& state = scene.stageState[1];
    const int side = scene.touchDirection;
    if (scene.touchKind == 1) {
        if (state >= 2) return TapEnd::GoOn;  // the box is empty; the kind stays
        scene.touchKind = 0;
        if (side != 1) return TapEnd::GoOn;
        if (state == 0) {
            if (hero) hero->animation_up();
            LayerColor* overlay = openCloseUp(scene, "c_s5_1.png", fromCentre(scene, 20, 300));
            addPanel(scene, overlay, room4Lock(scene));
        } else {
            reachUp(hero);
            state = 2;
            show(scene.roomSprites[4], "g_z_17.png");
            giveItem(scene, 109);
        }
    } else if (scene.touchKind == 2) {
        scene.touchKind = 0;
        if (state == 4 || side == 0) return TapEnd::GoOn;
        // Item 110, the filled vessel, is what works here; with anything else selected she only
        // reaches up and sparks sound.
        if (selected(scene, 110)) {
            room4Water(scene, hero);
        } else {
            reachUp(hero);
            sound(scene, "electricity1.mp3");
        }
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts0to4() {
    RoomScript room0;
    // The number has to be set for each entry: it is the index in the table of RoomScripts.cpp,
    // and left at its default of 0 an entry would replace room 0. Handlers not set stay null,
    // which means that the room does nothing at that point.
    room0.room = 0;
    room0.taps = room0Taps;
    room0.useAction = room0Use;
    RoomScript room1;
    room1.room = 1;
    room1.taps = room1Taps;
    room1.dismissesCloseUp = false;
    room1.moved = room1Moved;
    room1.afterMove = room1AfterMove;
    room1.blockLanded = room1BlockLanded;
    RoomScript room2;
    room2.room = 2;
    room2.dismissesCloseUp = false;
    room2.taps = room2Taps;
    room2.landed = room2Landed;
    room2.afterMove = room2AfterMove;
    RoomScript room3;
    room3.room = 3;
    room3.dismissesCloseUp = false;
    room3.taps = room3Taps;
    RoomScript room4;
    room4.room = 4;
    room4.taps = room4Taps;
    return {room0, room1, room2, room3, room4};
}

}  // namespace play
