// Room 8's lift: one floor down per press of the down button, all the way
// up with the up button; the car and the view of the shaft move together.
// The shake while it moves and the floor signs after a stop belong to the
// per-frame update, which reads the floor, the moving flag and the timer. A
// down press ends the shake's pending step and no other step of the scene.

#include "play/items/Room8Lift.h"

#include "engine/core/Action.h"
#include "engine/core/Menu.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace play {

namespace {

// stageState slots of room 8.
constexpr int kFloor = 2;
// 1 while a down press is being carried out, 0 again in its end step.
constexpr int kMoving = 4;
// Leaving the top turns a 1 back into 0. The value 2, set when the key is taken from the shaft
// view, is kept.
constexpr int kBottomItem = 5;
constexpr int kSignShown = 9;
// Set by the press at floor 5 and cleared by the next press at floor 0. The up button leaves it as
// it is.
constexpr int kPassedFive = 11;
// Marks the button menu inside the close-up, so that panelOpen can tell the lift's panel from
// other close-ups, which share kCloseUpTag.
constexpr int kLiftMenuTag = 901;

// Places of car and view at floor 0. The moves down are relative and add up to 250 + 4 * 100 + 100
// = 750, so from here the car ends 4 below the window centre. The way up uses these absolute
// places and needs no record of the distance travelled.
Vec2 carTop(const GamePlayScene& s) { return Vec2(s.winSize.width / 2, s.winSize.height / 2 + 746); }
Vec2 viewTop(const GamePlayScene& s) { return Vec2(s.winSize.width / 2, s.winSize.height / 2 + 100); }

// The panel's buttons, only while the lift's panel is the open close-up.
bool panelOpen(const GamePlayScene& scene) {
    const Node* overlay = scene.getChildByTag(kCloseUpTag);
    return overlay && overlay->getChildByTag(kLiftMenuTag);
}

// The scene keeps its button pointers after the close-up is removed, so the panel is looked up
// before a button is touched. Giving both images the same picture makes the button look held while
// a move runs.
void showButton(GamePlayScene& scene, bool up, const char* normal, const char* pressed) {
    if (!panelOpen(scene)) return;
    MenuItemImage* b = up ? scene.liftUpButton : scene.liftDownButton;
    if (!b) return;
    b->setNormalImageFile(normal);
    b->setSelectedImageFile(pressed);
}

void heroineReachesUp(GamePlayScene& scene) {
    if (BirdClass* hero = scene.heroine()) hero->animation_hand_UP();
}

// Car and view move down together; the end step follows the car's move.
void moveDown(GamePlayScene& scene, float by, std::function<void()> end) {
    // Only the car's sequence carries `end`, so it runs once. Without a car it runs at once;
    // otherwise touch, which the end steps open again, would stay shut.
    Sprite* car = scene.roomSprites[8];
    Sprite* view = scene.roomSprites[9];
    if (view) view->runAction(MoveBy::create(1.0, Vec2(0, -by)));
    if (car)
        car->runAction(Sequence::create(MoveBy::create(1.0, Vec2(0, -by)), CallFunc::create(std::move(end))));
    else
        end();
}

}  // namespace

LayerColor* openLiftPanel(GamePlayScene& scene) {
    const float w = scene.winSize.width, h = scene.winSize.height;
    LayerColor* overlay = openCloseUp(scene, "c_s9_3_1.png", Vec2(w / 2 - 180, h / 2 + 120));
    if (!overlay) return nullptr;
    GamePlayScene* owner = &scene;
    // The buttons call the scene's own press methods, and the pointers are kept in the scene so
    // that showButton can swap their pictures during a move.
    scene.liftDownButton = MenuItemImage::create("c_s9_3_2.png", "c_s9_3_3.png",
                                                 [owner](Ref*) { owner->button_pushed_DOWN(); });
    scene.liftUpButton =
        MenuItemImage::create("c_s9_3_4.png", "c_s9_3_5.png", [owner](Ref*) { owner->button_pushed_UP(); });
    std::vector<MenuItem*> items;
    // A button whose picture failed to load is left out, and the panel still opens with the other
    // one.
    for (MenuItem* b : {static_cast<MenuItem*>(scene.liftDownButton), static_cast<MenuItem*>(scene.liftUpButton)})
        if (b) items.push_back(b);
    scene.panelMenu = Menu::createWithArray(items);
    if (scene.panelMenu) {
        scene.panelMenu->setPosition(Vec2());
        scene.panelMenu->alignItemsHorizontallyWithPadding(44);
        scene.panelMenu->setPosition(Vec2(w / 2 - 180, h / 2 + 136));
        overlay->addChild(scene.panelMenu, 0, kLiftMenuTag);
    }
    return overlay;
}

LayerColor* openShaftView(GamePlayScene& scene, const std::string& picture, CloseUpTap tap) {
    const Vec2 at(scene.winSize.width / 2 - 150, scene.winSize.height / 2 + 200);
    LayerColor* overlay = openCloseUp(scene, picture, at, std::move(tap));
    // The six frames take 1.2 s a round and lie at the same place as the close-up's picture.
    addLoopingPicture(overlay,
                      {"c_s9_4a.png", "c_s9_4b.png", "c_s9_4c.png", "c_s9_4d.png", "c_s9_4e.png", "c_s9_4f.png"}, 0.2,
                      at);
    return overlay;
}

}  // namespace play

