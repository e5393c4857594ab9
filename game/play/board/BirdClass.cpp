/*
 * Builds the picture of one board piece and runs the heroine's animations on it.
 * birdBlockIndividual has to come first, because it makes the sprite that the animation methods
 * work on; without one they return at once. Most poses are described by a OneShot value and handed
 * to playOneShot, whose end step starts an idle loop, so she falls back to idling by herself. The
 * touch gate and her facing live in the shared GamePlayScene and are changed from here.
 */
#include "play/board/BirdClass.h"

#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

namespace {

// Kinds 120 to 122 are outside the set although 123 is in it. Membership makes a piece transparent
// and, for part of the set, lifts it.
bool isSpot(int kind) { return (kind >= 101 && kind <= 119) || kind == 123 || (kind >= 301 && kind <= 320); }

// The offset is added to the heroine's position to place her marker. A layout number that is not
// in the table gives no marker.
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
    // Zero means no marker, so a caller that wants one sets markerLayout after create and before
    // birdBlockIndividual.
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
    // This test has to come before isSpot, which also accepts these kinds and would give them the
    // touch picture.
    if (kind == 102 || kind == 103 || kind == 105 || (kind >= 301 && kind <= 320)) return "gc_1.png";
    if (isSpot(kind)) return "touch_img.png";
    return "";
}

// The spot branch leaves out 105 and the 301 to 320 range, which take the common value: kind 102
// gives 20, while 105 and 310 give -10.
int BirdClass::heightAdjustment(int kind) {
    if (kind == play::kCartTag) return -25;
    if (isSpot(kind) && kind != 105 && kind < 301) return 20;
    return -10;
}

// Cells are 90 points apart and counted from 1. Seven columns span 630 points, so starting 315
// left of the centre centres the board: in a window 640 wide, column 1 starts at 5 and column 4 at
// 275.
Vec2 BirdClass::cornerFor(int kind, int x, int y) {
    const Size win = Director::getInstance()->getWinSize();
    return Vec2(win.width / 2 - 315 + 90.0f * float(x - 1),
                win.height / 2 - 288 + 90.0f * float(y - 1) + float(heightAdjustment(kind)));
}

void BirdClass::birdBlockIndividual(const Vec2& cell, int kind) {
    // Leaves sprite as it was, so a new piece of this kind has none and kind() gives -1.
    if (kind == play::kZeroBlockTag) return;
    const std::string file = pictureFor(kind);
    if (file.empty()) ENGINE_LOGW("board", "piece kind %d has no picture", kind);
    sprite = file.empty() ? nullptr : Sprite::create(file);
    // A kind without a picture, or a file that fails to load, still gets an empty sprite, so the
    // piece keeps its tag and position.
    if (!sprite) sprite = Sprite::create();
    if (!sprite) return;
    // Transparent rather than absent: the sprite still carries the kind as its tag and marks the
    // place.
    if (isSpot(kind) || kind == play::kLadderSpotTag) sprite->setOpacity(0);
    sprite->setTag(kind);
    // cornerFor gives a lower-left corner, so the anchor must be there too or the piece would sit
    // half its size off.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(cornerFor(kind, static_cast<int>(cell.x), static_cast<int>(cell.y)));

    if (kind == play::kPlayerTag && markerLayout != 0) {
        for (const MarkerOffset& m : kMarkerOffsets) {
            if (m.layout != markerLayout) continue;
            marker = Sprite::create("y_m.png");
            if (marker) {
                marker->setPosition(sprite->getPosition() + Vec2(m.x, m.y));
                // As a child of the picture, the marker follows when she moves.
                sprite->addChild(marker, 20);
            }
        }
    }
    addChild(sprite, 20);

    // The heroine starts on the facing-down idle loop, without stopping
    // anything or touching her facing.
    if (kind == play::kPlayerTag) startLoop("gc_1.png", "gc_2.png");
}

// Stops nothing and does not check sprite; its callers do both as they need.
void BirdClass::startLoop(const char* first, const char* second) {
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
}

void BirdClass::idleLoop(const char* first, const char* second) {
    if (!sprite) return;
    // Stopping restores the old loop's picture, so the first frame comes after.
    sprite->stopAllActions();
    sprite->setTexture(first);
    startLoop(first, second);
    // The facing becomes 0 whichever way the loop looks, so a value set before this call is lost.
    if (GamePlayScene* scene = GamePlayScene::sharedScene()) scene->playerFacing = 0;
}

