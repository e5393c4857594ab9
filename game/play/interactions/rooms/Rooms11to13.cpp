// Scripts of rooms 11 to 13: the fire place and its steam, the lock box and
// the saw, the live device and the five-button panel.

#include <utility>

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

// A fresh particle system in roomParticles[k]; an earlier one stays where it is.
ParticleSystem* emit(GamePlayScene& scene, int k, const char* file, Vec2 at, int z) {
    // The scene gets the system as a child, while roomParticles[k] keeps a pointer for later
    // access. If no system can be made, slot k keeps its old value and callers that ignore the
    // null result lose only the effect.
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
    // Callers pass 100 plus the tap kind, so spot 16 is looked up as 116. A missing piece or
    // sprite is skipped.
    if (BirdClass* spot = scene.findPiece(kind))
        if (spot->sprite) spot->sprite->setTag(to);
}

// --- room 11 -------------------------------------------------------------------------

constexpr int kSteamItem = 131;

// Turns item 130 in holder 13 into item 131 after the wait. The step writes 3 without checking the
// state again, so it relies on the holder not being emptied meanwhile; otherwise the next tap
// would hand out item 131 from an empty holder.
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
    // Index into stageState; the entry becomes 1 once the cover is gone.
    int state;
    int picture;
    float dx, dy;
    int z;
    // Grid cell that is set to 0 when the spot is finished.
    int x, y;
};
// Rows must stay in order of kind without gaps, because room11Taps indexes with kind - 16: a tap
// of kind 17 reads row 1, so stageState[7], picture slot 4 and grid cell (2, 3).
constexpr Cover kCovers[] = {
    {16, 6, 3, -270, -130, 20, 1, 2},
    {17, 7, 4, -180, -40, 20, 2, 3},
    {18, 8, 5, -90, -130, 21, 3, 2},
};

// Item 131 is spent at once and comes back as 129 when the cover has faded. Spot 20 turns that
// into 130 and the heat in holder 13 into 131 again, so a single item can clear all three covers.
void room11Steam(GamePlayScene& scene, const Cover& c) {
    useUpSelected(scene);
    sound(scene, "train-steam1.mp3");
    emit(scene, 4, "particle_texture_jyouki.plist", fromCentre(scene, c.dx, c.dy), c.z);
    GamePlayScene* owner = &scene;
    // Cover 16 hides a collectible. While stageState[11] is not 1, its picture is shown and the
    // cell and tag are left alone, so that the next tap still arrives as kind 16 and reaches
    // room11Collectible.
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
    // Touches go off before either path starts, since without a cover sprite cleared() runs right
    // here and switches them on again. Set afterwards, the flag would stay false.
    scene.touchEnabled = false;
    if (Sprite* cover = slot(scene, c.picture))
        cover->runAction(Sequence::create(FadeOut::create(1.5), CallFunc::create(cleared)));
    else
        cleared();
    turnHeroine(scene, kHand);
}

// Finishes what room11Steam left open for cover 16, the grid cell and the tag 123. Setting
// stageState[11] closes the branch in room11Taps that leads here, so the collectible comes once.
void room11Collectible(GamePlayScene& scene) {
    scene.stageState[11] = 1;
    scene.setGridCell(1, 2, 0);
    turnHeroine(scene, kSquat);
    if (Sprite* s = slot(scene, 14)) s->setOpacity(0);
    const Vec2 at = heroinePosition(scene);
    collectible(scene, {at + Vec2(45, 160), at + Vec2(45, 210), 1.5f, 101, "collection_12"});
    retag(scene, 116, 123);
}

