// Two close-ups with handlers of their own: room 5's box, whose lid opens
// at a tap, and room 8's shaft view while the key lies behind the lift.

#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/items/Room8Lift.h"

using namespace engine;

void GamePlayScene::button_pushed_item_stage06() {
    if (!touchEnabled) return;
    removeChildByTag(play::kCloseUpTag);
    // Recorded before the lid moves, so the state does not depend on the animation reaching its
    // end.
    stageState[8] = 1;
    play::openCloseUpForItem(*this, "c_s6_6.png", Vec2(winSize.width / 2 - 100, winSize.height / 2 + 320));
    // Makes one step of the lid's opening: a picture replaces the lid's texture, and a null one
    // hides the lid by its opacity. The sprite is looked up when the step runs, not when it is
    // built.
    auto cover = [this](const char* picture) {
        return play::step([this, picture] {
            if (Sprite* s = roomSprites[14]) {
                if (picture)
                    s->setTexture(picture);
                else
                    s->setOpacity(0);
            }
        });
    };
    // The second sound and the first new picture come at 0.2 s, the next picture at 0.3 s, the lid
    // is gone at 0.4 s and the steps end at 0.5 s.
    play::runLocked(*this, {play::step([this] { playSound("kachi31.wav"); }), play::wait(0.2),
                            play::step([this] { playSound("chari13_a.wav"); }), cover("s6_s2.png"),
                            play::wait(0.1), cover("s6_s3.png"), play::wait(0.1), cover(nullptr),
                            play::wait(0.1)});
}

void GamePlayScene::button_pushed_item_stage09() {
    if (!touchEnabled) return;
    removeChildByTag(play::kCloseUpTag);
    if (BirdClass* hero = heroine()) hero->animation_hand_UP();
    // The same slot as kBottomItem in the lift's code, which resets a 1 but not this 2, so the key
    // stays taken after further rides.
    stageState[5] = 2;
    play::giveItem(*this, 101);
    if (Sprite* sign = roomSprites[9]) sign->setTexture("g_s9_2_6b.png");
    // The item and the state are already set, so a view that fails to open costs only the picture.
    // The view gets no tap handler, and the empty place lies at z 2.
    if (LayerColor* view = play::openShaftView(*this, "c_s9_4a.png"))
        if (Sprite* empty = Sprite::create("c_s9_12.png")) {
            empty->setPosition(Vec2(winSize.width / 2 - 150, winSize.height / 2 + 200));
            view->addChild(empty, 2);
        }
}
