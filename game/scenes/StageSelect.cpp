/*
 * Builds the scrolling stair map, lets one finger drag it or tap a place on it, and leaves for a
 * room, event, opening, title or gallery scene. The touch layer passes a finger to touchStageList,
 * moveList and touchEndList in turn, and a tap that hits a place starts a half-second delay before
 * the next scene is made. buildMap has to run first: it creates stairMap, which carries the
 * buttons, and fills latestStageCopy, from which the buttons, the places and the scroll range are
 * worked out. Two flags, buttonsEnabled and touchEnabled, act as gates that stop a second action
 * while one is under way. Quitting takes a longer path: back key, host answer, a polled flag, then
 * a dialog.
 */
#include "scenes/StageSelect.h"

#include <cmath>
#include <cstdio>

#include "common/SceneSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Transition.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "platform/NativeManager.h"
#include "platform/SavedDataHandler.h"
#include "play/board/GamePlayScene.h"
#include "play/items/QuitDialog.h"
#include "scenes/EventScene.h"
#include "scenes/JigsawScene.h"
#include "scenes/OpeningScene.h"
#include "scenes/StageFlow.h"
#include "scenes/TitleScene.h"

using namespace engine;

namespace stage_select {

namespace {

// Columns are tag, picture, offset from the window's middle, depth below the map's top, and the
// "latestStage" value from which the place is shown. Rows follow the stair downwards, not the
// tags: 24 sits between 5 and 6. Tags must stay unique and run from 1 without gaps, since
// placeSprites is indexed by tag - 1.
const std::array<Place, kPlaceCount> kPlaces = {{
    {1, "m_b_s1_1.png", -200, 420, 0},   {2, "m_b_s1_2.png", -100, 474, 1},  {3, "m_b_s3.png", 0, 528, 2},
    {4, "m_b_s4.png", 100, 582, 3},      {5, "m_b_s5.png", 200, 636, 4},     {24, "m_b_i1.png", 100, 690, 5},
    {6, "m_b_s6.png", 0, 744, 6},        {7, "m_b_s7.png", -100, 798, 7},    {8, "m_b_s8.png", -200, 852, 8},
    {25, "m_b_i1.png", -100, 906, 9},    {9, "m_b_s9.png", 0, 960, 10},      {10, "m_b_s10.png", 100, 994, 11},
    {11, "m_b_s11.png", 200, 1048, 12},  {12, "m_b_s12.png", 100, 1102, 13}, {26, "m_b_i1.png", 0, 1156, 14},
    {13, "m_b_s13.png", -100, 1210, 15}, {14, "m_b_s14.png", -200, 1264, 16}, {15, "m_b_s15.png", -100, 1318, 17},
    {16, "m_b_s16.png", 0, 1372, 18},    {27, "m_b_i1.png", 100, 1426, 19},  {17, "m_b_s17.png", 200, 1480, 20},
    {18, "m_b_s18.png", 100, 1534, 21},  {19, "m_b_s19.png", 0, 1588, 22},   {20, "m_b_s20.png", -100, 1642, 23},
    {21, "m_b_s21.png", -100, 1743, 24}, {28, "m_b_i1.png", 0, 1832, 25},    {22, "m_b_s22.png", 0, 1969, 26},
    {23, "m_b_s23.png", 0, 2088, 27},
}};

// Room opened by stage steps 1 to 23.
constexpr int kStepRooms[kStepCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 12, 14, 21, 16, 17, 18, 19, 25, 41, 43};

// A family "prefix01" .. "prefixNN" written with one value.
struct KeyRun {
    // Used as a format string for a family only; a single key is stored exactly as written.
    const char* key;  // holds %02d for a family
    int value;
    // A last of 0 marks a single key, so a family has to end at 1 or higher.
    int first = 0, last = 0;
};

// The visit's reset, in the order it is written. Everything is 0 but room
// 20's ladder (on (6, 4) at a fresh start), room 42's upper and middle gears
// and the empty item slots.
const KeyRun kResetRuns[] = {
    {"stage_move_bool", 0}, {"next_update_scene_bool", 0}, {"event_next", 0}, {"cm_bool", 0},

    {"stage_13_door", 0}, {"stage_13_take", 0}, {"stage_13_water", 0}, {"stage_13_denki", 0},

    {"stage_19_ori", 0}, {"stage_19_cop", 0},
    {"stage_19_0_hashigo_X", 0}, {"stage_19_0_hashigo_Y", 0},
    {"stage_19_1_hashigo_X", 6}, {"stage_19_1_hashigo_Y", 4},
    {"stage_21_hashigo_X_1", 0}, {"stage_21_hashigo_Y_1", 0}, {"stage_21_hashigo_X_2", 0}, {"stage_21_hashigo_Y_2", 0},
    {"stage_21_1_hashigo_X_1", 0}, {"stage_21_1_hashigo_Y_1", 0},
    {"stage_21_1_hashigo_X_2", 0}, {"stage_21_1_hashigo_Y_2", 0},
    {"stage_21_2_hashigo_X_1", 0}, {"stage_21_2_hashigo_Y_1", 0},
    {"stage_21_2_hashigo_X_2", 0}, {"stage_21_2_hashigo_Y_2", 0},
    {"stage_21_3_hashigo_X_1", 0}, {"stage_21_3_hashigo_Y_1", 0},
    {"stage_21_3_hashigo_X_2", 0}, {"stage_21_3_hashigo_Y_2", 0},
    {"stage_19_tane", 0}, {"stage_19_ana01", 0}, {"stage_19_ana02", 0}, {"stage_19_ana03", 0}, {"stage_19_ana04", 0},
    {"stage_19_scop", 0}, {"stage_19_pc", 0}, {"stage_19_ana000", 0}, {"stage_19_1_ana000", 0},

    {"stage_20_pickaxe", 0}, {"stage_20_stairs", 0}, {"stage_20_3_kama", 0},
    {"stage_20_1_%02d", 0, 1, 18}, {"stage_20_1_20", 0},
    {"stage_20_2_%02d", 0, 1, 18}, {"stage_20_2_20", 0},
    {"stage_20_3_%02d", 0, 1, 18}, {"stage_20_3_20", 0},

    {"stage_21_ori", 0}, {"stage_21_plate", 0}, {"stage_21_1_key", 0}, {"stage_21_2_rope", 0},
    {"stage_21_3_plate", 0}, {"stage_21_3_rope", 0}, {"stage_21_2_secret_door", 0}, {"stage_21_14_door_open", 0},
    {"stage_22_key", 0}, {"stage_22_plate", 0}, {"stage_22_kan", 0}, {"stage_22_kabe", 0},
    {"stage_22_1_ori", 0}, {"stage_22_match", 0}, {"stage_22_1_saku", 0},
    {"stage_22_1_gear_up", 1}, {"stage_22_1_gear_mid", 1}, {"stage_22_1_gear_down", 0},
    {"stage_22_1_switch", 0}, {"stage_22_1_oil_metar", 0}, {"stage_22_1_oil", 0}, {"stage_22_1_kinko", 0},
    {"stage_23_book", 0}, {"stage_23_door", 0}, {"stage_23_zenmai", 0}, {"stage_23_1_elevator", 0},
    {"stage_23_1_elevator_int", 0}, {"stage_23_1_panel", 0}, {"stage_23_1_book", 0},

    {"item_%02d", 1, 1, 6},
};

// Turns the runs into a flat list, keeping their order. The closing run {"item_%02d", 1, 1, 6}
// becomes item_01 to item_06, each with the value 1.
std::vector<StoredValue> expand() {
    std::vector<StoredValue> out;
    for (const KeyRun& r : kResetRuns) {
        if (r.last == 0) {
            out.push_back({r.key, r.value});
            continue;
        }
        for (int i = r.first; i <= r.last; ++i) {
            // snprintf cuts a name that does not fit instead of overrunning the buffer, so a
            // family name must stay under 64 characters or it would address a different key.
            char key[64];
            std::snprintf(key, sizeof key, r.key, i);
            out.push_back({key, r.value});
        }
    }
    return out;
}

}  // namespace

const std::array<Place, kPlaceCount>& places() { return kPlaces; }

// How far the map's top is raised above the window's top when the screen opens on step n. Steps 7
// to 23 add 54 each, so 7 gives 54 and 23 gives 918; 24 to 28 have fixed values. Steps up to 6,
// and numbers outside the table, leave the map at its top.
int startOffset(int n) {
    if (n >= 7 && n <= 23) return 54 * (n - 6);
    switch (n) {
        case 24: return 1026;
        case 25: return 1134;
        case 26: return 1242;
        case 27: return 1349;
        case 28: return 1480;
        default: return 0;
    }
}

// The highest Y the map's top may be dragged to. Unlike startOffset this is a position, not a
// distance added to the window height. Step 7 gives 1190 and step 23 gives 2054; the default also
// catches numbers above 28.
int scrollLimit(int n) {
    if (n <= 6) return 1136;
    if (n <= 23) return 1136 + 54 * (n - 6);
    switch (n) {
        case 24: return 2162;
        case 25: return 2270;
        case 26: return 2378;
        case 27: return 2486;
        default: return 2620;
    }
}

// The start offset, except at 28: once every place is shown the marker
// leaves the map (the lower buttons stay placed for 1480 there).
int progressOffset(int n) { return n == 28 ? 2480 : startOffset(n); }

// Tags and rooms part company after step 12: tag 13 opens room 15, tag 14 opens room 12 and tag 23
// opens room 43. Tags outside the steps give -1, which callers use to tell an event place from a
// room.
int roomOfTag(int tag) { return tag >= 1 && tag <= kStepCount ? kStepRooms[tag - 1] : -1; }

// Counts events from 0 at kFirstEventTag; -1 means the tag is not an event.
int eventOfTag(int tag) { return tag >= kFirstEventTag && tag <= kPlaceCount ? tag - kFirstEventTag : -1; }

// Compares just the two end points, so a finger that wanders off and comes back still counts as a
// tap. The limits are strict: a shift of exactly kTapSlop on either axis is a drag.
bool isTap(const Vec2& start, const Vec2& end) {
    const float dx = start.x - end.x, dy = start.y - end.y;
    return dx > -kTapSlop && dx < kTapSlop && dy > -kTapSlop && dy < kTapSlop;
}

// The box is 110 wide and 130 high and sits off centre, reaching further right and up. The low
// edges are excluded and the high ones included: around (100, 200) it takes x above 50 up to 160
// and y above 140 up to 270.
bool inHitBox(const Vec2& centre, const Vec2& p) {
    return p.x > centre.x - 50 && p.x <= centre.x + 60 && p.y > centre.y - 60 && p.y <= centre.y + 70;
}

// Expanded on the first call and shared from then on, so the reference stays valid between visits.
const std::vector<StoredValue>& resetList() {
    static const std::vector<StoredValue> list = expand();
    return list;
}

// The pictures dropped from the cache on leaving for a room, an event, the opening or the title.
// Both the ordinary and the completed variants are named, so the caller need not know which set
// was shown. The place pictures are not part of it.
const std::vector<std::string>& textureList() {
    static const std::vector<std::string> list = {
        "help_1.png", "help_2.png", "help_3.png", "help_4.png", "m_d1.png",   "m_d1b.png",  "m_d3_2.png", "m_d4.png",
        "m_d2_1.png", "m_d2_2.png", "m_d2_3.png", "m_d2_4.png", "m_d2_5.png", "m_d2_6.png", "m_d3_1.png", "m1.png",
        "m_b_s1.png", "m_b_s2.png", "m_b_h1.png", "m_b_h3.png", "m_b_h4.png", "m_b_p1.png", "m_d3_2b.png", "m_d3_1b.png",
    };
    return list;
}

}  // namespace stage_select