// touchKind is cleared before the direction is checked, so a tap from the wrong side is consumed
// too. Kinds outside this room's spots, 19 among them, keep their value.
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
            // stageState[2] is 0 while item 102 lies in the fire place, 1 when it has been taken
            // out and 3 once the fire burns. Lighting is tested first, so item 128 lights the
            // fire, while another selection or none takes item 102 out. No branch here leaves 3.
            if (st[2] == 0 && selected(scene, 128)) {
                useUpSelected(scene);
                st[2] = 3;
                reachUp(hero);
                emit(scene, 1, "particle_texture_fire_2.plist", fromCentre(scene, 190, 350), 14);
                sound(scene, "fire00.wav");
                if (Sprite* s = slot(scene, 12)) s->setOpacity(255);
                if (Sprite* s = slot(scene, 8)) s->setOpacity(0);
                // Item 130 may have been put in the holder before the fire was lit, and then the
                // heating starts here. Spot 13 covers the opposite order.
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
                    // The state encodes the item: 130 is stored as 2 and comes back as 128 + 2. If
                    // room11Heat has raised the 2 to 3 in between, the same sum gives 131.
                    st[3] = held - 128;
                    reachUp(hero);
                    if (Sprite* s = slot(scene, 13)) {
                        s->setTexture(held == 129 ? "g_s12_4_1.png" : held == 130 ? "g_s12_4_2.png" : "g_s12_4_3.png");
                        s->setOpacity(255);
                    }
                    sound(scene, "step07.wav");
                    if (held == 130 && st[2] == 3) room11Heat(scene, 2.0);
                } else if (scene.selectedItemId() != 0 || st[2] == 3) {
                    // Heard for an unsuitable item, or with nothing selected while the fire burns.
                    // With no selection and no fire, the tap has no effect beyond faceUp.
                    sound(scene, "fire02.mp3");
                }
            } else if (st[3] >= 1 && st[3] <= 3) {
                // Worked out before the state is cleared, because the item number depends on it.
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
            // A cover yields only to item 131. The second branch is for cover 16 alone, after its
            // steam has cleared (stageState[6] is 1) and while the collectible is still there.
            if (st[static_cast<std::size_t>(c.state)] == 0 && selected(scene, kSteamItem))
                room11Steam(scene, c);
            else if (kind == 16 && st[6] == 1 && st[11] == 0)
                room11Collectible(scene);
            break;
        }
        case 20:
            if (dir == 0 || !selected(scene, 129)) break;
            // Swaps item 129 for 130, the one that can be heated. No state is written, so the spot
            // can be used again for the next cover.
            useUpSelected(scene);
            turnHeroine(scene, kSquat);
            giveItem(scene, 130);
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// --- room 12 -------------------------------------------------------------------------

constexpr int kSaw = 132;

// Declared early because room12Lock stores it as the button callback, while its own body calls
// room12Lock.
void room12Pushed(GamePlayScene& scene, int button);

// Built afresh for showing the lock and for each press, so both work with the same digit points
// and pictures.
Panel room12Lock(GamePlayScene& scene) {
    Panel p;
    p.buttons = 3;
    p.buttonPicture = "c_s9_2_s1.png";
    p.digitPictures = "c_s9_s%d.png";
    p.digitPoints = {fromCentre(scene, -170, 322), fromCentre(scene, -100, 322), fromCentre(scene, -24, 322)};
    p.spacing = 5;
    p.menuPoint = fromCentre(scene, -100, 322);
    p.pushed = room12Pushed;
    return p;
}

// The dial buttons show one picture pair; the digits lie apart.
void selectedPictures(GamePlayScene& scene, int buttons, const char* picture) {
    // Works on panelButtons, so it has to run after addPanel.
    for (int k = 0; k < buttons; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) b->setSelectedImageFile(picture);
}

void room12ShowLock(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s13_2_1.png", fromCentre(scene, -105, 310));
    if (!overlay) return;
    addPanel(scene, overlay, room12Lock(scene));
    selectedPictures(scene, 3, "c_s9_2_s2.png");
    if (Sprite* frame = Sprite::create("c_s13_2_m.png")) {
        frame->setPosition(fromCentre(scene, -105, 310));
        overlay->addChild(frame, 7);
    }
}

void room12Pushed(GamePlayScene& scene, int button) {
    // The combination is compared only after a press that pressPanelCell has accepted.
    if (!pressPanelCell(scene, room12Lock(scene), button, "kachi10.wav")) return;
    if (!panelMatches(scene, 0, {6, 5, 4})) return;
    if (Sprite* s = slot(scene, 7)) s->setTexture("g_s13_4_2.png");
    GamePlayScene* owner = &scene;
    // The callback moves stageState[1] to 1. From then on spot 11 no longer opens the lock; its
    // next tap gives the saw and moves the state to 2.
    solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[1] = 1; });
}

