// Scripts of rooms 5 to 7: the receptacles, box and slab of room 5, the
// five slots and the barrier of room 6, the box lock, fishing place and
// barrier of room 7.

#include <array>

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// The collectible revealed by a use action: it rises from the heroine.
void revealCollectible(GamePlayScene& scene, const char* key, int z = 101) {
    // The end point is built from the start point, so the travel is 50 units wherever the heroine
    // stands. The box scripts pass 99 for z; the other callers here keep 101.
    const Vec2 from = heroinePosition(scene) + Vec2(45, 150);
    collectible(scene, {from, from + Vec2(0, 50), 1.5f, z, key});
}

// The item's place in a table of items, or -1.
template <std::size_t N>
int indexOf(const std::array<int, N>& items, int id) {
    // The first match wins. Callers must test for -1 before they use the result as an index, as
    // room6Taps does.
    for (std::size_t i = 0; i < N; ++i)
        if (items[i] == id) return static_cast<int>(i);
    return -1;
}

// --- room 5 ------------------------------------------------------------------------

// Receptacle k holds item 110 + stageState[k]; its picture is roomSprites[6 + k].
constexpr std::array<const char*, 4> kRoom5Pictures = {"g_z_25.png", "g_z_23.png", "g_z_24.png", "g_z_26.png"};

// Puts the selected item 111 to 114 into receptacle k; the click sounds
// whatever was selected.
void room5Place(GamePlayScene& scene, int k) {
    // The id is read before useUpSelected because the state and the picture both still need it.
    // Item 112, for example, stores 2 in the receptacle and picks picture index 1, g_z_23.png.
    const int id = scene.selectedItemId();
    // The range test also keeps the picture index within 0 to 3. With any other item the state
    // stays as it was and only the sound plays.
    if (id >= 111 && id <= 114) {
        useUpSelected(scene);
        scene.stageState[static_cast<std::size_t>(k)] = id - 110;
        showPicture(scene, 6 + k, kRoom5Pictures[static_cast<std::size_t>(id - 111)]);
    }
    sound(scene, "close03.wav");
}

void room5LiftUp(GamePlayScene& scene, BirdClass* hero) {
    if (!hero || !hero->sprite) return;
    scene.touchEnabled = false;
    hero->animation_DOWN_stage_06();
    // The resting position is saved first and the last move goes back to exactly this point, so
    // repeated lifts don't add up to a drift.
    const Vec2 at = hero->sprite->getPosition();
    GamePlayScene* owner = &scene;
    hero->sprite->runAction(Sequence::create(MoveTo::create(0.3, at + Vec2(0, 75)), DelayTime::create(1.2),
                                             MoveTo::create(0.3, at), CallFunc::create([owner, hero] {
                                                 owner->touchEnabled = true;
                                                 hero->animation_down();
                                             })));
}

// Compares the receptacles with two arrangements, each with its own flag so that it fires once.
// The two want different values in st[1], so one call can't set off both. It runs only from the
// lifts of kinds 7 and 8, so placing the last item has no effect until she is lifted there.
void room5Arrangements(GamePlayScene& scene) {
    auto& st = scene.stageState;
    // Stored values are item numbers minus 110, so this asks for items 111, 113 and 112 in
    // receptacles 1 to 3. The second arrangement below asks for 112, 114 and 111.
    if (st[1] == 1 && st[2] == 3 && st[3] == 2 && st[5] == 0) {
        st[5] = 1;
        // The two grid cells change at once, before the slab has moved, and they change even if
        // the slab's sprite is missing.
        scene.setGridCell(4, 2, 0);
        scene.setGridCell(5, 2, 0);
        GamePlayScene* owner = &scene;
        if (Sprite* slab = scene.roomSprites[11]) {
            // The first sound comes at 0.4 seconds, the rubble and the second sound at 0.6, and
            // then the slab slides 180 units for one second, ending at 1.6.
            slab->runAction(Sequence::create(
                DelayTime::create(0.4), CallFunc::create([owner] { owner->playSound("cursor17.wav"); }),
                DelayTime::create(0.2), CallFunc::create([owner] {
                    if (Sprite* rubble = owner->roomSprites[12])
                        if (Animate* a = Animate::create(Animation{{"sd6_3a.png", "sd6_3b.png"}, 0.2, 3, true}))
                            rubble->runAction(a);
                    owner->playSound("goro03.mp3");
                }),
                MoveTo::create(1.0, slab->getPosition() + Vec2(-180, 0))));
        }
    }
    if (st[1] == 2 && st[2] == 4 && st[3] == 1 && st[6] == 0) {
        // Besides stopping a repeat, this flag changes the close-up of receptacle 3 and lets
        // room5Use hand out the collectible.
        st[6] = 1;
        GamePlayScene* owner = &scene;
        runSteps(scene, {wait(0.5), step([owner] { owner->playSound("kachi31.wav"); })});
    }
}