void BirdClass::animation_right() { idleLoop("gc_3.png", "gc_4.png"); }
void BirdClass::animation_left() { idleLoop("gc_3.png", "gc_4.png"); }
void BirdClass::animation_up() { idleLoop("gc_5.png", "gc_6.png"); }
void BirdClass::animation_down() { idleLoop("gc_1.png", "gc_2.png"); }

// --- one-shots ----------------------------------------------------------------

void BirdClass::startIdle(Idle idle) {
    switch (idle) {
        case Idle::Right: animation_right(); break;
        case Idle::Left: animation_left(); break;
        case Idle::Up: animation_up(); break;
        case Idle::Down: animation_down(); break;
    }
}

// Stops the old loop, shifts the picture, then runs the frames followed by an end step. The end
// step shifts again and starts the idle loop.
void BirdClass::playOneShot(const OneShot& shot) {
    if (!sprite || shot.frames.empty()) return;
    GamePlayScene* scene = GamePlayScene::sharedScene();
    if (shot.closesGate && scene) scene->touchEnabled = false;
    sprite->stopActionByTag(kPieceAnimationTag);
    // The stop by tag ends the idle loop and lets other actions, such as a move, carry on; this
    // one ends those as well.
    if (shot.stopAll) sprite->stopAllActions();

    Animation frames;
    frames.frames.assign(shot.frames.begin(), shot.frames.end());
    frames.delayPerUnit = shot.delay;
    frames.loops = 1;
    frames.restoreOriginalFrame = true;
    Animate* animate = Animate::create(frames);
    if (!animate) return;
    animate->setTag(kPieceAnimationTag);
    currentAnimate = animate;

    // Taken before the shift, because moveTo is measured from here and not from the shifted spot.
    const Vec2 start = sprite->getPosition();
    sprite->setPosition(start + shot.shift);
    if (shot.firstFrame) sprite->setTexture(shot.frames.front());

    FiniteTimeAction* body = animate;
    // A spawn lasts as long as its longest part: two frames at 0.2 s outlast the 0.3 s move, so
    // the end step comes after 0.4 s.
    if (shot.moves) body = Spawn::create(animate, MoveTo::create(0.3, start + shot.moveTo));

    // The end step runs long after this call, when the shot may be gone, so what it needs is
    // copied out.
    const Vec2 endShift = shot.endShift;
    const bool markerStays = shot.markerStays;
    const bool opensGate = shot.closesGate;
    const Idle end = shot.end;
    auto finish = CallFunc::create([this, endShift, markerStays, opensGate, end] {
        if (!sprite) return;
        sprite->setPosition(sprite->getPosition() + endShift);
        // The marker is a child and has just moved with the picture; taking the same shift away
        // leaves it where it was on screen.
        if (markerStays && marker) marker->setPosition(marker->getPosition() - endShift);
        startIdle(end);
        // Only a shot that closed the gate opens it, so other shots leave a gate closed elsewhere
        // as it is.
        if (opensGate)
            if (GamePlayScene* s = GamePlayScene::sharedScene()) s->touchEnabled = true;
    });
    sprite->runAction(Sequence::create(body, finish));
    if (scene) scene->playerFacing = 0;
}

