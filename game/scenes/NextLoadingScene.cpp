/*
 * Holds a static next-room number and turns it into a picture, a walking figure and, after a timed
 * wait, the scene that comes next. sceneWithGameModeTag stores the number before the layer is
 * built, because init picks the picture from it and loadScene reads it again to choose the event
 * or the room. Two small tables map the room number, one to its picture and one to the event
 * before it. The wait starts in onEnterTransitionDidFinish, not in init, so the incoming fade does
 * not shorten it.
 */
#include "scenes/NextLoadingScene.h"

#include <string>
#include <vector>

#include "common/SceneSupport.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayScene.h"
#include "scenes/EventScene.h"
#include "scenes/StageFlow.h"

using namespace engine;

int NextLoadingScene::nextRoom_ = 0;

namespace {

// `room` is the room about to open and the key of the lookup, so row order does not matter: room
// 15 shows cm_12.png and room 12 shows cm_13.png.
struct RoomPicture {
    int room;
    const char* picture;
};

// Numbered by the stair step of the stage just finished.
constexpr RoomPicture kPictures[] = {
    {1, "cm_1.png"},   {2, "cm_2.png"},   {3, "cm_3.png"},   {4, "cm_4.png"},   {5, "cm_5.png"},
    {6, "cm_6.png"},   {7, "cm_7.png"},   {8, "cm_8.png"},   {9, "cm_9.png"},   {10, "cm_10.png"},
    {11, "cm_11.png"}, {15, "cm_12.png"}, {12, "cm_13.png"}, {14, "cm_14.png"}, {21, "cm_15.png"},
    {16, "cm_16.png"}, {17, "cm_17.png"}, {18, "cm_18.png"}, {19, "cm_19.png"}, {25, "cm_20.png"},
    {41, "cm_21.png"}, {43, "cm_22.png"},
};

struct RoomEvent {
    int room;
    int event;
};
// The way to room 8 goes through event 1 first; a room not listed opens directly.
constexpr RoomEvent kEvents[] = {{5, 0}, {8, 1}, {15, 2}, {16, 3}, {41, 4}};

std::vector<std::string> textureList() {
    std::vector<std::string> t;
    scenes::appendNumbered(t, "cm_", 1, 22);
    scenes::appendNumbered(t, "gc_z", 1, 3);
    return t;
}

void fadeTo(Scene* next) {
    // A null scene leaves the current one running; loadScene relies on this when the room cannot
    // be made.
    if (!next) return;
    if (auto* fade = TransitionFade::create(NextLoadingScene::kFadeOutSeconds, next))
        Director::getInstance()->replaceScene(fade);
}

}  // namespace

const char* NextLoadingScene::pictureFor(int room) {
    for (const RoomPicture& p : kPictures)
        if (p.room == room) return p.picture;
    return "cm_1.png";
}

int NextLoadingScene::eventBefore(int room) {
    for (const RoomEvent& e : kEvents)
        if (e.room == room) return e.event;
    return -1;
}

void NextLoadingScene::preloadPictures(int room) {
    scenes::preloadTextures({pictureFor(room), "gc_z1.png", "gc_z2.png", "gc_z3.png"});
}

Scene* NextLoadingScene::sceneWithGameModeTag(int room) {
    nextRoom_ = room;
    return scene();
}

Scene* NextLoadingScene::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (NextLoadingScene* layer = NextLoadingScene::create()) s->addChild(layer);
    return s;
}

NextLoadingScene* NextLoadingScene::create() { return createWith(new NextLoadingScene(), &NextLoadingScene::init); }

int NextLoadingScene::nextRoom() { return nextRoom_; }

NextLoadingScene::~NextLoadingScene() = default;

bool NextLoadingScene::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;

    picture = scenes::makeSprite(pictureFor(nextRoom_));
    picture->setPosition(w / 2, h / 2 - 250);
    addChild(picture, 0);

    NativeManager::hideAd();
    SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(0, "cm_bool");

    walker = scenes::makeSprite("gc_z2.png");
    walker->setPosition(-50, h / 2 - 330);
    addChild(walker, 2, kWalkerTag);
    Animation walk;
    walk.frames = {"gc_z1.png", "gc_z2.png", "gc_z3.png", "gc_z2.png"};
    walk.delayPerUnit = 0.3;
    if (Animate* steps = Animate::create(walk)) walker->runAction(RepeatForever::create(steps));
    // The 1.0 s pause and the 4.5 s walk take 5.5 s, less than the 6 s wait, so the figure has
    // crossed the right edge before the screen moves on.
    walker->runAction(Sequence::create(DelayTime::create(1.0), MoveTo::create(4.5, Vec2(w + 50, h / 2 - 330))));
    // With an event in between, the event scene comes next and the room is not needed yet.
    if (eventBefore(nextRoom_) < 0) stage_flow::preloadRoom(nextRoom_);
    return true;
}

void NextLoadingScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    scenes::playEffect("jingle31.mp3");
    runAction(CallFunc::create([] { NativeManager::showAdRect(); }));
    scheduleOnce([this](float dt) { loadScene(dt); }, kWaitSeconds, "loadScene");
}

void NextLoadingScene::loadScene(float) {
    // Keeps a second call from starting another scene change.
    if (leaving) return;
    leaving = true;
    scenes::removeTextures(textureList());
    NativeManager::hideAdRect();
    NativeManager::showAd();
    const int event = eventBefore(nextRoom_);
    if (event >= 0) {
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(1, "event_next");
        fadeTo(EventScene::sceneWithEventModeTag(event));
        return;
    }
    Scene* room = GamePlayScene::sceneWithGameModeTag(nextRoom_);
    if (!room) ENGINE_LOGW("loading", "room %d cannot be opened; staying on the loading screen", nextRoom_);
    fadeTo(room);
}
