// The normal ending inside the last room: a flying figure fades in beside
// the heroine and flies off, then the room and the frame slide off the
// bottom while the heroine walks up into the empty screen; the end step
// records the ending and fades to the outro.

#include "engine/core/Action.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "scenes/EndingScenes.h"

using namespace engine;

void GamePlayScene::stage23_2_ending() {
    buttonsEnabled = false;
    // The room is on its way out: the poller leaves the HUD shut.
    leavingScene = true;
    const float w = winSize.width, h = winSize.height;
    Sprite* figure = Sprite::create("gc_e2.png");
    if (figure) {
        figure->setPosition(Vec2(w / 2 - 30, h / 2 - 40));
        figure->setOpacity(0);
        addChild(figure, 23);
        Animation flap;
        flap.frames = {"gc_e2.png", "gc_e3.png"};
        flap.delayPerUnit = 0.2;
        if (Animate* a = Animate::create(flap)) figure->runAction(RepeatForever::create(a));
        figure->runAction(Sequence::create(
            DelayTime::create(0.5), CallFunc::create([this] {
                if (BirdClass* hero = heroine()) hero->animation_23_ending();
            }),
            FadeIn::create(0.2), MoveTo::create(0.5, Vec2(w / 2 - 90, h / 2 - 30)), DelayTime::create(1.0),
            MoveTo::create(3.0, Vec2(w / 2 - 90, h / 2 + 1000)), FadeOut::create(0.1),
            CallFunc::create([this] { stage23_2_ending_2(); })));
    } else {
        // Without the figure's picture the finale keeps its timing.
        runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([this] {
                                       if (BirdClass* hero = heroine()) hero->animation_23_ending();
                                   }),
                                   DelayTime::create(4.8), CallFunc::create([this] { stage23_2_ending_2(); })));
    }
    playSound("pigeon-take-off1.mp3");
}

void GamePlayScene::stage23_2_ending_2() {
    NormalEnding::roomStartsToSlide();
    BirdClass* hero = heroine();

    auto slide = [](Node* node, double seconds, float by) {
        if (node) node->runAction(MoveBy::create(seconds, Vec2(0, -by)));
    };
    for (int k : {0, 1, 2}) slide(roomSprites[static_cast<std::size_t>(k)], 10, 1200);
    for (Node* node : std::initializer_list<Node*>{frameBack, frameFront, collectionBox, collectionIndicator, hudMenu,
                                                   itemSlotMenu, roomTitleLabel})
        slide(node, 10, 1200);
    slide(roomSprites[3], 20, 2400);
    slide(roomSprites[4], 20, 1200);
    slide(roomSprites[5], 20, 1200);
    for (int k : {6, 7, 8}) slide(roomSprites[static_cast<std::size_t>(k)], 20, 2400);

    unscheduleUpdate();

    const float w = winSize.width, h = winSize.height;
    Sprite* her = hero ? hero->sprite : nullptr;
    if (!her) {
        runAction(Sequence::create(DelayTime::create(37.5), CallFunc::create([] { NormalEnding::finish(); })));
        return;
    }
    const float x0 = her->getPositionX();
    her->runAction(Sequence::create(MoveBy::create(10, Vec2(0, -1200)), CallFunc::create([her, hero, w, h] {
                                        her->setPosition(Vec2(w / 2 - 45, h / 2 - 800));
                                        hero->animation_23_ending_walk();
                                    }),
                                    DelayTime::create(10), MoveTo::create(10, Vec2(x0, h / 2 - 274)),
                                    CallFunc::create([hero] { hero->animation_23_ending_walk2(); }),
                                    DelayTime::create(7.5), CallFunc::create([] { NormalEnding::finish(); })));
}
