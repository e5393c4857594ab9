// Scripts of rooms 43 to 45: the clock room (four wind-up mechanisms, the
// door's lock, the book over the key's compartment), the lift room (the book
// as the lift's weight, its crank, the screen, the covered lock, the stair
// and the rides) and the last room (the final mechanism and the ending).

#include <string>

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// --- room 43 -----------------------------------------------------------------------

void room43LockPushed(GamePlayScene& scene, int button);

// Builds the panel once, on the first call, and hands out the same object afterwards, so it must
// hold layout and not the current digits; those live in the scene. The points are written as
// offsets from (320, 568), which puts the first digit at (122, 826).
const Panel& room43Lock() {
    static const Panel panel = [] {
        Panel p;
        p.buttons = 4;
        p.buttonPicture = "c_s23_b1.png";
        p.digitPictures = "c_s9_s%d.png";
        p.digitPoints = {Vec2(320 - 198, 568 + 258), Vec2(320 - 126, 568 + 258), Vec2(320 - 52, 568 + 258),
                         Vec2(320 + 18, 568 + 258)};
        p.spacing = 4;
        p.menuPoint = Vec2(320 - 89, 568 + 258);
        p.pushed = room43LockPushed;
        return p;
    }();
    return panel;
}

// Runs for each press on the lock. A press that pressPanelCell turns down ends here; otherwise the
// dials are compared with 8, 0, 3, 9, so the lock opens on the press that completes the number,
// with no separate confirmation.
void room43LockPushed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, room43Lock(), button, "switch1.mp3")) return;
    if (!panelMatches(scene, 0, {8, 0, 3, 9})) return;
    sound(scene, "chari05_b.wav");
    // The grid cell, the exit flag and the stored door value are all written before the animation
    // starts, so the room's state does not depend on the steps below running to their end.
    scene.setGridCell(4, 7, 0);
    scene.exitOpen = 1;
    GamePlayScene::storeInt("stage_23_door", 1);
    // The steps run after this function has returned, so they capture a pointer to the scene by
    // value and not the reference parameter.
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.3), step([owner] {
                          setPicture(*owner, 3, "g_s23_2.png");
                          owner->playSound("sound02.mp3");
                      }),
                      wait(0.3), step([owner] {
                          setOpacity(*owner, 3, 0);
                          owner->removeChildByTag(kCloseUpTag);
                      })});
}

void openRoom43Lock(GamePlayScene& scene) {
    const Vec2 at = fromCentre(scene, -75, 260);
    LayerColor* overlay = openCloseUp(scene, "c_s23_12.png", at);
    if (!overlay) return;
    // The mask is drawn at z 7, above overlay children of lower z, and at the same point as the
    // close-up picture so the two line up. Without the mask picture the lock still opens and
    // works.
    if (Sprite* mask = Sprite::create("c_s23_12m.png")) {
        mask->setPosition(at);
        overlay->addChild(mask, 7);
    }
    addPanel(scene, overlay, room43Lock());
    // Has to follow addPanel, which provides the buttons whose pressed picture is replaced here.
    // An entry can be null and is then skipped.
    for (int k = 0; k < 4; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) b->setSelectedImageFile("c_s23_b2.png");
}

