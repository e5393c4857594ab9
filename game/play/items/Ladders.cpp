// The two ladder places of a room: setting the selected ladder (item 104)
// up on a ladder spot and taking a standing one down into the bar. Rooms 19,
// 20 and 25 to 28 keep their ladders' cells in stored keys.

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace {

constexpr int kLadderItem = 104;

// The stored keys of a room's two ladders, indexed by ladder (0 or 1). Rooms 19 and 20 name the
// same key twice, so their ladders share one stored cell.
struct LadderKeys {
    int room;
    const char* x[2];
    const char* y[2];
};
const LadderKeys kLadderKeys[] = {
    {19, {"stage_19_0_hashigo_X", "stage_19_0_hashigo_X"}, {"stage_19_0_hashigo_Y", "stage_19_0_hashigo_Y"}},
    {20, {"stage_19_1_hashigo_X", "stage_19_1_hashigo_X"}, {"stage_19_1_hashigo_Y", "stage_19_1_hashigo_Y"}},
    {25, {"stage_21_hashigo_X_1", "stage_21_hashigo_X_2"}, {"stage_21_hashigo_Y_1", "stage_21_hashigo_Y_2"}},
    {26, {"stage_21_1_hashigo_X_1", "stage_21_1_hashigo_X_2"}, {"stage_21_1_hashigo_Y_1", "stage_21_1_hashigo_Y_2"}},
    {27, {"stage_21_2_hashigo_X_1", "stage_21_2_hashigo_X_2"}, {"stage_21_2_hashigo_Y_1", "stage_21_2_hashigo_Y_2"}},
    {28, {"stage_21_3_hashigo_X_1", "stage_21_3_hashigo_X_2"}, {"stage_21_3_hashigo_Y_1", "stage_21_3_hashigo_Y_2"}},
};

const LadderKeys* keysOf(int room) {
    for (const LadderKeys& k : kLadderKeys)
        if (k.room == room) return &k;
    return nullptr;
}

struct Cell {
    int x, y;
};

// Cells where a ladder's back picture goes behind the room pictures.
struct BackDepth {
    int room;
    bool afterPlacement;  // the placed ladder's, else ladder 1's before placing
    std::initializer_list<Cell> cells;
};
const BackDepth kBackDepths[] = {
    {11, false, {{4, 4}}},
    {19, false, {{6, 4}, {7, 4}}},
    {20, false, {{6, 4}, {7, 4}}},
    {26, true, {{2, 4}, {5, 3}}},
    {28, true, {{3, 2}}},
};

// Puts the back picture at z 0 on a listed cell and at 4 on another, so a depth left from an
// earlier spot is replaced. In room 26 the cell (5, 3) gives 0 and (5, 4) gives 4. A room with no
// row for this phase keeps its depth.
void applyBackDepth(GamePlayScene& scene, bool afterPlacement, int ladder, int x, int y) {
    const int room = GamePlayScene::getGameModeTag();
    for (const BackDepth& d : kBackDepths) {
        if (d.room != room || d.afterPlacement != afterPlacement) continue;
        bool behind = false;
        for (const Cell& c : d.cells) behind = behind || (c.x == x && c.y == y);
        if (Sprite* back = scene.ladderBackSprites[static_cast<std::size_t>(ladder)]) back->setLocalZOrder(behind ? 0 : 4);
    }
}

// Which side of the heroine the target cell lies on (0: not next to her).
int sideOfTarget(const GamePlayScene& scene) {
    const BirdClass* hero = scene.heroine();
    if (!hero) return 0;
    const int hx = hero->gridX, hy = hero->gridY, x = scene.targetCellX, y = scene.targetCellY;
    // Side 1 means the target is one row further in y, 2 one column further in x, 3 one row back
    // and 4 one column back. Diagonal cells and the heroine's own give 0.
    if (hx == x && hy == y - 1) return 1;
    if (hx == x - 1 && hy == y) return 2;
    if (hx == x && hy == y + 1) return 3;
    if (hx == x + 1 && hy == y) return 4;
    return 0;
}

// Has to hold before cellIndex is used on a cell that comes from a touch.
bool onBoard(int x, int y) { return x >= 1 && x <= 7 && y >= 1 && y <= 7; }

std::size_t cellIndex(int x, int y) { return static_cast<std::size_t>(play::cell(x, y)); }

// Cells are 90 apart both ways: (1, 2) gives (50, 437) and (2, 3) gives (140, 527).
Vec2 ladderPoint(int x, int y) { return Vec2(90.0f * float(x - 1) + 50, 90.0f * float(y - 2) + 437); }

Vec2 parkedPoint(const GamePlayScene& scene) { return Vec2(scene.winSize.width - 500, scene.winSize.height + 500); }

// Rooms without keys store nothing. A ladder that is down is stored as (0, 0), which is no cell of
// the board.
void storeLadder(int ladder, int x, int y) {
    if (const LadderKeys* k = keysOf(GamePlayScene::getGameModeTag())) {
        GamePlayScene::storeInt(k->x[ladder], x);
        GamePlayScene::storeInt(k->y[ladder], y);
    }
}

// Ladder `ladder` (0 or 1) stands on (x, y).
void stand(GamePlayScene& scene, int ladder, int x, int y) {
    const std::size_t n = static_cast<std::size_t>(ladder);
    for (Sprite* s : {scene.ladderSprites[n], scene.ladderBackSprites[n]})
        if (s) s->setPosition(ladderPoint(x, y));
    // Holds the ladder's number plus 1, because 0 means that no ladder stands here; getHasigo
    // takes the 1 off again.
    scene.ladderGrid[cellIndex(x, y)] = ladder + 1;
    scene.ladderPlaced[n] = 1;
    scene.setGridCell(x, y, 0);
}

// Reverses stand: sprites, flag, grid cell and ladder number. The stored keys are left to the
// caller.
void park(GamePlayScene& scene, int ladder, int x, int y) {
    const std::size_t n = static_cast<std::size_t>(ladder);
    for (Sprite* s : {scene.ladderSprites[n], scene.ladderBackSprites[n]})
        if (s) s->setPosition(parkedPoint(scene));
    scene.ladderPlaced[n] = 0;
    scene.setGridCell(x, y, 1);
    scene.ladderGrid[cellIndex(x, y)] = 0;
}

}  // namespace

