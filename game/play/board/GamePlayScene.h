#pragma once
// The play screen of one room visit. Every room is played in a fresh
// instance; the members below are the whole state of the visit and are read
// and written by the board, the room scripts, the item bar, the panels, the
// hints and the stage flow. Per-room behaviour comes from the room table
// (RoomTable.h) and small per-room files, not from this class.
//
// Every member starts at 0, false or null. Node pointers are plain
// references to children of the scene, never retained.

#include <array>
#include <cstdint>
#include <string>

#include "common/DialogueLines.h"
#include "engine/core/Event.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/services/Value.h"
#include "platform/HostCallbacks.h"

class BirdClass;
class GamePlayLayer;
namespace board {
struct StoredLadder;
}
class ItemClass;
class LabelAttributedBMFont;

// The current room index: 0 to 45, 40 names no room.
using GameModeTag = int;

namespace play {

// Node tags of the play scene.
inline constexpr int kPlayerTag = 98064;
inline constexpr int kCloseUpTag = 5000;
inline constexpr int kQuitDialogTag = 7000;
inline constexpr int kItemZoomTag = 205;
inline constexpr int kHintLayerTag = 605;
inline constexpr int kLabelTag = 500;

// The pending step of room 8's lift shake (an action of the play scene).
inline constexpr int kLiftShakeStepTag = 620;

// Piece kinds (the tag of a piece's picture).
inline constexpr int kSquareBlockTag = 0;
inline constexpr int kWideBlockTag = 1;
inline constexpr int kTallBlockTag = 2;
inline constexpr int kZeroBlockTag = 95;
inline constexpr int kLadderSpotTag = 120;
inline constexpr int kCartTag = 121;

// Interaction codes with names of their own.
inline constexpr int kHoldTouchKind = 16;
inline constexpr int kLadderTouchKind = 120;
inline constexpr int kCartTouchKind = 121;

// Z-orders.
inline constexpr int kTouchLayerZ = -5;
inline constexpr int kFrameBackZ = 0;
inline constexpr int kRoomTitleZ = 25;
inline constexpr int kCollectionBoxZ = 26;
inline constexpr int kCollectionMarkZ = 27;
inline constexpr int kFrameFrontZ = 45;
inline constexpr int kIntroCoverZ = 46;
inline constexpr int kIntroLabelZ = 47;
inline constexpr int kPickupZ = 80;
inline constexpr int kCloseUpZ = 100;
inline constexpr int kItemZoomZ = 101;
inline constexpr int kHudZ = 105;
inline constexpr int kHeldItemZ = 106;
inline constexpr int kHintWindowZ = 110;
inline constexpr int kQuitDialogZ = 999;

inline constexpr int kMaxHeldItems = 6;
inline constexpr int kGridSize = 9;

// Element 9 * x + y of a 9 x 9 grid.
inline constexpr int cell(int x, int y) { return kGridSize * x + y; }

}  // namespace play

class GamePlayScene : public engine::Layer, public host_callbacks::PlaySceneReceiver {
public:
    // --- opening a room -----------------------------------------------------
    static GameModeTag getGameModeTag();
    // Asks for the room's entry ad, stores the room index and returns a new
    // scene holding a new play scene of that room; null (with a log line) for
    // an index that names no room.
    static engine::Scene* sceneWithGameModeTag(GameModeTag room);
    static GamePlayScene* create();
    // The live play scene, or null while none lives.
    static GamePlayScene* sharedScene();

    ~GamePlayScene() override;
    bool init() override;
    void update(float dt) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    // --- set-up and room start --------------------------------------------
    void initGameSceneLayer();
    void gameStart();
    void musicStart();
    void readPlist();
    // Clears ladderGrid and applies the room's fixed cell presets.
    void initCollisionArray();
    // The room file's entries become pieces and grid cells; the heroine
    // starts on the cell of her entrance.
    void initBirdBlock();
    void touchBool();
    void buttonPushedBool();
    void pushed_NULL();