TapEnd room5Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    // The kind is cleared only after forTheTail has declined it, so a tap meant for the tail keeps
    // its kind. The other rooms' tap handlers follow the same order.
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    auto& st = scene.stageState;
    if (kind >= 1 && kind <= 3) {
        // A copy, because the entry is set to 0 before the item number is worked out from it: a
        // held 3 gives back item 113.
        const int held = st[static_cast<std::size_t>(kind)];
        if (dir == 0) return TapEnd::GoOn;
        if (held != 0) {
            // Item 114 in receptacle 1 comes out only from direction 1, while the other items can
            // be taken from any direction but 0.
            if (kind == 1 && held == 4 && dir != 1) return TapEnd::GoOn;
            reachUp(hero);
            hide(scene, 6 + kind);
            st[static_cast<std::size_t>(kind)] = 0;
            giveItem(scene, 110 + held);
            sound(scene, "close03.wav");
        } else if (scene.selectedItemId() != 0) {
            reachUp(hero);
            room5Place(scene, kind);
        } else if (kind == 1) {
            faceUp(hero);
            const Vec2 at = fromCentre(scene, -100, 320);
            // While st[8] is 0 this close-up carries a callback. Once st[8] is set, another
            // picture opens here and the taps of kind 4 start to work.
            if (st[8] == 0) {
                GamePlayScene* owner = &scene;
                openCloseUp(scene, "c_s6_5.png", at, [owner] { owner->button_pushed_item_stage06(); });
            } else {
                openCloseUpForItem(scene, "c_s6_6.png", at);
            }
        } else if (kind == 2) {
            faceUp(hero);
            openCloseUpForItem(scene, "c_s6_1.png", fromCentre(scene, -180, 320));
        } else if (dir == 1) {
            faceUp(hero);
            // The picture follows two flags: c_s6_2 before the second arrangement is made, c_s6_3
            // once it is made, and c_s6_4 after room5Use has given the collectible and set st[7].
            const char* picture = st[6] == 0 ? "c_s6_2.png" : (st[7] == 0 ? "c_s6_3.png" : "c_s6_4.png");
            openCloseUpForItem(scene, picture, fromCentre(scene, 100, 320));
        }
    } else if (kind == 4) {
        if (st[8] == 0 || dir != 1) return TapEnd::GoOn;
        // Receptacle 4 is only ever emptied by this handler: value 4 means item 114 is in it,
        // shown by picture slot 6 + 4 = 10. With it gone, a tap opens a close-up instead.
        if (st[4] == 4) {
            reachUp(hero);
            hide(scene, 10);
            st[4] = 0;
            giveItem(scene, 114);
            sound(scene, "close03.wav");
        } else {
            faceUp(hero);
            openCloseUp(scene, "c_s6_7.png", fromCentre(scene, -45, 150));
        }
    } else if (kind >= 5 && kind <= 8) {
        if (dir == 0) return TapEnd::GoOn;
        room5LiftUp(scene, hero);
        // Kinds 5 to 8 all lift the heroine, but only 7 and 8 have the arrangements checked.
        if (kind >= 7) room5Arrangements(scene);
    }
    return TapEnd::GoOn;
}

