// Scripts of rooms 15 and 16: the switch that holds for three moves, the
// box lock, the rock and the fishing; the dark room with its lamp, two
// locks, the keyboard and the barrier.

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

void flip(BirdClass* hero, bool flipped) {
    if (hero && hero->sprite) hero->sprite->setFlippedX(flipped);
}

// The dial buttons show one picture pair; the digits lie apart.
void dialPictures(GamePlayScene& scene, int first, int buttons) {
    for (int k = first; k < first + buttons; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) {
            b->setNormalImageFile("c_s9_2_s1.png");
            b->setSelectedImageFile("c_s9_2_s2.png");
        }
}

// --- room 15 -------------------------------------------------------------------------

constexpr int kPickaxe = 105;
constexpr int kRod = 108;

bool switchedOn(const GamePlayScene& scene) { return scene.stageState[1] == 1; }

void room15Pushed(GamePlayScene& scene, int button);

Panel room15Lock(GamePlayScene& scene) {
    Panel p;
    p.buttons = 3;
    p.buttonPicture = "c_s9_2_s1.png";
    p.digitPictures = "c_s13_s%d.png";
    p.digitPoints = {fromCentre(scene, -225, 310), fromCentre(scene, -140, 310), fromCentre(scene, -59, 310)};
    p.spacing = 16;
    p.menuPoint = fromCentre(scene, -140, 310);
    p.pushed = room15Pushed;
    return p;
}

void room15Pushed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, room15Lock(scene), button, "button71.mp3")) return;
    if (!panelMatches(scene, 0, {3, 8, 5})) return;
    if (Sprite* s = slot(scene, 5)) s->setTexture("g_s12_5b.png");
    GamePlayScene* owner = &scene;
    solvePanel(scene, "shoot16_b.wav", [owner] { owner->stageState[4] = 1; });
}

void room15ShowLock(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s12_5_4.png", fromCentre(scene, -130, 310));
    if (!overlay) return;
    addPanel(scene, overlay, room15Lock(scene));
    dialPictures(scene, 0, 3);
    // The buttons lie unseen over the digits.
    if (scene.panelMenu) scene.panelMenu->setOpacity(0);
}

void room15Switch(GamePlayScene& scene, BirdClass* hero) {
    reachUp(hero);
    scene.moveCount = 0;
    if (!switchedOn(scene)) {
        scene.exitOpen = 1;
        scene.stageState[1] = 1;
        if (Sprite* s = slot(scene, 2)) s->setOpacity(0);
        for (int k : {3, 7})
            if (Sprite* s = slot(scene, k)) s->setOpacity(255);
        for (int k : {9, 11})
            if (Sprite* s = slot(scene, k)) s->runAction(FadeIn::create(1.0));
        const int box = scene.stageState[4];
        if (Sprite* s = slot(scene, 5))
            s->setTexture(box == 0 ? "g_s12_5a.png" : box == 1 ? "g_s12_5b.png" : "g_s12_5c.png");
        if (hero && hero->marker) hero->marker->runAction(FadeOut::create(1.0));
    } else if (Sprite* s = slot(scene, 7)) {
        s->setTexture("sd12_5_3_3.png");
    }
    sound(scene, "bain.mp3");
}

// The rock's reach: up, or to the right side flipped; none from below or the left.
void reachRock(GamePlayScene& scene, BirdClass* hero) {
    if (!hero) return;
    if (scene.touchDirection == 1) {
        hero->animation_hand_UP();
    } else if (scene.touchDirection == 2) {
        hero->animation_hand_L();
        flip(hero, true);
    }
}