namespace {

constexpr const char* kQuitPoller = "endGameUpdate";
constexpr const char* kMusicTimer = "musicStart";
// Shared by the delayed start in init and the sound button, so both play the same track.
constexpr const char* kMusic = "tuiokunohoshizora.mp3";

SavedDataHandler* store() { return SavedDataHandler::sharedSavedDataHandler(); }

}  // namespace

// --- touch layer -------------------------------------------------------------

StageSelectLayer* StageSelectLayer::create(StageSelect* owner) {
    return createWith(new StageSelectLayer(owner), &StageSelectLayer::init);
}

bool StageSelectLayer::init() {
    if (!Layer::init()) return false;
    auto* listener = EventListenerTouchOneByOne::create();
    // Touches are left unswallowed so that claiming one here does not keep it from other
    // listeners.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event*) {
        // One finger at a time: activeTouch holds its id, or -1 when none is down. A second finger
        // is refused until the first is lifted or cancelled, so it cannot overwrite the grab point
        // in the middle of a drag.
        if (activeTouch != -1 || !owner_) return false;
        activeTouch = t->getID();
        lastTouch = t->getLocation();
        owner_->touchStageList(lastTouch);
        return true;
    };
    listener->onTouchMoved = [this](Touch* t, Event*) {
        if (t->getID() != activeTouch) return;
        lastTouch = t->getLocation();
        owner_->moveList(lastTouch);
    };
    listener->onTouchEnded = [this](Touch* t, Event*) {
        if (t->getID() != activeTouch) return;
        // The finger is freed before the state test, so the next touch is accepted even when
        // listButtonState is 10 and the release is not passed on.
        activeTouch = -1;
        lastTouch = t->getLocation();
        if (owner_->listButtonState != 10) owner_->touchEndList(lastTouch);
    };
    // A cancelled touch frees the finger but never counts as a tap.
    listener->onTouchCancelled = [this](Touch* t, Event*) {
        if (t->getID() == activeTouch) activeTouch = -1;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// --- the screen ---------------------------------------------------------------

StageSelect* StageSelect::stageSelectInstance = nullptr;

// Null comes back just when the scene itself cannot be made. If the layer fails, the caller gets
// an empty scene.
Scene* StageSelect::createScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    if (StageSelect* layer = StageSelect::create()) scene->addChild(layer);
    return scene;
}