// Handles tap kinds 31 to 37: 31 to 34 are the mechanisms, 35 the door, 36 its lock and 37 the
// book. Any other kind, or a missing heroine, leaves touchKind untouched for whatever handles the
// tap next.
TapEnd room43Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 31 || kind > 37 || !hero) return TapEnd::GoOn;
    // Marks the tap as consumed before its direction is checked, so a tap from the wrong side is
    // dropped too.
    scene.touchKind = 0;
    const bool above = scene.touchDirection == 1;
    GamePlayScene* owner = &scene;
    struct Mechanism {
        const char* picture;
        float dx, dy;
        void (GamePlayScene::*pushed)();
    };
    // Indexed by kind - 31, so the order of the rows must follow the tap kinds: kind 33 takes row
    // 2, with c_s23_8.png and stage23_pushed03. The offsets are from the screen's centre.
    static const Mechanism kMechanisms[4] = {
        {"c_s23_10.png", -40, 210, &GamePlayScene::stage23_pushed01},
        {"c_s23_6.png", 50, 210, &GamePlayScene::stage23_pushed02},
        {"c_s23_8.png", -40, -70, &GamePlayScene::stage23_pushed03},
        {"c_s23_4.png", 50, -70, &GamePlayScene::stage23_pushed04},
    };
    const int door = GamePlayScene::storedInt("stage_23_door");
    switch (kind) {
        case 31:
        case 32:
        case 33:
        case 34: {
            if (!above) break;
            const Mechanism& m = kMechanisms[kind - 31];
            faceUp(hero);
            // The member pointer is copied so that the callback, which runs when the close-up's
            // button is pressed, carries its own value along with the scene pointer.
            auto pushed = m.pushed;
            openCloseUp(scene, m.picture, fromCentre(scene, m.dx, m.dy), [owner, pushed] { (owner->*pushed)(); });
            break;
        }
        case 35:
            if (door == 0) faceUp(hero);
            break;
        case 36:
            if (!above) break;
            faceUp(hero);
            // Once the door is open the heroine still turns to the lock, but the panel no longer
            // comes up, so the solved number cannot be changed.
            if (door == 0) openRoom43Lock(scene);
            break;
        case 37: {
            if (!above) break;
            // stage_23_book is 0 while the book lies in its place and 1 once it is taken. Slot 2
            // is its picture, hidden and shown in step with that value, and item 159 is the book
            // in the inventory.
            const int book = GamePlayScene::storedInt("stage_23_book");
            if (book == 0) {
                setOpacity(scene, 2, 0);
                giveItem(scene, 159);
                sound(scene, "close03.wav");
                reachUp(hero);
                GamePlayScene::storeInt("stage_23_book", 1);
            } else if (book == 1 && selected(scene, 159)) {
                // Tested before the compartment branch: with the book selected, a tap puts it back
                // whatever state the compartment is in, and with anything else selected the same
                // tap looks into the compartment.
                useUpSelected(scene);
                setOpacity(scene, 2, 255);
                sound(scene, "close03.wav");
                GamePlayScene::storeInt("stage_23_book", 0);
            } else if (book == 1) {
                static const char* kCompartment[3] = {"c_s23_1.png", "c_s23_2.png", "c_s23_3.png"};
                // stage_23_zenmai counts the compartment's stages: 0 closed, 1 open with the key
                // in it, 2 empty. The value is the index into the three pictures, hence the range
                // check before it is used.
                const int niche = GamePlayScene::storedInt("stage_23_zenmai");
                faceUp(hero);
                if (niche >= 0 && niche <= 2) openCloseUpForItem(scene, kCompartment[niche], fromCentre(scene, 0, -50));
            }
            break;
        }
        default: break;
    }
    return TapEnd::GoOn;
}

// The compartment behind the book: opened, the wind-up key taken, the book
// put back.
void room43Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    const Vec2 at = fromCentre(scene, 0, -50);
    // Each use advances one stage and shows the picture of the stage it reaches, so 0 leads to
    // c_s23_2.png, the same picture room43Taps shows for a stored 1. The two functions must keep
    // that pairing.
    switch (GamePlayScene::storedInt("stage_23_zenmai")) {
        case 0:
            openCloseUpForItem(scene, "c_s23_2.png", at);
            sound(scene, "kachi10.wav");
            reachUp(hero);
            GamePlayScene::storeInt("stage_23_zenmai", 1);
            break;
        case 1:
            openCloseUpForItem(scene, "c_s23_3.png", at);
            giveItem(scene, 158);
            // Storing 2 keeps the key, item 158, from being handed out a second time.
            GamePlayScene::storeInt("stage_23_zenmai", 2);
            reachUp(hero);
            break;
        case 2:
            // With the key gone, the one thing left to do here is to return the book, and that
            // needs the book selected. The stored book value goes back to 0, so the next tap takes
            // the book again.
            if (!selected(scene, 159)) break;
            useUpSelected(scene);
            reachUp(hero);
            GamePlayScene::storeInt("stage_23_book", 0);
            setOpacity(scene, 2, 255);
            sound(scene, "close03.wav");
            break;
        default: break;
    }
}

// --- room 44 -----------------------------------------------------------------------

