// Scripts of rooms 11 to 13: the fire place and its steam, the lock box and
// the saw, the live device and the five-button panel.

#include "engine/core/Action.h"
#include "engine/core/ParticleSystem.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

Sprite* slot(GamePlayScene& scene, int k) { return scene.roomSprites[static_cast<std::size_t>(k)]; }

Vec2 fromCentre(const GamePlayScene& scene, float dx, float dy) {
    return Vec2(scene.winSize.width / 2 + dx, scene.winSize.height / 2 + dy);
}

void reachUp(BirdClass* hero) {
    if (hero) hero->animation_hand_UP();
}

void faceUp(BirdClass* hero) {
    if (hero) hero->animation_up();
}

// A fresh particle system in roomParticles[k]; an earlier one stays where it is.
ParticleSystem* emit(GamePlayScene& scene, int k, const char* file, Vec2 at, int z) {
    ParticleSystem* p = ParticleSystem::create(file);
    if (!p) return nullptr;
    p->resetSystem();
    p->setPosition(at.x, at.y);
    scene.addChild(p, z);
    scene.roomParticles[static_cast<std::size_t>(k)] = p;
    return p;
}

// The spot piece of `kind` takes kind `to` for later taps.
void retag(GamePlayScene& scene, int kind, int to) {
    if (BirdClass* spot = scene.findPiece(kind))
        if (spot->sprite) spot->sprite->setTag(to);
}

// --- room 11 -------------------------------------------------------------------------

constexpr int kSteamItem = 131;

void room11Heat(GamePlayScene& scene, double seconds) {
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(seconds), step([owner] {
                          if (Sprite* s = slot(*owner, 13)) s->setTexture("g_s12_4_3.png");
                          owner->stageState[3] = 3;
                      })});
}

// Spot 16, 17 or 18: the cover fades in the steam, then item 129 is back.
struct Cover {
    int kind;
    int state;
    int picture;
    float dx, dy;
    int z;
    int x, y;
};
constexpr Cover kCovers[] = {
    {16, 6, 3, -270, -130, 20, 1, 2},
    {17, 7, 4, -180, -40, 20, 2, 3},
    {18, 8, 5, -90, -130, 21, 3, 2},
};

void room11Steam(GamePlayScene& scene, const Cover& c) {
    useUpSelected(scene);
    sound(scene, "train-steam1.mp3");
    emit(scene, 4, "particle_texture_jyouki.plist", fromCentre(scene, c.dx, c.dy), c.z);
    GamePlayScene* owner = &scene;
    auto cleared = [owner, c] {
        giveItem(*owner, 129);
        owner->stageState[static_cast<std::size_t>(c.state)] = 1;
        if (c.kind != 16 || owner->stageState[11] == 1) {
            owner->setGridCell(c.x, c.y, 0);
            retag(*owner, 100 + c.kind, 123);
        } else if (Sprite* s = slot(*owner, 14)) {
            s->setOpacity(255);
        }
        owner->touchEnabled = true;
    };
    scene.touchEnabled = false;
    if (Sprite* cover = slot(scene, c.picture))
        cover->runAction(Sequence::create(FadeOut::create(1.5), CallFunc::create(cleared)));
    else
        cleared();
    turnHeroine(scene, kHand);
}

void room11Collectible(GamePlayScene& scene) {
    scene.stageState[11] = 1;
    scene.setGridCell(1, 2, 0);
    turnHeroine(scene, kSquat);
    if (Sprite* s = slot(scene, 14)) s->setOpacity(0);
    const Vec2 at = heroinePosition(scene);
    collectible(scene, {at + Vec2(45, 160), at + Vec2(45, 210), 1.5f, 101, "collection_12"});
    retag(scene, 116, 123);
}