void room15Rock(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    if (st[3] == 0 && selected(scene, kPickaxe)) {
        st[3] = 1;
        if (hero && scene.touchDirection == 1) hero->animation_pickaxe_UP();
        if (hero && scene.touchDirection == 2) {
            hero->animation_pickaxe_L();
            flip(hero, true);
        }
        if (ParticleSystem* dust = ParticleSystem::create("particle_texture_smoke_2.plist")) {
            dust->resetSystem();
            const Vec2 at = slot(scene, 4) ? slot(scene, 4)->getPosition() : Vec2();
            dust->setPosition(at.x, at.y);
            dust->setAutoRemoveOnFinish(true);
            scene.addChild(dust, 16);
        }
        if (Sprite* s = slot(scene, 4)) s->setTexture("g_z_10.png");
        sound(scene, "crash19.mp3");
    } else if (st[3] == 0) {
        reachRock(scene, hero);
        sound(scene, "step05.wav");
    } else if (st[3] == 1) {
        reachRock(scene, hero);
        st[3] = 2;
        if (Sprite* s = slot(scene, 4)) s->setOpacity(0);
        giveItem(scene, 102);
        scene.setGridCell(4, 7, 0);
    }
}

void room15Box(GamePlayScene& scene, BirdClass* hero) {
    int& box = scene.stageState[4];
    if (switchedOn(scene)) {
        faceUp(hero);
        if (box == 0) {
            room15ShowLock(scene);
            return;
        }
        if (box != 1) return;
    } else if (box != 1) {
        return;
    }
    box = 2;
    if (Sprite* s = slot(scene, 5)) s->setTexture(switchedOn(scene) ? "g_s12_5c.png" : "g_s12_5f.png");
    reachUp(hero);
    sound(scene, "on07.wav");
    giveItem(scene, kPickaxe);
}

// From (1, 6) the rod reaches item 103 two cells down; both spots there
// are ladder spots afterwards.
void room15Fishing(GamePlayScene& scene, BirdClass* hero) {
    scene.stageState[5] = 1;
    if (hero && hero->sprite) {
        hero->sprite->setPositionY(hero->sprite->getPositionY() - 90);
        if (hero->marker) hero->marker->setPositionY(hero->marker->getPositionY() + 90);
        hero->animation_fishing_mask();
    }
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.9), step([] {}), step([owner] {
                          if (Sprite* s = slot(*owner, 6)) s->setOpacity(0);
                          giveItem(*owner, 103);
                      }),
                      wait(0.4), step([] {})});
    for (int kind : {316, 317})
        if (BirdClass* spot = scene.findPiece(kind))
            if (spot->sprite) spot->sprite->setTag(kLadderSpotTag);
}

