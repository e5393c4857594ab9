// Scripts of rooms 8 to 10: the lift, shaft view, lock and barrier of
// room 8, the lock with its removable dial, the two-sided object, the
// barrier and the secret button of room 9, the two weighed groups of slots
// of room 10.

#include <array>

#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/Dragging.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"
#include "play/items/Room8Lift.h"

using namespace engine;

namespace play {

// Room 10's enlarged box (its twin lives with room 6).
void room10Examine(GamePlayScene& scene);

namespace {

// All four bounds are inclusive, so 2, 3, 5, 6 covers a block of two by two cells.
bool within(const BirdClass& hero, int x0, int x1, int y0, int y1) {
    return hero.gridX >= x0 && hero.gridX <= x1 && hero.gridY >= y0 && hero.gridY <= y1;
}

// Room 10: both groups weigh 11 with the heroine's 10 on hers: the gate opens.
void room10Balance(GamePlayScene& scene) {
    auto& st = scene.stageState;
    // An exit that is already open is left alone; otherwise each landing that still balances would
    // reset moveCount and keep it from closing.
    if (scene.exitOpen != 0) return;
    // Slots 1 to 4 and st[9] make one group, slots 5 to 8 and st[10] the other. With the heroine
    // on the first, st[9] is 10, so its slots must add up to 1, while the slots of the other must
    // reach 11 by themselves, as 5 + 3 + 2 + 1 does.
    if (st[1] + st[2] + st[3] + st[4] + st[9] != 11 || st[5] + st[6] + st[7] + st[8] + st[10] != 11) return;
    sound(scene, "crash09.wav");
    if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_4.png");
    if (Sprite* s = scene.roomSprites[1]) s->setOpacity(0);
    scene.exitOpen = 1;
    // Counting starts again at the opening, since room10AfterMove measures from here how long the
    // exit stays open.
    scene.moveCount = 0;
}

// Room 10: the heroine's weight on either scale; balanced, the exit opens.
void room10Landed(GamePlayScene& scene, BirdClass& hero) {
    auto& st = scene.stageState;
    // These are the cells of slots 1 to 4, and the next test covers those of slots 5 to 8. At most
    // one of st[9] and st[10] is non-zero after a landing, so her weight never counts twice.
    if (within(hero, 2, 3, 5, 6)) {
        st[9] = 10;
        st[10] = 0;
    } else if (within(hero, 5, 6, 5, 6)) {
        st[10] = 10;
        st[9] = 0;
    } else {
        // Off both scales her old weight has to go, or it would still count when a weight is
        // placed later.
        st[9] = 0;
        st[10] = 0;
    }
    // Must come after the entries above are updated, because the sums read them.
    room10Balance(scene);
}

// Room 10: the open exit holds for one move and closes at the second.
void room10AfterMove(GamePlayScene& scene, BirdClass&) {
    // Nothing happens while the exit is shut or once clearStarted is set, so the exit doesn't
    // close during the clear.
    if (scene.exitOpen != 1 || scene.clearStarted != 0) return;
    if (scene.moveCount == 1) {
        if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_5.png");
    } else if (scene.moveCount > 1) {
        if (Sprite* s = scene.roomSprites[12]) s->setTexture("sd11_6.png");
        // Clearing exitOpen also lets room10Balance open the exit again. The opacity of picture 1
        // is restored because the opening set it to 0.
        scene.exitOpen = 0;
        if (Sprite* s = scene.roomSprites[1]) s->setOpacity(255);
        sound(scene, "crash09.wav");
    }
}

// Takes a null overlay and returns null for it, so callers can pass the result of openShaftView
// straight in. The returned sprite can be null too and has to be checked before use.
Sprite* addPicture(LayerColor* overlay, const char* file, Vec2 at, int z, int opacity = 255) {
    if (!overlay) return nullptr;
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setPosition(at);
    // The cast to eight bits means that opacity must lie within 0 to 255; a larger value would
    // wrap round.
    s->setOpacity(static_cast<std::uint8_t>(opacity));
    overlay->addChild(s, z);
    return s;
}

// --- room 8 ------------------------------------------------------------------------

Panel room8Lock(GamePlayScene& scene);

// Handles a press on the lock. It builds the panel description anew through room8Lock, the same
// function that describes it at opening, so both agree on pictures and positions. The two
// functions refer to each other, hence the declaration above.
void room8LockPushed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, room8Lock(scene), button, "kachi10.wav")) return;
    if (!panelMatches(scene, 0, {3, 1, 8, 5})) return;
    GamePlayScene* owner = &scene;
    // The state changes inside the callback handed to solvePanel. With st[3] at 1, the next tap of
    // kind 4 gives item 122 instead of opening the lock.
    solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[3] = 1; });
}

