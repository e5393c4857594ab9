#pragma once
// What a room's loading puts into the play scene, as data: its pictures in
// their slots, its looping frame animations, its particle systems, the first
// values of its state, and a named hook for the few rules that read stored
// keys in ways the data cannot say. One file per group of rooms under
// rooms/ fills these in; applyRoomSetup reads them.

#include <functional>
#include <optional>
#include <vector>

class GamePlayScene;

namespace play {

// Where a picture or a particle system stands.
struct Place {
    enum class From {
        BoardCentre,  // the board's centre (W/2, H/2 + 93)
        Cell,         // the picture centre of board cell (x, y)
        Centre,       // (W/2 + x, H/2 + y)
    };
    From from = From::BoardCentre;
    float x = 0, y = 0;
};
inline constexpr Place boardCentre() { return {Place::From::BoardCentre, 0, 0}; }
inline constexpr Place cellAt(int x, int y) { return {Place::From::Cell, float(x), float(y)}; }
inline constexpr Place fromCentre(float dx, float dy) { return {Place::From::Centre, dx, dy}; }

// A stored key compared with a value.
// Reads a stored integer (0 when absent).
using KeyReader = std::function<int(const char* key)>;

struct KeyTest {
    enum class Op { NonZero, Zero, Equals, NotEquals };
    const char* key = nullptr;  // null: no test (never holds)
    Op op = Op::NonZero;
    int value = 0;
    bool holds() const;
    // With the keys as `read` gives them.
    bool holds(const KeyReader& read) const;
};
inline KeyTest keyNonZero(const char* key) { return {key, KeyTest::Op::NonZero, 0}; }
inline KeyTest keyZero(const char* key) { return {key, KeyTest::Op::Zero, 0}; }
inline KeyTest keyIs(const char* key, int v) { return {key, KeyTest::Op::Equals, v}; }
inline KeyTest keyIsNot(const char* key, int v) { return {key, KeyTest::Op::NotEquals, v}; }

struct Picture {
    int slot = 0;                  // roomSprites index, 0 to 35
    const char* file = nullptr;
    Place at;
    int z = 0;
    int opacity = 255;             // 0: hidden at loading
    KeyTest hiddenWhen{};          // opacity 0 when this holds
    const char* otherFile = nullptr;  // shown instead of `file` when `otherWhen` holds
    KeyTest otherWhen{};
};

// A frame animation repeating forever on a slot's sprite.
struct Loop {
    int slot = 0;
    std::vector<const char*> frames;
    double delay = 0.1;
    int tag = -1;                  // action tag, -1 none
};

struct Particles {
    int slot = 0;                  // roomParticles index, 0 to 6
    const char* file = nullptr;
    Place at;
    int z = 0;
    std::optional<float> life, lifeVar, angle, speed;  // emitter values set after the restart
};

struct RoomSetup {
    int room = 0;
    std::vector<Picture> pictures;
    std::vector<Loop> loops;
    std::vector<Particles> particles;
    std::vector<std::pair<int, int>> state;  // stageState index := value
    int ownedSlot = -1;                      // stageState index := owned (the collectible), -1 none
    // Rules that read stored keys beyond the fields above, and first values
    // of members other than stageState; run after everything else.
    void (*hook)(GamePlayScene&) = nullptr;
};

// The set-up of a room, or null when the room has none.
const RoomSetup* roomSetup(int room);
// Makes the pictures, loops and particles and sets the first state.
void applyRoomSetup(GamePlayScene& scene, const RoomSetup& setup);
// The point of a place with the window of `scene`.
struct Point {
    float x, y;
};
Point placePoint(const GamePlayScene& scene, const Place& place);

// The group files under rooms/; each returns the set-ups of its rooms.
std::vector<RoomSetup> rooms0to4();
std::vector<RoomSetup> rooms5to7();
std::vector<RoomSetup> rooms8to10();
std::vector<RoomSetup> rooms11to13();
std::vector<RoomSetup> rooms14();
std::vector<RoomSetup> rooms15to16();
std::vector<RoomSetup> rooms17();
std::vector<RoomSetup> rooms18to20();
std::vector<RoomSetup> rooms21to22();
std::vector<RoomSetup> rooms23to24();
std::vector<RoomSetup> rooms25to39();
std::vector<RoomSetup> rooms41to42();
std::vector<RoomSetup> rooms43to45();

}  // namespace play
