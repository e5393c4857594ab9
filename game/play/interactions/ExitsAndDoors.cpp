/*
 * Decides, once the heroine stands on her new cell, whether she leaves the room, and carries the
 * leaving out. exitAndDoorTests looks for an exit first, then a door, then tries two cells written
 * out in code, and stops at the first match. A door stores its entry number and the item bar
 * before the scene change, because the next room is built from those stored keys. decodeDoorsAhead
 * reads the same door table and the passage table to start decoding the rooms ahead, so a new way
 * out needs its row there to be decoded early.
 */
#include "play/interactions/ExitsAndDoors.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Texture.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/board/StageExits.h"
#include "play/interactions/Conventions.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace play {

namespace {

using Names = std::vector<std::string>;

// "name1.png" to "nameN.png".
Names series(const std::string& stem, int from, int to) {
    // Both ends are included: series("s14_w", 1, 6) gives the six names s14_w1.png to s14_w6.png,
    // and a `from` above `to` gives none.
    Names out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i) + ".png");
    return out;
}

// The first list is taken by value, so a shared list such as r27 stays as it was when r27b is
// built from it.
Names join(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Each row gives room, x, y, then needsOpen, closesExit and clearsCarry. {12, 1, 5, false, false,
// true} lets her leave room 12 from (1, 5) whatever exitOpen says, and clears what she carries
// first.
const std::vector<ExitRule>& exitRules() {
    static const std::vector<ExitRule> rules = {
        {0, 6, 3, false, false, false},  {1, 6, 7, true, false, false},  {2, 6, 2, true, true, false},
        {3, 2, 2, true, false, false},   {4, 4, 7, false, false, false}, {5, 2, 2, false, false, false},
        {6, 5, 2, true, false, false},   {7, 1, 7, true, false, false},  {8, 7, 2, true, false, false},
        {9, 2, 2, true, false, false},   {10, 4, 2, true, true, false},  {11, 2, 2, false, false, false},
        {12, 1, 5, false, false, true},  {14, 5, 6, true, false, false}, {15, 4, 2, true, true, false},
        {16, 7, 7, true, false, false},  {17, 4, 2, true, false, false}, {18, 7, 7, false, false, false},
        {19, 7, 2, true, false, true},   {21, 3, 2, true, false, true},  {25, 2, 5, true, false, true},
        {42, 7, 7, true, false, true},
    };
    return rules;
}

// A room has one row for each destination, and a row may hold several cells with an entry number
// of their own. Rows that stop after the textures need a drag that changed cell, ignore exitOpen
// and play step03.wav, as the defaults of DoorRule say.
const std::vector<DoorRule>& doorRules() {
    static const std::vector<DoorRule> rules = [] {
        // Lists used more than once are named here after the room being left, so rows of one room
        // release the same pictures whichever door is taken.
        const Names r26 = {"sd21_2_1.png", "sd21_2_2.png", "g21_1.png"};
        const Names r27 = {"sd21_3_1.png", "sd21_3_2.png", "g_z_11.png"};
        const Names r27b = join(r27, {"g21_2a.png"});
        const Names r30 = {"es_1b.png", "es_1a.png"};
        const Names r31 = join({"es_2b.png", "es_2a.png"}, series("es_2_w", 1, 6));
        const Names r32 = join({"es_3.png"}, series("es_3_w", 1, 6));
        const Names r37 = {"es_8b.png", "es_8a.png"};
        const Names r38 = {"es_9b.png", "es_9a.png"};
        const char* dash = "dash-in-room1_3.mp3";
        std::vector<DoorRule> d = {
            {12, {{6, 6, 1}}, 13, series("s14_w", 1, 6), false},
            {13,
             {{6, 1, kEntryUnchanged}, {6, 2, kEntryUnchanged}},
             12,
             join(series("s14b_w", 1, 6), {"sd13b_1.png", "sd13b_2.png", "sd13b_3.png"}),
             false},
            {22, {{4, 1, kEntryUnchanged}}, 21, {"sd15_5_2.png", "g_s15_5_3.png"}, false},
            {23,
             {{4, 1, kEntryUnchanged}},
             21,
             {"sd15_5_3.png", "g_s15_5_4.png", "sd15_5_3a.png", "sd15_5_3b.png", "g_s15_5_7b.png", "g_s15_5_7.png"},
             false},
            {24,
             {{4, 1, kEntryUnchanged}},
             21,
             join(join({"sd15_5_4.png"}, series("s16_w", 1, 6)),
                  {"g_z_16.png", "g_z_18.png", "g_z_17.png", "g_s15_5_5.png"}),
             false},
            {25,
             {{7, 3, 1}},
             26,
             {"sd21_1_1.png", "sd21_1_2.png", "g_z_01c.png", "g_z_02.png", "g_z_13.png", "g_z_14.png"}},
            {26, {{1, 5, 1}}, 25, r26},
            {26, {{7, 5, 1}}, 27, r26},
            {26, {{1, 1, 1}}, 28, r26},
            {27, {{1, 3, 2}}, 26, r27},
            {27, {{6, 1, 1}}, 29, r27b},
            {27, {{2, 6, 1}}, 30, r27b},
            {28,
             {{7, 2, 3}},
             26,
             {"sd21_4_1.png", "sd21_4_2.png", "g_z_05.png", "g_z_06.png", "g_z_31.png", "g_z_32.png"}},
            {29, {{5, 5, 2}}, 27, {"sd21_5_1.png", "sd21_5_2.png", "21_sb.png"}},
            {30, {{4, 1, 3}}, 27, r30},
            {30, {{4, 6, 1}}, 31, r30},
            {31, {{4, 6, 1}}, 32, r31},
            {31, {{4, 1, 2}}, 30, r31},
            {31, {{6, 5, 1}}, 35, {"es_2b.png", "es_2a.png"}},
            {32, {{4, 7, 1}}, 33, r32},
            {32, {{4, 1, 2}}, 31, r32},
            {33, {{4, 1, 2}}, 32, join({"es_4b.png", "es_4a.png"}, series("es_4_w", 1, 6))},
            {34, {{4, 1, 2}}, 33, join({"es_5b.png", "es_5a.png"}, series("s_e", 1, 6))},
            {35, {{7, 2, 1}}, 36, {"es_6b.png", "es_6a.png"}, true, false, dash},
            {36, {{1, 2, 2}}, 35, {"es_7b.png", "es_7a.png"}, true, false, dash},
            {37, {{6, 1, 2}}, 36, r37, true, false, dash},
            {37, {{6, 7, 1}}, 38, r37, true, false, dash},
            {38, {{6, 1, 2}}, 37, r38, true, false, dash},
            {38, {{6, 7, 1}}, 39, r38, true, false, dash},
            {39, {{6, 1, 2}}, 38, {"es_10d.png", "es_10a.png", "es_10c.png", "s_e4.png"}, true, false, dash},
            {41, {{3, 6, 1}, {4, 6, 2}, {5, 6, 3}, {1, 6, 4}, {7, 6, 5}}, 42, {}},
            {42,
             {{3, 1, 1}, {4, 1, 2}, {5, 1, 3}, {1, 1, 4}, {2, 1, 5}, {6, 1, 6}, {7, 1, 7}},
             41,
             {"sd22_3.png", "sd22_4.png", "g_s22_22a.png", "g_s22_7a.png", "g_s22_7c.png", "g_s22_14.png",
              "g_s22_11.png", "ko_1.png", "g_s22_10.png", "g_s22_22b.png", "g_s22_22d.png", "g_s22_1.png",
              "g_s22_2.png", "g_s22_13a.png", "g_s22_13c.png", "g_s22_13b.png"}},
            {43, {{4, 7, 1}}, 44, {"sd23_1.png", "sd23_2.png", "g_s23_3.png", "g_s23_1.png"}, true, true},
            {44,
             {{2, 7, 1}},
             43,
             {"sd24_1.png", "sd24_2.png", "sd24_0.png", "sd24_w.png", "g_s24_1.png", "g_s24_2.png", "g_s24_3.png",
              "g_s24_4.png", "g_s24_4b.png", "g_s24_7.png"}},
        };
        return d;
    }();
    return rules;
}

// The result points into the static table, so it stays valid for the whole run and is not to be
// freed. Null means that the cell is no exit.
const ExitRule* exitAt(int room, int x, int y) {
    for (const ExitRule& r : exitRules())
        if (r.room == room && r.x == x && r.y == y) return &r;
    return nullptr;
}

// Room 41 with (4, 6) finds the door to room 42 and entry 2, taken from the cell and not from the
// row. Without a match `entry` is left untouched, so the caller sets its own start value.
const DoorRule* doorAt(int room, int x, int y, int* entry) {
    for (const DoorRule& r : doorRules()) {
        if (r.room != room) continue;
        for (const DoorCell& c : r.cells)
            if (c.x == x && c.y == y) {
                if (entry) *entry = c.entry;
                return &r;
            }
    }
    return nullptr;
}

namespace {

void leaveByDoor(GamePlayScene& scene, const DoorRule& door, int entry) {
    sound(scene, door.sound);
    // The clear comes before the store, so what storeCarriedItems writes from the scene is what
    // stands when the next room is built.
    clearCarriedItems();
    // With kEntryUnchanged, as in room 22's door to room 21, the number stored earlier stays in
    // force.
    if (entry != kEntryUnchanged) storeEntryNumber(entry);
    storeCarriedItems(scene);
    // What the next room shows as well stays cached: it was decoded once.
    // The rest is let go of, but handed back to this scene while it fades
    // out (its loops ask for their frames again).
    const std::vector<std::string> next = play::roomPreloadList(door.destination);
    // binary_search needs sorted names, so this relies on roomPreloadList giving them in order; in
    // an unsorted list a shared picture could be missed and released although the next room shows
    // it.
    for (const std::string& name : door.textures)
        if (!std::binary_search(next.begin(), next.end(), name)) TextureCache::instance().releaseTexture(name);
    goToRoom(scene, door.destination);
}

// Room 44's way down into the last room.
void passageInto45(GamePlayScene& scene, BirdClass& hero) {
    play::preloadRoom(45);  // decoded during the second's walk down
    // With no dragged piece, a further touch release finds nothing to hand to dragEnd while she
    // walks down.
    scene.draggedPiece = nullptr;
    scene.buttonsEnabled = false;
    scene.leavingScene = true;
    GamePlayScene* owner = &scene;
    BirdClass* piece = &hero;
    // The steps outlast this call, so they hold plain pointers by value. The waits of 0.3 and 0.7
    // add up to the one second of the slide, so the room changes as she arrives 150 lower; a
    // longer slide needs longer waits.
    runSteps(scene, {step([owner, piece] {
                         owner->touchEnabled = false;
                         piece->setLocalZOrder(2);
                         piece->animation_up();
                         if (piece->sprite) piece->sprite->runAction(MoveBy::create(1.0, Vec2(0, -150)));
                     }),
                     wait(0.3), step([owner] { owner->playSound("dash-in-room1.mp3"); }), wait(0.7),
                     step([owner] { goToRoom(*owner, 45); })});
    musicFadeOut(scene, 0.2, 0.2);
}

// Room 39's way into the true ending.
void trueEndingTrigger(GamePlayScene& scene, BirdClass& hero) {
    scene.touchEnabled = false;
    scene.buttonsEnabled = false;
    scene.leavingScene = true;
    scene.unscheduleUpdate();
    hero.animation_down();
    // exitAndDoorTests asks for the value 1, so storing 2 keeps this sequence from starting again,
    // on a later visit too.
    GamePlayScene::storeInt("stage_21_14_door_open", 2);
    GamePlayScene* owner = &scene;
    // The pictures change after 2.0 and 2.2 seconds and the ending starts after 4.2, all on the
    // scene's own steps, which is why the scene has to stay alive until then.
    runSteps(scene, {wait(2.0), step([owner] {
                         owner->playSound("train-steam1.mp3");
                         if (Sprite* s = owner->roomSprites[0]) s->setTexture("es_10b2.png");
                     }),
                     wait(0.2), step([owner] {
                         if (Sprite* s = owner->roomSprites[0]) s->setTexture("es_10a2.png");
                     }),
                     wait(2.0), step([] {
                         // Without an ending scene nothing is replaced and the room stays on the
                         // screen.
                         Scene* next = play::trueEndingScene();
                         if (!next) return;
                         if (auto* fade = TransitionFade::create(7.0f, next))
                             Director::getInstance()->replaceScene(fade);
                     })});
    // The two cells are freed at once, while the steps above are still in their first wait.
    scene.setGridCell(3, 5, 0);
    scene.setGridCell(3, 6, 0);
    musicFadeOut(scene, 2.0, 0.3);
}

}  // namespace

// The rows only describe ways out, they start none: passageInto45 names its destination itself.
// When a script's destination or entry number changes, its row has to follow, or decodeDoorsAhead
// prepares the wrong pictures.
const std::vector<PassageRule>& passageRules() {
    static const std::vector<PassageRule> rules = {
        {19, 20, 1}, {20, 19, 1},                 // the warps
        {21, 22, 1}, {21, 23, 2}, {21, 24, 3},  // room 21's three ways down
        {33, 34, 1}, {36, 37, 1},                 // the passages taken by tapping
        {44, 45, kEntryUnchanged},               // the way down into the last room
    };
    return rules;
}

// Asks for the room's pictures through a lookup that answers as if she had already left: the entry
// number and the item bar come from the arguments, every other key from storage. Nothing is
// stored, so it can run at any time during play.
std::vector<std::string> picturesOnTheWayTo(const GamePlayScene& scene, int room, int entry) {
    // The bar is stored as it stands on the way out, empty slots as 1.
    std::vector<int> bar;
    // Items past the sixth are left out, so the resize below can only fill up: a bar holding 101
    // and 103 becomes 101, 103, 1, 1, 1, 1.
    for (ItemClass* item : scene.heldItems)
        if (bar.size() < 6) bar.push_back(item->itemId());
    bar.resize(6, 1);
    return play::roomBuildPictures(room, [entry, bar](const char* key) {
        const std::string k = key;
        if (k == "stage_move_bool" && entry != kEntryUnchanged) return entry;
        // The keys item_01 to item_06 map to places 0 to 5, so item_03 reads bar[2]. The length
        // test comes first because it makes k[6] a valid index.
        if (k.size() == 7 && k.rfind("item_0", 0) == 0 && k[6] >= '1' && k[6] <= '6') return bar[std::size_t(k[6] - '1')];
        return GamePlayScene::storedInt(key);
    });
}

void decodeDoorsAhead(const GamePlayScene& scene) {
    const int room = GamePlayScene::getGameModeTag();
    std::vector<std::string> ahead;
    auto add = [&](int to, int entry) {
        const std::vector<std::string> theirs = picturesOnTheWayTo(scene, to, entry);
        ahead.insert(ahead.end(), theirs.begin(), theirs.end());
    };
    // The build may ask for other pictures with another entry number, so each cell is looked up by
    // itself: room 42's seven cells lead to room 41 in seven lookups.
    for (const DoorRule& r : doorRules())
        if (r.room == room)
            for (const DoorCell& c : r.cells) add(r.destination, c.entry);
    for (const PassageRule& r : passageRules())
        if (r.room == room) add(r.destination, r.entry);
    // unique drops only neighbouring duplicates, so the sort has to come first; rooms that share
    // pictures would otherwise have them listed again.
    std::sort(ahead.begin(), ahead.end());
    ahead.erase(std::unique(ahead.begin(), ahead.end()), ahead.end());
    // What an earlier screen asked for and neither this room nor the next
    // ones show goes.
    const std::vector<std::string>& closeUps = play::roomCloseUpPictures(room);
    // The list to keep also holds the pictures about to be asked for, so a repeated run does not
    // drop what the run before had already started.
    std::vector<std::string> keep = play::roomPreloadList(room);
    keep.insert(keep.end(), ahead.begin(), ahead.end());
    keep.insert(keep.end(), closeUps.begin(), closeUps.end());
    TextureCache::instance().keepPreloadsOnly(keep);
    // The way out first, then the room's close-ups.
    TextureCache::instance().preload(ahead);
    TextureCache::instance().preload(closeUps);
}

// At most one way out is taken per call. The caller must have updated gridX and gridY already,
// since they are all that is looked at for her place.
void exitAndDoorTests(GamePlayScene& scene, BirdClass& hero) {
    const int room = GamePlayScene::getGameModeTag();
    const int x = hero.gridX, y = hero.gridY;

    if (const ExitRule* exit = exitAt(room, x, y)) {
        // A shut exit ends the tests: a door on the same cell would not be tried.
        if (exit->needsOpen && scene.exitOpen != 1) return;
        // From here on the tests for exitOpen == 1 fail, and this has to be set before gameClear
        // starts the clear.
        if (exit->closesExit) scene.exitOpen = 2;
        if (exit->clearsCarry) {
            clearCarriedItems();
            storeEntryNumber(0);
        }
        scene.gameClear();
        return;
    }
    int entry = kEntryUnchanged;
    if (const DoorRule* door = doorAt(room, x, y, &entry)) {
        // A drag that ends where it began does not use such a door, so she can be picked up and
        // put back on a door cell without leaving, for instance after arriving there.
        if (door->needsMoved && scene.lastDragMoved != 1) return;
        if (door->needsOpen && scene.exitOpen != 1) return;
        leaveByDoor(scene, *door, entry);
        return;
    }
    // Room 44's only door cell is (2, 7), so (4, 3) gets this far. It needs both an open exit and
    // a real move.
    if (room == 44 && x == 4 && y == 3 && scene.exitOpen == 1 && scene.lastDragMoved == 1) {
        passageInto45(scene, hero);
        return;
    }
    // No move is asked for here: a drag that ends on the cell it began on starts the ending too,
    // as long as the stored key is 1.
    if (room == 39 && x == 3 && y == 6 && GamePlayScene::storedInt("stage_21_14_door_open") == 1)
        trueEndingTrigger(scene, hero);
}

}  // namespace play