Panel room8Lock(GamePlayScene& scene) {
    Panel p;
    p.buttons = 4;
    p.buttonPicture = "c_s9_2_s1.png";
    p.buttonSelectedPicture = "c_s9_2_s2.png";
    p.digitPictures = "c_s9_s%d.png";
    const float y = 257;
    // The gaps between the digits are 65, 73 and 67, so each one has its own point and can't be
    // worked out from an even spacing.
    p.digitPoints = {fromCentre(scene, -177, y), fromCentre(scene, -112, y), fromCentre(scene, -39, y),
                     fromCentre(scene, 28, y)};
    p.spacing = 2;
    p.menuPoint = fromCentre(scene, -75, 257);
    p.pushed = room8LockPushed;
    return p;
}

void room8OpenLock(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s9_2_1.png", fromCentre(scene, -60, 260));
    if (!overlay) return;
    addPicture(overlay, "c_s9_2_m.png", fromCentre(scene, -60, 260), 7);
    addPanel(scene, overlay, room8Lock(scene));
}

// The view down the shaft: what the lift's last stop left to see.
void room8Shaft(GamePlayScene& scene) {
    auto& st = scene.stageState;
    const Vec2 at = fromCentre(scene, -150, 200);
    GamePlayScene* owner = &scene;
    // This case is tested before st[9], so while st[5] is 1 the value of the last stop makes no
    // difference to the view.
    if (st[5] == 1) {
        addPicture(openShaftView(scene, "c_s9_4a.png", [owner] { owner->button_pushed_item_stage09(); }),
                   "c_s9_11.png", at, 2);
        return;
    }
    // Values 0 to 7 each have a view; any other value opens nothing.
    const int sign = st[9];
    if (sign == 0) {
        LayerColor* view = openShaftView(scene, "c_s9_4a.png");
        if (st[11] == 1) addPicture(view, "c_s9_12.png", at, 2, 190);
    } else if (sign >= 1 && sign <= 4) {
        static const char* const kFloorPictures[4][2] = {
            {"c_s9_6.png", "c_s9_6b.png"}, {"c_s9_7.png", "c_s9_7b.png"},
            {"c_s9_8.png", "c_s9_8b.png"}, {"c_s9_9.png", "c_s9_9b.png"}};
        // Stops 1 to 4 use rows 0 to 3, so stop 3 alternates between c_s9_8.png and c_s9_8b.png.
        const auto& pics = kFloorPictures[sign - 1];
        if (Sprite* s = addLoopingPicture(openShaftView(scene, "c_s9_4a.png"), {pics[0], pics[1]}, 0.3, at, 1))
            s->setOpacity(190);
    } else if (sign == 5) {
        // While the collectible is still there the view gets a callback and an extra picture
        // behind the loop. After room8Use has set st[10] the same stop opens without either of
        // them.
        const bool offered = st[10] == 0;
        LayerColor* view = offered ? openShaftView(scene, "c_s9_4a.png", [owner] { owner->button_pushed_item(); })
                                   : openShaftView(scene, "c_s9_4a.png");
        if (offered) addPicture(view, "c_s9_c.png", at, 1);
        if (Sprite* s = addLoopingPicture(view, {"c_s9_10.png", "c_s9_10b.png"}, 0.3, at, 2)) s->setOpacity(190);
    } else if (sign == 6) {
        addPicture(openShaftView(scene, "c_s9_4a.png"), "c_s9_12.png", at, 2, 190);
    } else if (sign == 7) {
        openCloseUp(scene, "c_s9_5.png", at);
    }
}