TapEnd room15Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    const int dir = scene.touchDirection;
    switch (kind) {
        case 11: case 12: case 5: case 14: case 46: case 47: case 16: break;
        default: return TapEnd::GoOn;
    }
    scene.touchKind = 0;
    switch (kind) {
        case 11:
            if (dir == 1) room15Switch(scene, hero);
            break;
        case 12: {
            if (dir != 4 || !hero) break;
            hero->animation_right();
            flip(hero, false);
            const Vec2 at = fromCentre(scene, 0, 200);
            if (!switchedOn(scene))
                openCloseUp(scene, "c_s12_5_1.png", at);
            else if (scene.stageState[2] == 0)
                openCloseUpForItem(scene, "c_s12_5_2.png", at);
            else
                openCloseUp(scene, "c_s12_5_3.png", at);
            break;
        }
        case 5:
            if (dir != 0) room15Rock(scene, hero);
            break;
        case 14:
            if (dir == 1) room15Box(scene, hero);
            break;
        case 46:
        case 47:
            if (hero && hero->gridX == 1 && hero->gridY == 6 && scene.stageState[5] == 0 && selected(scene, kRod))
                room15Fishing(scene, hero);
            break;
        case 16:
            if (!turnHeroine(scene, kSquat)) break;
            sound(scene, "metal1.mp3");
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The close-up of spot 12 while the switch is on: collectible 15.
void room15Use(GamePlayScene& scene) {
    scene.stageState[2] = 1;
    openCloseUp(scene, "c_s12_5_3.png", fromCentre(scene, 0, 200));
    collectible(scene, {fromCentre(scene, -180, 370), fromCentre(scene, -180, 420), 1.5f, 101, "collection_15"});
}

// --- room 16 -------------------------------------------------------------------------

constexpr int kLockPart = 139;
constexpr int kKeyboardItem = 101;

bool lampOn(const GamePlayScene& scene) { return scene.stageState[6] == 1; }

void room16Pushed(GamePlayScene& scene, int button);
void room16SecondLockPushed(GamePlayScene& scene, int button) { room16Pushed(scene, button + 3); }

// A sprite of the close-up at (dx, dy) from the centre.
Sprite* addSprite(GamePlayScene& scene, LayerColor* overlay, const char* file, float dx, float dy, int z,
                  bool flipped = false) {
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setPosition(fromCentre(scene, dx, dy));
    s->setFlippedX(flipped);
    overlay->addChild(s, z);
    return s;
}

// The close-up's own picture menu (the first menu of the overlay).
Menu* pictureMenu(LayerColor* overlay) {
    for (Node* c : overlay->getChildren())
        if (auto* m = dynamic_cast<Menu*>(c)) return m;
    return nullptr;
}

void room16ShowLock1(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s5_1.png", fromCentre(scene, 0, 250));
    if (!overlay) return;
    // The picture is shown mirrored by a sprite; its button only takes taps.
    if (Menu* m = pictureMenu(overlay)) m->setOpacity(0);
    addSprite(scene, overlay, "c_s5_1.png", -33, 250, 0, true);
    if (!lampOn(scene)) addSprite(scene, overlay, "c_s16m.png", -33, 250, 1, true);
    Panel p;
    p.buttons = 3;
    p.valuePictures = "c_s5_1_%d.png";
    p.spacing = 14;
    p.menuPoint = fromCentre(scene, -17, 243);
    p.pushed = room16Pushed;
    addPanel(scene, overlay, p);
}

void room16ShowKeyboard(GamePlayScene& scene, BirdClass* hero) {
    LayerColor* overlay = openCloseUp(scene, "c_s16_4_d.png", fromCentre(scene, 0, 0));
    reachUp(hero);
    if (!overlay) return;
    if (!lampOn(scene))
        addSprite(scene, overlay, scene.stageState[13] == 1 ? "c_s16_4_k.png" : "c_s16_4_kb.png", 0, 0, 9);
    Panel p;
    p.buttons = 6;
    p.buttonPicture = "c_s16_4_b1.png";
    p.spacing = 4;
    p.menuPoint = fromCentre(scene, 0, -16);
    p.pushed = room16Pushed;
    addPanel(scene, overlay, p);
    for (int k = 0; k < 6; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) b->setSelectedImageFile("c_s16_4_b2.png");
    scene.melodyStep = 0;
}

// The box at spot 18: closed, its picture takes the lock's missing part
// (item 139); open, its dials turn.
void room16ShowBox(GamePlayScene& scene, bool open) {
    const Vec2 at = fromCentre(scene, 110, 180);
    LayerColor* overlay = open ? openCloseUp(scene, "c_s16_2_1.png", at)
                               : openCloseUpForItem(scene, "c_s16_2_1.png", at);
    if (!overlay) return;
    addSprite(scene, overlay, "c_s16_2_m.png", 110, 180, 7);
    if (open) addSprite(scene, overlay, "c_s16_2_2.png", 110, 180, 9);
    Panel p;
    p.buttons = 3;
    p.buttonPicture = "c_s9_2_s1.png";
    if (open) {
        p.firstCell = 3;
        p.digitPictures = "c_s9_s%d.png";
        p.digitPoints = {fromCentre(scene, 41, 210), fromCentre(scene, 111, 210), fromCentre(scene, 181, 210)};
        p.pushed = room16SecondLockPushed;
    }
    p.spacing = 5;
    p.menuPoint = fromCentre(scene, 111, 210);
    addPanel(scene, overlay, p);
    dialPictures(scene, 0, 3);
    scene.openPanelPushed = open ? room16Pushed : nullptr;
    if (!lampOn(scene)) addSprite(scene, overlay, "c_s16_2_k.png", 110, 180, 10);
}

// Cell c of a dial: 0 to 9 and round again; any other value stays.
bool turnDial(GamePlayScene& scene, int c) {
    int& v = scene.panelCells[static_cast<std::size_t>(c)];
    if (v < 0 || v > 9) return false;
    v = (v + 1) % 10;
    return true;
}

void toggleSwitch(GamePlayScene& scene, int c) {
    int& v = scene.switchCells[static_cast<std::size_t>(c)];
    MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(c)];
    if (v == 0 || v == 1) {
        v = 1 - v;
        if (b) {
            b->setNormalImageFile(v == 1 ? "c_s16_4_2.png" : "c_s16_4_3.png");
            b->setSelectedImageFile("c_s16_4_2.png");
        }
    }
    sound(scene, "cursor8.mp3");
}

