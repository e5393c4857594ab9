// Script of room 17: the lever that switches the fans, the fans' close-ups,
// the lock box with the fire source, the three torches and the barrier of
// the exit; torches blown out and winds shown by where the heroine stands
// under the fans.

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

constexpr int kBurning = 2;

// Torch k (1 to 3): its state is stageState[5 + k], its picture
// roomSprites[11 + k], its fire roomParticles[k].
void blowOut(GamePlayScene& scene, int k) {
    GamePlayScene* owner = &scene;
    scene.touchEnabled = false;
    runSteps(scene, {wait(0.3), step([owner, k] {
                         if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)])
                             fire->setAngle(-90);
                         owner->touchEnabled = true;
                     }),
                     wait(0.3), step([owner, k] {
                         if (Sprite* torch = owner->roomSprites[static_cast<std::size_t>(11 + k)])
                             torch->setTexture("g_z_43.png");
                         if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)]) {
                             fire->setLife(0);
                             fire->setLifeVar(0);
                             fire->setAngle(100);
                         }
                         owner->stageState[static_cast<std::size_t>(5 + k)] = 1;
                         owner->touchEnabled = true;
                     })});
}

void wind(GamePlayScene& scene, int particle, float life, float lifeVar, int z) {
    if (ParticleSystem* p = scene.roomParticles[static_cast<std::size_t>(particle)]) {
        p->setLife(life);
        p->setLifeVar(lifeVar);
        p->setLocalZOrder(z);
    }
}

void room17Landed(GamePlayScene& scene, BirdClass& hero) {
    const int x = hero.gridX, y = hero.gridY;
    if (y != 5 && y != 6) return;
    const bool odd = x % 2 == 1;
    auto& st = scene.stageState;
    if (odd) {
        if (scene.ductSetup == 0) {
            if (st[6] == kBurning)
                blowOut(scene, 1);
            else if (st[8] == kBurning)
                blowOut(scene, 3);
        } else if (st[7] == kBurning) {
            blowOut(scene, 2);
        }
    }
    if (scene.ductSetup == 0) {
        if (x == 2) wind(scene, 4, 0.2f, 0.5f, 15);
        if (x == 6) wind(scene, 6, 0.2f, 0.5f, 15);
        if (odd) {
            wind(scene, 4, 0.9f, 0.3f, 22);
            wind(scene, 6, 0.9f, 0.3f, 22);
        }
    } else {
        if (x == 4) wind(scene, 5, 0.2f, 0.5f, 15);
        if (odd) wind(scene, 5, 0.9f, 0.3f, 22);
    }
}

// --- taps -------------------------------------------------------------------

constexpr int kTorchItem = 102;
constexpr int kFireItem = 128;


void hand(BirdClass* hero) {
    if (hero) hero->animation_hand_UP();
}

// The picture's menu is the first child of a close-up overlay.
Menu* closeUpMenu(LayerColor* overlay) {
    if (!overlay) return nullptr;
    for (Node* child : overlay->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child)) return menu;
    return nullptr;
}

Sprite* addSprite(LayerColor* overlay, const char* file, Vec2 at, int z = 0) {
    if (!overlay) return nullptr;
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setPosition(at);
    overlay->addChild(s, z);
    return s;
}

// A running fan's close-up: the picture's button stays but shows nothing;
// a sprite over it turns the blades.
void runningFanCloseUp(GamePlayScene& scene, const char* first, const char* second, Vec2 at) {
    LayerColor* overlay = openCloseUp(scene, first, at);
    if (Menu* menu = closeUpMenu(overlay)) menu->setOpacity(0);
    Sprite* blades = addSprite(overlay, first, at);
    if (!blades) return;
    Animation a;
    a.frames = {first, second};
    a.delayPerUnit = 0.1;
    a.loops = kRepeatForever;
    a.restoreOriginalFrame = true;
    if (Animate* turn = Animate::create(a)) blades->runAction(turn);
}