TapEnd room8Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    auto& st = scene.stageState;
    switch (kind) {
        case 1:
            if (dir == 1) faceUp(hero);
            break;
        case 2:
            if (dir != 1) break;
            faceUp(hero);
            openLiftPanel(scene);
            break;
        case 3:
            if (dir != 1) break;
            faceUp(hero);
            // With st[2] at 0 the tap looks down the shaft. At 4 it takes item 145, once, as st[8]
            // records. For other values she only faces up.
            if (st[2] == 0) {
                room8Shaft(scene);
            } else if (st[2] == 4 && st[8] == 0 && selected(scene, 145)) {
                useUpSelected(scene);
                st[8] = 1;
                if (Sprite* s = scene.roomSprites[8]) s->setTexture("g_s9_1.png");
                sound(scene, "wipe1.mp3");
                reachUp(hero);
            }
            break;
        case 4:
            if (dir != 1) break;
            faceUp(hero);
            // st[3] goes from 0, locked, through 1, solved, to 2, emptied. Item 122 is given on
            // the step from 1 to 2, so further taps only turn her.
            if (st[3] == 0) {
                room8OpenLock(scene);
            } else if (st[3] == 1) {
                st[3] = 2;
                sound(scene, "close03.wav");
                reachUp(hero);
                if (Sprite* s = scene.roomSprites[7]) s->setTexture("g_z_08.png");
                giveItem(scene, 122);
            }
            break;
        case 5:
            if (dir != 1) break;
            faceUp(hero);
            openCloseUp(scene, "c_s9_1.png", fromCentre(scene, 100, 200));
            break;
        case 6:
            if (dir != 0) return barrier(scene, 6, 4, 3);
            break;
        case 17:
            // The item can be reached from two sides, directions 1 and 4, each with its own
            // gesture below. st[7] makes sure it is given once.
            if ((dir != 1 && dir != 4) || st[7] != 0) break;
            st[7] = 1;
            if (dir == 1) {
                reachUp(hero);
            } else if (hero) {
                hero->animation_hand_R();
                // Mirroring left over from an earlier move is cleared, so the right-hand gesture
                // is drawn as it is.
                if (hero->sprite) hero->sprite->setFlippedX(false);
            }
            sound(scene, "close03.wav");
            hide(scene, 10);
            giveItem(scene, 145);
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The use action: the collectible seen down the shaft, from below its spot.
void room8Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    // Works only from cell 4, 3 with direction 1; anywhere else the call has no effect.
    if (!hero || hero->gridX != 4 || hero->gridY != 3 || scene.touchDirection != 1) return;
    hero->animation_hand_UP();
    // Ends the offer that room8Shaft makes at stop 5.
    scene.stageState[10] = 1;
    addPicture(openShaftView(scene, "c_s9_4a.png"), "c_s9_10.png", fromCentre(scene, -150, 200), 2, 190);
    const Vec2 from = heroinePosition(scene) + Vec2(45, 150);
    // The start, the rise of 50 and the time are the same as in revealCollectible of rooms 5 to 7,
    // which is local to that file. A change to one needs the same change in the other to keep them
    // alike.
    collectible(scene, {from, from + Vec2(0, 50), 1.5f, 101, "collection_09"});
}

// --- room 9 ------------------------------------------------------------------------

void room9LockPushed(GamePlayScene& scene, int button);

// Describes the four dials. When digits is false the digit points are left unset, while the
// buttons and their handler stay the same, so it is the handler that must refuse presses then.
Panel room9Dials(GamePlayScene& scene, bool digits) {
    Panel p;
    p.buttons = 4;
    p.buttonPicture = "c_s9_2_s3.png";
    p.buttonSelectedPicture = "c_s9_2_s4.png";
    p.digitPictures = "c_s9_s%d.png";
    if (digits) {
        const float y = 288;
        p.digitPoints = {fromCentre(scene, 10, y), fromCentre(scene, 80, y), fromCentre(scene, 151, y),
                         fromCentre(scene, 225, y)};
    }
    p.spacing = 3;
    p.menuPoint = fromCentre(scene, 118, 288);
    p.pushed = room9LockPushed;
    return p;
}

