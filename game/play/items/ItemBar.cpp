// The item bar: six slots in the order the items were obtained. A tap
// selects, a second tap enlarges, a tap on another item combines the two
// when they form a recipe, a tap on an empty slot splits a combined item.

#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/items/ItemClass.h"

using namespace engine;

namespace {

// `a` and `b` match in either order, so a pair needs one row.
struct Recipe {
    int a, b, result;
};
// Tried in this order; either item may be the selected one.
constexpr Recipe kRecipes[] = {{102, 103, 104}, {103, 119, 120}, {107, 135, 136},
                               {107, 106, 105}, {103, 106, 108}, {147, 148, 146}};

// Each row undoes one recipe: 102 and 103 make 104, and 104 splits back into 102 and 103. A new
// recipe needs its own row here if its result is to come apart again.
struct Split {
    int whole, first, second;
};
// The selected item becomes `first` in place; `second` joins the bar's end.
constexpr Split kSplits[] = {{104, 102, 103}, {120, 103, 119}, {105, 107, 106},
                             {136, 107, 135}, {108, 106, 103}, {146, 147, 148}};

constexpr int kSlotGateTag = 630;  // the step that reopens the slots
constexpr int kNone = 10;          // "no element" for item_sort_effect

const Recipe* recipeFor(int a, int b) {
    for (const Recipe& r : kRecipes)
        if ((r.a == a && r.b == b) || (r.a == b && r.b == a)) return &r;
    return nullptr;
}

const Split* splitFor(int id) {
    for (const Split& s : kSplits)
        if (s.whole == id) return &s;
    return nullptr;
}

void popIn(Sprite* icon) {
    if (!icon) return;
    icon->setOpacity(0);
    // The first ScaleTo takes no time and shrinks the icon to nothing, so the growth starts from
    // zero whatever scale the icon had.
    icon->runAction(Sequence::create(ScaleTo::create(0, 0), Spawn::create(ScaleTo::create(0.3, 1.0f), FadeIn::create(0.3))));
}

// `index` counts from 0. Six icons, 108 apart, run from 270 left of the centre (index 0) to 270
// right of it (index 5: -270 + 540).
Vec2 slotPosition(const Size& win, std::size_t index) {
    return Vec2(win.width / 2 - 270 + 108.0f * static_cast<float>(index), 228);
}

}  // namespace

void GamePlayScene::item_sort() {
    for (std::size_t i = 0; i < heldItems.size(); ++i) {
        ItemClass* item = heldItems[i];
        item->setPosition(slotPosition(winSize, i));
        popIn(item->sprite);
    }
}

// `first` and `second` are indices into heldItems, counted from 0, not slot numbers. The slots
// stay shut for 0.4 seconds, which outlasts the 0.3 of popIn.
void GamePlayScene::item_sort_effect(int first, int second) {
    itemSlotsEnabled = false;
    for (std::size_t i = 0; i < heldItems.size(); ++i) {
        ItemClass* item = heldItems[i];
        item->setPosition(slotPosition(winSize, i));
        if (static_cast<int>(i) == first || static_cast<int>(i) == second) popIn(item->sprite);
    }
    // A newer closing replaces an older one's reopening, so the gate stays
    // shut for the full time after the last change.
    stopActionByTag(kSlotGateTag);
    Action* reopen = Sequence::create(DelayTime::create(0.4), CallFunc::create([this] { itemSlotsEnabled = true; }));
    reopen->setTag(kSlotGateTag);
    runAction(reopen);
}

void GamePlayScene::item_sort_noEffect() {
    for (std::size_t i = 0; i < heldItems.size(); ++i) heldItems[i]->setPosition(slotPosition(winSize, i));
}

void GamePlayScene::item_select_Reset() {
    for (MenuItemImage* b : itemSlotButtons) {
        if (!b) continue;
        b->setNormalImageFile("g_ib_1.png");
        b->setSelectedImageFile("g_ib_1.png");
    }
}

void GamePlayScene::highlightSlot(int slot) {
    item_select_Reset();
    if (MenuItemImage* b = itemSlotButtons[static_cast<std::size_t>(slot - 1)]) {
        b->setNormalImageFile("g_ib_2.png");
        b->setSelectedImageFile("g_ib_2.png");
    }
}

// Gives 0 when nothing is selected and also while an item is enlarged (states 11 to 16). No recipe
// or split uses the id 0.
int GamePlayScene::selectedItemId() const {
    if (itemSelectState < 1 || itemSelectState > 6 || !slotHasItem(itemSelectState)) return 0;
    return heldItems[static_cast<std::size_t>(itemSelectState - 1)]->itemId();
}

void GamePlayScene::room9Hook() {
    if (getGameModeTag() == 9 && stageState[9] == 1) {
        // Set back before the call, so later taps do not run the handler again until the state is
        // 1 once more.
        stageState[9] = 0;
        button_pushed_item();
    }
}