// Shuts touch, starts the move for the current floor and leaves it to the end step to open touch
// again. Each branch must reach such a step or open touch itself. Floors 0 to 5 move the car, 6 is
// the bottom and other values do nothing.
void GamePlayScene::button_pushed_DOWN() {
    if (!touchEnabled) return;
    play::heroineReachesUp(*this);
    touchEnabled = false;
    play::showButton(*this, false, "c_s9_3_3.png", "c_s9_3_3.png");

    auto& st = stageState;
    const int floor = st[play::kFloor];
    // The end of a move: the button back, the view's picture, the gate open.
    auto endStep = [this](bool fromTop, bool clearSign) {
        return [this, fromTop, clearSign] {
            play::showButton(*this, false, "c_s9_3_2.png", fromTop ? "c_s9_3_2.png" : "c_s9_3_3.png");
            if (roomSprites[9]) roomSprites[9]->setTexture("g_s9_2_7.png");
            stageState[play::kMoving] = 0;
            stageTimer = 0;
            if (clearSign) stageState[play::kSignShown] = 0;
            touchEnabled = true;
        };
    };
    // From the top the lift drops 250 instead of 100. The floor is already 1 while the car moves,
    // so the per-frame update sees the target floor together with the moving flag.
    if (floor == 0) {
        stopAllActionsByTag(play::kLiftShakeStepTag);
        st[play::kFloor] = 1;
        st[play::kMoving] = 1;
        stageTimer = 0;
        st[play::kPassedFive] = 0;
        if (st[play::kBottomItem] == 1) st[play::kBottomItem] = 0;
        play::moveDown(*this, 250, endStep(true, true));
        playSound("mecha23_c.wav");
    } else if (floor >= 1 && floor <= 4) {
        stopAllActionsByTag(play::kLiftShakeStepTag);
        st[play::kMoving] = 1;
        st[play::kFloor] = floor + 1;
        // On the way from 3 to 4 the sign flag is cleared before the move and left alone by the
        // end step. On the other moves it is cleared at the end.
        if (floor == 3) st[play::kSignShown] = 0;
        play::moveDown(*this, 100, endStep(false, floor != 3));
        playSound("mecha23_c.wav");
    } else if (floor == 5) {
        // Here the floor stays 5 during the move and becomes 6 in the end step, unlike on the
        // floors above. The view also gets a picture of its own for the bottom.
        stopAllActionsByTag(play::kLiftShakeStepTag);
        st[play::kMoving] = 1;
        st[play::kPassedFive] = 1;
        play::moveDown(*this, 100, [this] {
            play::showButton(*this, false, "c_s9_3_2.png", "c_s9_3_3.png");
            stageTimer = 0;
            stageState[play::kFloor] = 6;
            if (roomSprites[9]) roomSprites[9]->setTexture("g_s9_2_6b.png");
            stageState[play::kMoving] = 0;
            stageState[play::kSignShown] = 0;
            touchEnabled = true;
        });
        playSound("mecha23_c.wav");
    } else if (floor == 6) {
        // At the bottom the car stays where it is. Floor 7 stands for the refused press and lasts
        // 0.5 s, then the floor is 6 again, so the press can be repeated.
        stopAllActionsByTag(play::kLiftShakeStepTag);
        st[play::kFloor] = 7;
        st[play::kMoving] = 1;
        play::runSteps(*this, {play::wait(0.5), play::step([this] {
                                   play::showButton(*this, false, "c_s9_3_2.png", "c_s9_3_3.png");
                                   stageState[play::kFloor] = 6;
                                   stageState[play::kMoving] = 0;
                                   touchEnabled = true;
                               })});
        playSound("kachi31.wav");
    } else {
        // Past the bottom: nothing moves; the gate must not stay shut.
        touchEnabled = true;
    }
}

// Brings the lift from any floor to the top in one ride. Touch stays shut until upEnd has run,
// which also gives the button its normal pictures back.
void GamePlayScene::button_pushed_UP() {
    if (!touchEnabled) return;
    touchEnabled = false;
    auto upEnd = [this] {
        play::showButton(*this, true, "c_s9_3_4.png", "c_s9_3_5.png");
        touchEnabled = true;
    };
    const int floor = stageState[play::kFloor];
    play::showButton(*this, true, "c_s9_3_5.png", "c_s9_3_5.png");
    Sprite* car = roomSprites[8];
    if (floor == 0) {
        // Already at the top: the button looks held for 0.5 s and nothing moves.
        if (car)
            car->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(upEnd)));
        else
            upEnd();
        playSound("kachi31.wav");
    } else {
        // Seconds for floors 1 to 7, read at floor - 1: floor 3 takes 0.8 s. Floors 6 and 7 both
        // take 1.4 s because the car stands at the same place, and a floor outside the range also
        // gets 1.4 s.
        static constexpr double kSeconds[] = {0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.4};
        const double t = floor >= 1 && floor <= 7 ? kSeconds[floor - 1] : 1.4;
        // Floor and moving flag are reset when the ride starts, not when it ends, so the per-frame
        // update treats the lift as standing at floor 0 during the ride.
        stageState[play::kMoving] = 0;
        stageState[play::kFloor] = 0;
        if (Sprite* view = roomSprites[9]) view->runAction(MoveTo::create(t, play::viewTop(*this)));
        if (car)
            car->runAction(Sequence::create(MoveTo::create(t, play::carTop(*this)), CallFunc::create(upEnd)));
        else
            upEnd();
        playSound("mecha20.wav");
    }
    play::heroineReachesUp(*this);
}