// The saw serves spots 13 and 14 in either order: each sets its own state, stageState[3] or
// stageState[4], and checks the other's to learn whether the saw is still needed. Spot 13 gives
// item 133, which spot 15 exchanges for 134, and that one is used on the device in room 13.
TapEnd room12Taps(GamePlayScene& scene, BirdClass* hero) {
    auto& st = scene.stageState;
    const int kind = scene.touchKind;
    const int dir = scene.touchDirection;
    if ((kind < 11 || kind > 15) && kind != 31) return TapEnd::GoOn;
    scene.touchKind = 0;
    const bool up = dir == 1;
    switch (kind) {
        case 11:
            if (!up) break;
            faceUp(hero);
            if (st[1] == 0) {
                room12ShowLock(scene);
            } else if (st[1] == 1) {
                st[1] = 2;
                if (Sprite* s = slot(scene, 7)) s->setTexture("g_s13_4_3.png");
                reachUp(hero);
                sound(scene, "close03.wav");
                giveItem(scene, kSaw);
            }
            break;
        case 12:
            if (!turnHeroine(scene, kIdle)) break;
            openCloseUp(scene, "c_s13_1.png", fromCentre(scene, -15, 250));
            break;
        case 13:
            if (!turnHeroine(scene, kIdle)) break;
            if (st[3] == 0 && selected(scene, kSaw)) {
                // The saw is used up by the second of its two cuts; the
                // item given next clears its selection.
                if (st[4] == 1) useUpSelected(scene);
                sound(scene, "nokogiri.mp3");
                giveItem(scene, 133);
                st[3] = 1;
                if (Sprite* s = slot(scene, 3)) s->setTexture("g_s13_3_2.png");
                GamePlayScene::storeInt("stage_13_take", 1);
                reachUp(hero);
            } else if (st[3] == 1) {
                turnHeroine(scene, kIdle);
                // Until room12Use has set stageState[5], the close-up is the one for an item;
                // afterwards the spot shows the plain picture.
                if (st[5] == 0)
                    openCloseUpForItem(scene, "c_s13_3_2.png", fromCentre(scene, -50, 250));
                else
                    openCloseUp(scene, "c_s13_3_1.png", fromCentre(scene, -50, 250));
            }
            break;
        case 14:
            if (!up || st[4] != 0) break;
            if (selected(scene, kSaw)) {
                // If spot 13 is already cut, the saw is used up here. Otherwise it has to stay,
                // and since no giveItem follows, the selection is cleared explicitly. Example:
                // cutting here first keeps the saw, then spot 13 finds stageState[4] at 1 and uses
                // it up.
                if (st[3] == 1) {
                    useUpSelected(scene);
                } else {
                    clearSelection(scene);
                    scene.item_sort_noEffect();
                }
                st[4] = 1;
                if (Sprite* s = slot(scene, 2)) s->setTexture("g_s13_5_2.png");
                sound(scene, "nokogiri.mp3");
                GamePlayScene::storeInt("stage_13_door", 1);
                scene.setGridCell(6, 6, 0);
                reachUp(hero);
            } else {
                reachUp(hero);
                sound(scene, "step05.wav");
            }
            break;
        case 15:
            // A stageState[6] other than 0 switches the spot off.
            if (st[6] != 0 || !turnHeroine(scene, kIdle)) break;
            if (selected(scene, 133)) {
                useUpSelected(scene);
                giveItem(scene, 134);
                sound(scene, "mizu01.mp3");
                turnHeroine(scene, kSquat);
            } else {
                sound(scene, "mizu01.mp3");
            }
            break;
        case 31:
            // The stored number runs from 0 over 1 to 2: the second combination in room13Pushed
            // writes the 1, and this tap turns it into 2. At other values the spot does nothing.
            if (!up || GamePlayScene::storedInt("stage_14_secretBtn") != 1) break;
            reachUp(hero);
            GamePlayScene::storeInt("stage_14_secretBtn", 2);
            if (Sprite* s = slot(scene, 9)) s->setTexture("ees_14c.png");
            sound(scene, "contact02.mp3");
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The item close-up of spot 13: collectible 13.
void room12Use(GamePlayScene& scene) {
    // With this set, later taps on spot 13 open the plain close-up, so the collectible is not
    // offered again.
    scene.stageState[5] = 1;
    openCloseUp(scene, "c_s13_3_1.png", fromCentre(scene, -50, 250));
    const Vec2 at = heroinePosition(scene) + Vec2(45, 150);
    collectible(scene, {at, at + Vec2(0, 50), 1.5f, 101, "collection_13"});
}

// --- room 13 -------------------------------------------------------------------------

const char* room13Picture(int value) { return value == 2 ? "c_s13_4_3.png" : "c_s13_4_2.png"; }

// Flips one two-way switch, then compares the whole row with two combinations. They differ in the
// second cell only, so from 2 2 1 1 2 a single press of button 2 leads to 2 1 1 1 2.
void room13Pushed(GamePlayScene& scene, int button) {
    // Buttons count from 1 and cells from 0, so the range check also protects the array accesses
    // below.
    if (!scene.touchEnabled || button < 1 || button > 5) return;
    sound(scene, "kachi10.wav");
    int& cell = scene.panelCells[static_cast<std::size_t>(button - 1)];
    if (cell == 1 || cell == 2) {
        // Subtracting from 3 swaps the two positions: 1 becomes 2 and 2 becomes 1. Cells with
        // another value stay as they are.
        cell = 3 - cell;
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(button - 1)]) {
            b->setNormalImageFile(room13Picture(cell));
            b->setSelectedImageFile(room13Picture(cell));
        }
    }
    GamePlayScene* owner = &scene;
    if (scene.stageState[2] != 1 && panelMatches(scene, 0, {2, 2, 1, 1, 2})) {
        sound(scene, "shoot16_b.wav");
        GamePlayScene::storeInt("stage_13_water", 1);
        // The number is stored at once, while the close-up goes away and stageState[2] follows 0.3
        // seconds later.
        runLocked(scene, {wait(0.3), step([owner] {
                              sound(*owner, "water01_d.wav");
                              owner->removeChildByTag(kCloseUpTag);
                              owner->stageState[2] = 1;
                          })});
    }
    // Works once, as it needs stage_14_secretBtn at 0 and leaves it at 1, which spot 31 of room 12
    // waits for. The sound is played here, so solvePanel is given none.
    if (GamePlayScene::storedInt("stage_20_secretBtn") == 2 && GamePlayScene::storedInt("stage_14_secretBtn") == 0 &&
        panelMatches(scene, 0, {2, 1, 1, 1, 2})) {
        sound(scene, "kachi31.wav");
        GamePlayScene::storeInt("stage_14_secretBtn", 1);
        solvePanel(scene, nullptr, {});
    }
}