StageSelect* StageSelect::create() { return createWith(new StageSelect(), &StageSelect::init); }

// Null while no stage select is alive, so callers have to test it.
StageSelect* StageSelect::sharedScene() { return stageSelectInstance; }

// Names what the build will show, so it has to be kept in step with buildMap, buildButtons and
// setStageList. A "latestStage" of 28 selects the completed variants, as it does in buildMap.
// Pictures of places still hidden are included because their sprites are created too. Repeats are
// left in: m_b_i1.png occurs five times.
std::vector<std::string> StageSelect::openingPictures() {
    const bool done = store()->getStageCleaed("latestStage") == 28;
    std::vector<std::string> out = {"m_d1.png",  "m_d1b.png",   done ? "m_d3_2b.png" : "m_d3_2.png",
                                    "m_d4.png",  "m_d2_1.png",  done ? "m_d3_1b.png" : "m_d3_1.png",
                                    "m1.png",    "m_b_s1.png",  "m_b_s2.png",
                                    "m_b_h1.png", "m_b_h3.png", "m_b_h4.png", "m_b_p1.png", "m_b_s1_1.png"};
    for (const stage_select::Place& p : stage_select::places()) out.push_back(p.picture);
    return out;
}

StageSelect::~StageSelect() {
    host_callbacks::unregisterScreen(host_callbacks::kStageSelectScreen, this);
    // A new stage select may already have taken over the pointer when the old one is destroyed
    // during a scene change; clearing it without this test would lose the live screen.
    if (stageSelectInstance == this) stageSelectInstance = nullptr;
}

