#pragma once
// The small operations every room script is made of: the close-up overlay,
// turning the heroine towards what she touched, sounds, using up and giving
// items, the collectible, timed steps that hold the board gate, the lock and
// switch panels, and the room changes of doors and passages.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "engine/core/Types.h"

class BirdClass;
class GamePlayScene;

namespace play {

enum class TapEnd;

// --- the heroine ---------------------------------------------------------------

// An animation family of the heroine: the member for each side.
struct Family {
    void (BirdClass::*up)();
    void (BirdClass::*left)();
    void (BirdClass::*down)();
    void (BirdClass::*right)();
};
extern const Family kIdle, kSquat, kHand, kWater, kPickaxe, kKama, kPush;

// The heroine's picture position (her sprite's corner), or (0, 0).
engine::Vec2 heroinePosition(GamePlayScene& scene);
// She reaches up, or looks up; nothing without her.
void reachUp(BirdClass* hero);
void faceUp(BirdClass* hero);
// A point given from the window's centre.
engine::Vec2 fromCentre(const GamePlayScene& scene, float dx, float dy);
// Turns her towards the touched side (touchDirection): up and down play
// those members; right plays the left member mirrored, left the right
// member unmirrored. False, doing nothing, when touchDirection names no
// side.
bool turnHeroine(GamePlayScene& scene, const Family& family);

// --- room pictures and taps ---------------------------------------------------

// The room's picture in roomSprites[k]; null when there is none or k is no
// slot. The others do nothing then.
engine::Sprite* slot(GamePlayScene& scene, int k);
void setOpacity(GamePlayScene& scene, int k, std::uint8_t opacity);
// Opacity 0.
void hide(GamePlayScene& scene, int k);
void setPicture(GamePlayScene& scene, int k, const char* file);
// Another picture, at full opacity.
void showPicture(GamePlayScene& scene, int k, const char* file);
// The ladder spot and the cart belong to the shared tail, not to a room.
bool forTheTail(int touchKind);
// A barrier with its lock, state in stageState[stateSlot]: item 101 opens
// the lock (picture `lockPicture` hidden, and the tap ends there), the next
// tap breaks the barrier (`barrierPicture` hidden) and opens the exit.
TapEnd barrier(GamePlayScene& scene, int stateSlot, int lockPicture, int barrierPicture);

// --- close-ups -----------------------------------------------------------------

// The tap on a close-up picture: nothing, the use action, or a mechanism.
using CloseUpTap = std::function<void()>;
// Shows `picture` centred on `point` over the board (z 100, tag 5000). The
// picture's button takes taps on it; `tap` empty means they do nothing.
engine::LayerColor* openCloseUp(GamePlayScene& scene, const std::string& picture, engine::Vec2 point,
                                CloseUpTap tap = {});
// As openCloseUp, a tap on the picture runs the use action.
engine::LayerColor* openCloseUpForItem(GamePlayScene& scene, const std::string& picture, engine::Vec2 point);
bool closeUpOpen(const GamePlayScene& scene);
// Removes an open close-up; false when none was open.
bool dismissCloseUp(GamePlayScene& scene);
// A picture on a close-up at `point` that cycles through `frames` every
// `delay` seconds for as long as the close-up lives.
engine::Sprite* addLoopingPicture(engine::LayerColor* overlay, const std::vector<std::string>& frames, double delay,
                                  engine::Vec2 point, int z = 0);

// --- items and sounds ------------------------------------------------------------

// Plays an effect under the sound switch; the effect's id, or 0.
unsigned sound(GamePlayScene& scene, const std::string& file);
bool selected(const GamePlayScene& scene, int itemId);
// The selected item is used up: icon removed, bar laid out again, nothing
// selected.
void useUpSelected(GamePlayScene& scene);
// A tool not used up: only its selection is cleared.
void clearSelection(GamePlayScene& scene);
// The item rises from the heroine and joins the bar.
void giveItem(GamePlayScene& scene, int itemId);
void giveItemAt(GamePlayScene& scene, engine::Vec2 position, int itemId);

// A room's hidden collectible taken: the mark rises from `start` to `rise`,
// grows to `scale` and fades; the box lights up and `key` := 1.
struct Collectible {
    engine::Vec2 start;
    engine::Vec2 rise;
    float scale = 2;
    int z = 101;
    const char* key = nullptr;
};
void collectible(GamePlayScene& scene, const Collectible& c);
// A puff of smoke at `at` (a rock broken) that removes itself when done.
void smokePuff(GamePlayScene& scene, engine::Vec2 at, int z);

// --- timed steps ------------------------------------------------------------------

engine::FiniteTimeAction* wait(double seconds);
engine::FiniteTimeAction* step(std::function<void()> fn);
// Runs the steps in sequence on the play scene.
void runSteps(GamePlayScene& scene, std::vector<engine::FiniteTimeAction*> steps);
// As runSteps, with the board gate closed from now until a last step opens
// it again.
void runLocked(GamePlayScene& scene, std::vector<engine::FiniteTimeAction*> steps);

// --- lock and switch panels ---------------------------------------------------------

// A panel of buttons on a close-up: button k (from 0) shows cell
// `firstCell + k` of panelCells and calls `pushed(scene, k + 1)`.
struct Panel {
    int buttons = 3;
    int firstCell = 0;
    // Digits on the buttons: "%d" in the file is the cell's value (a lock's
    // digits 0 to 9, a switch's 0 or 1).
    const char* valuePictures = nullptr;
    // Digits apart: every button shows this picture; the values are sprites
    // in digitSprites at `digitPoints`, under `mask` at `maskPoint`.
    const char* buttonPicture = nullptr;
    const char* digitPictures = nullptr;
    std::vector<engine::Vec2> digitPoints;
    const char* mask = nullptr;
    engine::Vec2 maskPoint;
    float spacing = 14;
    engine::Vec2 menuPoint;
    void (*pushed)(GamePlayScene& scene, int button) = nullptr;
    // Digits apart: the buttons' pressed picture (else buttonPicture).
    const char* buttonSelectedPicture = nullptr;
};
// Adds the panel's buttons (panelButtons, panelMenu) and digits to a
// close-up overlay.
void addPanel(GamePlayScene& scene, engine::LayerColor* overlay, const Panel& panel);
// The file of a value in a "%d" pattern.
std::string valuePicture(const char* pattern, int value);
// Shows a panel cell's value again on its button or digit sprite.
void showPanelCell(GamePlayScene& scene, const Panel& panel, int button);
// One press of panel button `button` (1 to 9): only while the board gate is
// open; plays `click`, steps the button's cell to the next of `values`
// states (a dial 10: 0 to 9 and back; a two-state switch 2, from `lowest`)
// and shows it. False when the gate was shut.
bool pressPanelCell(GamePlayScene& scene, const Panel& panel, int button, const char* click, int values = 10,
                    int lowest = 0);
// Whether panelCells from `firstCell` hold `solution`.
bool panelMatches(const GamePlayScene& scene, int firstCell, const std::vector<int>& solution);
// An opened lock: its click, the board gate shut, the lock picture in slot
// `lockSlot` slides down and fades out, and 0.3 s later the close-up goes,
// stageState[stateIndex] := 1 and the gate opens again.
void slideLockOut(GamePlayScene& scene, int lockSlot, int stateIndex);
// A solved panel: its sound, the board gate shut, and 0.3 s later the
// close-up removed, `then` run and the gate open again.
void solvePanel(GamePlayScene& scene, const char* solvedSound, std::function<void()> then);

// --- room changes ---------------------------------------------------------------------

// All six carried-item keys := 1, then the held items in bar order.
void storeCarriedItems(GamePlayScene& scene);
// All six carried-item keys := 1.
void clearCarriedItems();
void storeEntryNumber(int entry);
// Stops the per-frame update and fades in 1.0 s to `room`.
void goToRoom(GamePlayScene& scene, int room);
// The last step of a passage taken on a tap: the room change, then the
// board gate open again (the first step removes an open close-up when
// `closeUpFirst`).
engine::FiniteTimeAction* passageStep(GamePlayScene& scene, int room, bool closeUpFirst = false);
// The music steps down 0.8, 0.6, 0.4, 0.2, waiting `first` seconds before
// the first step and `each` before the others, then stops at volume 1.0.
void musicFadeOut(GamePlayScene& scene, double first, double each);

}  // namespace play