void room13ShowPanel(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s13_4_1.png", fromCentre(scene, 0, 140));
    if (!overlay) return;
    Panel p;
    p.buttons = 5;
    p.buttonPicture = "c_s13_4_2.png";
    p.spacing = 2;
    p.menuPoint = fromCentre(scene, 2, 119);
    p.pushed = room13Pushed;
    addPanel(scene, overlay, p);
    // The panel is built with one picture for all buttons. This pass matches them to the cells;
    // without it a cell holding 2 would show the picture for 1 until pressed.
    for (int k = 0; k < 5; ++k)
        if (MenuItemImage* b = scene.panelButtons[static_cast<std::size_t>(k)]) {
            const int value = scene.panelCells[static_cast<std::size_t>(k)];
            b->setNormalImageFile(room13Picture(value));
            b->setSelectedImageFile(room13Picture(value));
        }
}

// Spot 12 opens the panel on every tap from direction 1, even after a combination was solved. Taps
// from other sides are consumed without effect.
TapEnd room13Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind != 12 && kind != 13) return TapEnd::GoOn;
    scene.touchKind = 0;
    if (scene.touchDirection != 1) return TapEnd::GoOn;
    faceUp(hero);
    if (kind == 12) {
        room13ShowPanel(scene);
        return TapEnd::GoOn;
    }
    if (scene.stageState[1] != 0) return TapEnd::GoOn;
    // Item 134 ends the device for good, since stageState[1] then blocks this spot. Without it the
    // tap gives only the pose and the electric sound.
    if (selected(scene, 134)) {
        useUpSelected(scene);
        scene.stageState[1] = 1;
        if (Sprite* s = slot(scene, 2)) s->setOpacity(0);
        for (auto [x, y] : {std::pair{2, 5}, {2, 6}, {2, 7}, {3, 5}, {4, 5}}) scene.setGridCell(x, y, 0);
        GamePlayScene::storeInt("stage_13_denki", 1);
        // An empty slot 1 leads to a default position, so the smoke is still made.
        const Vec2 device = slot(scene, 1) ? slot(scene, 1)->getPosition() : Vec2();
        emit(scene, 0, "particle_texture_smoke.plist", device + Vec2(0, 50), 18);
        sound(scene, "byoro02.wav");
        if (hero) hero->animation_water_UP();
    } else {
        reachUp(hero);
        sound(scene, "electricity1.mp3");
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts11to13() {
    RoomScript room11;
    room11.room = 11;
    room11.taps = room11Taps;
    RoomScript room12;
    room12.room = 12;
    room12.taps = room12Taps;
    // Only room 12 needs a use action, because its spot 13 opens the close-up for an item.
    room12.useAction = room12Use;
    RoomScript room13;
    room13.room = 13;
    room13.taps = room13Taps;
    return {room11, room12, room13};
}

}  // namespace play