// The middle fan at rest: its close-up shows the hatch, whose invisible
// button runs the use action.
void hatchCloseUp(GamePlayScene& scene, const char* picture) {
    const Vec2 at = fromCentre(scene, 180, 270);
    LayerColor* overlay = openCloseUp(scene, picture, at);
    if (!overlay) return;
    GamePlayScene* owner = &scene;
    if (MenuItemImage* hatch = MenuItemImage::create("i_02.png", "i_02.png", [owner](Ref*) {
            owner->button_pushed_item();
        })) {
        if (Menu* menu = Menu::create(hatch)) {
            menu->setAnchorPoint(Vec2(0.5f, 0.5f));
            menu->setPosition(fromCentre(scene, 260, 335));
            hatch->setPosition(Vec2());
            menu->setOpacity(0);
            overlay->addChild(menu, 2);
        }
    }
}

void fanCloseUp(GamePlayScene& scene, int fan) {
    const bool running = fan == 2 ? scene.ductSetup == 1 : scene.ductSetup == 0;
    if (fan == 1 || fan == 3) {
        const bool right = fan == 3;
        const Vec2 at = fromCentre(scene, 0, 270);
        if (running) {
            runningFanCloseUp(scene, right ? "c_s17_2_2r.png" : "c_s17_2_2.png",
                              right ? "c_s17_2_3r.png" : "c_s17_2_3.png", at);
        } else {
            LayerColor* overlay = openCloseUp(scene, right ? "c_s17_2_1r.png" : "c_s17_2_1.png", at);
            addSprite(overlay, right ? "c_s17_2_9.png" : "c_s17_2_7.png", at);
        }
        return;
    }
    const Vec2 at = fromCentre(scene, 180, 270);
    if (running) {
        runningFanCloseUp(scene, "c_s17_2_2.png", "c_s17_2_3.png", at);
        return;
    }
    scene.stageState[12] = 0;
    hatchCloseUp(scene, "c_s17_2_4.png");
    addSprite(dynamic_cast<LayerColor*>(scene.getChildByTag(kCloseUpTag)), "c_s17_2_8.png", at);
}

void lockPressed(GamePlayScene& scene, int button);

Panel lockPanel(const GamePlayScene& scene) {
    Panel p;
    p.buttons = 4;
    p.buttonPicture = "c_s9_2_s1.png";
    p.digitPictures = "c_s9_s%d.png";
    p.digitPoints = {fromCentre(scene, -121, 307), fromCentre(scene, -51, 307), fromCentre(scene, 21, 307),
                     fromCentre(scene, 91, 307)};
    p.spacing = 2;
    p.menuPoint = fromCentre(scene, -14, 307);
    p.pushed = lockPressed;
    return p;
}

void lockPressed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, lockPanel(scene), button, "kachi10.wav")) return;
    if (scene.stageState[5] != 0 || !panelMatches(scene, 0, {3, 5, 6, 1})) return;
    GamePlayScene* owner = &scene;
    solvePanel(scene, "on07.wav", [owner] { owner->stageState[5] = 1; });
}

void lockCloseUp(GamePlayScene& scene) {
    const Vec2 at = fromCentre(scene, 0, 310);
    LayerColor* overlay = openCloseUp(scene, "c_s17_1_1.png", at);
    addSprite(overlay, "c_s17_1_m.png", at, 7);
    const Panel panel = lockPanel(scene);
    addPanel(scene, overlay, panel);
    // The dials' buttons show the pressed picture while held.
    for (int k = 0; k < panel.buttons; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) b->setSelectedImageFile("c_s9_2_s2.png");
}

void setFire(GamePlayScene& scene, int k, float life, float lifeVar) {
    if (ParticleSystem* fire = scene.roomParticles[static_cast<std::size_t>(k)]) {
        fire->setLife(life);
        fire->setLifeVar(lifeVar);
    }
}