// The platform (slots 2 and 3) and its counterweight (slot 4) moved in
// `seconds` to their heights for the platform `drop` points below the top;
// the book spots (7 to 9) follow by `bookBy`.
void moveLift(GamePlayScene& s, double seconds, float platformDrop, float weightRise, float bookBy) {
    // Height of the platform at the top of its travel. On a screen 1136 high this is 661, and a
    // full drop of 360 takes the platform to 301 while the counterweight rises from 301 to 661.
    const float top = s.winSize.height / 2 + 93;
    // MoveTo goes to an absolute height, so a call made when the platform is already there changes
    // nothing. Each piece keeps its own x.
    for (int k : {2, 3})
        if (Sprite* p = slot(s, k)) p->runAction(MoveTo::create(seconds, Vec2(p->getPositionX(), top - platformDrop)));
    if (Sprite* w = slot(s, 4)) w->runAction(MoveTo::create(seconds, Vec2(w->getPositionX(), top - 360 + weightRise)));
    // The book spots move by a relative amount, so the caller must pass the distance really
    // travelled, and 0 when they are to stay. A wrong value would leave them displaced for later
    // moves as well.
    if (bookBy != 0)
        for (int k : {7, 8, 9})
            if (Sprite* b = slot(s, k)) b->runAction(MoveBy::create(seconds, Vec2(0, bookBy)));
}

// The book's weight takes the platform down, or its removal lets it up.
void liftByWeight(GamePlayScene& scene, bool down) {
    // Moves the platform over its full travel of 360, taking the book spots along in the same
    // direction. Touch comes back after 1.1 seconds, just past the 1.0 second move, so no tap can
    // land while the lift is under way. The stored lift state is left to the caller.
    GamePlayScene* owner = &scene;
    runSteps(scene, {step([owner, down] {
                         owner->touchEnabled = false;
                         moveLift(*owner, 1.0, down ? 360 : 0, down ? 360 : 0, down ? -360 : 360);
                     }),
                     wait(1.1), step([owner] { owner->touchEnabled = true; })});
}

void room44LockPushed(GamePlayScene& scene, int button);

// Built once like the lock of room 43. It has no menu point because openRoom44Lock places two
// menus itself, and this panel supplies the pictures, digit points, spacing and callback.
const Panel& room44Lock() {
    static const Panel panel = [] {
        Panel p;
        p.buttons = 4;
        p.buttonPicture = "c_s23_b1.png";
        p.digitPictures = "c_s9_s%d.png";
        p.digitPoints = {Vec2(320 - 38, 568 + 50), Vec2(320 + 33, 568 + 50), Vec2(320 + 111, 568 + 50),
                         Vec2(320 + 180, 568 + 50)};
        p.spacing = 1;
        p.pushed = room44LockPushed;
        return p;
    }();
    return panel;
}

void room44LockPushed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, room44Lock(), button, "switch1.mp3")) return;
    if (!panelMatches(scene, 0, {2, 4, 1, 6})) return;
    // Besides opening the exit, this flag switches off the way up from row 3 of the stair in
    // room44AfterMove.
    scene.exitOpen = 1;
    // Value 2 marks the lock as solved. room44Taps opens the lock for value 1, so the panel cannot
    // be brought up again.
    GamePlayScene::storeInt("stage_23_1_panel", 2);
    GamePlayScene* owner = &scene;
    scene.touchEnabled = false;
    runSteps(scene, {wait(0.3), step([owner] {
                         owner->removeChildByTag(kCloseUpTag);
                         owner->playSound("on07.wav");
                     }),
                     wait(0.3), step([owner] { setPicture(*owner, 1, "sd24_2_2.png"); }), wait(0.3),
                     step([owner] {
                         owner->touchEnabled = true;
                         setPicture(*owner, 1, "sd24_2_3.png");
                     }),
                     wait(0.3), step([owner] {
                         setPicture(*owner, 1, "sd24_2_4.png");
                         owner->playSound("don00.mp3");
                     })});
}