void playKey(GamePlayScene& scene, int button) {
    static constexpr const char* kKeys[6] = {"piano_c1.mp3", "piano_d1.mp3", "piano_e1.mp3",
                                             "piano_f1.mp3", "piano_g1.mp3", "piano_a1.mp3"};
    sound(scene, kKeys[button - 1]);
    int& m = scene.melodyStep;
    switch (button) {
        case 1: m = m == 2 ? 3 : 0; break;
        case 2: m = m == 1 ? 2 : 0; break;
        case 3: m = 1; break;
        case 4: m = 0; break;
        case 6: m = m == 3 ? 4 : 0; break;
        case 5: {
            if (m != 4) {
                m = 0;
                break;
            }
            // e1 d1 c1 a1 g1: the barrier is released.
            m = 5;
            GamePlayScene* owner = &scene;
            runLocked(scene, {wait(0.3), step([owner] {
                                  owner->removeChildByTag(kCloseUpTag);
                                  sound(*owner, "bain.mp3");
                              }),
                              wait(0.3), step([owner] {
                                  if (Sprite* s = slot(*owner, 5)) s->setTexture("g_z_04.png");
                                  owner->stageState[3] = 2;
                                  owner->stageState[4] = 1;
                              })});
            break;
        }
    }
}

// Every room-16 panel button: what it does depends on where she stands.
void room16Pushed(GamePlayScene& scene, int button) {
    if (!scene.touchEnabled || button < 1 || button > 6) return;
    BirdClass* hero = scene.heroine();
    const int x = hero ? hero->gridX : 0, y = hero ? hero->gridY : 0;
    const int c = button - 1;
    if (x == 3) {
        toggleSwitch(scene, c);
    } else if (button <= 3 && x == 1) {
        sound(scene, "metal10.mp3");
        if (turnDial(scene, c))
            if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(c)]) {
                const std::string file = valuePicture("c_s5_1_%d.png", scene.panelCells[static_cast<std::size_t>(c)]);
                b->setNormalImageFile(file);
                b->setSelectedImageFile(file);
            }
    } else if (button >= 4 && y == 2) {
        sound(scene, "kachi10.wav");
        if (turnDial(scene, c))
            if (Sprite* d = scene.digitSprites[static_cast<std::size_t>(c - 3)])
                d->setTexture(valuePicture("c_s9_s%d.png", scene.panelCells[static_cast<std::size_t>(c)]));
    } else if (x == 5) {
        playKey(scene, button);
    }
    GamePlayScene* owner = &scene;
    if (scene.stageState[1] == 0 && panelMatches(scene, 0, {7, 6, 4})) {
        if (Sprite* s = slot(scene, 4)) s->setOpacity(0);
        solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[1] = 1; });
    }
    if (scene.stageState[8] == 1 && panelMatches(scene, 3, {3, 4, 7})) {
        if (Sprite* s = slot(scene, 11)) s->setTexture("g_s16_1_2b.png");
        solvePanel(scene, "on07.wav", [owner] { owner->stageState[8] = 2; });
    }
}

