/*
 * Turns item ids into picture names and builds the node that shows one item. item_Individual gives
 * a created node its icon sprite, and become later swaps the picture and the id on that same
 * sprite. The id lives in the sprite's tag, so item_Individual has to run first: without a sprite,
 * itemId gives 0 and become does nothing.
 */
#include "play/items/ItemClass.h"

#include <cstdio>

#include "engine/services/Log.h"

using namespace engine;

namespace {

std::string numbered(const char* format, int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, number);
    return buf;
}

// The picture number of an id: id - 100, but 144 borrows 110's pictures.
int pictureNumber(int id) { return id == 144 ? 10 : id - 100; }

}  // namespace

ItemClass* ItemClass::create() { return createWith(new ItemClass(), &ItemClass::init); }

bool ItemClass::init() { return Layer::init(); }

Scene* ItemClass::scene() {
    Scene* s = Scene::create();
    if (s)
        if (ItemClass* node = ItemClass::create()) s->addChild(node);
    return s;
}

bool ItemClass::hasIcon(int id) {
    return (id >= 101 && id <= 149) || (id >= 155 && id <= 161) || id == 163 || id == 165 || id == 170;
}

bool ItemClass::hasPickupPicture(int id) {
    return id == 101 || id == 102 || id == 103 || id == 105 || (id >= 109 && id <= 119) ||
           (id >= 121 && id <= 135) || (id >= 137 && id <= 140) || (id >= 144 && id <= 149) ||
           (id >= 155 && id <= 161) || id == 163 || id == 165 || id == 170;
}

std::string ItemClass::iconPicture(int id) { return hasIcon(id) ? numbered("i_%02d.png", pictureNumber(id)) : ""; }

std::string ItemClass::pickupPicture(int id) {
    return hasPickupPicture(id) ? numbered("ik_%02d.png", pictureNumber(id)) : "";
}

// Uses the id's own number: 144 gives "s_44.png" here, although its icon is "i_10.png".
std::string ItemClass::zoomPicture(int id) { return numbered("s_%02d.png", id - 100); }

void ItemClass::item_Individual(int id) {
    const std::string file = iconPicture(id);
    if (file.empty()) ENGINE_LOGW("items", "item %d has no icon", id);
    sprite = file.empty() ? nullptr : Sprite::create(file);
    // A blank sprite can still carry the tag, so an item without an icon keeps its id.
    if (!sprite) sprite = Sprite::create();
    if (!sprite) return;
    sprite->setTag(id);
    addChild(sprite, 20);
}

void ItemClass::become(int id) {
    if (!sprite) return;
    sprite->setTexture(iconPicture(id));
    sprite->setTag(id);
    // The node's own tag follows, since appendHeldItem added the node under its first id.
    setTag(id);
}
