// An item obtained: its picture rises from the heroine while its icon pops
// into the bar.

#include "engine/core/Action.h"
#include "play/board/GamePlayScene.h"
#include "play/items/ItemClass.h"

using namespace engine;

void GamePlayScene::getItemEffect(const Vec2& position, int itemId) {
    pendingItemId = itemId;
    Sprite* picture = Sprite::create(ItemClass::pickupPicture(itemId));
    if (!picture) picture = Sprite::create();
    if (!picture) return;
    picture->setOpacity(0);
    picture->setPosition(position + Vec2(45, 150));
    addChild(picture, play::kPickupZ);

    // The id travels with its own step: two pickups in one frame both arrive.
    auto arrive = CallFunc::create([this, itemId] {
        if (appendHeldItem(itemId)) newItemArrived();
    });
    picture->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3, position + Vec2(45, 200)), FadeIn::create(0.3), ScaleTo::create(0.3, 2.0f),
                      arrive),
        FadeOut::create(0.2), RemoveSelf::create()));
}

void GamePlayScene::newItemArrived() {
    item_sort_effect(static_cast<int>(heldItems.size()) - 1, 10);
    if (itemSelectState < 11 || itemSelectState > 16) {
        itemSelectState = 0;
        item_select_Reset();
    }
    playSound("button4.mp3");
}