bool StageSelect::init() {
    if (!Layer::init()) return false;
    stageSelectInstance = this;
    host_callbacks::registerScreen(host_callbacks::kStageSelectScreen, this);

    touchLayer = StageSelectLayer::create(this);
    if (touchLayer) addChild(touchLayer, -5);

    buildMap();
    // endGame merely raises a flag; this half-second poll is what notices it and opens the quit
    // dialog.
    schedule([this](float dt) { endGameUpdate(dt); }, 0.5f, kQuitPoller);
    buildButtons();

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // Loads the title font ahead; the label itself is never shown.
    const std::string titleFont = LocAssets::getInstance()->GetMappedLocalizedPath("titleFont.fnt");
    if (!LabelAttributedBMFont::createWithBMFont(titleFont, "FIRST BASEMENT", TextHAlignment::Left, 0, Vec2()))
        ENGINE_LOGW("stair", "title font \"%s\" not loaded", titleFont.c_str());

    resetVisitKeys();
    setStageList();
    // The gates open once the map, buttons and places all exist, because the handlers behind them
    // use those sprites.
    buttonsEnabled = true;
    touchEnabled = true;
    scheduleUpdate();
    // Music already playing is left to run on rather than restarted. Otherwise it begins after one
    // second, provided the sound is on.
    if (scenes::soundOn() && !AudioEngine::get().isBackgroundMusicPlaying())
        scheduleOnce([this](float dt) { musicStart(dt); }, 1.0f, kMusicTimer);
    return true;
}

// The map is anchored at its top edge, so its Y position is the top itself. Gives 0 before
// buildMap has run.
float StageSelect::mapTop() const { return stairMap ? stairMap->getPositionY() : 0; }

// Whatever is added to stairMap here or in buildButtons scrolls with it and is placed in the map's
// own coordinates. The places are children of the screen instead and have to be moved separately.
void StageSelect::buildMap() {
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    const bool completed = store()->getStageCleaed("latestStage") == 28;

    stairMap = scenes::makeSprite("m_d1.png");
    stairMap->setAnchorPoint(Vec2(0.5f, 1));
    stairMap->setPosition(w / 2, h);
    addChild(stairMap, 0);

    Sprite* below = scenes::makeSprite("m_d1b.png");
    // With its top anchored at the map's Y of 0, this picture hangs directly from the map's lower
    // edge and continues it downwards.
    below->setAnchorPoint(Vec2(0.5f, 1));
    below->setPosition(384, 0);
    stairMap->addChild(below, 0);

    // Lays three copies of one picture end to end, stepping by the width of the copy before: with
    // a width of 800 they sit at w / 2, w / 2 + 800 and w / 2 + 1600. Depth -1 puts them behind
    // the map picture. The row array is kept so that drift can move them every frame.
    auto buildRow = [&](std::array<Sprite*, 3>& row, const std::string& file, float y) {
        float x = w / 2;
        for (std::size_t i = 0; i < row.size(); ++i) {
            Sprite* s = scenes::makeSprite(file);
            s->setAnchorPoint(Vec2(0.5f, 1));
            if (i > 0) x += row[i - 1]->getContentSize().width;
            s->setPosition(x, y);
            stairMap->addChild(s, -1);
            row[i] = s;
        }
    };
    buildRow(driftRowA, completed ? "m_d3_2b.png" : "m_d3_2.png", h + 1305 - 840);
    buildRow(driftRowB, "m_d4.png", h - 700 - 840);

    Sprite* lamp = scenes::makeSprite("m_d2_1.png");
    lamp->setAnchorPoint(Vec2(0.5f, 1));
    lamp->setPosition(w / 2 + 64, h + 772 - 840);
    stairMap->addChild(lamp, 1);
    Animation flicker;
    // Six frames at 0.2 s each make a loop of 1.2 s.
    for (int i = 1; i <= 6; ++i) flicker.frames.push_back("m_d2_" + std::to_string(i) + ".png");
    flicker.delayPerUnit = 0.2;
    if (Animate* a = Animate::create(flicker)) lamp->runAction(RepeatForever::create(a));

    Sprite* gate = scenes::makeSprite(completed ? "m_d3_1b.png" : "m_d3_1.png");
    gate->setAnchorPoint(Vec2(0.5f, 1));
    gate->setPosition(w / 2 + 64, h + 1300 - 840);
    stairMap->addChild(gate, 0);

    // Read once and kept: buildButtons, setStageList and moveList all work from this copy, so the
    // layout stays consistent for as long as the screen lives.
    latestStageCopy = store()->getStageCleaed("latestStage");
    progressPicture = scenes::makeSprite("m1.png");
    // The marker sinks with progress. At "latestStage" 10 the offset is 54 * 4 = 216, which puts
    // it at h - 576.
    progressPicture->setPosition(w / 2 + 64, h + 480 - 840 - stage_select::progressOffset(latestStageCopy));
    stairMap->addChild(progressPicture, 2);
}