// The use action: the open box's collectible from the right receptacle,
// else an item put into the receptacle above the heroine.
void room5Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    if (!hero) return;
    auto& st = scene.stageState;
    // This comes before the placing branch, so at receptacle 3 the collectible takes precedence
    // over a selected item. Setting st[7] makes it a single event.
    if (hero->gridX == 7 && hero->gridY == 6 && st[6] == 1 && st[7] == 0) {
        st[7] = 1;
        openCloseUpForItem(scene, "c_s6_4.png", fromCentre(scene, 100, 320));
        revealCollectible(scene, "collection_06");
        hero->animation_hand_UP();
        return;
    }
    if (hero->gridY != 6) return;
    // Columns 1, 4 and 7 stand for receptacles 1, 2 and 3; 0 means that no receptacle is above
    // her.
    const int k = hero->gridX == 1 ? 1 : hero->gridX == 4 ? 2 : hero->gridX == 7 ? 3 : 0;
    // room5Place overwrites the entry without looking at it, so an occupied receptacle has to be
    // turned away here or the item in it would be lost.
    if (k == 0 || st[static_cast<std::size_t>(k)] != 0 || scene.touchDirection == 0 || scene.selectedItemId() == 0)
        return;
    hero->animation_hand_UP();
    room5Place(scene, k);
}

// --- room 6 ------------------------------------------------------------------------

struct Room6Slot {
    // The touchKind of a tap on this slot. The kinds are not in sequence, so it is the row's
    // position in the table that ties a slot to its stageState entry.
    int kind;
    int picture;  // its roomSprites slot
};
// Slot k (1 to 5) takes the item kRoom6Items[k - 1], shown as kRoom6Pictures[k - 1].
constexpr std::array<Room6Slot, 5> kRoom6Slots = {{{31, 3}, {34, 7}, {38, 8}, {36, 9}, {37, 10}}};
// The order of this table is also the solution: the item at index k - 1 is stored as k, and
// room6Solution wants k in slot k. Reordering it changes which item belongs where, and
// kRoom6Pictures has to be reordered with it.
constexpr std::array<int, 5> kRoom6Items = {117, 102, 118, 116, 115};
constexpr std::array<const char*, 5> kRoom6Pictures = {"g_s7_2.png", "g_s7_0.png", "g_s7_1.png", "g_s7_3.png",
                                                       "g_s7_4.png"};

// Marks the room solved when the five slots hold 1, 2, 3, 4, 5 in that order, which means items
// 117, 102, 118, 116 and 115. An empty slot holds 0 and so fails the test.
void room6Solution(GamePlayScene& scene) {
    auto& st = scene.stageState;
    if (st[0] != 0) return;
    for (int k = 1; k <= 5; ++k)
        if (st[static_cast<std::size_t>(k)] != k) return;
    // st[0] goes from 0 to 1 here and to 2 when the barrier is taken away. It is never set back in
    // this script, so removing an item afterwards doesn't undo the solution.
    st[0] = 1;
    if (Sprite* s = scene.roomSprites[4]) s->setTexture("g_z_04.png");
    sound(scene, "cursor17.wav");
}