// The lock behind the cover: dials 1 and 2 in the panel menu, 3 and 4 in a
// second menu, each dial's digit beside it.
void openRoom44Lock(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s22_2.png", fromCentre(scene, 58, 88));
    if (!overlay) return;
    const Panel& panel = room44Lock();
    GamePlayScene* owner = &scene;
    std::vector<MenuItem*> rows[2];
    for (int k = 0; k < 4; ++k) {
        // Built by hand instead of through addPanel because the dials are split over two menus.
        // The callback passes k + 1, since button numbers start at 1 while the scene's arrays
        // start at 0.
        MenuItemImage* b = MenuItemImage::create(panel.buttonPicture, "c_s23_b2.png", [owner, k](Ref*) {
            room44LockPushed(*owner, k + 1);
        });
        scene.panelButtons[static_cast<std::size_t>(k)] = b;
        // k / 2 sends dials 0 and 1 to the first row and 2 and 3 to the second. A button that
        // could not be created is left out, but its digit is still drawn.
        if (b) rows[k / 2].push_back(b);
        // The digit comes from the scene's current cell value, so what the overlay shows at first
        // agrees with what panelMatches will compare.
        Sprite* digit = Sprite::create(valuePicture(panel.digitPictures, scene.panelCells[static_cast<std::size_t>(k)]));
        scene.digitSprites[static_cast<std::size_t>(k)] = digit;
        if (digit) {
            digit->setPosition(panel.digitPoints[static_cast<std::size_t>(k)]);
            overlay->addChild(digit, 5);
        }
    }
    scene.openPanelPushed = panel.pushed;
    const Vec2 points[2] = {fromCentre(scene, -3, 47), fromCentre(scene, 146, 47)};
    for (int r = 0; r < 2; ++r) {
        Menu* menu = Menu::createWithArray(rows[r]);
        if (!menu) continue;
        menu->setAnchorPoint(Vec2());
        menu->setPosition(Vec2());
        menu->alignItemsHorizontallyWithPadding(panel.spacing);
        menu->setPosition(points[r]);
        overlay->addChild(menu);
        // Both menus are recorded in the scene, the first as the panel's menu and the second as
        // its extra row.
        if (r == 0)
            scene.panelMenu = menu;
        else
            scene.panelRowMenus[0] = menu;
    }
}

// The screen: a looping picture over an invisible button.
void openRoom44Screen(GamePlayScene& scene) {
    const Vec2 at = fromCentre(scene, 110, 240);
    LayerColor* overlay = openCloseUp(scene, "c_s24_10.png", at);
    if (!overlay) return;
    // Hides what openCloseUp added, the button included, while leaving it in place. This must come
    // before the looping sprite is added, or that sprite would be made transparent as well.
    for (Node* child : overlay->getChildren()) child->setOpacity(0);
    if (Sprite* screen = Sprite::create("c_s24_10b.png")) {
        screen->setPosition(at);
        overlay->addChild(screen);
        Animation loop;
        // Eight frames of half a second make a loop of 4 seconds. c_s24_10c.png appears once in
        // it, as the sixth frame, from 2.5 to 3.0 seconds.
        loop.frames = {"c_s24_10b.png", "c_s24_10.png", "c_s24_10b.png", "c_s24_10.png",
                       "c_s24_10b.png", "c_s24_10c.png", "c_s24_10b.png", "c_s24_10.png"};
        loop.delayPerUnit = 0.5;
        if (Animate* a = Animate::create(loop)) screen->runAction(RepeatForever::create(a));
    }
}

// The crank's close-up for the winding E (0 to 8).
void openCrank(GamePlayScene& scene, int winding, Vec2 at) {
    // Pictures are numbered one above the winding: 0 shows c_s24_1.png and 8 shows c_s24_9.png.
    // Values outside 0 to 8 have no picture and open nothing.
    if (winding < 0 || winding > 8) return;
    openCloseUpForItem(scene, valuePicture("c_s24_%d.png", winding + 1), at);
}

