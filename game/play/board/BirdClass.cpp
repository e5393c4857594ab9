#include "play/board/BirdClass.h"

#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace {

bool isSpot(int kind) { return (kind >= 101 && kind <= 119) || kind == 123 || (kind >= 301 && kind <= 320); }

struct MarkerOffset {
    int layout;
    float x, y;
};
constexpr MarkerOffset kMarkerOffsets[] = {{1, -420, -650}, {4, 30, -560},   {7, -510, -560}, {10, 30, -200},
                                           {13, 30, -380},  {16, -420, -200}, {19, -510, -290}, {22, -60, -650}};

}  // namespace

BirdClass* BirdClass::create() { return createWith(new BirdClass(), &BirdClass::init); }

bool BirdClass::init() {
    if (!Layer::init()) return false;
    markerLayout = 0;
    return true;
}

const char* BirdClass::pictureFor(int kind) {
    switch (kind) {
        case play::kPlayerTag: return "gc_1.png";
        case play::kSquareBlockTag: return "g_s1_1.png";
        case play::kWideBlockTag: return "game_D_01.png";
        case play::kTallBlockTag: return "game_B_01.png";
        case play::kCartTag: return "g_z_34.png";
        case play::kLadderSpotTag: return "gc_1.png";
        default: break;
    }
    if (kind == 102 || kind == 103 || kind == 105 || (kind >= 301 && kind <= 320)) return "gc_1.png";
    if (isSpot(kind)) return "touch_img.png";
    return "";
}

int BirdClass::heightAdjustment(int kind) {
    if (kind == play::kCartTag) return -25;
    if (isSpot(kind) && kind != 105 && kind < 301) return 20;
    return -10;
}

Vec2 BirdClass::cornerFor(int kind, int x, int y) {
    const Size win = Director::getInstance()->getWinSize();
    return Vec2(win.width / 2 - 315 + 90.0f * float(x - 1),
                win.height / 2 - 288 + 90.0f * float(y - 1) + float(heightAdjustment(kind)));
}

void BirdClass::birdBlockIndividual(const Vec2& cell, int kind) {
    if (kind == play::kZeroBlockTag) return;
    const std::string file = pictureFor(kind);
    if (file.empty()) ENGINE_LOGW("board", "piece kind %d has no picture", kind);
    sprite = file.empty() ? nullptr : Sprite::create(file);
    if (!sprite) sprite = Sprite::create();
    if (!sprite) return;
    if (isSpot(kind) || kind == play::kLadderSpotTag) sprite->setOpacity(0);
    sprite->setTag(kind);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(cornerFor(kind, static_cast<int>(cell.x), static_cast<int>(cell.y)));

    if (kind == play::kPlayerTag && markerLayout != 0) {
        for (const MarkerOffset& m : kMarkerOffsets) {
            if (m.layout != markerLayout) continue;
            marker = Sprite::create("y_m.png");
            if (marker) {
                marker->setPosition(sprite->getPosition() + Vec2(m.x, m.y));
                sprite->addChild(marker, 20);
            }
        }
    }
    addChild(sprite, 20);

    if (kind == play::kPlayerTag) {
        Animation idle;
        idle.frames = {"gc_1.png", "gc_2.png"};
        idle.delayPerUnit = 0.5;
        idle.loops = kRepeatForever;
        idle.restoreOriginalFrame = true;
        if (Animate* a = Animate::create(idle)) {
            a->setTag(kPieceAnimationTag);
            sprite->runAction(a);
            currentAnimate = a;
        }
    }
}

void BirdClass::idleLoop(const char* first, const char* second) {
    if (!sprite) return;
    // Stopping restores the old loop's picture, so the first frame comes after.
    sprite->stopAllActions();
    sprite->setTexture(first);
    Animation loop;
    loop.frames = {first, second};
    loop.delayPerUnit = 0.5;
    loop.loops = kRepeatForever;
    loop.restoreOriginalFrame = true;
    if (Animate* a = Animate::create(loop)) {
        a->setTag(kPieceAnimationTag);
        sprite->runAction(a);
        currentAnimate = a;
    }
    if (GamePlayScene* scene = GamePlayScene::sharedScene()) scene->playerFacing = 0;
}

void BirdClass::animation_right() { idleLoop("gc_3.png", "gc_4.png"); }
void BirdClass::animation_left() { idleLoop("gc_3.png", "gc_4.png"); }
void BirdClass::animation_up() { idleLoop("gc_5.png", "gc_6.png"); }
void BirdClass::animation_down() { idleLoop("gc_1.png", "gc_2.png"); }