// Returns null when the bar is full or the node cannot be made, and heldItems is then unchanged.
// Check the result before animating the last icon.
ItemClass* GamePlayScene::appendHeldItem(int itemId) {
    if (heldItems.size() >= static_cast<std::size_t>(play::kMaxHeldItems)) {
        ENGINE_LOGW("items", "the bar is full; item %d refused", itemId);
        playSound("chari13_a.wav");
        return nullptr;
    }
    ItemClass* item = ItemClass::create();
    if (!item) return nullptr;
    item->item_Individual(itemId);
    addChild(item, play::kHeldItemZ, itemId);
    heldItems.pushBack(item);
    return item;
}

// Works on a selected item, not on an enlarged one. The items behind it move down one slot, so
// slot numbers taken before the call may no longer hold.
void GamePlayScene::consumeSelectedItem() {
    if (itemSelectState < 1 || itemSelectState > 6 || !slotHasItem(itemSelectState)) return;
    const std::size_t index = static_cast<std::size_t>(itemSelectState - 1);
    heldItems[index]->removeFromParent();
    heldItems.erase(index);
    item_sort_noEffect();
    itemSelectState = 0;
    item_select_Reset();
}

void GamePlayScene::useItemEffect(int) { playSound("close03.wav"); }

void GamePlayScene::item01_Selected() { itemSelected(1); }
void GamePlayScene::item02_Selected() { itemSelected(2); }
void GamePlayScene::item03_Selected() { itemSelected(3); }
void GamePlayScene::item04_Selected() { itemSelected(4); }
void GamePlayScene::item05_Selected() { itemSelected(5); }
void GamePlayScene::item06_Selected() { itemSelected(6); }

// itemSelectState decides what a tap does: 0 is no selection, 1 to 6 the selected slot, 11 to 16
// the enlarged slot plus 10. Tapping slot 3 again and again takes it from 0 to 3, to 13 and back
// to 0.
void GamePlayScene::itemSelected(int slot) {
    if (!itemSlotsEnabled || slot < 1 || slot > play::kMaxHeldItems) return;
    const int state = itemSelectState;
    if (state >= 11 && state <= 16 && state != 10 + slot) return;

    if (slotHasItem(slot)) {
        ItemClass* tapped = heldItems[static_cast<std::size_t>(slot - 1)];
        if (state == slot) {
            if (getChildByTag(play::kItemZoomTag)) return;
            // Set before item_zoom runs, because that finds its item by taking 10 off this state.
            itemSelectState = 10 + slot;
            if (tapped->sprite) tapped->sprite->setOpacity(0);
            item_zoom();
            item_select_Reset();
            if (MenuItemImage* b = itemSlotButtons[static_cast<std::size_t>(slot - 1)]) {
                b->setNormalImageFile("i_44.png");
                b->setSelectedImageFile("i_44.png");
            }
        } else if (state == 10 + slot) {
            if (tapped->sprite) tapped->sprite->setOpacity(255);
            playSound("buble02.wav");
            removeChildByTag(play::kItemZoomTag);
            item_select_Reset();
            itemSelectState = 0;
            room9Hook();
        } else if (state >= 1 && state <= 6 && slotHasItem(state)) {
            const int selectedSlot = state;
            const Recipe* r = recipeFor(selectedItemId(), tapped->itemId());
            if (!r) {
                playSound("button.mp3");
                itemSelectState = slot;
                room9Hook();
                highlightSlot(slot);
                return;
            }
            tapped->become(r->result);
            const std::size_t used = static_cast<std::size_t>(selectedSlot - 1);
            heldItems[used]->removeFromParent();
            heldItems.erase(used);
            // Erasing an item in front of the tapped one shifts it down. With 2 selected and 5
            // tapped, index 1 goes and the result moves from index 4 to 3, which is slot - 2. With
            // 5 selected and 2 tapped it stays at index 1, slot - 1.
            item_sort_effect(selectedSlot > slot ? slot - 1 : slot - 2, kNone);
            itemSelectState = 0;
            item_select_Reset();
            playSound(slot == 6 && (r->result == 136 || r->result == 105) ? "chair1.mp3" : "swing37_a.mp3");
        } else {
            playSound("button.mp3");
            itemSelectState = slot;
            room9Hook();
            highlightSlot(slot);
        }
        return;
    }

    // An empty slot: an empty slot 1 is an empty bar.
    if (slot == 1) return;
    const Split* split = splitFor(selectedItemId());
    if (!split) return;
    // A split was found, so the selected id was not 0 and this is a filled slot from 1 to 6.
    const int selectedSlot = itemSelectState;
    heldItems[static_cast<std::size_t>(selectedSlot - 1)]->become(split->first);
    if (!appendHeldItem(split->second)) return;
    // Both halves pop in. With three items and slot 2 selected, that is index 3 for the new one
    // and 1 for the changed one.
    item_sort_effect(static_cast<int>(heldItems.size()) - 1, selectedSlot - 1);
    itemSelectState = 0;
    item_select_Reset();
    playSound("poafa.mp3");
    if (split->whole == 146) room9Hook();
}