TapEnd room44Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 31 || kind > 37 || !hero) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    // 0 is the platform at the top (row 6), 1 at the bottom (row 2) and 2 halfway (row 4). Rows
    // are 90 points apart, so the full travel of 360 covers four of them.
    const int lift = GamePlayScene::storedInt("stage_23_1_elevator");
    // 0 means the book is not laid down, 1 that it lies on the platform (slot 7) and 3 that it
    // lies on the middle spot (slot 8). The grid cell under it is set to 1 while it lies there.
    const int book = GamePlayScene::storedInt("stage_23_1_book");
    const int winding = GamePlayScene::storedInt("stage_23_1_elevator_int");
    // 0 while the lock is covered, 1 once the cover is off (kind 37) and 2 once the number has
    // been entered.
    const int cover = GamePlayScene::storedInt("stage_23_1_panel");
    const bool bookSelected = selected(scene, 159);

    if (kind >= 31 && kind <= 33) {
        if (dir != 4) return TapEnd::GoOn;
        if (kind == 31 && lift == 0 && book == 0 && bookSelected) {
            useUpSelected(scene);
            sound(scene, "close03.wav");
            GamePlayScene::storeInt("stage_23_1_book", 1);
            turnHeroine(scene, kSquat);
            setOpacity(scene, 7, 255);
            scene.setGridCell(1, 6, 1);
            // With the crank at 0 or 1 nothing holds the platform and the book sinks it at once.
            // From 2 upwards it stays at the top, and the book can be picked up again there by the
            // next branch.
            if (winding <= 1) {
                sound(scene, "flutter02.mp3");
                GamePlayScene::storeInt("stage_23_1_elevator", 1);
                liftByWeight(scene, true);
            }
        } else if (kind == 31 && lift == 0 && book == 1) {
            // Reached when the crank keeps the loaded platform at the top. The platform does not
            // move here, so only the book's picture, its cell and its stored value are undone.
            turnHeroine(scene, kSquat);
            setOpacity(scene, 7, 0);
            giveItem(scene, 159);
            scene.setGridCell(1, 6, 0);
            GamePlayScene::storeInt("stage_23_1_book", 0);
        } else if (kind == 32 && lift == 0 && book == 0 && bookSelected) {
            useUpSelected(scene);
            sound(scene, "close03.wav");
            // The middle spot is not part of the platform, so laying the book here does not move
            // the lift, whatever the winding.
            GamePlayScene::storeInt("stage_23_1_book", 3);
            turnHeroine(scene, kSquat);
            setOpacity(scene, 8, 255);
            scene.setGridCell(1, 4, 1);
        } else if (kind == 32 && lift == 0 && book == 3) {
            turnHeroine(scene, kSquat);
            setOpacity(scene, 8, 0);
            giveItem(scene, 159);
            scene.setGridCell(1, 4, 0);
            GamePlayScene::storeInt("stage_23_1_book", 0);
        } else if (kind == 33 && lift == 1 && book == 1) {
            turnHeroine(scene, kSquat);
            setOpacity(scene, 7, 0);
            giveItem(scene, 159);
            // Taking the book at the bottom sends the platform up: the bottom cell closes because
            // the platform leaves it, and the top cell, closed since the book was laid there,
            // opens again. The book spots ride back up with it, so slot 7 is at the top for the
            // next placing.
            scene.setGridCell(1, 2, 1);
            GamePlayScene::storeInt("stage_23_1_book", 0);
            sound(scene, "flutter02.mp3");
            GamePlayScene::storeInt("stage_23_1_elevator", 0);
            scene.setGridCell(1, 6, 0);
            liftByWeight(scene, false);
        }
        return TapEnd::GoOn;
    }

    switch (kind) {
        case 34:
            if (dir != 1) break;
            faceUp(hero);
            openRoom44Screen(scene);
            break;
        case 35:
            if (dir != 1 || cover != 1) break;
            reachUp(hero);
            openRoom44Lock(scene);
            break;
        case 36:
            // The crank is reached from two heights: here while the platform is down, and through
            // kind 37 while it is up. room44Use picks its close-up position by the same rule, so
            // the picture stays put when the crank is turned.
            if (dir != 2 || lift != 1 || winding < 0 || winding > 8) break;
            turnHeroine(scene, kHand);
            openCrank(scene, winding, fromCentre(scene, -100, 240));
            break;
        case 37:
            if (dir != 2) break;
            if (lift == 0 && winding >= 0 && winding <= 8) {
                turnHeroine(scene, kHand);
                openCrank(scene, winding, fromCentre(scene, -100, -90));
            } else if (lift == 1 && cover == 0) {
                turnHeroine(scene, kHand);
                setPicture(scene, 5, "g_s24_4b.png");
                sound(scene, "mecha32.mp3");
                GamePlayScene::storeInt("stage_23_1_panel", 1);
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The crank: the wind-up key fitted, then each turn one step on; with the
// book on the platform the steps 1 to 2 and 8 to 1 move the lift.
void room44Use(GamePlayScene& scene) {
    const int winding = GamePlayScene::storedInt("stage_23_1_elevator_int");
    if (winding < 0 || winding > 8) return;
    const bool liftDown = GamePlayScene::storedInt("stage_23_1_elevator") == 1;
    const Vec2 at = fromCentre(scene, -100, liftDown ? 240 : -90);
    const bool withBook = GamePlayScene::storedInt("stage_23_1_book") == 1;

    // Winding 0 means no key is fitted. Without item 158 selected the bare crank is shown again;
    // with it, the winding becomes 1 and the key is used up. That use only fits the key, and
    // turning starts with the next one.
    if (winding == 0) {
        if (!selected(scene, 158)) {
            openCloseUpForItem(scene, "c_s24_1.png", at);
            return;
        }
        openCloseUpForItem(scene, "c_s24_2.png", at);
        sound(scene, "switch1.mp3");
        GamePlayScene::storeInt("stage_23_1_elevator_int", 1);
        useUpSelected(scene);
        if (BirdClass* hero = scene.heroine()) {
            hero->animation_hand_L();
            if (hero->sprite) hero->sprite->setFlippedX(true);
        }
        return;
    }

    // The steps run round from 8 to 1 and skip 0, since the key stays in. From 1 the next is 2
    // with picture c_s24_3.png; from 8 it is 1 with c_s24_2.png.
    const int next = winding == 8 ? 1 : winding + 1;
    // The lift rides on 1 to 2 (up to the top) and on 8 to 1 (down).
    const bool rides = withBook && (winding == 1 || winding == 8);
    // Input is shut off at once, before the 0.4 second pause that leaves the new crank picture in
    // view, so the crank cannot be turned again before the lift has moved.
    if (rides) scene.touchEnabled = false;
    openCloseUpForItem(scene, valuePicture("c_s24_%d.png", next + 1), at);
    sound(scene, "metal10.mp3");
    GamePlayScene::storeInt("stage_23_1_elevator_int", next);
    if (!rides) return;

    // With the book aboard, a winding of 1 goes with the platform down and 2 to 8 with it up,
    // because room44Taps lets it sink at 0 or 1. The winding alone therefore tells the direction.
    const bool up = winding == 1;
    sound(scene, "flutter02.mp3");
    GamePlayScene::storeInt("stage_23_1_elevator", up ? 0 : 1);
    // Closes the cell the platform leaves. The cell it arrives at stays closed because the book is
    // lying on it.
    scene.setGridCell(1, up ? 2 : 6, 1);
    GamePlayScene* owner = &scene;
    runSteps(scene, {wait(0.4), step([owner, up] {
                         owner->removeChildByTag(kCloseUpTag);
                         moveLift(*owner, 1.0, up ? 0 : 360, up ? 0 : 360, up ? 360 : -360);
                     }),
                     wait(1.1), step([owner] { owner->touchEnabled = true; })});
}

// Room 44's stair (column 4) and the heroine's rides on the lift (column 1).
void room44AfterMove(GamePlayScene& scene, BirdClass& hero) {
    // Acts only when a drag has really moved her and the scene is still room 44. The stair is
    // tried first, then the cases for the lift, and at most one sequence is started.
    if (scene.lastDragMoved != 1 || GamePlayScene::getGameModeTag() != 44) return;
    const int x = hero.gridX, y = hero.gridY;
    const int lift = GamePlayScene::storedInt("stage_23_1_elevator");
    const int winding = GamePlayScene::storedInt("stage_23_1_elevator_int");
    const int book = GamePlayScene::storedInt("stage_23_1_book");
    const float h = scene.winSize.height;
    GamePlayScene* owner = &scene;
    BirdClass* piece = &hero;
    // The helpers hold the piece by pointer and are copied into the steps below, which run after
    // this function has returned and its locals are gone.
    auto moveHer = [piece](double seconds, Vec2 by) {
        if (piece->sprite) piece->sprite->runAction(MoveBy::create(seconds, by));
    };
    auto putHerAtY = [piece](float y) {
        if (piece->sprite) piece->sprite->setPositionY(y);
    };
    auto setCell = [piece](int cx, int cy) {
        piece->gridX = cx;
        piece->gridY = cy;
    };
    auto touchOn = [owner] { return step([owner] { owner->touchEnabled = true; }); };

    // Row 7 leads down and row 3 leads up. Once the exit is open, row 3 no longer starts the
    // climb.
    if (x == 4 && (y == 7 || (y == 3 && scene.exitOpen != 1))) {
        const bool down = y == 7;
        scene.draggedPiece = nullptr;
        sound(scene, "dash-in-room1.mp3");
        runSteps(scene, {step([owner, piece, moveHer, down] {
                             owner->touchEnabled = false;
                             piece->setLocalZOrder(2);
                             owner->setGridCell(4, down ? 6 : 2, 0);
                             owner->setGridCell(4, down ? 7 : 3, 0);
                             piece->animation_up();
                             moveHer(1.0, Vec2(0, down ? -200 : 150));
                         }),
                         wait(1.1), step([putHerAtY, moveHer, h, down] {
                             // The sprite is set to a fixed height between the two parts of the
                             // walk, so the end does not depend on where the first part began.
                             // Down ends at h/2 - 30 - 80 - 95 = h/2 - 205 and up at h/2 + 50 +
                             // 180 - 75 = h/2 + 155, which are 360 apart, or four rows.
                             putHerAtY(down ? h / 2 - 30 : h / 2 + 50);
                             moveHer(0.5, Vec2(0, down ? -80 : 180));
                         }),
                         wait(1.1), step([piece] {
                             piece->setLocalZOrder(20);
                             piece->animation_down();
                         }),
                         step([moveHer, setCell, down] {
                             moveHer(0.3, Vec2(0, down ? -95 : -75));
                             // The grid position is set by hand because the sprite was moved by
                             // actions. Leaving it out would keep her logically on the step she
                             // started from, and the next drag would work from there.
                             setCell(4, down ? 2 : 6);
                         }),
                         wait(0.8), touchOn()});
        return;
    }

    // A ride: the key written first, then the heroine and the lift move.
    auto ride = [&](int stored, int freed, double seconds, float herDrop, float platformDrop, float weightRise,
                    int toRow) {
        scene.draggedPiece = nullptr;
        sound(scene, "flutter02.mp3");
        GamePlayScene::storeInt("stage_23_1_elevator", stored);
        // The ride lambda takes its surroundings by reference, which is fine for a call made right
        // here, but the steps outlive it and so copy each value they need.
        runSteps(scene, {step([owner, piece, moveHer, freed, seconds, herDrop, platformDrop, weightRise] {
                             owner->touchEnabled = false;
                             owner->setGridCell(1, 6, 1);
                             owner->setGridCell(1, freed, 0);
                             piece->animation_down();
                             moveHer(seconds, Vec2(0, -herDrop));
                             // The book spots get 0 and stay where they are, since she rides
                             // without the book on the platform.
                             moveLift(*owner, seconds, platformDrop, weightRise, 0);
                         }),
                         wait(seconds + 0.1), step([piece] { piece->setLocalZOrder(21); }),
                         step([setCell, toRow] { setCell(1, toRow); }), wait(0.1), touchOn()});
    };
    if (x == 1 && y == 6 && lift == 0 && winding <= 4) {
        // With the crank at 0 to 4 her weight takes the platform all the way: 360 points in one
        // second, from row 6 to row 2, with the lift stored as 1.
        ride(1, 2, 1.0, 360, 360, 360, 2);
    } else if (x == 1 && y == 6 && lift == 0 && winding == 5) {
        // At winding 5 the platform stops halfway: 180 points in 0.6 seconds, to row 4, with the
        // lift stored as 2. From 6 to 8 no branch fits and the platform stays at the top under
        // her.
        ride(2, 4, 0.6, 180, 180, 180, 4);
    } else if (x == 1 && y == 4 && lift == 0) {
        ride(1, 2, 0.6, 180, 180, 180, 2);
    } else if ((x == 2 && y == 4 && lift == 2 && book != 1) ||
               (y == 2 && x >= 2 && x <= 7 && lift == 1 && book != 1)) {
        // Back up once nothing weighs on the platform (the book may lie on
        // the middle spot).
        scene.draggedPiece = nullptr;
        sound(scene, "flutter02.mp3");
        GamePlayScene::storeInt("stage_23_1_elevator", 0);
        // Undoes the cells of a ride: the bottom of the shaft closes and the top opens, so she can
        // step on the platform again. The book spots did not go down with her, so moveLift gets 0
        // for them here too.
        scene.setGridCell(1, 2, 1);
        scene.setGridCell(1, 6, 0);
        runSteps(scene, {step([owner] {
                             owner->touchEnabled = false;
                             moveLift(*owner, 1.0, 0, 0, 0);
                         }),
                         wait(1.1), touchOn()});
    }
}

// --- room 45 -----------------------------------------------------------------------

TapEnd room45Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if ((kind != 31 && kind != 32) || !hero) return TapEnd::GoOn;
    scene.touchKind = 0;
    if (scene.touchDirection != 1) return TapEnd::GoOn;
    // A reference into the scene's state, so assignments below are kept there. It runs 0 to 2
    // while the mechanism is being worked, 3 when it is done and 4 once the ending has begun.
    int& progress = scene.stageState[1];
    if (kind == 31) {
        if (progress >= 0 && progress <= 2) {
            faceUp(hero);
            // Shows the stage already reached: 0 gives c_s25_1.png and 2 gives c_s25_3.png.
            // room45Use shows progress + 2 before counting up, so both agree on the picture for a
            // stage.
            openCloseUpForItem(scene, valuePicture("c_s25_%d.png", progress + 1), fromCentre(scene, 0, 200));
        } else if (progress == 3) {
            scene.touchEnabled = false;
            // Moving on to 4 means no branch fits a further tap, so the ending starts once. Touch
            // is left off for it, and EndHandler stops the tap handling here.
            progress = 4;
            reachUp(hero);
            setPicture(scene, 2, "sd25_1c.png");
            sound(scene, "sound02.mp3");
            scene.stage23_2_ending();
            return TapEnd::EndHandler;
        }
    } else if (GamePlayScene::storedInt("collection_23") == 0) {
        reachUp(hero);
        // The collectible's start and end points are taken from where she stands, 160 and 260
        // points above her, so it rises by 100.
        const Vec2 p = heroinePosition(scene);
        collectible(scene, {p + Vec2(45, 160), p + Vec2(45, 260), 1.5f, 101, "collection_23"});
    }
    return TapEnd::GoOn;
}

// The final mechanism, worked three times; the third run plays its last
// frames over the close-up.
void room45Use(GamePlayScene& scene) {
    int& progress = scene.stageState[1];
    const Vec2 at = fromCentre(scene, 0, 200);
    if (progress == 0 || progress == 1) {
        openCloseUpForItem(scene, valuePicture("c_s25_%d.png", progress + 2), at);
        ++progress;
        sound(scene, "metal11.mp3");
        return;
    }
    if (progress != 2) return;
    scene.touchEnabled = false;
    LayerColor* overlay = openCloseUpForItem(scene, "c_s25_4.png", at);
    // Set before the animation starts, so another use finds 3 and returns, and the next tap on the
    // mechanism starts the ending.
    progress = 3;
    // A second sprite with the same picture is laid over the close-up at z 2, so the frames can be
    // swapped on it without touching the close-up's own picture.
    scene.finaleCloseUp = Sprite::create("c_s25_4.png");
    if (overlay && scene.finaleCloseUp) {
        scene.finaleCloseUp->setPosition(at);
        overlay->addChild(scene.finaleCloseUp, 2);
    }
    GamePlayScene* owner = &scene;
    // Stores the bare pointer to the file name until the step runs, so it must be given string
    // literals or other text that lives as long.
    auto frame = [owner](const char* file) {
        return step([owner, file] {
            if (owner->finaleCloseUp) owner->finaleCloseUp->setTexture(file);
        });
    };
    // Frames 5 to 9 follow at 0.2 second intervals, and the last stays for 0.5, which makes 1.5
    // seconds in all. The room's own picture changes behind the close-up, so it is already the new
    // one when the close-up goes.
    runSteps(scene, {step([owner] { owner->touchEnabled = false; }), wait(0.2), frame("c_s25_5.png"), wait(0.2),
                     step([owner] { owner->playSound("crash04.mp3"); }), frame("c_s25_6.png"), wait(0.2),
                     frame("c_s25_7.png"), wait(0.2), frame("c_s25_8.png"), wait(0.2), frame("c_s25_9.png"),
                     step([owner] { setPicture(*owner, 2, "sd25_1b.png"); }), wait(0.5), step([owner] {
                         owner->removeChildByTag(kCloseUpTag, true);
                         // The sprite goes with the overlay it was added to, so the scene's
                         // pointer is cleared right after the removal and does not dangle.
                         owner->finaleCloseUp = nullptr;
                         owner->touchEnabled = true;
                     })});
    sound(scene, "metal11.mp3");
}

}  // namespace

// Ties each room number to its handlers. Room 44 alone sets afterMove, because its stair and lift
// react to where she ends a drag; the other two work through taps and uses.
std::vector<RoomScript> scripts43to45() {
    RoomScript room43;
    room43.room = 43;
    room43.taps = room43Taps;
    room43.useAction = room43Use;

    RoomScript room44;
    room44.room = 44;
    room44.taps = room44Taps;
    room44.afterMove = room44AfterMove;
    room44.useAction = room44Use;

    RoomScript room45;
    room45.room = 45;
    room45.taps = room45Taps;
    room45.useAction = room45Use;
    return {room43, room44, room45};
}

}  // namespace play