void StageSelect::buildButtons() {
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    const bool on = scenes::soundOn();
    // The lower buttons follow the marker, at h - 510 minus the offset: h - 726 for step 10. From
    // 28 on, the fixed value h - 1990 is the same formula with an offset of 1480. Using
    // progressOffset(28), which is 2480, would push them 1000 further down, out with the marker.
    const float lowerY = latestStageCopy >= 28 ? h - 1160 - 830
                                               : h + 320 - 830 - stage_select::progressOffset(latestStageCopy);
    const float upperY = h + 1255 - 840;

    soundButton = MenuItemImage::create(on ? "m_b_s1.png" : "m_b_s2.png", "m_b_s2.png",
                                        [this](Ref* s) { sound_on_off(s); });
    helpButton = MenuItemImage::create("m_b_h1.png", "m_b_h1.png", [this](Ref* s) { pressHelpBtn(s); });
    homeButton = MenuItemImage::create("m_b_h3.png", "m_b_h4.png", [this](Ref* s) { pressHomeBtn(s); });
    galleryButton = MenuItemImage::create("m_b_p1.png", "m_b_p1.png", [this](Ref* s) { jigsawPushed(s); });

    const struct {
        MenuItemImage* item;
        Vec2 at;
        int z;
    } buttons[] = {
        {soundButton, Vec2(w / 2 - 190, lowerY), 3},
        {helpButton, Vec2(w / 2 + 335, upperY), 1},
        {homeButton, Vec2(w / 2 - 205, upperY), 1},
        {galleryButton, Vec2(w / 2 - 85, lowerY), 3},
    };
    // Each button gets its own menu, so that it can have its own position and depth on the map. A
    // button whose pictures failed to load is skipped and its pointer stays null, which pulse and
    // sound_on_off allow for.
    for (const auto& b : buttons) {
        if (!b.item) continue;
        b.item->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (Menu* m = Menu::create(b.item)) {
            m->setPosition(b.at);
            stairMap->addChild(m, b.z);
        }
    }
}

// Runs whenever the screen is created, so the listed keys start afresh on each visit to the stair.
// "latestStage" is not among them and therefore survives.
void StageSelect::resetVisitKeys() {
    // One commit for the whole list: a synced write per key took longer than a frame.
    auto& keys = engine::KeyValueStore::instance();
    for (const stage_select::StoredValue& v : stage_select::resetList()) keys.setIntegerForKey(v.key, v.value);
    keys.flush();
    const int hostCount = NativeManager::getInstAdCount();
    // Compared for equality: the counter returns to 0 exactly when it matches the host's count,
    // and any other value is left alone.
    if (store()->getStageCleaed("ad_stageSelect_Count") == hostCount)
        store()->saveLastPlayedStageNumber(0, "ad_stageSelect_Count");
    if (store()->getStageCleaed("ending_hideAd") == 2) store()->saveLastPlayedStageNumber(0, "ending_hideAd");
}

void StageSelect::setStageList() {
    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;

    // The stored number is one more than the step to show, and 0 means nothing is stored. A stored
    // 11 opens at startOffset(10) = 216; with 0 the stair opens at the furthest step reached.
    const int last = store()->getLastStageNumbered("lastPlayStageNumber");
    int offset = stage_select::startOffset(last != 0 ? last - 1 : latestStageCopy);
    // Set by pressHomeBtn and used up here, so coming back from the title opens the stair at its
    // top once and later visits follow the last step again.
    if (store()->getLastStageNumbered("r_home") == 1) {
        offset = 0;
        store()->saveLastPlayedStageNumber(0, "r_home");
    }
    stairMap->setPosition(w / 2, h + float(offset));
    const float top = mapTop();

    // Never visible, yet it can be tapped: hit testing uses a sprite's position and ignores its
    // opacity.
    openingSpot = scenes::makeSprite("m_b_s1_1.png");
    openingSpot->setPosition(w / 2 - 250, top - 300);
    openingSpot->setOpacity(0);
    addChild(openingSpot, stage_select::kPlaceZ, stage_select::kOpeningSpotTag);

    for (const stage_select::Place& p : stage_select::places()) {
        Sprite* s = scenes::makeSprite(p.picture);
        // A place not yet reached is parked at w + kHiddenX instead of being left out, so its slot
        // in placeSprites is filled all the same. With "latestStage" at 5, tags 1 to 5 and 24 are
        // shown.
        const float x = latestStageCopy >= p.shownFrom ? w / 2 + p.dx : w + stage_select::kHiddenX;
        s->setPosition(x, top - p.depth);
        addChild(s, stage_select::kPlaceZ, p.tag);
        // Stored by tag, not by table row, because touchEndList turns the index back into a tag by
        // adding 1.
        placeSprites[std::size_t(p.tag - 1)] = s;
    }
}

// Remembers where on the map the finger landed, so that the map keeps its distance to the finger
// instead of jumping to it. With the map's top at 1000 and a touch at y 700 the offset is -300;
// moving the finger to 750 then asks for a top of 1050.
void StageSelect::touchStageList(const Vec2& point) {
    touchStartPos = point;
    grabOffset = Vec2(std::trunc(point.x - stairMap->getPositionX()), std::trunc(point.y - stairMap->getPositionY()));
}

