/*
 * Helpers that work on the GamePlayScene passed in and keep no changing state of their own:
 * pictures, panel cells, stage states and the touch gate all live on the scene. A close-up is a
 * child of the scene found by kCloseUpTag, so opening, testing and removing one all go by that
 * tag. A panel sits on such an overlay: addPanel builds it from panelCells, pressPanelCell changes
 * a cell and redraws it, panelMatches compares the cells, and solvePanel or slideLockOut closes
 * it. Timed work is a list of wait and step actions run on the scene, with touchEnabled as the
 * gate. Callbacks hold a plain pointer to the scene, so it has to outlive them.
 */
#include "play/interactions/Conventions.h"

#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Menu.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/board/StageExits.h"
#include "play/interactions/RoomScripts.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace play {

// The entries of a family follow the member order of Family: up, left, down, right. All four have
// the same type, so two swapped entries would still compile and turn her the wrong way.
const Family kIdle{&BirdClass::animation_up, &BirdClass::animation_left, &BirdClass::animation_down,
                   &BirdClass::animation_right};
const Family kSquat{&BirdClass::animation_squat_UP, &BirdClass::animation_squat_L, &BirdClass::animation_squat_DOWN,
                    &BirdClass::animation_squat_R};
const Family kHand{&BirdClass::animation_hand_UP, &BirdClass::animation_hand_L, &BirdClass::animation_hand_DOWN,
                   &BirdClass::animation_hand_R};
const Family kWater{&BirdClass::animation_water_UP, &BirdClass::animation_water_L, &BirdClass::animation_water_DOWN,
                    &BirdClass::animation_water_R};
const Family kPickaxe{&BirdClass::animation_pickaxe_UP, &BirdClass::animation_pickaxe_L,
                      &BirdClass::animation_pickaxe_DOWN, &BirdClass::animation_pickaxe_R};
const Family kKama{&BirdClass::animation_kama_UP, &BirdClass::animation_kama_L, &BirdClass::animation_kama_DOWN,
                   &BirdClass::animation_kama_R};
// Only the sides have a push animation here; up and down use the same members as kIdle.
const Family kPush{&BirdClass::animation_up, &BirdClass::animation_push_L, &BirdClass::animation_down,
                   &BirdClass::animation_push_R};

void reachUp(BirdClass* hero) {
    if (hero) hero->animation_hand_UP();
}

void faceUp(BirdClass* hero) {
    if (hero) hero->animation_up();
}

// Offsets are in points, positive to the right and up: in a window of 640 by 960, (10, -20) gives
// (330, 460).
Vec2 fromCentre(const GamePlayScene& scene, float dx, float dy) {
    return Vec2(scene.winSize.width / 2 + dx, scene.winSize.height / 2 + dy);
}

Vec2 heroinePosition(GamePlayScene& scene) {
    BirdClass* hero = scene.heroine();
    return hero && hero->sprite ? hero->sprite->getPosition() : Vec2();
}

// Side 1 is up and 3 is down. Side 2 plays the `left` member and mirrors the sprite, side 4 plays
// `right` and takes the mirroring off. Both write the flip because it stays on the sprite from an
// earlier turn; up and down set none here. landingSound in DragEnd.cpp puts touchDirection back to
// 0, after which this returns false until a side is set again.
bool turnHeroine(GamePlayScene& scene, const Family& family) {
    BirdClass* hero = scene.heroine();
    if (!hero || !hero->sprite) return false;
    switch (scene.touchDirection) {
        case 1: (hero->*family.up)(); return true;
        case 2:
            (hero->*family.left)();
            hero->sprite->setFlippedX(true);
            return true;
        case 3: (hero->*family.down)(); return true;
        case 4:
            (hero->*family.right)();
            hero->sprite->setFlippedX(false);
            return true;
        default: return false;
    }
}

// --- room pictures and taps ---------------------------------------------------

Sprite* slot(GamePlayScene& scene, int k) {
    // The range is tested before the cast, since a negative k would turn into a huge index.
    if (k < 0 || k >= static_cast<int>(scene.roomSprites.size())) return nullptr;
    return scene.roomSprites[static_cast<std::size_t>(k)];
}

void setOpacity(GamePlayScene& scene, int k, std::uint8_t opacity) {
    if (Sprite* s = slot(scene, k)) s->setOpacity(opacity);
}

void hide(GamePlayScene& scene, int k) { setOpacity(scene, k, 0); }

void setPicture(GamePlayScene& scene, int k, const char* file) {
    // A null file keeps the present texture, so showPicture with a null file only makes the slot
    // visible.
    if (Sprite* s = slot(scene, k); s && file) s->setTexture(file);
}

