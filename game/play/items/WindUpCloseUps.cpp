// Room 43's four wind-up mechanisms: with the wind-up key selected, a press
// on a mechanism's close-up turns the key in it and shows the clue it holds.
// Nothing is stored and the key stays selected.

#include "engine/core/Action.h"
#include "engine/core/Sprite.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"

using namespace engine;

namespace {

// `key` is measured from the window centre like `button`. `handler` is run by a tap on the
// close-up that windUp opens, so the mechanism can be wound again.
struct WindUp {
    const char* closeUp;
    Vec2 button;  // from the window centre
    Vec2 key;
    const char* clue;
    void (GamePlayScene::*handler)();
};

// Each row must name the method that passes this same row to windUp. With another one, a tap on
// the reopened close-up would start a different mechanism.
const WindUp kWindUps[4] = {
    {"c_s23_10.png", Vec2(-40, 210), Vec2(43, 209), "c_s23_11.png", &GamePlayScene::stage23_pushed01},
    {"c_s23_6.png", Vec2(50, 210), Vec2(148, 220), "c_s23_7.png", &GamePlayScene::stage23_pushed02},
    {"c_s23_8.png", Vec2(-40, -70), Vec2(43, -32), "c_s23_9.png", &GamePlayScene::stage23_pushed03},
    {"c_s23_4.png", Vec2(50, -70), Vec2(122, -89), "c_s23_5.png", &GamePlayScene::stage23_pushed04},
};

constexpr int kWindUpKey = 158;

// Replaces the open close-up with a fresh one that holds the turning key and the clue. Touch stays
// shut for the 5.3 s this takes.
void windUp(GamePlayScene& scene, const WindUp& w) {
    if (!scene.touchEnabled || scene.selectedItemId() != kWindUpKey) return;
    scene.removeChildByTag(play::kCloseUpTag);
    scene.touchEnabled = false;
    const Vec2 middle(scene.winSize.width / 2, scene.winSize.height / 2);
    GamePlayScene* owner = &scene;
    auto handler = w.handler;
    LayerColor* overlay =
        play::openCloseUp(scene, w.closeUp, middle + w.button, [owner, handler] { (owner->*handler)(); });
    // No overlay means no sequence that could open touch later, so it is opened here.
    if (!overlay) {
        scene.touchEnabled = true;
        return;
    }
    if (Sprite* key = Sprite::create("23_k1.png")) {
        key->setPosition(middle + w.key);
        overlay->addChild(key, 2);
        Animation turn;
        turn.frames = {"23_k1.png", "23_k2.png", "23_k3.png"};
        turn.delayPerUnit = 0.2;
        // Three rounds of three 0.2 s frames turn the key for 1.8 s. The fade below runs beside
        // the turning, so the key rests until 3.0 s and is gone at 3.2 s.
        turn.loops = 3;
        if (Animate* a = Animate::create(turn)) key->runAction(a);
        key->runAction(Sequence::create(DelayTime::create(3.0), FadeOut::create(0.2)));
    }
    Sprite* clue = Sprite::create(w.clue);
    // Without the clue picture the wait equals the clue's sequence: 1.2 + 1.0 + 2.0 + 1.0 + 0.1 =
    // 5.3 s.
    if (!clue) {
        play::runLocked(scene, {play::wait(5.3)});
        return;
    }
    clue->setPosition(middle + w.button);
    clue->setOpacity(0);
    overlay->addChild(clue, 1);
    // The clue is fully visible from 2.2 s to 4.2 s and gone at 5.2 s. Touch is opened by the last
    // step of the clue's own sequence, so the clue must stay in the scene until then.
    clue->runAction(Sequence::create(CallFunc::create([owner] { owner->playSound("oven-dial1.mp3"); }),
                                     DelayTime::create(1.2),
                                     CallFunc::create([owner] { owner->playSound("display.mp3"); }),
                                     FadeIn::create(1.0), DelayTime::create(2.0), FadeOut::create(1.0),
                                     DelayTime::create(0.1), CallFunc::create([owner] { owner->touchEnabled = true; })));
}

}  // namespace

void GamePlayScene::stage23_pushed01() { windUp(*this, kWindUps[0]); }
void GamePlayScene::stage23_pushed02() { windUp(*this, kWindUps[1]); }
void GamePlayScene::stage23_pushed03() { windUp(*this, kWindUps[2]); }
void GamePlayScene::stage23_pushed04() { windUp(*this, kWindUps[3]); }