void StageSelect::moveList(const Vec2& point) {
    // Up to step 6 the map stays put, and the places are not dimmed either.
    if (latestStageCopy <= 6) return;
    // The places are dimmed while the map is dragged; touchEndList brings them back to full
    // opacity.
    for (Sprite* s : placeSprites)
        if (s) s->setOpacity(std::uint8_t(stage_select::kDimmedOpacity));

    const float h = Director::getInstance()->getWinSize().height;
    const float wanted = point.y - grabOffset.y;
    const float limit = float(stage_select::scrollLimit(latestStageCopy));
    float top;
    // Keeps the map's top between the window's top and the limit. At step 10 the limit is 1136 +
    // 216 = 1352, so in a window 1136 high a wanted 1100 becomes 1136 and a wanted 1400 becomes
    // 1352.
    if (wanted < h)
        top = h;
    else if (wanted > limit)
        top = limit;
    else
        top = std::trunc(wanted);
    stairMap->setPositionY(top);

    // The places and the opening spot are not children of the map, so they are set from the same
    // top here. Without this they would stay behind while the picture scrolls, and taps would miss
    // what is drawn.
    for (const stage_select::Place& p : stage_select::places())
        if (Sprite* s = placeSprites[std::size_t(p.tag - 1)]) s->setPositionY(top - p.depth);
    if (openingSpot) openingSpot->setPositionY(top - 300);
}

void StageSelect::touchEndList(const Vec2& point) {
    // Both gates must be open; a release during a departure is ignored.
    if (!touchEnabled || !buttonsEnabled) return;
    for (Sprite* s : placeSprites)
        if (s) s->setOpacity(255);
    if (!stage_select::isTap(touchStartPos, point)) return;

    // Tested before the places because its box overlaps that of tag 1: where they meet, the
    // opening wins.
    if (openingSpot && stage_select::inHitBox(openingSpot->getPosition(), point)) {
        tappedTag = 1;
        // Closing just this gate is deliberate at this point: the start method tests
        // buttonsEnabled and would return at once if that were closed already.
        touchEnabled = false;
        gameStartPushed_OP(openingSpot);
        return;
    }
    // Neighbouring boxes overlap, since places are often 100 apart sideways and 54 in height. The
    // lowest tag wins where they do.
    for (std::size_t i = 0; i < placeSprites.size(); ++i) {
        Sprite* s = placeSprites[i];
        if (!s || !stage_select::inHitBox(s->getPosition(), point)) continue;
        tappedTag = int(i) + 1;
        touchEnabled = false;
        gameStartPushed(s);
        return;
    }
}

void StageSelect::gameStartPushed(Sprite* place) {
    if (!buttonsEnabled) return;
    buttonsEnabled = false;
    scenes::playEffect("kira2.mp3");
    scenes::stopMusic();
    // Growing and shrinking take 0.2 s each, so the pulse is over before the half-second wait
    // ends.
    pulse(place, 1.2f, 0.2);
    // The room is built 0.5 s from now: its pictures and heading font are decoded meanwhile.
    if (const int room = stage_select::roomOfTag(tappedTag); room >= 0) stage_flow::preloadRoom(room);
    runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([this] { gameStartPushed_01(); })));
}

void StageSelect::gameStartPushed_01() {
    // Stored before the next scene is made, so the choice is already in place while that scene is
    // being built.
    store()->saveLastPlayedStageNumber(tappedTag, "stageNumber");
    scenes::removeTextures(stage_select::textureList());
    // The event is tested first, since roomOfTag gives -1 for an event tag and must not be passed
    // on as a room.
    const int event = stage_select::eventOfTag(tappedTag);
    Scene* next = event >= 0 ? EventScene::sceneWithEventModeTag(event)
                             : GamePlayScene::sceneWithGameModeTag(stage_select::roomOfTag(tappedTag));
    if (!next) {
        // Nothing to open: stay usable.
        buttonsEnabled = true;
        touchEnabled = true;
        return;
    }
    leaveTo(next, 0.6f);
}

void StageSelect::gameStartPushed_OP(Sprite*) {
    if (!buttonsEnabled) return;
    buttonsEnabled = false;
    scenes::stopMusic();
    scenes::playEffect("click2.mp3");
    runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([this] { gameStartPushed_OP_01(); })));
}

void StageSelect::gameStartPushed_OP_01() {
    // Stored as step plus one, so the next stair opens at step 1, which is the top of the map.
    store()->saveLastPlayedStageNumber(2, "lastPlayStageNumber");
    scenes::removeTextures(stage_select::textureList());
    runAction(CallFunc::create([this] {
        scenes::stopMusic();
        if (Scene* next = OpeningScene::scene()) leaveTo(next, 1.0f);
    }));
}

// Replaces this screen for good; the gallery is pushed on top instead. If the fade cannot be
// created, the current scene simply stays.
void StageSelect::leaveTo(Scene* next, float fadeSeconds) {
    if (auto* fade = TransitionFade::create(fadeSeconds, next)) Director::getInstance()->replaceScene(fade);
}