TapEnd room11Taps(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    const int kind = scene.touchKind;
    const int dir = scene.touchDirection;
    if (kind < 11 || kind > 20 || kind == 19) return TapEnd::GoOn;
    scene.touchKind = 0;
    const bool up = dir == 1;
    switch (kind) {
        case 11:
            if (!up) break;
            reachUp(hero);
            if (st[1] == 0) {
                st[1] = 1;
                if (Sprite* s = slot(scene, 6)) s->setTexture("g_z_14.png");
                giveItem(scene, 128);
            }
            break;
        case 12:
            if (!up) break;
            faceUp(hero);
            if (st[2] == 0 && selected(scene, 128)) {
                useUpSelected(scene);
                st[2] = 3;
                reachUp(hero);
                emit(scene, 1, "particle_texture_fire_2.plist", fromCentre(scene, 190, 350), 14);
                sound(scene, "fire00.wav");
                if (Sprite* s = slot(scene, 12)) s->setOpacity(255);
                if (Sprite* s = slot(scene, 8)) s->setOpacity(0);
                if (st[3] == 2) room11Heat(scene, 1.5);
            } else if (st[2] == 0) {
                reachUp(hero);
                if (Sprite* s = slot(scene, 8)) s->setOpacity(0);
                st[2] = 1;
                giveItem(scene, 102);
            } else if (st[2] == 1 && selected(scene, 102)) {
                useUpSelected(scene);
                st[2] = 0;
                reachUp(hero);
                if (Sprite* s = slot(scene, 8)) s->setOpacity(255);
                sound(scene, "step07.wav");
            }
            break;
        case 13: {
            if (!up) break;
            faceUp(hero);
            if (st[3] == 0) {
                int held = 0;
                for (int id : {129, 130, 131})
                    if (selected(scene, id)) held = id;
                if (held != 0) {
                    useUpSelected(scene);
                    st[3] = held - 128;
                    reachUp(hero);
                    if (Sprite* s = slot(scene, 13)) {
                        s->setTexture(held == 129 ? "g_s12_4_1.png" : held == 130 ? "g_s12_4_2.png" : "g_s12_4_3.png");
                        s->setOpacity(255);
                    }
                    sound(scene, "step07.wav");
                    if (held == 130 && st[2] == 3) room11Heat(scene, 2.0);
                } else if (scene.selectedItemId() != 0 || st[2] == 3) {
                    sound(scene, "fire02.mp3");
                }
            } else if (st[3] >= 1 && st[3] <= 3) {
                const int item = 128 + st[3];
                st[3] = 0;
                reachUp(hero);
                if (Sprite* s = slot(scene, 13)) s->setOpacity(0);
                giveItem(scene, item);
            }
            break;
        }
        case 14:
            if (!up) break;
            faceUp(hero);
            if (st[4] == 0) {
                reachUp(hero);
                st[4] = 1;
                if (Sprite* s = slot(scene, 9)) s->setTexture("g_s12_1b.png");
                giveItem(scene, 129);
            }
            break;
        case 15:
            if (!up || st[5] != 0) break;
            reachUp(hero);
            st[5] = 1;
            if (Sprite* s = slot(scene, 10)) s->setOpacity(0);
            giveItem(scene, 103);
            retag(scene, 115, kLadderSpotTag);
            break;
        case 16:
        case 17:
        case 18: {
            if (dir == 0) break;
            const Cover& c = kCovers[kind - 16];
            if (st[static_cast<std::size_t>(c.state)] == 0 && selected(scene, kSteamItem))
                room11Steam(scene, c);
            else if (kind == 16 && st[6] == 1 && st[11] == 0)
                room11Collectible(scene);
            break;
        }
        case 20:
            if (dir == 0 || !selected(scene, 129)) break;
            useUpSelected(scene);
            turnHeroine(scene, kSquat);
            giveItem(scene, 130);
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts11to13() {
    RoomScript room11;
    room11.room = 11;
    room11.taps = room11Taps;
    return {room11};
}

}  // namespace play