void setFireSpeed(GamePlayScene& scene, float speed) {
    for (int k = 1; k <= 3; ++k)
        if (ParticleSystem* fire = scene.roomParticles[static_cast<std::size_t>(k)]) fire->setSpeed(speed);
}

void openExit(GamePlayScene& scene) {
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.3), step([owner] {
                          setFireSpeed(*owner, 170);
                          sound(*owner, "cursor17.wav");
                          sound(*owner, "crash09.wav");
                      }),
                      wait(1.5), step([owner] {
                          owner->stageState[9] = 1;
                          if (Sprite* barrier = owner->roomSprites[9]) barrier->setOpacity(0);
                          owner->exitOpen = 1;
                          setFireSpeed(*owner, 60);
                      })});
}

bool fanBlowsOn(const GamePlayScene& scene, int k) { return k == 2 ? scene.ductSetup == 1 : scene.ductSetup == 0; }

bool shields(const BirdClass* hero, int k) {
    return hero && hero->gridX == 2 * k && (hero->gridY == 5 || hero->gridY == 6);
}

void lightTorch(GamePlayScene& scene, BirdClass* hero, int k) {
    int& s = scene.stageState[static_cast<std::size_t>(5 + k)];
    Sprite* torch = scene.roomSprites[static_cast<std::size_t>(11 + k)];
    clearSelection(scene);
    s = 2;
    scene.touchEnabled = false;
    turnHeroine(scene, kHand);
    setFire(scene, k, 0.98f, 0.3f);
    if (k == 3 && torch) torch->setTexture("g_z_44.png");
    sound(scene, "fire00.wav");
    if (k != 3 && torch) torch->setTexture("g_z_44.png");

    if (!fanBlowsOn(scene, k) || shields(hero, k)) {
        auto& st = scene.stageState;
        if (k == 2 && fanBlowsOn(scene, k) && st[6] == 2 && st[7] == 2 && st[8] == 2 && st[9] == 0) {
            openExit(scene);
            return;
        }
        runLocked(scene, {wait(0.3)});
        return;
    }
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.3), step([owner, k] {
                          if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)])
                              fire->setAngle(-90);
                      }),
                      wait(0.3), step([owner, k] {
                          if (Sprite* t = owner->roomSprites[static_cast<std::size_t>(11 + k)])
                              t->setTexture("g_z_43.png");
                          setFire(*owner, k, 0, 0);
                          if (ParticleSystem* fire = owner->roomParticles[static_cast<std::size_t>(k)])
                              fire->setAngle(100);
                          owner->stageState[static_cast<std::size_t>(5 + k)] = 1;
                      })});
}

void torchTapped(GamePlayScene& scene, BirdClass* hero, int k) {
    int& s = scene.stageState[static_cast<std::size_t>(5 + k)];
    Sprite* torch = scene.roomSprites[static_cast<std::size_t>(11 + k)];
    Sprite* holder = scene.roomSprites[static_cast<std::size_t>(5 + k)];
    const bool fromLeft = scene.touchDirection == 2;
    switch (s) {
        case 0:
            if (fromLeft || !selected(scene, kTorchItem)) return;
            turnHeroine(scene, kHand);
            useUpSelected(scene);
            if (torch) {
                torch->setTexture("g_z_43.png");
                torch->setOpacity(255);
            }
            s = 1;
            sound(scene, "step07.wav");
            return;
        case 1:
            if (fromLeft) return;
            if (selected(scene, kFireItem)) {
                lightTorch(scene, hero, k);
                return;
            }
            turnHeroine(scene, kHand);
            if (torch) torch->setOpacity(0);
            s = 0;
            giveItem(scene, kTorchItem);
            return;
        case 2:
            turnHeroine(scene, kHand);
            s = 3;
            if (holder) holder->setTexture("g_z_45.png");
            if (torch) {
                torch->setOpacity(0);
                torch->setTexture("g_z_43.png");
            }
            setFire(scene, k, 0, 0);
            runLocked(scene, {wait(0.3)});
            sound(scene, "step05.wav");
            return;
        case 3:
            turnHeroine(scene, kHand);
            s = 1;
            if (holder) holder->setTexture("g_z_42.png");
            if (torch) torch->setOpacity(255);
            runLocked(scene, {wait(0.3)});
            sound(scene, "step05.wav");
            return;
        default: return;
    }
}

