// Scripts of rooms 23 and 24: the plant room's rocks, collectible and plant,
// and the box room's lock and the bushes the sickle clears.

#include <cstdio>

#include "engine/core/Menu.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/RoomScripts.h"

using namespace engine;

namespace play {

namespace {

// Item numbers as selected() tests them. 149 is also what box() gives in room 24, and the plant
// and the bushes both ask for it, so the number has to agree across the two rooms.
constexpr int kPickaxe = 105;
constexpr int kSickle = 149;


void storeNumbered(const char* pattern, int k, int value) {
    char key[32];
    // For k = 1 the pattern "stage_20_2_%02d" gives "stage_20_2_01". A key of more than 31
    // characters would be cut short and name another entry.
    std::snprintf(key, sizeof key, pattern, k);
    GamePlayScene::storeInt(key, value);
}

// --- room 23 ------------------------------------------------------------------------

struct Rock {
    // x and y name the grid cell that breakRock sets to 0; smokeZ is the z passed with the smoke
    // puff.
    int x, y, smokeZ;
};
// Rock k (kind 30 + k): slot stageState[14 + k], picture roomSprites[21 + k].
constexpr Rock kRocks[] = {{2, 6, 17}, {3, 6, 17}, {2, 5, 17}, {6, 5, 18}, {2, 3, 18}, {3, 3, 19}, {6, 3, 19}};

void breakRock(GamePlayScene& scene, int k) {
    // Kind 31 gives k = 1: slot 15, table entry 0, picture 22 and cell (2, 6). Despite its name
    // the slot holds 0 while the rock stands and 1 once it is broken.
    int& standing = scene.stageState[static_cast<std::size_t>(14 + k)];
    if (scene.touchDirection == 0 || standing != 0 || !selected(scene, kPickaxe)) return;
    const Rock& r = kRocks[k - 1];
    // The qualified name reaches the constant declared directly in play; plain kPickaxe here is
    // the item number 105.
    turnHeroine(scene, play::kPickaxe);
    Sprite* rock = scene.roomSprites[static_cast<std::size_t>(21 + k)];
    smokePuff(scene, rock ? rock->getPosition() : Vec2(), r.smokeZ);
    sound(scene, "gara02.wav");
    storeNumbered("stage_20_2_%02d", k, 1);
    standing = 1;
    if (rock) rock->setOpacity(0);
    scene.setGridCell(r.x, r.y, 0);
}

// The state goes from 0 to 1 when the pickaxe breaks the rock and from 1 to 2 when the find is
// taken, so taking it needs a second tap. The caller has already refused direction 0.
void collectibleRock(GamePlayScene& scene, BirdClass* hero) {
    int& rock = scene.stageState[22];
    Sprite* place = scene.roomSprites[29];
    if (rock == 0) {
        if (!selected(scene, kPickaxe)) return;
        if (hero) hero->animation_pickaxe_UP();
        smokePuff(scene, fromCentre(scene, -180, 320), 16);
        sound(scene, "gara02.wav");
        GamePlayScene::storeInt("stage_20_2_08", 1);
        rock = 1;
        // With collection_20 already stored, the place gets the same picture as after a taking and
        // the state skips to 2, so the collectible is not handed out again.
        if (GamePlayScene::storedInt("collection_20") == 0) {
            if (place) place->setOpacity(255);
        } else {
            if (place) {
                place->setTexture("sd15_5_3b.png");
                place->setOpacity(255);
            }
            rock = 2;
        }
    } else if (rock == 1) {
        rock = 2;
        if (hero) hero->animation_hand_UP();
        const Vec2 at = heroinePosition(scene);
        collectible(scene, {at + Vec2(45, 160), at + Vec2(45, 260), 2, 101, "collection_20"});
        if (place) place->setTexture("sd15_5_3b.png");
    }
}

void plant(GamePlayScene& scene, BirdClass* hero) {
    int& cut = scene.stageState[23];
    Sprite* picture = scene.roomSprites[30];
    // Cutting needs the sickle, but the second tap takes item 101 whatever is selected. The stored
    // key follows the state through 1 and 2.
    if (cut == 0 && selected(scene, kSickle)) {
        if (hero) hero->animation_kama_UP();
        sound(scene, "sha00.wav");
        GamePlayScene::storeInt("stage_20_2_09", 1);
        cut = 1;
        if (picture) picture->setTexture("g_s15_5_7.png");
    } else if (cut == 1) {
        if (hero) hero->animation_hand_UP();
        cut = 2;
        if (picture) picture->setOpacity(0);
        giveItem(scene, 101);
        GamePlayScene::storeInt("stage_20_2_09", 2);
    } else if (hero) {
        hero->animation_up();
    }
}

TapEnd room23Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind < 31 || kind > 39) return TapEnd::GoOn;
    // Cleared before the direction is tested, so a tap from a wrong side is used up too. breakRock
    // tests the direction itself; the other two rely on the test below.
    scene.touchKind = 0;
    if (kind <= 37) {
        breakRock(scene, kind - 30);
    } else if (scene.touchDirection != 0) {
        if (kind == 38)
            collectibleRock(scene, hero);
        else
            plant(scene, hero);
    }
    return TapEnd::GoOn;
}