void room16Lamp(GamePlayScene& scene, BirdClass* hero) {
    reachUp(hero);
    sound(scene, "card-put1.mp3");
    if (Sprite* s = slot(scene, 14)) s->setOpacity(0);
    if (Sprite* s = slot(scene, 13)) s->setOpacity(255);
    for (int y : {5, 6, 7}) scene.setGridCell(4, y, 1);
    sound(scene, "keikoutou.mp3");
    scene.stageState[6] = 1;
    if (scene.stageState[3] == 1) scene.stageState[13] = 1;
}

void room16Lid(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    if (st[14] == 0) {
        st[14] = 1;
        reachUp(hero);
        sound(scene, "step05.wav");
        if (Sprite* s = slot(scene, 17)) {
            if (st[10] == 1) s->setTexture("g_s16_5b.png");
            s->setOpacity(255);
        }
    } else if (st[10] == 0) {
        reachUp(hero);
        st[10] = 1;
        if (Sprite* s = slot(scene, 17)) s->setTexture("g_s16_5b.png");
        const Vec2 at = heroinePosition(scene);
        collectible(scene, {at + Vec2(45, 150), at + Vec2(45, 200), 1.5f, 99, "collection_16"});
    } else {
        faceUp(hero);
    }
}

void room16Keyboard(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    scene.melodyStep = 0;
    faceUp(hero);
    if (st[3] == 0 && selected(scene, kKeyboardItem)) {
        useUpSelected(scene);
        reachUp(hero);
        st[3] = 1;
        if (lampOn(scene)) st[13] = 1;
        if (Sprite* s = slot(scene, 7)) s->setTexture("g_s16_4b.png");
        sound(scene, "chari05_b.wav");
    } else if (st[3] == 0) {
        faceUp(hero);
    } else if (st[3] == 1) {
        room16ShowKeyboard(scene, hero);
    }
}