namespace {

using Shot = BirdClass::OneShot;
using Idle = BirdClass::Idle;

// A two-frame pose: the first file shown at once, then the idle loop.
Shot pose(const char* file, Idle end) {
    Shot s;
    // Listing the file twice holds the pose for two delays, 0.4 s at the default.
    s.frames = {file, file};
    s.firstFrame = true;
    s.end = end;
    return s;
}

// moveTo must be the opposite of shift for her to end where she began. Facing left from x = 100,
// she jumps to 105, slides to 95, and the end shift of 5 brings her back to 100.
Shot pickaxe(const char* file, Vec2 shift, Vec2 moveTo, Idle end, bool stopAll) {
    Shot s = pose(file, end);
    s.shift = shift;
    s.moves = true;
    s.moveTo = moveTo;
    s.endShift = shift;  // back where it started
    s.stopAll = stopAll;
    return s;
}

Shot kama(const char* file, Idle end, bool side) {
    Shot s = pose(file, end);
    s.closesGate = true;
    if (side) {
        // Both side swings draw her 30 points to the left and undo it at the end. The upright ones
        // stay in place but stop every action first.
        s.shift = Vec2(-30, 0);
        s.endShift = Vec2(30, 0);
    } else {
        s.stopAll = true;
    }
    return s;
}

// Plays the list `times` times over. There is no shift at the start, so endShift is a lasting move
// and not an undo.
Shot repeated(std::vector<const char*> pair, int times, double delay, Vec2 endShift, Idle end) {
    Shot s;
    for (int i = 0; i < times; ++i) s.frames.insert(s.frames.end(), pair.begin(), pair.end());
    s.delay = delay;
    s.endShift = endShift;
    s.end = end;
    return s;
}

}  // namespace

void BirdClass::animation_push_R() { playOneShot(pose("gc_9.png", Idle::Right)); }
void BirdClass::animation_push_L() { playOneShot(pose("gc_9.png", Idle::Left)); }

void BirdClass::animation_pickaxe_L() {
    playOneShot(pickaxe("gc_15.png", Vec2(5, 0), Vec2(-5, 0), Idle::Left, false));
}
void BirdClass::animation_pickaxe_R() {
    playOneShot(pickaxe("gc_15.png", Vec2(-5, 0), Vec2(5, 0), Idle::Right, false));
}
void BirdClass::animation_pickaxe_UP() {
    playOneShot(pickaxe("gc_16.png", Vec2(0, 5), Vec2(0, -5), Idle::Up, true));
}
void BirdClass::animation_pickaxe_DOWN() {
    playOneShot(pickaxe("gc_14.png", Vec2(0, -5), Vec2(0, 5), Idle::Down, true));
}

void BirdClass::animation_kama_L() { playOneShot(kama("gc_25b.png", Idle::Left, true)); }
void BirdClass::animation_kama_R() { playOneShot(kama("gc_25b.png", Idle::Right, true)); }
void BirdClass::animation_kama_UP() { playOneShot(kama("gc_26b.png", Idle::Up, false)); }
void BirdClass::animation_kama_DOWN() { playOneShot(kama("gc_24b.png", Idle::Down, false)); }

void BirdClass::animation_squat_R() { playOneShot(pose("gc_12.png", Idle::Right)); }
void BirdClass::animation_squat_L() { playOneShot(pose("gc_12.png", Idle::Left)); }
void BirdClass::animation_squat_UP() { playOneShot(pose("gc_13.png", Idle::Up)); }
void BirdClass::animation_squat_DOWN() { playOneShot(pose("gc_11.png", Idle::Down)); }

void BirdClass::animation_hand_R() { playOneShot(pose("gc_25.png", Idle::Right)); }
void BirdClass::animation_hand_L() { playOneShot(pose("gc_25.png", Idle::Left)); }
void BirdClass::animation_hand_UP() { playOneShot(pose("gc_26.png", Idle::Up)); }
void BirdClass::animation_hand_DOWN() { playOneShot(pose("gc_24.png", Idle::Down)); }

void BirdClass::animation_water_R() { playOneShot(pose("gc_18.png", Idle::Right)); }
void BirdClass::animation_water_L() { playOneShot(pose("gc_18.png", Idle::Left)); }
void BirdClass::animation_water_UP() { playOneShot(pose("gc_19.png", Idle::Up)); }
void BirdClass::animation_water_DOWN() { playOneShot(pose("gc_17.png", Idle::Down)); }

void BirdClass::animation_fishing() {
    // Six frames at 0.2 s take 1.2 s, after which she stands 90 points higher, one cell up.
    playOneShot(repeated({"gc_21.png", "gc_21a.png"}, 3, 0.2, Vec2(0, 90), Idle::Down));
}
void BirdClass::animation_fishing_mask() {
    Shot s = repeated({"gc_21.png", "gc_21a.png"}, 3, 0.2, Vec2(0, 90), Idle::Down);
    s.markerStays = true;
    playOneShot(s);
}
void BirdClass::animation_fishing_2() {
    playOneShot(repeated({"gc_23.png", "gc_23a.png"}, 3, 0.2, Vec2(0, 90), Idle::Down));
}