void showPicture(GamePlayScene& scene, int k, const char* file) {
    setPicture(scene, k, file);
    setOpacity(scene, k, 255);
}

bool forTheTail(int touchKind) { return touchKind == kLadderTouchKind || touchKind == kCartTouchKind; }

// State 0 is locked, 1 unlocked, 2 broken. A tap in state 0 without item 101 only turns her and
// plays the metal sound. In state 2 a tap changes nothing and the handler goes on, as it does for
// a stateSlot outside stageState.
TapEnd barrier(GamePlayScene& scene, int stateSlot, int lockPicture, int barrierPicture) {
    if (stateSlot < 0 || stateSlot >= static_cast<int>(scene.stageState.size())) return TapEnd::GoOn;
    int& state = scene.stageState[static_cast<std::size_t>(stateSlot)];
    if (state == 0) {
        if (selected(scene, 101)) {
            state = 1;
            // The item is spent only here, in the same tap that moves the state to 1, so the
            // second tap needs no item.
            useUpSelected(scene);
            sound(scene, "chari05_b.wav");
            turnHeroine(scene, kSquat);
            hide(scene, lockPicture);
            // Ending the handler here keeps the caller's later code from acting on the tap that
            // spent the item.
            return TapEnd::EndHandler;
        }
        turnHeroine(scene, kSquat);
        sound(scene, "metal1.mp3");
    } else if (state == 1) {
        sound(scene, "crash09.wav");
        turnHeroine(scene, kSquat);
        hide(scene, barrierPicture);
        state = 2;
        scene.exitOpen = 1;
    }
    return TapEnd::GoOn;
}

// --- close-ups -----------------------------------------------------------------

LayerColor* openCloseUp(GamePlayScene& scene, const std::string& picture, Vec2 point, CloseUpTap tap) {
    // The overlay's colour has alpha 0, so the board stays visible behind the picture.
    LayerColor* overlay = LayerColor::create(Color4B(0, 0, 0, 0), scene.winSize.width, scene.winSize.height);
    if (!overlay) return nullptr;
    GamePlayScene* owner = &scene;
    // The callback keeps its own copy of `tap`, because it runs long after this function has
    // returned. An empty `tap` goes to pushed_NULL.
    MenuCallback onTap = [owner, tap](Ref*) {
        if (tap)
            tap();
        else
            owner->pushed_NULL();
    };
    if (MenuItemImage* button = MenuItemImage::create(picture, picture, onTap)) {
        if (Menu* menu = Menu::create(button)) {
            menu->setAnchorPoint(Vec2(0.5f, 0.5f));
            menu->setPosition(point);
            // The button sits on the menu's own origin, so the menu's position alone decides where
            // the picture appears.
            button->setPosition(Vec2());
            overlay->addChild(menu);
        }
    } else {
        // A missing picture is logged, but the overlay is still added and returned, so closeUpOpen
        // is true for it and dismissCloseUp can remove it.
        ENGINE_LOGW("play", "close-up picture %s is missing; the overlay shows nothing", picture.c_str());
    }
    // The old close-up goes before the new one is added, since both carry the same tag and a
    // lookup by tag could otherwise find the wrong one.
    scene.removeChildByTag(kCloseUpTag);
    scene.addChild(overlay, kCloseUpZ, kCloseUpTag);
    return overlay;
}

LayerColor* openCloseUpForItem(GamePlayScene& scene, const std::string& picture, Vec2 point) {
    GamePlayScene* owner = &scene;
    return openCloseUp(scene, picture, point, [owner] { owner->button_pushed_item(); });
}

Sprite* addLoopingPicture(LayerColor* overlay, const std::vector<std::string>& frames, double delay, Vec2 point,
                          int z) {
    // The empty list is tested first because front() on an empty vector is undefined.
    if (!overlay || frames.empty()) return nullptr;
    Sprite* s = Sprite::create(frames.front());
    if (!s) return nullptr;
    s->setPosition(point);
    overlay->addChild(s, z);
    // The action runs on the sprite itself, so the loop needs no stopping of its own when the
    // close-up is removed.
    if (Animate* a = Animate::create(Animation{frames, delay, 1, true})) s->runAction(RepeatForever::create(a));
    return s;
}

bool closeUpOpen(const GamePlayScene& scene) { return scene.getChildByTag(kCloseUpTag) != nullptr; }

bool dismissCloseUp(GamePlayScene& scene) {
    if (!closeUpOpen(scene)) return false;
    scene.removeChildByTag(kCloseUpTag, true);
    return true;
}

