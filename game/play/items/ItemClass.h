#pragma once
// One icon of the item bar. The item's id (101 to 170) is the tag of its
// icon picture; the picture is numbered id - 100 ("i_01.png" for 101), but
// 144 shows the picture of 110.

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class ItemClass : public engine::Layer {
public:
    static ItemClass* create();
    bool init() override;
    // Makes the icon picture of `id` at z 20, tagged with the id.
    void item_Individual(int id);
    // A new scene holding a new icon node.
    static engine::Scene* scene();

    int itemId() const { return sprite ? sprite->getTag() : 0; }
    // Changes the item this icon shows (a combination or a split).
    void become(int id);

    // Ids that have a bar icon, and a pickup picture.
    static bool hasIcon(int id);
    static bool hasPickupPicture(int id);
    // "i_NN.png", "ik_NN.png", the enlarged "s_NN.png"; empty without one.
    static std::string iconPicture(int id);
    static std::string pickupPicture(int id);
    static std::string zoomPicture(int id);

    engine::Sprite* sprite = nullptr;

private:
    ItemClass() = default;
};
