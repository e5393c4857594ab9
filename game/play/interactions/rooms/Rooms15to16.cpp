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

Sprite* picture(GamePlayScene& scene, int k) { return scene.roomSprites[static_cast<std::size_t>(k)]; }

Vec2 fromCentre(const GamePlayScene& scene, float dx, float dy) {
    return Vec2(scene.winSize.width / 2 + dx, scene.winSize.height / 2 + dy);
}

void reachUp(BirdClass* hero) {
    if (hero) hero->animation_hand_UP();
}

void faceUp(BirdClass* hero) {
    if (hero) hero->animation_up();
}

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
    if (Sprite* s = picture(scene, 5)) s->setTexture("g_s12_5b.png");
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
        if (Sprite* s = picture(scene, 2)) s->setOpacity(0);
        for (int k : {3, 7})
            if (Sprite* s = picture(scene, k)) s->setOpacity(255);
        for (int k : {9, 11})
            if (Sprite* s = picture(scene, k)) s->runAction(FadeIn::create(1.0));
        const int box = scene.stageState[4];
        if (Sprite* s = picture(scene, 5))
            s->setTexture(box == 0 ? "g_s12_5a.png" : box == 1 ? "g_s12_5b.png" : "g_s12_5c.png");
        if (hero && hero->marker) hero->marker->runAction(FadeOut::create(1.0));
    } else if (Sprite* s = picture(scene, 7)) {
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
            const Vec2 at = picture(scene, 4) ? picture(scene, 4)->getPosition() : Vec2();
            dust->setPosition(at.x, at.y);
            dust->setAutoRemoveOnFinish(true);
            scene.addChild(dust, 16);
        }
        if (Sprite* s = picture(scene, 4)) s->setTexture("g_z_10.png");
        sound(scene, "crash19.mp3");
    } else if (st[3] == 0) {
        reachRock(scene, hero);
        sound(scene, "step05.wav");
    } else if (st[3] == 1) {
        reachRock(scene, hero);
        st[3] = 2;
        if (Sprite* s = picture(scene, 4)) s->setOpacity(0);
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
    if (Sprite* s = picture(scene, 5)) s->setTexture(switchedOn(scene) ? "g_s12_5c.png" : "g_s12_5f.png");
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
                          if (Sprite* s = picture(*owner, 6)) s->setOpacity(0);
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

// Room 15: three moves after the switch the way closes and the light goes.
void room15AfterMove(GamePlayScene& scene, BirdClass& hero) {
    if (scene.exitOpen != 1 || scene.clearStarted != 0) return;
    auto slot = [&scene](int k) { return scene.roomSprites[static_cast<std::size_t>(k)]; };
    if (scene.moveCount == 1) {
        if (Sprite* s = slot(7)) s->setTexture("sd12_5_3_2.png");
    } else if (scene.moveCount == 2) {
        if (Sprite* s = slot(7)) s->setTexture("sd12_5_3_1.png");
    } else if (scene.moveCount == 3) {
        scene.exitOpen = 0;
        if (hero.marker) hero.marker->runAction(FadeIn::create(1.0));
        for (int k : {9, 11})
            if (Sprite* s = slot(k)) s->runAction(FadeOut::create(1.0));
        scene.stageState[1] = 0;
        if (Sprite* s = slot(2)) s->setOpacity(255);
        if (Sprite* s = slot(3)) s->setOpacity(0);
        if (Sprite* s = slot(7)) {
            s->setOpacity(0);
            s->setTexture("sd12_5_3_3.png");
        }
        const int lamp = scene.stageState[4];
        if (Sprite* s = slot(5)) s->setTexture(lamp == 0 ? "g_s12_5d.png" : lamp == 1 ? "g_s12_5e.png" : "g_s12_5f.png");
        sound(scene, "crash09.wav");
    }
}

}  // namespace

std::vector<RoomScript> scripts15to16() {
    RoomScript room15;
    room15.room = 15;
    room15.afterMove = room15AfterMove;
    room15.taps = room15Taps;
    room15.useAction = room15Use;
    return {room15};
}

}  // namespace play
