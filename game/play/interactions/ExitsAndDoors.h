#pragma once
// The cells that lead out of a room, as tables: exits start the clear,
// doors take the heroine into a neighbouring room of the stage.

#include <string>
#include <vector>

class BirdClass;
class GamePlayScene;

namespace play {

struct ExitRule {
    int room, x, y;
    bool needsOpen;     // exitOpen must be 1
    bool closesExit;    // exitOpen := 2 first (rooms whose move puzzle must stop)
    bool clearsCarry;   // carried items and entry number cleared first
};

inline constexpr int kEntryUnchanged = -1;

struct DoorCell {
    int x, y;
    int entry;  // written to "stage_move_bool"; kEntryUnchanged writes nothing
};

struct DoorRule {
    int room;
    std::vector<DoorCell> cells;
    int destination;
    std::vector<std::string> textures;  // removed from the texture cache
    bool needsMoved = true;             // the drag must have changed cell
    bool needsOpen = false;             // exitOpen must be 1
    const char* sound = "step03.wav";
};

const std::vector<ExitRule>& exitRules();
const std::vector<DoorRule>& doorRules();
const ExitRule* exitAt(int room, int x, int y);
// The door of a cell, and its entry number through `entry`.
const DoorRule* doorAt(int room, int x, int y, int* entry = nullptr);

// A way out of a room that a script takes (not a door cell): the room it
// leads to and the entry number stored on the way (kEntryUnchanged: none).
struct PassageRule {
    int room;
    int destination;
    int entry;
};
const std::vector<PassageRule>& passageRules();

// The pictures the build of `room` asks for when `scene` is left for it with
// entry number `entry` (kEntryUnchanged: as stored) and its item bar as it
// stands: what a door or passage of that scene decodes ahead.
std::vector<std::string> picturesOnTheWayTo(const GamePlayScene& scene, int room, int entry);
// Starts decoding what the builds behind the scene's doors and passages ask
// for, with the keys as they stand, so that leaving builds from decoded
// pictures, then the room's close-ups; lets go of what was decoded ahead for
// anything else. Run as the scene is built and again whenever it stores a key.
void decodeDoorsAhead(const GamePlayScene& scene);

// The tests of the drag end, with the heroine on her new cell.
void exitAndDoorTests(GamePlayScene& scene, BirdClass& heroine);

}  // namespace play