void GamePlayScene::setHasigo() {
    const int side = sideOfTarget(*this);
    touchDirection = side;
    if (side == 0 || selectedItemId() != kLadderItem) return;
    const int x = targetCellX, y = targetCellY;
    if (!onBoard(x, y)) return;
    // Both ladders already stand: the ladder stays in the bar.
    const int ladder = ladderPlaced[0] == 0 ? 0 : (ladderPlaced[1] == 0 ? 1 : -1);
    if (ladder < 0) {
        ENGINE_LOGW("items", "both ladders of room %d already stand; the ladder stays in the bar", getGameModeTag());
        return;
    }
    play::turnHeroine(*this, play::kSquat);
    // The depth is set on both sides of the placement because the rooms differ: 11, 19 and 20
    // adjust ladder 0 before it, 26 and 28 the ladder just placed after it.
    applyBackDepth(*this, false, 0, x, y);
    play::useUpSelected(*this);
    stand(*this, ladder, x, y);
    storeLadder(ladder, x, y);
    applyBackDepth(*this, true, ladder, x, y);
    playSound("step05.wav");
}

void GamePlayScene::getHasigo() {
    const int x = targetCellX, y = targetCellY;
    if (!touchEnabled || !onBoard(x, y) || ladderGrid[cellIndex(x, y)] == 0) return;
    const int side = sideOfTarget(*this);
    touchDirection = side;
    if (side == 0) return;
    // A full bar has no room for the ladder: it stays up.
    if (heldItems.size() >= static_cast<std::size_t>(play::kMaxHeldItems)) {
        ENGINE_LOGW("items", "the bar is full; the ladder on (%d, %d) stays", x, y);
        playSound("chari13_a.wav");
        return;
    }
    // Shut so that a second tap cannot take the same ladder again. The step after takeDown reopens
    // it, when ladderGrid no longer shows a ladder here.
    touchEnabled = false;
    play::turnHeroine(*this, play::kSquat);
    const int room = getGameModeTag();
    // These two rooms clear their one shared cell at once; rooms 25 to 28 wait for takeDown, which
    // needs the new ladderPlaced flags.
    if (room == 19) {
        storeInt("stage_19_0_hashigo_X", 0);
        storeInt("stage_19_0_hashigo_Y", 0);
    } else if (room == 20) {
        storeInt("stage_19_1_hashigo_X", 0);
        storeInt("stage_19_1_hashigo_Y", 0);
    }

    const Vec2 hero = play::heroinePosition(*this);
    Sprite* picture = Sprite::create(ItemClass::pickupPicture(kLadderItem));
    if (!picture) picture = Sprite::create();
    if (!picture) return;
    picture->setOpacity(0);
    picture->setPosition(hero + Vec2(45, 150));
    addChild(picture, play::kPickupZ);
    const int ladder = ladderGrid[cellIndex(x, y)] - 1;
    // Cell and ladder are captured by value, as the target cell may change before the step runs.
    auto takeDown = CallFunc::create([this, ladder, x, y, room] {
        // Has to come first: it clears this ladder's flag, and the loop then stores (0, 0) for a
        // ladder whose flag is 0. One that still stands keeps its stored cell.
        park(*this, ladder, x, y);
        if (room >= 25 && room <= 28)
            for (int n = 0; n < 2; ++n)
                if (ladderPlaced[static_cast<std::size_t>(n)] == 0) storeLadder(n, 0, 0);
    });
    // Touch is open again during the rise, so another item may have taken the last slot since the
    // check above. storeLadder then restores the cell that was cleared in the stored keys.
    auto arrive = CallFunc::create([this, ladder, x, y] {
        if (!appendHeldItem(kLadderItem)) {
            // The bar filled meanwhile: the ladder goes back up.
            stand(*this, ladder, x, y);
            storeLadder(ladder, x, y);
            return;
        }
        newItemArrived();
    });
    // The ladder leaves the board first, and the item arrives 0.3 seconds later, after the 0.2
    // rise and the 0.1 fade.
    picture->runAction(Sequence::create(
        takeDown, CallFunc::create([this] { touchEnabled = true; }),
        Spawn::create(MoveTo::create(0.2, hero + Vec2(45, 200)), FadeIn::create(0.1), ScaleTo::create(0.2, 1.5f)),
        FadeOut::create(0.1), arrive, RemoveSelf::create()));
}