// The dials turn only while the dial is fitted (the digits show then).
void room9LockPushed(GamePlayScene& scene, int button) {
    // st[10] is 1 while item 148 is in the lock. The buttons exist without it as well, so this
    // test is what stops them from changing the cells.
    if (scene.stageState[10] != 1) return;
    if (!pressPanelCell(scene, room9Dials(scene, true), button, "cursor37.wav")) return;
    if (!panelMatches(scene, 0, {8, 7, 6, 3})) return;
    GamePlayScene* owner = &scene;
    // Sets the state from solvePanel's callback; the next tap on the lock then gives item 123.
    solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[2] = 1; });
}

// The invisible button left of the dials: fits or takes out the dial.
void room9FittingButton(GamePlayScene& scene, LayerColor* overlay, const char* normal, const char* pressed,
                        bool asPanelMenu) {
    GamePlayScene* owner = &scene;
    scene.panelExtraButton = MenuItemImage::create(normal, pressed, [owner](Ref*) { owner->button_pushed_item(); });
    if (!scene.panelExtraButton) return;
    Menu* m = Menu::create(scene.panelExtraButton);
    if (!m) return;
    m->setPosition(fromCentre(scene, -60, 288));
    m->setOpacity(0);
    // The overlay is used without a test, so callers must pass one that exists; both of them check
    // it first.
    overlay->addChild(m);
    // Only the view of the solved lock passes true, as it adds no dials. In room9OpenLock the call
    // to addPanel follows, so the button's menu is not recorded as the panel's.
    if (asPanelMenu) scene.panelMenu = m;
}

// The lock's close-up: the fitting button and the four dials, with their
// digits only while the dial is fitted.
void room9OpenLock(GamePlayScene& scene, const char* backdrop) {
    LayerColor* overlay = openCloseUp(scene, backdrop, fromCentre(scene, 100, 290));
    if (!overlay) return;
    // Under the dials: where it overlaps dial 1 the dial takes the tap.
    room9FittingButton(scene, overlay, "c_s9_2_s3.png", "c_s9_2_s4.png", false);
    // Digit sprites of an earlier close-up are gone with it.
    scene.digitSprites.fill(nullptr);
    // The digits depend on the same st[10] test that room9LockPushed makes, so dials that show
    // digits are the ones that respond. Callers must therefore change st[10] before they open the
    // lock.
    addPanel(scene, overlay, room9Dials(scene, scene.stageState[10] == 1));
}

void room9SecretButton(GamePlayScene& scene, BirdClass* hero) {
    // Progress is kept under a stored key and not in stageState. It goes from 0 to 1 to 2, one
    // step per press, and at 2 the button no longer reacts.
    const int step = GamePlayScene::storedInt("stage_10_secretBtn");
    if (step != 0 && step != 1) return;
    reachUp(hero);
    GamePlayScene::storeInt("stage_10_secretBtn", step + 1);
    // The first press shows ees_10b.png and the second ees_10c.png, each with its own sound.
    if (Sprite* s = scene.roomSprites[11]) s->setTexture(step == 0 ? "ees_10b.png" : "ees_10c.png");
    sound(scene, step == 0 ? "sound02.mp3" : "contact02.mp3");
    runLocked(scene, {wait(0.3)});
}