// Takes twice the given seconds, up and back, and ends at scale 1. A null node is ignored, so
// callers may pass a button that failed to load.
void StageSelect::pulse(Node* node, float scale, double seconds) {
    if (node) node->runAction(Sequence::create(ScaleTo::create(seconds, scale), ScaleTo::create(seconds, 1.0f)));
}

// --- buttons --------------------------------------------------------------------

void StageSelect::sound_on_off(Ref*) {
    // Tests both gates but closes neither, so the sound can be switched again straight away.
    if (!buttonsEnabled || !touchEnabled) return;
    pulse(soundButton, 1.2f, 0.1);
    auto& audio = AudioEngine::get();
    if (!scenes::soundOn()) {
        // The switch first: the music start reads it.
        store()->changeSoundOnOff("sound");
        scenes::playMusic(kMusic);
        // Goes directly to the audio engine in both branches. When switching off, the setting has
        // already changed by the time the click is asked for.
        audio.playEffect("click2.mp3", false, 1.0f, 0.0f, 1.0f);
        // Both images are replaced, so the button shows the new state while it is held down too.
        if (soundButton) {
            soundButton->setNormalImageFile("m_b_s1.png");
            soundButton->setSelectedImageFile("m_b_s1.png");
        }
    } else {
        store()->changeSoundOnOff("sound");
        audio.playEffect("click2.mp3", false, 1.0f, 0.0f, 1.0f);
        if (soundButton) {
            soundButton->setNormalImageFile("m_b_s2.png");
            soundButton->setSelectedImageFile("m_b_s2.png");
        }
        scenes::stopMusic();
    }
}

void StageSelect::pressHelpBtn(Ref*) {
    if (!buttonsEnabled) return;
    scenes::playEffect("click2.mp3");
    // Closed until the page has faded in and rested, one second in all, so that a quick second tap
    // cannot open another overlay or turn the page early.
    buttonsEnabled = false;
    pulse(helpButton, 1.3f, 0.2);

    const Size win = Director::getInstance()->getWinSize();
    const float w = win.width, h = win.height;
    const Vec2 centre(w / 2, h / 2);
    LayerColor* overlay = LayerColor::create(Color4B{0, 0, 0, 150});
    if (!overlay) {
        buttonsEnabled = true;
        return;
    }
    addChild(overlay, 100, stage_select::kHelpOverlayTag);

    helpPageSprite = scenes::makeSprite("help_1.png");
    helpPageSprite->setPosition(centre);
    helpPageSprite->setOpacity(0);
    overlay->addChild(helpPageSprite, 0);

    // The visible page is a plain sprite; this menu item of the same picture lies over it at
    // opacity 0 and does nothing but catch the tap.
    MenuItemImage* page = MenuItemImage::create("help_1.png", "help_1.png", [this](Ref* s) { show_helpPage(s); });
    if (Menu* m = Menu::create(page)) {
        m->setPosition(centre);
        m->setOpacity(0);
        overlay->addChild(m, 5);
    }

    helpPageLabel = Label::createWithSystemFont("1 / 5", "Verdana-Bold", 20);
    if (helpPageLabel) {
        helpPageLabel->setPosition(w / 2 + 220, h / 2 + 340);
        helpPageLabel->setOpacity(0);
        overlay->addChild(helpPageLabel, 6);
        helpPageLabel->runAction(FadeIn::create(0.5));
    }
    helpPageSprite->runAction(Sequence::create(FadeIn::create(0.5), DelayTime::create(0.5),
                                               CallFunc::create([this] { buttonsEnabled = true; })));
    // Counts pages from 0, so it is one less than the number in the label.
    helpPage = 0;
}

void StageSelect::show_helpPage(Ref*) {
    if (!buttonsEnabled || !helpPageSprite) return;
    scenes::playEffect("click2.mp3");
    buttonsEnabled = false;
    // Pages 0 to 3 lead to the next one and page 4 closes the help. From 0 the next picture is
    // help_2.png with the label "2 / 5"; from 3 it is help_5.png.
    const int k = helpPage;
    if (k < 4) {
        const std::string picture = "help_" + std::to_string(k + 2) + ".png";
        const std::string text = std::to_string(k + 2) + " / 5";
        // The picture is exchanged while the sprite is fully faded out, so the change is not seen.
        // The page number and the gate follow after the fade in, 0.6 s after the tap.
        helpPageSprite->runAction(Sequence::create(
            FadeOut::create(0.3), CallFunc::create([this, picture] { helpPageSprite->setTexture(picture); }),
            FadeIn::create(0.3), CallFunc::create([this, k] {
                helpPage = k + 1;
                buttonsEnabled = true;
            })));
        if (helpPageLabel)
            helpPageLabel->runAction(Sequence::create(FadeOut::create(0.3), CallFunc::create([this, text] {
                                                          helpPageLabel->setString(text);
                                                      }),
                                                      FadeIn::create(0.3)));
        return;
    }
    helpPageSprite->runAction(Sequence::create(FadeOut::create(0.5), DelayTime::create(0.2), CallFunc::create([this] {
                                                   // Both pointers refer to children of the overlay and
                                                   // are cleared before it is removed; the test at the
                                                   // top of this method relies on null meaning that no
                                                   // help is open.
                                                   helpPageSprite = nullptr;
                                                   helpPageLabel = nullptr;
                                                   removeChildByTag(stage_select::kHelpOverlayTag);
                                                   helpPage = 0;
                                                   buttonsEnabled = true;
                                               })));
    if (helpPageLabel) helpPageLabel->runAction(FadeOut::create(0.3));
}