    // --- touches ------------------------------------------------------------
    // Classifies a touch-down; false when the board refuses it (shut, an
    // item shown enlarged, or the clear started), which changes nothing.
    bool touchBlock(const engine::Vec2& point);
    int getPlayerDirection_2(const BirdClass* heroine, const BirdClass* piece) const;
    void moveBlock_X(const engine::Vec2& point);
    void moveBlock_Y(const engine::Vec2& point);
    void moveBlockCancel(const engine::Vec2& point);
    // The heroine's piece, or null when the room has none.
    BirdClass* heroine() const;
    // The first board piece of `kind`, or null. Pieces are looked up here,
    // never by node tag: item icons share their tags with the spots.
    BirdClass* findPiece(int kind) const;
    // A cell of collisionGrid; cells off the 9 x 9 grid read as blocked.
    int gridAt(int x, int y) const;
    // Writes a cell of collisionGrid; a cell off the grid is refused with a
    // log line.
    void setGridCell(int x, int y, int value);

    // --- end of a touch (play/interactions) -----------------------------------
    // The drag end: snap, count, landing sound, grid, then the heroine's
    // cell rules, exits and doors.
    void dragEnd();
    // The shared tail's ladder spot (touch kind 120) and cart (121).
    void ladderSpotTouched();
    void cartTouched();
    // Ladders: set the selected one up on the target cell, take one down.
    void setHasigo();
    void getHasigo();

    // --- back key and quit --------------------------------------------------
    void pressedYesBtn();
    void pressedNoBtn();
    void endGame() override;
    void endGameCannel() override;

    // --- host poller, rewards, stage flow ------------------------------------
    void rewardAdUpdate(float dt);
    void rewardAdCallback(int value) override;
    // The host's answer to the end-of-stage ad: runs the progress step once,
    // and only after this visit's clear asked for the ad.
    void intoStage() override;
    void gameClear();
    // The end of the clear: drops the textures, then the progress step (room
    // 0) or the end-of-stage ad request.
    void clear_Stage_Move();
    // Stores the progress of the cleared room and fades to the loading screen.
    void progressStep();
    void pressBackBtn();

    // --- item bar -----------------------------------------------------------
    void item_sort();
    void item_sort_effect(int first, int second);
    void item_sort_noEffect();
    void item_select_Reset();
    void item01_Selected();
    void item02_Selected();
    void item03_Selected();
    void item04_Selected();
    void item05_Selected();
    void item06_Selected();
    void itemSelected(int slot);
    void getItemEffect(const engine::Vec2& position, int itemId);
    void item_zoom();
    void stage09_diary();
    void stage16_diary();
    void useItemEffect(int unused);
    // Removes the selected item from the bar (it was used up).
    void consumeSelectedItem();
    // The id of the selected item, or 0 when no slot is selected.
    int selectedItemId() const;
    // Adds an icon of `itemId` at the end of the bar; false (with a sound
    // and a log line) when the bar is full.
    ItemClass* appendHeldItem(int itemId);
    // The last item of the bar just arrived: it pops in, the selection is
    // cleared unless an item is enlarged, and the arrival sound plays.
    void newItemArrived();

    // --- hint window, hint unlocking and pages ------------------------------
    void pressHelpBtn();
    void hint_yes();
    void onHelpBackBtnPressed();
    // Closes the window like the back button, without the pulse, the fade of
    // the title and the mascot, and the music.
    void hint_no();
    void onHelpPreviousPressed();
    void onHelpNextPressed();
    void hintBtnPushed_01();
    void hintBtnPushed_02();
    void hintBtnPushed_03();
    // hintKey := the stored key of hint n of this room.
    void unlockLevel(int n);
    void showRewardAd(int n);
    void resumeHit();
    void hintBtnPushedCallBack_01();
    void hintBtnPushedCallBack_02();
    void hintBtnPushedCallBack_03();
    void help_page_next();

    // --- tutorial and in-scene dialogue ----------------------------------------
    void startTutorial();
    void tutorialNextPage();
    // Shows a dialogue line file over the room; its end leads to the stage
    // select.
    void eventStart(const char* file);
    void backBtnPushed();

    // --- services later rooms build on --------------------------------------
    void button_pushed_item();
    // Panel button k of the open panel (its room's handler).
    void button_pushed_01();
    void button_pushed_02();
    void button_pushed_03();
    void button_pushed_04();
    void button_pushed_05();
    void button_pushed_06();
    void button_pushed_07();
    void button_pushed_08();
    void button_pushed_09();

