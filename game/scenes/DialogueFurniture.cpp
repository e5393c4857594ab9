/*
 * Builds the sprites the dialogue scenes share and runs the timing of the next-page arrow. A scene
 * calls the two builders once, keeps the returned pointers, and then calls updatePageArrow every
 * frame with a timer it owns. A picture that could not be placed gives a null pointer, which is
 * checked before each use.
 */
#include "scenes/DialogueFurniture.h"

#include <utility>

#include "common/SceneSupport.h"
#include "engine/core/Action.h"

using namespace engine;

namespace scenes {

namespace {
const Vec2 kArrowPlace(575, 193);
const Vec2 kPlatePlace(83, 258);
const Vec2 kNameBoxPlace(390, 278);
const Vec2 kSkipPlace(560, 1098);
constexpr int kSkipZ = 10;
}  // namespace

Sprite* addPageArrow(Node* parent, int z) {
    Sprite* arrow = placeSprite(parent, "i_v.png", kArrowPlace, z);
    if (!arrow) return nullptr;
    arrow->setOpacity(0);
    // Both moves have absolute targets, so each cycle dips from y 193 to 188 and ends exactly at
    // 193 without drifting.
    arrow->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.5, kArrowPlace - Vec2(0, 5)),
                                                            MoveTo::create(0.5, kArrowPlace))));
    return arrow;
}

void updatePageArrow(Sprite* arrow, float& timer, bool pageTyped, float dt) {
    timer += dt;
    if (pageTyped) {
        if (timer > 1.0f && arrow) arrow->setOpacity(255);
    } else {
        timer = 0;
        if (arrow) arrow->setOpacity(0);
    }
}

DialogueFrame addDialogueFrame(Node* parent, SpeakerPlates& plates, int plateZ, int nameBoxZ, MenuCallback onSkip) {
    DialogueFrame f;
    // Both plates stand on the same spot, so only one may be visible at a time;
    // SpeakerPlates::apply hides one as it shows the other.
    f.portraitLeft = placeSprite(parent, "i_k_a1.png", kPlatePlace, plateZ, kPortraitLeftTag);
    f.portraitRight = placeSprite(parent, "i_k_b1.png", kPlatePlace, plateZ, kPortraitRightTag);
    plates.setRestingPlace(kPlatePlace);
    if (f.portraitLeft) f.portraitLeft->setOpacity(0);
    if (f.portraitRight) f.portraitRight->setOpacity(0);

    f.nameBox = placeSprite(parent, "i_h1.png", kNameBoxPlace, nameBoxZ, kNameBoxTag);
    if (f.nameBox) f.nameBox->setOpacity(0);

    auto* skip = MenuItemImage::create("skip_a.png", "skip_b.png", std::move(onSkip));
    if (Menu* menu = Menu::create(skip)) {
        menu->setPosition(kSkipPlace);
        parent->addChild(menu, kSkipZ);
    }
    return f;
}

}  // namespace scenes