TapEnd room6Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    auto& st = scene.stageState;
    for (std::size_t i = 0; i < kRoom6Slots.size(); ++i) {
        if (kRoom6Slots[i].kind != kind) continue;
        if (dir != 1) return TapEnd::GoOn;
        // A reference, so the writes below go straight into stageState. Slots begin at index 1
        // because index 0 keeps the progress of the barrier.
        int& slot = st[i + 1];
        const int picture = kRoom6Slots[i].picture;
        if (slot >= 1 && slot <= 5) {
            reachUp(hero);
            hide(scene, picture);
            // Looked up before the slot is cleared; a slot value of 3 gives index 2, item 118.
            const int item = kRoom6Items[static_cast<std::size_t>(slot - 1)];
            slot = 0;
            giveItem(scene, item);
        } else if (scene.selectedItemId() != 0) {
            // Any of the five items fits in any slot, right or wrong. Item 116 is found at index
            // 3, so the slot stores 4 and shows g_s7_3.png; an item outside the table stays
            // selected and leaves the slot empty.
            const int match = indexOf(kRoom6Items, scene.selectedItemId());
            if (match >= 0) {
                useUpSelected(scene);
                reachUp(hero);
                slot = match + 1;
                showPicture(scene, picture, kRoom6Pictures[static_cast<std::size_t>(match)]);
                sound(scene, "step07.wav");
            }
            room6Solution(scene);
        }
        return TapEnd::GoOn;
    }
    switch (kind) {
        case 32:
            if (dir == 1) {
                reachUp(hero);
                sound(scene, "fire02.mp3");
            }
            break;
        case 33:
            if (dir == 1) {
                reachUp(hero);
                sound(scene, "water-drop3.mp3");
            }
            break;
        case 5:
            if (turnHeroine(scene, kIdle)) openCloseUp(scene, "c_s7.png", fromCentre(scene, 0, 200));
            break;
        case 9:
            // State 2 means the barrier is already gone, so the tap does nothing. State 1 removes
            // it and opens the exit, and state 0 gives only the metal sound.
            if (dir == 0 || st[0] == 2) break;
            if (st[0] == 1) {
                sound(scene, "crash09.wav");
                turnHeroine(scene, kSquat);
                hide(scene, 4);
                st[0] = 2;
                scene.exitOpen = 1;
            } else {
                turnHeroine(scene, kSquat);
                sound(scene, "metal1.mp3");
            }
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The enlarged view of room 6's item 118 (and its twin in room 10): each
// examine opens or shuts the box; the first opening shows the collectible,
// the next takes it.
struct BoxViews {
    // Index of the stageState entry that keeps this box's state: 6 in room 6, 11 in room 10, both
    // clear of the entries those rooms use for their slots.
    int slot;
    const char* shut;
    const char* open;
    const char* inside;
    float insideY;
    const char* key;
};
// Lets a later examine find the inside picture on the zoom view and remove it, as no pointer to it
// is kept.
constexpr int kZoomExtraTag = 1260;

// Each call moves the box one state on. State 0 is never opened, 3 is open with the collectible
// showing, 2 is open and empty, 1 is shut and empty. The path is 0, 3, 2, and from then on it
// switches between 1 and 2.
void examineBox(GamePlayScene& scene, const BoxViews& box) {
    int& state = scene.stageState[static_cast<std::size_t>(box.slot)];
    Node* view = scene.getChildByTag(kItemZoomTag);
    auto picture = [&scene](const char* file) {
        if (scene.zoomSprite) scene.zoomSprite->setTexture(file);
    };
    switch (state) {
        case 0:
            state = 3;
            picture(box.open);
            // The inside picture needs the zoom view as its parent. If the view or the picture is
            // missing the state has still moved on, so the next examine gives the collectible all
            // the same.
            if (view)
                if (Sprite* inside = Sprite::create(box.inside)) {
                    inside->setPosition(fromCentre(scene, 0, box.insideY));
                    view->addChild(inside, 5, kZoomExtraTag);
                }
            sound(scene, "metal12.wav");
            break;
        case 1:
            state = 2;
            picture(box.open);
            sound(scene, "metal12.wav");
            break;
        case 2:
            state = 1;
            picture(box.shut);
            sound(scene, "metal12.wav");
            break;
        case 3:
            state = 2;
            picture(box.open);
            if (view) view->removeChildByTag(kZoomExtraTag);
            revealCollectible(scene, box.key, 99);
            break;
        default: break;
    }
}

void room6Use(GamePlayScene& scene) {
    examineBox(scene, {6, "s_18.png", "s_18_1.png", "s_18_2.png", 100, "collection_07"});
}

// --- room 7 ------------------------------------------------------------------------

constexpr const char* kRoom7Digits = "c_s5_1_%d.png";

// Handles a press on one dial, with buttons numbered from 1. The values are compared after each
// press that pressPanelCell accepts, so there is no confirm button and the lock gives way on the
// turn that completes the combination.
void room7LockPushed(GamePlayScene& scene, int button) {
    Panel panel;
    panel.buttons = 4;
    panel.valuePictures = kRoom7Digits;
    if (!pressPanelCell(scene, panel, button, "metal10.mp3")) return;
    if (panelMatches(scene, 0, {7, 4, 0, 9})) slideLockOut(scene, 9, 2);
}

// The box's four dials, in two menus of two.
void room7LockPanel(GamePlayScene& scene) {
    LayerColor* overlay = openCloseUp(scene, "c_s20_3.png", fromCentre(scene, -90, 320));
    if (!overlay) return;
    scene.openPanelPushed = room7LockPushed;
    GamePlayScene* owner = &scene;
    Menu* menus[2] = {};
    // Pair 0 makes the dials of cells 0 and 1, pair 1 those of cells 2 and 3. Two menus allow a
    // gap between the pairs that differs from the padding of 15 inside each.
    for (int pair = 0; pair < 2; ++pair) {
        std::vector<MenuItem*> items;
        for (int k = pair * 2; k < pair * 2 + 2; ++k) {
            // The picture comes from the stored cell, so a reopened lock shows the values it has
            // at that moment.
            const std::string digit = valuePicture(kRoom7Digits, scene.panelCells[static_cast<std::size_t>(k)]);
            MenuItemImage* b = MenuItemImage::create(digit, digit, [owner, k](Ref*) {
                // The press goes through openPanelPushed as it stands at tap time, so a button
                // does nothing once that handler has been emptied.
                if (owner->openPanelPushed) owner->openPanelPushed(*owner, k + 1);
            });
            scene.panelButtons[static_cast<std::size_t>(k)] = b;
            if (b) items.push_back(b);
        }
        Menu* m = Menu::createWithArray(items);
        if (!m) continue;
        m->setPosition(Vec2());
        m->alignItemsHorizontallyWithPadding(15);
        m->setPosition(fromCentre(scene, pair == 0 ? -180 : -32, 315));
        overlay->addChild(m);
        menus[pair] = m;
    }
    scene.panelMenu = menus[0];
    scene.panelRowMenus[0] = menus[1];
}

// Gives item 121 after 0.9 seconds and turns touch on again 0.4 later, 1.3 in all. st[5] is set at
// the start, which keeps the fishing from being started a second time.
void room7Fishing(GamePlayScene& scene, BirdClass* hero) {
    scene.touchEnabled = false;
    sound(scene, "water-throw-stone1.mp3");
    scene.stageState[5] = 1;
    if (BirdClass* spot = scene.findPiece(317))
        if (spot->sprite) spot->sprite->setTag(kZeroBlockTag);
    if (hero && hero->sprite) {
        hero->sprite->setPosition(hero->sprite->getPosition() + Vec2(0, -90));
        hero->animation_fishing_2();
    }
    GamePlayScene* owner = &scene;
    runSteps(scene, {wait(0.9), step([owner] {
                         hide(*owner, 12);
                         giveItem(*owner, 121);
                     }),
                     wait(0.4), step([owner] { owner->touchEnabled = true; })});
}

TapEnd room7Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (forTheTail(kind)) return TapEnd::GoOn;
    scene.touchKind = 0;
    const int dir = scene.touchDirection;
    auto& st = scene.stageState;
    switch (kind) {
        case 1:
            if (dir == 1 && st[1] == 0) {
                reachUp(hero);
                hide(scene, 7);
                st[1] = 1;
                giveItem(scene, 102);
            }
            break;
        case 2:
            if (dir != 1) break;
            // st[2] carries the whole chain of lock and barrier: 0 is locked, 1 unlocked, 2 means
            // item 101 was taken from the box, 3 that it was used on the barrier, and 4 that the
            // exit is open.
            if (st[2] == 0) {
                faceUp(hero);
                room7LockPanel(scene);
            } else if (st[2] == 1) {
                reachUp(hero);
                if (Sprite* box = scene.roomSprites[8]) box->setTexture("g_z_17.png");
                st[2] = 2;
                giveItem(scene, 101);
            }
            break;
        case 3:
            if (dir == 1 && st[3] == 0) {
                if (hero) hero->animation_squat_UP();
                hide(scene, 10);
                st[3] = 1;
                giveItem(scene, 103);
                // The cell is set to 0 only when item 103 is picked up, in the same step that
                // hides its picture.
                scene.setGridCell(7, 7, 0);
            }
            break;
        case 4:
            if (!turnHeroine(scene, kIdle)) break;
            if (st[4] == 0)
                openCloseUpForItem(scene, "c_s8_3.png", fromCentre(scene, -100, 35));
            else
                openCloseUp(scene, "c_s8_4.png", fromCentre(scene, -100, 35));
            break;
        case 5:
            if (!turnHeroine(scene, kIdle)) break;
            addLoopingPicture(openCloseUp(scene, "c_s8_1a.png", fromCentre(scene, -80, 200)),
                              {"c_s8_1a.png", "c_s8_1b.png", "c_s8_1c.png"}, 0.1, fromCentre(scene, -80, 200));
            break;
        case 6:
            if (!turnHeroine(scene, kIdle)) break;
            if (st[6] == 0) {
                // The lid is a separate sprite at the same point, so one base picture serves both
                // states. Once room7Use has set st[6] the close-up opens without it.
                if (LayerColor* overlay = openCloseUpForItem(scene, "c_s8_2.png", fromCentre(scene, 120, 35)))
                    if (Sprite* lid = Sprite::create("c_s8_2b.png")) {
                        lid->setPosition(fromCentre(scene, 120, 35));
                        overlay->addChild(lid, 2);
                    }
            } else {
                openCloseUp(scene, "c_s8_2.png", fromCentre(scene, 120, 35));
            }
            break;
        case 46:
        case 47:
            if (dir == 3 && st[5] == 0 && selected(scene, 120)) room7Fishing(scene, hero);
            break;
        case 8:
            if (dir == 0 || st[2] == 4) break;
            // Using item 101 only removes the first picture and returns. The barrier itself goes
            // at the next tap, when st[2] is 3, so opening the exit takes two taps.
            if (st[2] == 2 && selected(scene, 101)) {
                turnHeroine(scene, kSquat);
                st[2] = 3;
                useUpSelected(scene);
                sound(scene, "chari05_b.wav");
                hide(scene, 5);
                return TapEnd::EndHandler;
            }
            turnHeroine(scene, kSquat);
            if (st[2] == 3) {
                scene.exitOpen = 1;
                st[2] = 4;
                hide(scene, 4);
                sound(scene, "crash09.wav");
                return TapEnd::EndHandler;
            }
            sound(scene, "metal1.mp3");
            break;
        default: break;
    }
    return TapEnd::GoOn;
}