void BirdClass::animation_taimatu_left() {
    playOneShot(repeated({"gc_22.png", "gc_22a.png"}, 2, 0.2, Vec2(100, 0), Idle::Left));
}
void BirdClass::animation_taimatu_right() {
    playOneShot(repeated({"gc_28.png"}, 2, 0.6, Vec2(30, 0), Idle::Left));
}
void BirdClass::animation_taimatu_left_2() {
    Shot s = repeated({"gc_22b.png"}, 4, 0.1, Vec2(100, 0), Idle::Left);
    // The raised count of frames comes after the four of "gc_22b.png": ten in all, 1 s at 0.1 s
    // each.
    for (int i = 0; i < 3; ++i) s.frames.insert(s.frames.end(), {"gc_22.png", "gc_22a.png"});
    playOneShot(s);
}
void BirdClass::animation_taimatu_right_2() {
    playOneShot(repeated({"gc_22.png", "gc_22a.png"}, 6, 0.1, Vec2(60, 0), Idle::Left));
}
void BirdClass::animation_taimatu_up() {
    Shot s = repeated({"gc_29.png"}, 6, 0.2, Vec2(), Idle::Up);
    // Shows the pose at once; with no end shift she finishes in the place where she started.
    s.firstFrame = true;
    playOneShot(s);
}
void BirdClass::animation_taimatu_down() {
    Shot s = repeated({"gc_27.png"}, 6, 0.2, Vec2(), Idle::Down);
    s.firstFrame = true;
    playOneShot(s);
}

void BirdClass::animation_clear_01() {
    playOneShot(repeated({"gc_7.png"}, 5, 0.3, Vec2(35, 40), Idle::Down));
}
void BirdClass::animation_clear_02() {
    playOneShot(repeated({"gc_7a.png"}, 5, 0.3, Vec2(35, 40), Idle::Down));
}
void BirdClass::animation_clear_03() {
    // Ten frames hold this pose for 3 s, twice as long as the other two clear poses.
    playOneShot(repeated({"gc_7b.png"}, 10, 0.3, Vec2(35, 40), Idle::Down));
}

void BirdClass::animation_DOWN_stage_06() {
    if (!sprite) return;
    sprite->stopActionByTag(kPieceAnimationTag);
    Animation frames;
    frames.frames = {"gc_1.png", "gc_30.png", "gc_30.png", "gc_30.png", "gc_30.png", "gc_2.png"};
    frames.delayPerUnit = 0.3;
    frames.loops = 1;
    frames.restoreOriginalFrame = true;
    Animate* animate = Animate::create(frames);
    if (!animate) return;
    currentAnimate = animate;
    // Set before the action starts, so the picture restored at the end is this one and not the
    // idle frame.
    sprite->setTexture("gc_30.png");
    sprite->runAction(animate);
    if (GamePlayScene* scene = GamePlayScene::sharedScene()) scene->playerFacing = 0;
}

// --- finale loops ---------------------------------------------------------------

void BirdClass::finaleLoop(std::vector<const char*> files, double delay, bool stopAll) {
    if (!sprite) return;
    sprite->stopActionByTag(kPieceAnimationTag);
    // The walking loops pass false, so a move already running on the picture goes on under the new
    // frames.
    if (stopAll) sprite->stopAllActions();
    Animation loop;
    loop.frames.assign(files.begin(), files.end());
    loop.delayPerUnit = delay;
    loop.loops = kRepeatForever;
    loop.restoreOriginalFrame = true;
    if (Animate* a = Animate::create(loop)) {
        a->setTag(kPieceAnimationTag);
        sprite->runAction(a);
        currentAnimate = a;
    }
}

// The same picture twice gives a still pose, held until something stops the loop.
void BirdClass::animation_23_ending() { finaleLoop({"gc_e1.png", "gc_e1.png"}, 0.3, true); }
void BirdClass::animation_23_ending_walk() { finaleLoop({"gc_e4.png", "gc_e5.png"}, 0.6, false); }
void BirdClass::animation_23_ending_walk2() { finaleLoop({"gc_e6.png", "gc_e7.png"}, 0.3, false); }