// --- items and sounds ------------------------------------------------------------

unsigned sound(GamePlayScene& scene, const std::string& file) { return scene.playSound(file); }

// Id 0 never counts as selected, even if selectedItemId() is 0 as well.
bool selected(const GamePlayScene& scene, int itemId) { return itemId != 0 && scene.selectedItemId() == itemId; }

void useUpSelected(GamePlayScene& scene) { scene.consumeSelectedItem(); }

void clearSelection(GamePlayScene& scene) {
    scene.itemSelectState = 0;
    scene.item_select_Reset();
}

// Without a heroine or her sprite the item starts from (0, 0), the fallback of heroinePosition.
void giveItem(GamePlayScene& scene, int itemId) { scene.getItemEffect(heroinePosition(scene), itemId); }

void giveItemAt(GamePlayScene& scene, Vec2 position, int itemId) { scene.getItemEffect(position, itemId); }

// The mark is only decoration: the indicator and the stored key are set at once, without waiting
// for its 0.9 seconds, and also when its picture can't be made. Leaving the room in mid-animation
// therefore doesn't lose the find.
void collectible(GamePlayScene& scene, const Collectible& c) {
    if (Sprite* mark = Sprite::create("ik_s.png")) {
        // It starts invisible so that FadeIn has something to fade from.
        mark->setOpacity(0);
        mark->setPosition(c.start);
        scene.addChild(mark, c.z);
        GamePlayScene* owner = &scene;
        // The four actions of the Spawn start together, so the sound plays as the mark begins to
        // rise, and the fade out follows after 0.6 seconds.
        mark->runAction(Sequence::create(
            Spawn::create(MoveTo::create(0.6, c.rise), FadeIn::create(0.6), ScaleTo::create(0.6, c.scale),
                          CallFunc::create([owner] { owner->playSound("decide2.wav"); })),
            FadeOut::create(0.3)));
    }
    if (scene.collectionIndicator) scene.collectionIndicator->setOpacity(255);
    if (c.key) GamePlayScene::storeInt(c.key, 1);
}

void smokePuff(GamePlayScene& scene, Vec2 at, int z) {
    ParticleSystem* smoke = ParticleSystem::create("particle_texture_smoke_2.plist");
    if (!smoke) return;
    smoke->resetSystem();
    smoke->setPosition(at);
    smoke->setAutoRemoveOnFinish(true);
    scene.addChild(smoke, z);
}

// --- timed steps ------------------------------------------------------------------

FiniteTimeAction* wait(double seconds) { return DelayTime::create(seconds); }

FiniteTimeAction* step(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }

void runSteps(GamePlayScene& scene, std::vector<FiniteTimeAction*> steps) {
    if (Sequence* s = Sequence::create(std::move(steps))) scene.runAction(s);
}

// The gate closes at once, before the first step runs, and opens in a step added after the
// caller's own. The caller's list is taken by value, so adding to it changes nothing outside.
void runLocked(GamePlayScene& scene, std::vector<FiniteTimeAction*> steps) {
    scene.touchEnabled = false;
    GamePlayScene* owner = &scene;
    steps.push_back(step([owner] { owner->touchEnabled = true; }));
    runSteps(scene, std::move(steps));
}

// --- lock and switch panels ---------------------------------------------------------

std::string valuePicture(const char* pattern, int value) {
    if (!pattern) return {};
    char name[128];
    // The name is cut at 127 characters. A pattern such as "num_%d.png" with value 7 gives
    // "num_7.png"; the pattern must take exactly one int.
    std::snprintf(name, sizeof name, pattern, value);
    return name;
}

namespace {
// A cell outside 0 to 8 reads as 0 instead of touching memory beyond the array.
int panelValue(const GamePlayScene& scene, int cell) {
    return cell >= 0 && cell < 9 ? scene.panelCells[static_cast<std::size_t>(cell)] : 0;
}
}  // namespace