// --- room 24 ------------------------------------------------------------------------

void lockPressed(GamePlayScene& scene, int button);

Panel lockPanel(const GamePlayScene& scene) {
    Panel p;
    p.buttons = 3;
    p.valuePictures = "16_b%d.png";
    p.spacing = 14;
    p.menuPoint = fromCentre(scene, 53, 243);
    p.pushed = lockPressed;
    return p;
}

void lockPressed(GamePlayScene& scene, int button) {
    if (!pressPanelCell(scene, lockPanel(scene), button, "metal10.mp3")) return;
    // Presses end here until the cells hold 7, 3 and 1. The stored value then becomes 1 at once,
    // but box() goes by stageState[1], which changes when the step given to solvePanel runs; the
    // scene must still exist then.
    if (!panelMatches(scene, 0, {7, 3, 1})) return;
    if (Sprite* s = scene.roomSprites[3]) s->setOpacity(0);
    GamePlayScene::storeInt("stage_20_3_kama", 1);
    GamePlayScene* owner = &scene;
    solvePanel(scene, "chari05_b.wav", [owner] { owner->stageState[1] = 1; });
}

void lockCloseUp(GamePlayScene& scene) {
    const Vec2 at = fromCentre(scene, 37, 250);
    LayerColor* overlay = openCloseUp(scene, "16_k1.png", fromCentre(scene, 70, 250));
    if (!overlay) return;
    // This makes the menus already in the overlay invisible without removing or disabling them.
    // addPanel has to come after the loop, or a menu it adds would be hidden too.
    for (Node* child : overlay->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child)) menu->setOpacity(0);
    const std::pair<const char*, int> layers[] = {{"16_k1.png", 0}, {"16_k2.png", 2}};
    for (const auto& [file, z] : layers)
        if (Sprite* s = Sprite::create(file)) {
            s->setFlippedX(true);
            s->setPosition(at);
            overlay->addChild(s, z);
        }
    addPanel(scene, overlay, lockPanel(scene));
}

void box(GamePlayScene& scene, BirdClass* hero) {
    int& state = scene.stageState[1];
    // State 0 leads to the lock, 1 gives the sickle and 2 has no branch, so the sickle is given
    // once.
    if (state == 0) {
        if (hero) hero->animation_hand_UP();
        lockCloseUp(scene);
    } else if (state == 1) {
        if (hero) hero->animation_hand_UP();
        state = 2;
        if (Sprite* s = scene.roomSprites[1]) s->setTexture("g_z_17.png");
        giveItem(scene, kSickle);
        GamePlayScene::storeInt("stage_20_3_kama", 2);
    }
}

// Bush k (2 to 14): kinds 32 to 40 for 2 to 10, kinds 11 to 14 for 11 to 14;
// its state is stageState[14 + k] up to 10 and stageState[k] from 11 on, its
// picture roomSprites[21 + k]. Bushes never wall their cells.
void clearBush(GamePlayScene& scene, int k) {
    // k = 10 uses slot 24 and k = 11 uses slot 11, with pictures 31 and 32. Slots 16 to 24 and 11
    // to 14 do not overlap and leave slot 1 to the box.
    int& state = scene.stageState[static_cast<std::size_t>(k <= 10 ? 14 + k : k)];
    if (scene.touchDirection == 0 || state != 0 || !selected(scene, kSickle)) return;
    turnHeroine(scene, kKama);
    sound(scene, "sha00.wav");
    storeNumbered("stage_20_3_%02d", k, 1);
    state = 1;
    if (Sprite* s = scene.roomSprites[static_cast<std::size_t>(21 + k)]) s->setOpacity(0);
}

TapEnd room24Taps(GamePlayScene& scene, BirdClass* hero) {
    const int kind = scene.touchKind;
    if (kind == 15) {
        scene.touchKind = 0;
        if (scene.touchDirection == 1) box(scene, hero);
    } else if (kind >= 32 && kind <= 40) {
        scene.touchKind = 0;
        clearBush(scene, kind - 30);
    } else if (kind >= 11 && kind <= 14) {
        scene.touchKind = 0;
        clearBush(scene, kind);
    }
    return TapEnd::GoOn;
}

}  // namespace

std::vector<RoomScript> scripts23to24() {
    RoomScript room23;
    room23.room = 23;
    room23.taps = room23Taps;
    RoomScript room24;
    room24.room = 24;
    room24.taps = room24Taps;
    return {room23, room24};
}

}  // namespace play