// The use action: the collectible from the three cells before its hiding
// place, item 119 from anywhere else.
void room7Use(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    if (!hero) return;
    const int x = hero->gridX, y = hero->gridY;
    // These three cells lead to the collectible and set st[6]. From every other cell the use
    // action gives item 119 and sets st[4], which changes the close-up shown for kind 4.
    if ((x == 7 && y == 1) || (x == 7 && y == 3) || (x == 6 && y == 2)) {
        scene.stageState[6] = 1;
        openCloseUp(scene, "c_s8_2.png", fromCentre(scene, 120, 35));
        revealCollectible(scene, "collection_08");
        turnHeroine(scene, kSquat);
    } else {
        scene.stageState[4] = 1;
        openCloseUp(scene, "c_s8_4.png", fromCentre(scene, -100, 35));
        turnHeroine(scene, kSquat);
        if (Sprite* s = scene.roomSprites[11]) s->setTexture("g_s8_1.png");
        giveItem(scene, 119);
    }
}

}  // namespace

// Room 10's enlarged box, the twin of room 6's.
void room10Examine(GamePlayScene& scene) {
    // The state is kept in entry 11 because room 10 uses 1 to 8 for its slots and 9 and 10 for the
    // heroine's weight.
    examineBox(scene, {11, "s_25.png", "s_25b.png", "s_25c.png", 93, "collection_11"});
}

// Ties each room number to its tap handler and its use action; a handler that is written but not
// set here would not be reached through these scripts.
std::vector<RoomScript> scripts5to7() {
    RoomScript room5;
    room5.room = 5;
    room5.taps = room5Taps;
    room5.useAction = room5Use;
    RoomScript room6;
    room6.room = 6;
    room6.taps = room6Taps;
    room6.useAction = room6Use;
    RoomScript room7;
    room7.room = 7;
    room7.taps = room7Taps;
    room7.useAction = room7Use;
    return {room5, room6, room7};
}

}  // namespace play