void StageSelect::pressHomeBtn(Ref*) {
    if (!buttonsEnabled) return;
    // touchEnabled can stay open here, because touchEndList asks for both gates.
    buttonsEnabled = false;
    pulse(homeButton, 1.3f, 0.2);
    scenes::playEffect("click2.mp3");
    scenes::removeTextures(stage_select::textureList());
    // Tells the next stage select to open at the top of the stair; setStageList reads and clears
    // it.
    store()->saveLastPlayedStageNumber(1, "r_home");
    runAction(Sequence::create(DelayTime::create(0.3), CallFunc::create([this] {
                                   scenes::stopMusic();
                                   if (Scene* next = TitleScene::createScene()) leaveTo(next, 0.6f);
                               })));
}

void StageSelect::jigsawPushed(Ref*) {
    if (!buttonsEnabled || !touchEnabled) return;
    scenes::playEffect("click2.mp3");
    touchEnabled = false;
    buttonsEnabled = false;
    pulse(galleryButton, 1.2f, 0.2);
    // Pushed: the stair stays underneath as it is, and the gallery's back
    // button reopens the gates of whichever stage select is live then.
    runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create([this] {
                                   // The callback captures nothing and looks the screen up when it
                                   // runs, so it never holds a pointer to a screen that has been
                                   // destroyed.
                                   Scene* gallery = JigsawScene::scene([] {
                                       if (StageSelect* s = StageSelect::sharedScene()) {
                                           s->touchEnabled = true;
                                           s->buttonsEnabled = true;
                                       }
                                   });
                                   // A gallery that cannot be built and a fade that cannot be
                                   // created end the same way: the gates reopen and the stair
                                   // stays usable.
                                   if (auto* fade = gallery ? TransitionFade::create(1.0f, gallery) : nullptr) {
                                       Director::getInstance()->pushScene(fade);
                                       return;
                                   }
                                   ENGINE_LOGW("stair", "the card gallery cannot be built; staying on the stair");
                                   touchEnabled = true;
                                   buttonsEnabled = true;
                               })));
}

void StageSelect::pressedYesBtn(Ref*) { Director::getInstance()->end(); }

void StageSelect::pressedNoBtn(Ref*) {
    scenes::playEffect("cancel4.mp3");
    removeChildByTag(quit_dialog::kQuitDialogTag);
    // Back to 0, so the back key can start a new request.
    quitPending = 0;
    quitConfirmed = false;
}

void StageSelect::pushed_NULL(Ref*) {}

// --- back key and host answers ----------------------------------------------------

void StageSelect::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back || quitPending != 0) return;
    // Set before the host is asked, because endGame drops any answer that arrives while no request
    // is open. It also blocks further back presses until the request is cancelled.
    quitPending = 1;
    NativeManager::EndGame(host_callbacks::kStageSelectScreen);
}

// As on the title: a confirmation counts only while the back key's request
// is open.
void StageSelect::endGame() {
    if (quitPending != 1) {
        ENGINE_LOGW("stair", "quit confirmed with no quit request pending; ignored");
        return;
    }
    // The dialog is not opened here: endGameUpdate picks the flag up within about half a second.
    quitConfirmed = true;
}

void StageSelect::endGameCannel() {
    quitPending = 0;
    quitConfirmed = false;
}

void StageSelect::endGameUpdate(float) {
    if (!quitConfirmed) return;
    // Cleared at once so that a confirmation opens one dialog. quitPending stays at 1 while the
    // dialog is up and returns to 0 with the No button or a cancel from the host.
    quitConfirmed = false;
    if (quitPending != 1) return;
    quit_dialog::show(this, stage_select::kQuitDialogZ,
                      {[this](Ref* s) { pressedYesBtn(s); }, [this](Ref* s) { pressedNoBtn(s); },
                       [this](Ref* s) { pushed_NULL(s); }});
}

void StageSelect::musicStart(float) { scenes::playMusic(kMusic); }

// --- drift ------------------------------------------------------------------------

void StageSelect::update(float) {
    // The steps are per frame and take no account of the elapsed time: 0.5 is 30 units a second at
    // 60 frames. The first row moves two and a half times as fast as the second.
    drift(driftRowA, 0.5f);
    drift(driftRowB, 0.2f);
}

void StageSelect::drift(std::array<Sprite*, 3>& row, float step) {
    // A row with a missing tile stands still as a whole, since the height is read from the first
    // tile and wrapping works on all three.
    for (Sprite* s : row)
        if (!s) return;
    const float y = row[0]->getPositionY();
    for (Sprite* s : row) {
        s->setPositionX(s->getPositionX() - step);
        s->setPositionY(y);
    }
    // Wrapping waits until the three tiles have all moved, so it sees them with their spacing
    // intact.
    scenes::wrapTileRow(row);
}
