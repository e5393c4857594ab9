#pragma once
// The stage select: a tall map with a stair of 28 places (23 stage steps and
// five story-event marks) unlocked by the stored progress, scrolled by
// vertical drags; a tap on a step opens the stage's first room. Four buttons
// ride on the map (sound, help, home, gallery). Every visit resets the stored
// keys that only live inside one stage.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "platform/HostCallbacks.h"

class StageSelect;

namespace stage_select {

inline constexpr int kPlaceCount = 28;
inline constexpr int kStepCount = 23;
inline constexpr int kFirstEventTag = 24;
inline constexpr int kOpeningSpotTag = 999;
inline constexpr int kHelpOverlayTag = 105;
inline constexpr int kQuitDialogZ = 999;
inline constexpr int kPlaceZ = 10;
inline constexpr float kHiddenX = 1000;  // a hidden place stands at W + this
inline constexpr float kDimmedOpacity = 75;
inline constexpr float kTapSlop = 10;    // a touch that ends closer than this is a tap

// One place of the stair, in play order.
struct Place {
    int tag;              // 1 to 23 a stage step, 24 to 28 story event tag - 24
    const char* picture;
    float dx;             // centre x minus W/2
    float depth;          // centre below the map's top edge
    int shownFrom;        // shown once "latestStage" is at least this
};
const std::array<Place, kPlaceCount>& places();

// Offsets by "latestStage" (or by a place number minus one): where the map
// top opens above the screen's top, the highest map top a drag may reach,
// and how far the progress marker and the lower buttons sit down the map.
int startOffset(int n);
int scrollLimit(int n);
int progressOffset(int n);

// The room a stage step opens (-1 for an event mark or no such tag), and
// the story event of a mark (-1 for a step).
int roomOfTag(int tag);
int eventOfTag(int tag);

// A touch ending strictly within 10 points of its start on both axes.
bool isTap(const engine::Vec2& start, const engine::Vec2& end);
// The hit box of a place or the opening spot centred at `centre`: 50 to the
// left, 60 to the right, 60 below and 70 above.
bool inHitBox(const engine::Vec2& centre, const engine::Vec2& p);

// The stored keys a visit sets, in order, with the values they get.
struct StoredValue {
    std::string key;
    int value;
};
const std::vector<StoredValue>& resetList();

// Pictures dropped from the texture cache when the screen is left.
const std::vector<std::string>& textureList();

}  // namespace stage_select

// The stair's touch layer, under everything else: a touch that comes down
// starts a drag or a tap, its moves scroll, its end runs the tap test. One
// finger at a time.
class StageSelectLayer : public engine::Layer {
public:
    static StageSelectLayer* create(StageSelect* owner);
    bool init() override;

    engine::Vec2 lastTouch;
    int activeTouch = -1;

private:
    explicit StageSelectLayer(StageSelect* owner) : owner_(owner) {}
    StageSelect* owner_ = nullptr;
};

class StageSelect : public engine::Layer, public host_callbacks::QuitAnswerReceiver {
public:
    static engine::Scene* createScene();
    static StageSelect* create();
    // The live stage select, or null while none lives.
    static StageSelect* sharedScene();
    // The pictures the stair shows when it opens, for the stored progress.
    static std::vector<std::string> openingPictures();

    ~StageSelect() override;
    bool init() override;
    void update(float dt) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // Host answers (screen 2).
    void endGame() override;
    void endGameCannel() override;

    // The stair.
    void setStageList();
    void touchStageList(const engine::Vec2& point);
    void moveList(const engine::Vec2& point);
    void touchEndList(const engine::Vec2& point);
    void gameStartPushed(engine::Sprite* place);
    void gameStartPushed_01();
    void gameStartPushed_OP(engine::Sprite* spot);
    void gameStartPushed_OP_01();

    // Buttons.
    void sound_on_off(engine::Ref* sender);
    void pressHelpBtn(engine::Ref* sender);
    void show_helpPage(engine::Ref* sender);
    void pressHomeBtn(engine::Ref* sender);
    void jigsawPushed(engine::Ref* sender);
    void pressedYesBtn(engine::Ref* sender);
    void pressedNoBtn(engine::Ref* sender);
    void pushed_NULL(engine::Ref* sender);

    // Timed steps.
    void endGameUpdate(float dt);
    void musicStart(float dt);

    // The map's top edge in screen points.
    float mapTop() const;

    // State, read by tests and tools.
    bool buttonsEnabled = false;
    bool touchEnabled = false;
    int quitPending = 0;
    bool quitConfirmed = false;
    int tappedTag = 0;
    int listButtonState = 0;
    int latestStageCopy = 0;
    int helpPage = 0;
    engine::Vec2 touchStartPos;
    engine::Vec2 grabOffset;
    StageSelectLayer* touchLayer = nullptr;
    engine::Sprite* stairMap = nullptr;
    std::array<engine::Sprite*, stage_select::kPlaceCount> placeSprites{};  // element tag - 1
    engine::Sprite* openingSpot = nullptr;
    std::array<engine::Sprite*, 3> driftRowA{};
    std::array<engine::Sprite*, 3> driftRowB{};
    engine::Sprite* progressPicture = nullptr;
    engine::MenuItemImage* soundButton = nullptr;
    engine::MenuItemImage* helpButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* galleryButton = nullptr;
    engine::Sprite* helpPageSprite = nullptr;
    engine::Label* helpPageLabel = nullptr;

private:
    StageSelect() = default;
    static StageSelect* stageSelectInstance;

    void buildMap();
    void buildButtons();
    void resetVisitKeys();
    void drift(std::array<engine::Sprite*, 3>& row, float step);
    void leaveTo(engine::Scene* next, float fadeSeconds);
    static void pulse(engine::Node* node, float scale, double seconds);
};