    // --- per-room frame hooks (RoomTable) -----------------------------------
    void updateLiftShake();
    void updateLampHold();
    void updateScrollingStrips();

    // Plays an effect when the stored sound switch is on; the effect's id, or 0.
    unsigned playSound(const std::string& file);
    // Reads the stored integer (0 when absent) and stores one (flushed).
    static int storedInt(const char* key);
    static void storeInt(const char* key, int value);
    // The kinds of the pieces the board building makes from a room's file
    // (read quietly: the building reports what it skips).
    static std::vector<int> pieceKindsOf(int room);
    // Room 17: the lever's duct switch between fans 1 and 3 and fan 2.
    void stage17_dact();

    // Room 43's wind-up mechanisms: the key turned in close-up N shows its clue.
    void stage23_pushed01();
    void stage23_pushed02();
    void stage23_pushed03();
    void stage23_pushed04();
    // The normal ending in the last room: the flying figure, then the room slides away.
    void stage23_2_ending();
    void stage23_2_ending_2();
    // Room 14: a tap with the cloth on the dirty switch panel wipes it.
    void stage14_nunoCheck();
    // Room 14: the exit opens once the three wall torches burn together.
    void stage14_clearCheck();

    // Room 5's box and room 8's shaft key (close-up taps), room 8's lift buttons.
    void button_pushed_item_stage06();
    void button_pushed_item_stage09();
    void button_pushed_UP();
    void button_pushed_DOWN();

    // --- members (the visit's state) ------------------------------------------
    GamePlayLayer* gamePlayLayer = nullptr;
    std::string hintKey;
    engine::Size winSize;
    std::array<int, 81> collisionGrid{};
    engine::Sprite* introCover = nullptr;
    LabelAttributedBMFont* introLabel = nullptr;
    engine::Sprite* frameBack = nullptr;
    engine::Sprite* frameFront = nullptr;
    engine::Sprite* finaleCloseUp = nullptr;
    BirdClass* draggedPiece = nullptr;
    engine::Vec2 dragStartPos;
    engine::ValueVector stageBlockList;
    engine::RefVector<BirdClass> boardPieces;
    engine::RefVector<ItemClass> heldItems;
    int itemSelectState = 0;
    int touchKind = 0;
    int exitOpen = 0;
    std::array<int, 25> stageState{};
    int targetCellX = 0;
    int targetCellY = 0;
    std::array<int, 81> ladderGrid{};
    int touchDirection = 0;
    bool touchEnabled = false;
    bool buttonsEnabled = false;
    bool itemSlotsEnabled = false;
    engine::Vec2 touchStartPos;
    engine::Vec2 grabOffset;
    int dragAxis = 0;
    int lastDragX = 0;
    int lastDragY = 0;
    int playerFacing = 0;
    int ductSetup = 0;
    bool stepSoundArmed = false;
    unsigned stepSoundId = 0;
    int pendingItemId = 0;
    std::array<engine::MenuItemImage*, 6> itemSlotButtons{};
    engine::Menu* itemSlotMenu = nullptr;
    engine::MenuItemImage* backButton = nullptr;
    engine::MenuItemImage* helpButton = nullptr;
    engine::Menu* hudMenu = nullptr;
    engine::Sprite* collectionBox = nullptr;
    int clearStarted = 0;
    int touchEndState = 0;
    std::array<engine::Sprite*, 36> roomSprites{};
    engine::Sprite* collectionIndicator = nullptr;
    std::array<int, 2> ladderPlaced{};
    std::array<engine::Sprite*, 2> ladderSprites{};
    std::array<engine::Sprite*, 2> ladderBackSprites{};
    engine::MenuItemImage* panelExtraButton = nullptr;
    std::array<engine::MenuItemImage*, 9> panelButtons{};
    engine::MenuItemImage* liftUpButton = nullptr;
    engine::MenuItemImage* liftDownButton = nullptr;
    engine::Menu* panelMenu = nullptr;
    std::array<engine::Menu*, 3> panelRowMenus{};
    engine::Sprite* hintTitleSprite = nullptr;
    std::array<int, 9> panelCells{};
    std::array<int, 9> switchCells{};
    int melodyStep = 0;
    std::array<int, 3> dialDigits{};
    std::array<engine::Sprite*, 4> digitSprites{};
    engine::Label* roomTitleLabel = nullptr;
    float stageTimer = 0;
    float hintTimer = 0;
    int moveCount = 0;
    int lastDragMoved = 0;
    bool quitConfirmed = false;
    int roomCode = 0;
    int shownHint = 0;
    engine::Sprite* hintBackdrop = nullptr;
    engine::Menu* hintChoiceMenu = nullptr;
    int landingSoundState = 0;
    engine::Sprite* nextPageArrow = nullptr;
    std::array<engine::ParticleSystem*, 7> roomParticles{};
    engine::Sprite* zoomSprite = nullptr;
    engine::LayerColor* hintWindow = nullptr;
    engine::Sprite* hintHelperSprite = nullptr;
    engine::Sprite* nameBox = nullptr;
    engine::Sprite* portraitLeft = nullptr;
    engine::Sprite* portraitRight = nullptr;
    std::array<engine::MenuItemImage*, 3> hintButtons{};
    engine::MenuItemImage* hintBackButton = nullptr;
    int quitPending = 0;
    int hintPageIndex = 0;
    std::array<std::string, 10> hintTexts;
    int tutorialPage = 0;
    engine::Sprite* tutorialSprite = nullptr;
    engine::Sprite* tutorialHelpSprite = nullptr;
    engine::ValueVector textLines;
    std::array<int, 100> lineSpeakers{};
    std::array<int, 100> lineEffects{};
    int hintWindowOpen = 0;
    int rewardValue = 0;
    bool rewardPending = false;
    // The hint whose rewarded video the host was last asked for from the
    // open window and which it has not answered yet; 0 when none is. The
    // answer may name another hint.
    int askedHint = 0;
    LabelAttributedBMFont* eventLabel = nullptr;
    scenes::DialogueLines eventLines;
    scenes::SpeakerPlates eventPlates;