// There are two layouts. With valuePictures the button itself shows the value; otherwise all
// buttons share one picture, and up to four digit sprites show the values, provided digitPoints
// has a place for each. The limit of nine buttons matches the cells panelValue can read.
void addPanel(GamePlayScene& scene, LayerColor* overlay, const Panel& panel) {
    if (!overlay || panel.buttons < 1 || panel.buttons > 9) {
        ENGINE_LOGW("play", "a panel of %d buttons cannot be built", panel.buttons);
        return;
    }
    GamePlayScene* owner = &scene;
    std::vector<MenuItem*> items;
    for (int k = 0; k < panel.buttons; ++k) {
        const std::string picture = panel.valuePictures
                                        ? valuePicture(panel.valuePictures, panelValue(scene, panel.firstCell + k))
                                        : std::string(panel.buttonPicture ? panel.buttonPicture : "");
        auto pushed = panel.pushed;
        const std::string pressed =
            !panel.valuePictures && panel.buttonSelectedPicture ? panel.buttonSelectedPicture : picture;
        // The function pointer and k are copied into the callback, so `panel` may be a temporary.
        // Buttons are reported from 1, so k = 0 arrives as button 1.
        MenuItemImage* b = MenuItemImage::create(picture, pressed, [owner, pushed, k](Ref*) {
            if (pushed) pushed(*owner, k + 1);
        });
        // A button that couldn't be made is stored as null, which replaces the pointer of an
        // earlier panel; showPanelCell tests for it.
        scene.panelButtons[static_cast<std::size_t>(k)] = b;
        if (b) items.push_back(b);
        if (!panel.valuePictures && panel.digitPictures && k < 4 &&
            static_cast<std::size_t>(k) < panel.digitPoints.size()) {
            Sprite* digit = Sprite::create(valuePicture(panel.digitPictures, panelValue(scene, panel.firstCell + k)));
            scene.digitSprites[static_cast<std::size_t>(k)] = digit;
            if (digit) {
                digit->setPosition(panel.digitPoints[static_cast<std::size_t>(k)]);
                overlay->addChild(digit, 5);
            }
        }
    }
    if (panel.mask)
        if (Sprite* mask = Sprite::create(panel.mask)) {
            mask->setPosition(panel.maskPoint);
            // The mask lies at 6, above the digits at 5, so it covers whatever part of them
            // overlaps it.
            overlay->addChild(mask, 6);
        }
    scene.openPanelPushed = panel.pushed;
    scene.panelMenu = Menu::createWithArray(items);
    if (!scene.panelMenu) return;
    scene.panelMenu->setPosition(Vec2());
    scene.panelMenu->alignItemsHorizontallyWithPadding(panel.spacing);
    scene.panelMenu->setPosition(panel.menuPoint);
    overlay->addChild(scene.panelMenu);
}

// Needs addPanel to have run first, since it redraws through the panelButtons and digitSprites
// filled there.
void showPanelCell(GamePlayScene& scene, const Panel& panel, int button) {
    if (button < 1 || button > panel.buttons || button > 9) return;
    const int value = panelValue(scene, panel.firstCell + button - 1);
    const std::size_t k = static_cast<std::size_t>(button - 1);
    if (panel.valuePictures) {
        if (MenuItemImage* b = scene.panelButtons[k]) {
            b->setNormalImageFile(valuePicture(panel.valuePictures, value));
            // The pressed picture changes too, or the button would show the old value while held
            // down.
            b->setSelectedImageFile(valuePicture(panel.valuePictures, value));
        }
    } else if (k < 4 && scene.digitSprites[k]) {
        scene.digitSprites[k]->setTexture(valuePicture(panel.digitPictures, value));
    }
}

// Besides a shut gate, a button out of range or fewer than one state gives false, with no sound
// and no change. The caller has to compare the solution itself afterwards.
bool pressPanelCell(GamePlayScene& scene, const Panel& panel, int button, const char* click, int values,
                    int lowest) {
    if (!scene.touchEnabled || button < 1 || button > panel.buttons || values < 1) return false;
    const int index = panel.firstCell + button - 1;
    if (index < 0 || index >= static_cast<int>(scene.panelCells.size())) return false;
    if (click) sound(scene, click);
    int& cell = scene.panelCells[static_cast<std::size_t>(index)];
    // Counting is done from `lowest`. With 10 values from 0, a 9 gives (9 + 1) % 10 = 0. With 2
    // values from 1, a 1 becomes 2 and a 2 goes back to 1. A cell outside the range, such as 0 in
    // that second case, starts again at `lowest`.
    const int step = cell - lowest;
    cell = lowest + ((step < 0 || step >= values) ? 0 : (step + 1) % values);
    showPanelCell(scene, panel, button);
    return true;
}

// An empty solution matches. A solution running past the end of panelCells doesn't, nor does a
// negative firstCell, which the cast turns into a huge index.
bool panelMatches(const GamePlayScene& scene, int firstCell, const std::vector<int>& solution) {
    for (std::size_t i = 0; i < solution.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(firstCell) + i;
        if (at >= scene.panelCells.size() || scene.panelCells[at] != solution[i]) return false;
    }
    return true;
}