TapEnd room16Taps(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    const int kind = scene.touchKind;
    const int dir = scene.touchDirection;
    if (kind < 11 || kind > 19) return TapEnd::GoOn;
    scene.touchKind = 0;
    const bool up = dir == 1;
    switch (kind) {
        case 19:
            if (up) room16Lid(scene, hero);
            break;
        case 11:
            if (!up) break;
            reachUp(hero);
            if (st[1] == 0) {
                room16ShowLock1(scene);
            } else if (st[1] == 1) {
                reachUp(hero);
                st[1] = 2;
                if (Sprite* s = slot(scene, 3)) s->setTexture("g_z_17.png");
                sound(scene, "close03.wav");
                giveItem(scene, kLockPart);
            } else {
                faceUp(hero);
            }
            break;
        case 12:
            if (!up || !hero) break;
            if (st[2] == 0) {
                hero->animation_squat_UP();
                st[2] = 1;
                if (Sprite* s = slot(scene, 6)) s->setTexture("g_s16_3b.png");
                giveItem(scene, 102);
            } else {
                hero->animation_up();
            }
            break;
        case 13:
            if (up) room16Keyboard(scene, hero);
            break;
        case 14:
            if (!up || !hero || st[4] == 2) break;
            hero->animation_squat_UP();
            if (st[4] == 1) {
                sound(scene, "crash09.wav");
                if (Sprite* s = slot(scene, 5)) s->setOpacity(0);
                st[4] = 2;
                scene.exitOpen = 1;
            } else {
                sound(scene, "metal1.mp3");
            }
            break;
        case 15:
            if (!hero || (dir != 4 && dir != 1)) break;
            if (dir == 4) {
                hero->animation_hand_R();
                flip(hero, false);
            } else {
                reachUp(hero);
            }
            if (st[5] == 0) {
                st[5] = 1;
                if (Sprite* s = slot(scene, 9)) s->setOpacity(0);
                giveItem(scene, 122);
            }
            break;
        case 16:
            // With the lamp on only the two-second hold answers.
            if (!lampOn(scene) && up) room16Lamp(scene, hero);
            break;
        case 17: {
            if (!hero || (dir != 1 && dir != 2)) break;
            if (dir == 1) {
                hero->animation_up();
            } else {
                hero->animation_left();
                flip(hero, true);
            }
            const Vec2 at = fromCentre(scene, 40, 160);
            if (!lampOn(scene))
                openCloseUp(scene, "c_s16_3_1b.png", at);
            else if (st[7] == 0)
                openCloseUpForItem(scene, "c_s16_3_1a.png", at);
            else
                openCloseUp(scene, "c_s16_3_1.png", at);
            break;
        }
        case 18:
            if (!up) break;
            faceUp(hero);
            if (st[8] == 0 || st[8] == 1) {
                room16ShowBox(scene, st[8] == 1);
            } else if (st[8] == 2) {
                st[8] = 3;
                if (Sprite* s = slot(scene, 11)) s->setTexture("g_s16_1_2.png");
                sound(scene, "close03.wav");
                giveItem(scene, 103);
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The use action: item 101 from the lower close-up, or the lock's missing
// part fitted into the box at spot 18.
void room16Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    if (!hero) return;
    if (hero->gridX == 4 || hero->gridX == 5) {
        scene.stageState[7] = 1;
        openCloseUp(scene, "c_s16_3_1.png", fromCentre(scene, 40, 160));
        giveItem(scene, kKeyboardItem);
    } else if (hero->gridX == 6 && hero->gridY == 2) {
        if (!selected(scene, kLockPart)) {
            room16ShowBox(scene, false);
            return;
        }
        if (Sprite* s = slot(scene, 11)) s->setTexture("g_s16_1_3.png");
        useUpSelected(scene);
        scene.stageState[8] = 1;
        sound(scene, "step07.wav");
        room16ShowBox(scene, true);
    }
}

// Room 15: the third move after the switch closes the way and the light goes.
void room15SwitchOff(GamePlayScene& scene) {
    scene.exitOpen = 0;
    if (BirdClass* hero = scene.heroine())
        if (hero->marker) hero->marker->runAction(FadeIn::create(1.0));
    for (int k : {9, 11})
        if (Sprite* s = slot(scene, k)) s->runAction(FadeOut::create(1.0));
    scene.stageState[1] = 0;
    if (Sprite* s = slot(scene, 2)) s->setOpacity(255);
    if (Sprite* s = slot(scene, 3)) s->setOpacity(0);
    if (Sprite* s = slot(scene, 7)) {
        s->setOpacity(0);
        s->setTexture("sd12_5_3_3.png");
    }
    const int box = scene.stageState[4];
    if (Sprite* s = slot(scene, 5)) s->setTexture(box == 0 ? "g_s12_5d.png" : box == 1 ? "g_s12_5e.png" : "g_s12_5f.png");
    sound(scene, "crash09.wav");
}

// A block's move counts towards the three as well.
void room15Moved(GamePlayScene& scene) {
    const BirdClass* piece = scene.draggedPiece;
    if (!piece || piece->kind() == kPlayerTag) return;
    if (scene.exitOpen == 1 && scene.clearStarted == 0 && scene.moveCount >= 3) room15SwitchOff(scene);
}

void room15AfterMove(GamePlayScene& scene, BirdClass&) {
    if (scene.exitOpen != 1 || scene.clearStarted != 0) return;
    if (scene.moveCount == 1) {
        if (Sprite* s = slot(scene, 7)) s->setTexture("sd12_5_3_2.png");
    } else if (scene.moveCount == 2) {
        if (Sprite* s = slot(scene, 7)) s->setTexture("sd12_5_3_1.png");
    } else if (scene.moveCount >= 3) {
        room15SwitchOff(scene);
    }
}

}  // namespace

std::vector<RoomScript> scripts15to16() {
    RoomScript room15;
    room15.room = 15;
    room15.moved = room15Moved;
    room15.afterMove = room15AfterMove;
    room15.taps = room15Taps;
    room15.useAction = room15Use;
    RoomScript room16;
    room16.room = 16;
    room16.taps = room16Taps;
    room16.useAction = room16Use;
    return {room15, room16};
}

}  // namespace play