void leverPulled(GamePlayScene& scene, BirdClass* hero) {
    hand(hero);
    sound(scene, "mecha23_c.wav");
    sound(scene, "card-put1.mp3");
    const int was = scene.stageState[1];
    GamePlayScene* owner = &scene;
    runSteps(scene, {step([owner] {
                         owner->touchEnabled = false;
                         if (Sprite* lever = owner->roomSprites[10]) lever->setTexture("g_s17_3_2.png");
                         owner->stage17_dact();
                     }),
                     wait(0.3), step([owner, was] {
                         owner->stageState[1] = was == 0 ? 1 : 0;
                         owner->touchEnabled = true;
                     })});
}

void lockBoxTapped(GamePlayScene& scene, BirdClass* hero) {
    faceUp(hero);
    switch (scene.stageState[5]) {
        case 0:
            hand(hero);
            lockCloseUp(scene);
            return;
        case 1:
            scene.stageState[5] = 2;
            if (Sprite* box = scene.roomSprites[11]) box->setTexture("g_s17_2_1.png");
            hand(hero);
            sound(scene, "close03.wav");
            giveItem(scene, kFireItem);
            return;
        default: return;
    }
}

TapEnd room17Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 11 || kind > 19) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int side = scene.touchDirection;
    if (kind <= 15) {
        if (side != 1) return TapEnd::GoOn;
        if (kind == 11) {
            leverPulled(scene, hero);
        } else if (kind == 15) {
            lockBoxTapped(scene, hero);
        } else {
            faceUp(hero);
            fanCloseUp(scene, kind - 11);
        }
        return TapEnd::GoOn;
    }
    if (side == 0) return TapEnd::GoOn;
    if (kind == 19) {
        if (scene.stageState[9] != 0) return TapEnd::GoOn;
        turnHeroine(scene, kSquat);
        sound(scene, "metal1.mp3");
        return TapEnd::GoOn;
    }
    turnHeroine(scene, kIdle);
    torchTapped(scene, hero, kind - 15);
    return TapEnd::GoOn;
}

// --- the use action: the hatch in the middle fan -----------------------------

void room17UseAction(GamePlayScene& scene) {
    int& hatch = scene.stageState[12];
    const bool owned = scene.stageState[11] != 0;
    const Vec2 at = fromCentre(scene, 180, 270);
    switch (hatch) {
        case 0:
            sound(scene, "close03.wav");
            hatch = 1;
            hatchCloseUp(scene, "c_s17_2_5.png");
            if (!owned) addSprite(dynamic_cast<LayerColor*>(scene.getChildByTag(kCloseUpTag)), "c_s17_2_6.png", at, 4);
            break;
        case 1:
            sound(scene, "close03.wav");
            hatch = 0;
            hatchCloseUp(scene, "c_s17_2_4.png");
            break;
        case 2: {
            hatch = 1;
            scene.stageState[11] = 1;
            hatchCloseUp(scene, "c_s17_2_5.png");
            const Vec2 from = heroinePosition(scene) + Vec2(45, 150);
            collectible(scene, {from, from + Vec2(0, 50), 1.5f, 101, "collection_17"});
            break;
        }
        default: return;
    }
    addSprite(dynamic_cast<LayerColor*>(scene.getChildByTag(kCloseUpTag)), "c_s17_2_8.png", at);
    if (hatch == 1 && scene.stageState[11] == 0) hatch = 2;
}

}  // namespace

std::vector<RoomScript> scripts17() {
    RoomScript room17;
    room17.room = 17;
    room17.taps = room17Taps;
    room17.landed = room17Landed;
    room17.useAction = room17UseAction;
    return {room17};
}

}  // namespace play