TapEnd room9Taps(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    // This room closes its close-ups itself, since its script turns dismissesCloseUp off. It has
    // to come first, so that a tap which closes a view does nothing else and st[9] is cleared
    // along with it.
    if (dismissCloseUp(scene)) {
        scene.touchKind = 0;
        if (st[9] == 1) st[9] = 0;
        return TapEnd::GoOn;
    }
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    switch (kind) {
        case 1:
            if (dir != 0) return barrier(scene, 1, 5, 4);
            break;
        case 2:
            if (dir != 1) break;
            faceUp(hero);
            // st[2] is 0 while the lock is unsolved, 1 when solved, 2 after item 123 was taken and
            // 3 once the dial is out for good. At 3 there is no branch, so she only faces up.
            if (st[2] == 0) {
                room9OpenLock(scene, st[10] == 0 ? "c_s10_1_1.png" : "c_s10_1_1d.png");
            } else if (st[2] == 1) {
                st[2] = 2;
                sound(scene, "close03.wav");
                reachUp(hero);
                if (Sprite* s = scene.roomSprites[6]) s->setTexture("g_s10_2_2.png");
                giveItem(scene, 123);
            } else if (st[2] == 2) {
                // With the lock solved the dials are left out and only the fitting button remains,
                // through which item 148 can still be taken back.
                if (LayerColor* overlay = openCloseUp(scene, "c_s10_1_1d.png", fromCentre(scene, 100, 290)))
                    room9FittingButton(scene, overlay, "c_s9_2_s1.png", "c_s9_2_s2.png", true);
            }
            break;
        case 3:
            if (dir == 1) {
                faceUp(hero);
                const Vec2 at = fromCentre(scene, 160, 200);
                // With item 146 selected, st[9] marks its view as open until the close-up is
                // dismissed. Without it the other picture opens as an item view. From st[3] = 2
                // on, the selected item no longer matters.
                if (st[3] <= 1 && selected(scene, 146)) {
                    st[9] = 1;
                    openCloseUp(scene, "c_s10_2_1.png", at);
                } else if (st[3] <= 1) {
                    openCloseUpForItem(scene, "c_s10_2_1m.png", at);
                } else if (st[3] == 2) {
                    openCloseUp(scene, "c_s10_2_2.png", at);
                } else if (st[3] == 3) {
                    openCloseUp(scene, "c_s10_2_3.png", at);
                }
            } else if (dir == 2) {
                turnHeroine(scene, kIdle);
                const Vec2 at = fromCentre(scene, 50, 200);
                if (st[3] == 0) {
                    LayerColor* overlay = openCloseUpForItem(scene, "c_s10_3_1.png", at);
                    // The four small pictures belong to state 0 only. room9Use makes them fly off
                    // on the way to state 1, so from then on the same close-up opens without them.
                    for (Vec2 d : {Vec2(-30, 258), Vec2(-30, 157), Vec2(118, 258), Vec2(118, 157)})
                        addPicture(overlay, "c_s10_3_4.png", fromCentre(scene, d.x, d.y), 0);
                } else if (st[3] == 1) {
                    openCloseUpForItem(scene, "c_s10_3_1.png", at);
                } else if (st[3] == 2) {
                    openCloseUpForItem(scene, "c_s10_3_2.png", at);
                } else if (st[3] == 3) {
                    openCloseUp(scene, "c_s10_3_3.png", at);
                }
            }
            break;
        case 4:
            // st[8] is set on the first tap, so the picture is hidden and the collectible given
            // only once.
            if (dir != 1 || st[8] != 0) break;
            st[8] = 1;
            if (hero) hero->animation_squat_UP();
            hide(scene, 10);
            {
                const Vec2 p = heroinePosition(scene);
                collectible(scene, {p + Vec2(45, 160), p + Vec2(45, 210), 1.5f, 101, "collection_10"});
            }
            break;
        case 5:
            if (dir != 1) break;
            if (hero) hero->animation_squat_UP();
            if (st[7] == 0) {
                st[7] = 1;
                hide(scene, 8);
                giveItem(scene, 146);
            }
            break;
        case 31:
            // The button answers only when the stored counter under stage_14_secretBtn has reached
            // 2, the same value at which this room's own counter stops.
            if (dir == 1 && GamePlayScene::storedInt("stage_14_secretBtn") == 2) room9SecretButton(scene, hero);
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The use action, by where the heroine stands: the front of the object
// (it wants item 146), the lock (its dial is item 148), or the object's
// side (a container).
void room9Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    if (!hero) return;
    auto& st = scene.stageState;
    // Cell 6, 2 is the front of the object and cell 2, 5 is the lock. Every other cell falls
    // through to the object's side at the end.
    if (hero->gridX == 6 && hero->gridY == 2) {
        const Vec2 at = fromCentre(scene, 160, 200);
        if (selected(scene, 146)) {
            st[9] = 1;
            openCloseUp(scene, "c_s10_2_1.png", at);
            hero->animation_hand_UP();
        } else {
            openCloseUpForItem(scene, "c_s10_2_1m.png", at);
        }
        return;
    }
    if (hero->gridX == 2 && hero->gridY == 5) {
        if (st[10] != 0) {
            // Cleared before the lock is opened, because room9OpenLock reads it to decide whether
            // the digits are shown.
            st[10] = 0;
            room9OpenLock(scene, "c_s10_1_1.png");
            // All four cells go back to 1 when the dial comes out, so a combination set earlier
            // has to be entered again after the dial is refitted.
            scene.panelCells[0] = scene.panelCells[1] = scene.panelCells[2] = scene.panelCells[3] = 1;
            giveItem(scene, 148);
            sound(scene, "metal12.wav");
            hero->animation_hand_UP();
            // If item 123 has already been taken, the lock has nothing more to give: the state
            // goes to 3 and the close-up opened just above is shut again.
            if (st[2] == 2) {
                st[2] = 3;
                dismissCloseUp(scene);
            }
        } else if (selected(scene, 148)) {
            // Set before room9OpenLock for the same reason as above, so this view opens with its
            // digits.
            st[10] = 1;
            useUpSelected(scene);
            hero->animation_hand_UP();
            room9OpenLock(scene, "c_s10_1_1d.png");
            sound(scene, "cursor17.wav");
        } else {
            room9OpenLock(scene, "c_s10_1_1.png");
        }
        return;
    }
    const Vec2 at = fromCentre(scene, 50, 200);
    // Each successful use moves the object on by one state: item 123 takes it from 0 to 1, then 1
    // to 2 opens it, and 2 to 3 gives item 101. State 3 does nothing more.
    switch (st[3]) {
        case 0:
            if (selected(scene, 123)) {
                hero->animation_hand_L();
                clearSelection(scene);
                st[3] = 1;
                LayerColor* overlay = openCloseUpForItem(scene, "c_s10_3_1.png", at);
                const Vec2 places[4] = {Vec2(-30, 258), Vec2(-30, 157), Vec2(118, 258), Vec2(118, 157)};
                const Vec2 drift[4] = {Vec2(-10, 10), Vec2(-10, -10), Vec2(10, 10), Vec2(10, -10)};
                for (int i = 0; i < 4; ++i)
                    if (Sprite* s = addPicture(overlay, "c_s10_3_4.png", fromCentre(scene, places[i].x, places[i].y), 0)) {
                        // The pictures last 0.3, 0.4, 0.5 and 0.6 seconds, so they vanish one
                        // after another. Spawn runs the three actions together: each drifts
                        // outward from its corner while it fades and grows.
                        const double t = 0.3 + 0.1 * i;
                        s->runAction(Spawn::create(MoveBy::create(t, drift[i]), FadeOut::create(t), ScaleTo::create(t, 5)));
                    }
                sound(scene, "metal10.mp3");
            } else {
                LayerColor* overlay = openCloseUpForItem(scene, "c_s10_3_1.png", at);
                for (Vec2 d : {Vec2(-30, 258), Vec2(-30, 157), Vec2(118, 258), Vec2(118, 157)})
                    addPicture(overlay, "c_s10_3_4.png", fromCentre(scene, d.x, d.y), 0);
            }
            break;
        case 1:
        case 2:
            hero->animation_hand_L();
            if (hero->sprite) hero->sprite->setFlippedX(true);
            // Both states share the gesture above, and the branch keeps one use from doing both
            // steps: the first opens the container, the second empties it.
            if (st[3] == 1) {
                st[3] = 2;
                sound(scene, "metal12.wav");
                openCloseUpForItem(scene, "c_s10_3_2.png", at);
            } else {
                st[3] = 3;
                giveItem(scene, 101);
                openCloseUpForItem(scene, "c_s10_3_3.png", at);
            }
            break;
        default: break;
    }
}

// --- room 10 -----------------------------------------------------------------------

// Slot k (1 to 8) is the spot of touch kind 10 + k on its cell; its picture
// is roomSprites[k + 1].
constexpr std::array<std::array<int, 2>, 8> kRoom10Cells = {
    {{2, 6}, {3, 6}, {2, 5}, {3, 5}, {5, 6}, {6, 6}, {5, 5}, {6, 5}}};
struct Weight {
    int item;
    // Serves as the weight and also as what the slot stores. The values must therefore differ from
    // one another, so that the item can be found again, and must not be 0, which means an empty
    // slot.
    int value;
    const char* picture;
};
constexpr std::array<Weight, 4> kRoom10Weights = {
    {{126, 1, "g_s11_2.png"}, {125, 2, "g_s11_3.png"}, {127, 3, "g_s11_5.png"}, {124, 5, "g_s11_4.png"}}};

TapEnd room10Taps(GamePlayScene& scene, BirdClass*) {
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    scene.touchKind = 0;
    if (scene.touchDirection == 0) return TapEnd::GoOn;
    if (kind >= 11 && kind <= 18) {
        // Kind 14, for example, gives k = 4: its state is stageState[4], its cell is 3, 5 and its
        // picture roomSprites[5].
        const int k = kind - 10;
        int& slot = scene.stageState[static_cast<std::size_t>(k)];
        const auto& c = kRoom10Cells[static_cast<std::size_t>(k - 1)];
        Sprite* picture = scene.roomSprites[static_cast<std::size_t>(k + 1)];
        if (slot != 0) {
            turnHeroine(scene, kSquat);
            int item = 0;
            // The slot holds only a weight, so the item is looked up by value: 5 gives item 124.
            // This has to happen before the slot is cleared.
            for (const Weight& w : kRoom10Weights)
                if (w.value == slot) item = w.item;
            slot = 0;
            if (item) giveItem(scene, item);
            if (picture) picture->setOpacity(0);
            // Undoes the 1 written to the grid when the weight was placed, so the cell is blocked
            // only while something lies on it.
            freeCell(scene, c[0], c[1]);
        } else if (scene.selectedItemId() != 0) {
            turnHeroine(scene, kSquat);
            for (const Weight& w : kRoom10Weights) {
                // An item that isn't in the table matches no row, so it stays selected and the
                // slot stays empty.
                if (!selected(scene, w.item)) continue;
                scene.setGridCell(c[0], c[1], 1);
                // Selection has changed after this call, so the loop must end with the break below
                // and not compare the remaining rows.
                useUpSelected(scene);
                slot = w.value;
                if (picture) {
                    picture->setTexture(w.picture);
                    picture->setOpacity(255);
                }
                sound(scene, "metal12.wav");
                break;
            }
            // Uses the heroine's weight as her last landing left it, so the gate can open while
            // she stands still and puts down a weight.
            room10Balance(scene);
        }
    } else if (kind == 19 && scene.exitOpen != 1) {
        // Reached by a tap of kind 19 while the exit is not open: she turns and the metal sound
        // plays, but no state changes.
        turnHeroine(scene, kSquat);
        sound(scene, "metal1.mp3");
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts8to10() {
    RoomScript room8;
    room8.room = 8;
    room8.taps = room8Taps;
    room8.useAction = room8Use;
    RoomScript room9;
    room9.room = 9;
    // Closing a close-up here also ends the item-146 view.
    room9.dismissesCloseUp = false;
    room9.taps = room9Taps;
    room9.useAction = room9Use;
    RoomScript room10;
    room10.room = 10;
    room10.taps = room10Taps;
    // Room 10 is the only one of the three with these two hooks. The landing updates the scales
    // and may open the exit, and the hook after a move closes it again.
    room10.landed = room10Landed;
    room10.afterMove = room10AfterMove;
    // Here the use action is the enlarged box alone; the weights are handled entirely by taps.
    room10.useAction = room10Examine;
    return {room8, room9, room10};
}

}  // namespace play