    // The scene is on its way out (back button, room change, ending): the
    // poller no longer reopens the HUD.
    bool leavingScene = false;
    bool decodeAheadDue = false;  // a key was stored: decodeDoorsAhead runs next frame
    // The clear's hand-over asked the host for the end-of-stage ad, and the
    // progress step has run (each at most once per visit).
    bool endAdRequested = false;
    bool progressDone = false;
    // Counts the text files read into `textLines`, so a timed step that
    // empties one text leaves a later one alone.
    int textLinesGeneration = 0;
    // The entry number this visit was entered with ("stage_move_bool").
    int entryNumber = 0;

    // The handler of the panel built last (its buttons call it with their
    // number); null while no panel was built.
    void (*openPanelPushed)(GamePlayScene& scene, int button) = nullptr;

    // Replaces `textLines` with a file's lines; returns the new generation.
    int loadTextLines(const engine::ValueVector& lines);

private:
    GamePlayScene() = default;
    static GamePlayScene* gamePlaySceneInstance;

    void buildFurniture();
    void buildIntro();
    void wallGrid();
    void showQuitDialog();
    // Hint window parts (HintWindow.cpp, HintPages.cpp).
    void chooseHint(int n);
    void showHintPages(int n);
    void closeHintWindow(bool withFlourish);
    // Removes the window at once and forgets every part of it.
    void removeHintWindow();
    // Whether the bar may be tapped at slot `slot` (1 to 6) right now.
    bool slotHasItem(int slot) const { return slot >= 1 && slot <= static_cast<int>(heldItems.size()); }
    void highlightSlot(int slot);
    void room9Hook();
    // Board building (BoardBuilding.cpp) and the ladders of room loading.
    void applyCellRules(int phase);
    void placeRoomLadders();
    // The cell a stored ladder stands on; false when its column key is 0 or
    // the stored cell is off the board (logged when `logBad`).
    bool storedLadderCell(const board::StoredLadder& ladder, int& x, int& y, bool logBad) const;
};
