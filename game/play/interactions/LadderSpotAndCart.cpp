// The shared tail's two objects: a ladder spot next to the heroine (take up
// the ladder standing there, fill the empty vessel, or set the selected
// ladder up) and the mine cart of rooms 3 and 4.

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/CartRails.h"
#include "play/interactions/Conventions.h"

using namespace engine;

// Tries three things in order: a ladder on the target cell is taken up, else a selected vessel is
// filled, else setHasigo gets the touch. Clearing touchKind first marks the touch as used, since
// moveBlockCancel tests for the cart's kind right afterwards.
void GamePlayScene::ladderSpotTouched() {
    touchKind = 0;
    // The target may lie beyond the board's edge; clamping to 0 to 8 keeps the index valid, so a
    // column of -1 reads column 0.
    if (ladderGrid[static_cast<std::size_t>(play::cell(std::clamp(targetCellX, 0, 8), std::clamp(targetCellY, 0, 8)))] !=
        0) {
        getHasigo();
        return;
    }
    // Item 109 turns into 110 only from a neighbouring cell; with touchDirection 0 the touch goes
    // on to setHasigo.
    if (selectedItemId() == 109 && touchDirection != 0) {
        const int room = getGameModeTag();
        if (room == 19 || room == 20) return;
        if (room == 4) {
            const BirdClass* hero = heroine();
            // In room 4 nothing is filled from column 2 or from rows 6 and 7.
            if (hero && (hero->gridX == 2 || hero->gridY == 6 || hero->gridY == 7)) return;
        }
        play::useUpSelected(*this);
        play::giveItem(*this, 110);
        // Room 4's script reads this slot as well: below 2 item 109 is still in the box, and 4
        // means the full vessel has been used.
        stageState[1] = 3;
        playSound("mizu01.mp3");
        play::turnHeroine(*this, play::kSquat);
        return;
    }
    setHasigo();
}

namespace {

using play::CartRail;

const CartRail* railOf(int room) { return play::cartRail(room); }

// The cells the cart moves over, apart from the two it stands on, are free.
bool wayClear(const GamePlayScene& scene, const CartRail& rail, bool toLeft) {
    // The stops name the left one of the cart's two cells. With stops 2 and 5, a push to the left
    // tests columns 2 to 4 and a push to the right 4 to 6.
    const int from = toLeft ? rail.leftStop : rail.leftStop + 2;
    const int to = toLeft ? rail.rightStop - 1 : rail.rightStop + 1;
    for (int x = from; x <= to; ++x)
        if (scene.gridAt(x, rail.row) != 0) return false;
    return true;
}

void slideCart(GamePlayScene& scene, BirdClass& cart, const CartRail& rail, bool toLeft) {
    Animation roll;
    for (int i = 0; i < rail.frames; ++i) roll.frames.push_back(i % 2 == 0 ? "g_z_34.png" : "g_z_34_1.png");
    roll.delayPerUnit = 0.1;
    roll.loops = 1;
    roll.restoreOriginalFrame = true;
    if (cart.sprite) {
        auto* move = MoveBy::create(rail.seconds, Vec2(toLeft ? -rail.slide : rail.slide, 0));
        // Without the rolling animation the cart still slides.
        if (Animate* a = Animate::create(roll))
            cart.sprite->runAction(Spawn::create(move, a));
        else
            cart.sprite->runAction(move);
    }
    const int from = toLeft ? rail.rightStop : rail.leftStop;
    const int to = toLeft ? rail.leftStop : rail.rightStop;
    // Board and cart data change at once, while the picture slides for rail.seconds.
    cart.gridX = to;
    // The old cells are freed before the new ones are blocked, because the two pairs can overlap:
    // from 3 to 2, the other order would free column 3 under the cart.
    scene.setGridCell(from, rail.row, 0);
    scene.setGridCell(from + 1, rail.row, 0);
    scene.setGridCell(to, rail.row, 1);
    scene.setGridCell(to + 1, rail.row, 1);
    scene.playSound("goro03.mp3");
}

}  // namespace

void GamePlayScene::cartTouched() {
    touchKind = 0;
    BirdClass* hero = heroine();
    auto* cart = dynamic_cast<BirdClass*>(getChildByTag(play::kCartTag));
    const CartRail* rail = railOf(getGameModeTag());
    if (!hero || !cart || !hero->sprite) return;
    const int px = hero->gridX, py = hero->gridY, cx = cart->gridX, cy = cart->gridY;

    if (px == cx + 2 && py == cy) {
        // The cart covers cx and cx + 1, so cx + 2 is the cell to its right. It rolls left only
        // while the mark of its right end is blocked.
        if (!rail || gridAt(rail->rightMark, rail->row) != 1) return;
        if (!wayClear(*this, *rail, true)) {
            ENGINE_LOGW("play", "the cart's way left is blocked; it stays");
            return;
        }
        hero->animation_push_L();
        hero->sprite->setFlippedX(false);
        slideCart(*this, *cart, *rail, true);
    } else if (cx == px + 1 && py == cy) {
        // Mirror case: she stands just left of the cart, which must be at its left stop.
        if (!rail || gridAt(rail->leftStop, rail->row) != 1) return;
        if (!wayClear(*this, *rail, false)) {
            ENGINE_LOGW("play", "the cart's way right is blocked; it stays");
            return;
        }
        hero->animation_push_R();
        hero->sprite->setFlippedX(true);
        slideCart(*this, *cart, *rail, false);
    } else if (py == cy + 1 && (px == cx || px == cx + 1)) {
        // She stands one row above, over either half of the cart. stageState[5] lets the
        // collectible appear once.
        if (getGameModeTag() != 4) return;
        hero->animation_down();
        if (stageState[5] == 0) {
            stageState[5] = 1;
            const Vec2 corner = hero->sprite->getPosition();
            play::collectible(*this, {corner + Vec2(45, 60), corner + Vec2(45, 160), 2, 101, "collection_05"});
        }
    }
}