// This shuts and opens the gate itself instead of using runLocked, because the steps run on the
// lock sprite. `finish` opens the gate even if stateIndex is out of range and no state is written.
void slideLockOut(GamePlayScene& scene, int lockSlot, int stateIndex) {
    sound(scene, "chari05_b.wav");
    scene.touchEnabled = false;
    GamePlayScene* owner = &scene;
    auto finish = CallFunc::create([owner, stateIndex] {
        owner->removeChildByTag(kCloseUpTag);
        if (stateIndex >= 0 && stateIndex < static_cast<int>(owner->stageState.size()))
            owner->stageState[static_cast<std::size_t>(stateIndex)] = 1;
        owner->touchEnabled = true;
    });
    if (Sprite* lock = slot(scene, lockSlot)) {
        lock->runAction(Sequence::create(Spawn::create(MoveBy::create(0.3, Vec2(0, -50)), FadeOut::create(0.3)),
                                         DelayTime::create(0.3), finish));
    } else {
        // Without a lock sprite the scene waits 0.6 seconds, as long as the slide of 0.3 and the
        // delay of 0.3 take together.
        runSteps(scene, {wait(0.6), finish});
    }
}

// The close-up goes before `then` runs, so `then` may open another under the same tag without
// losing it. The gate is open once `then` returns, whatever `then` set it to.
void solvePanel(GamePlayScene& scene, const char* solvedSound, std::function<void()> then) {
    if (solvedSound) sound(scene, solvedSound);
    GamePlayScene* owner = &scene;
    runLocked(scene, {wait(0.3), step([owner, then] {
                          owner->removeChildByTag(kCloseUpTag);
                          if (then) then();
                          owner->touchEnabled = true;
                      })});
}

// --- room changes ---------------------------------------------------------------------

namespace {
constexpr const char* kCarriedKeys[kMaxHeldItems] = {"item_01", "item_02", "item_03",
                                                     "item_04", "item_05", "item_06"};
}

void clearCarriedItems() {
    for (const char* key : kCarriedKeys) GamePlayScene::storeInt(key, 1);
}

// Clearing first leaves 1 in the keys beyond the last item: held items 7 and 12 give item_01 = 7,
// item_02 = 12 and 1 in the other four. Items beyond kMaxHeldItems aren't stored.
void storeCarriedItems(GamePlayScene& scene) {
    clearCarriedItems();
    std::size_t k = 0;
    for (ItemClass* item : scene.heldItems) {
        if (k >= static_cast<std::size_t>(kMaxHeldItems)) break;
        GamePlayScene::storeInt(kCarriedKeys[k++], item->itemId());
    }
}

// landingFor in DragEnd.cpp reads this key: in room 42 an entry of 4 or 5 chooses the landing
// sound.
void storeEntryNumber(int entry) { GamePlayScene::storeInt("stage_move_bool", entry); }

void goToRoom(GamePlayScene& scene, int room) {
    scene.unscheduleUpdate();
    scene.leavingScene = true;
    // What the room's decode-ahead still lacks (a door may just have
    // dropped some) goes to the worker, which then decodes beside the build.
    play::preloadRoom(room);
    Scene* next = GamePlayScene::sceneWithGameModeTag(room);
    if (!next) return;
    if (auto* fade = TransitionFade::create(1.0f, next)) Director::getInstance()->replaceScene(fade);
}

// The preload starts when the step is made, not when it runs, so build it together with the steps
// that go before it.
FiniteTimeAction* passageStep(GamePlayScene& scene, int room, bool closeUpFirst) {
    play::preloadRoom(room);  // decoded while the steps before it run
    GamePlayScene* owner = &scene;
    return step([owner, room, closeUpFirst] {
        if (closeUpFirst) dismissCloseUp(*owner);
        goToRoom(*owner, room);
        owner->touchEnabled = true;
    });
}

// With `first` 1 and `each` 0.5 the volume is 0.8 at 1.0 seconds and 0.2 at 2.5, and the music
// stops right then. The gate isn't touched.
void musicFadeOut(GamePlayScene& scene, double first, double each) {
    auto volume = [](float v) { return step([v] { AudioEngine::get().setBackgroundMusicVolume(v); }); };
    runSteps(scene, {wait(first), volume(0.8f), wait(each), volume(0.6f), wait(each), volume(0.4f), wait(each),
                     volume(0.2f), step([] {
                         AudioEngine::get().stopBackgroundMusic();
                         // The volume goes back up only after the stop, so the old track isn't
                         // heard loud again and later music starts at full volume.
                         AudioEngine::get().setBackgroundMusicVolume(1.0f);
                     })});
}

}  // namespace play
