#pragma once
// The room scripts as data: one entry per room index saying what the
// touch-release handler and the drag end do for that room. The entries live
// in rooms/, one file per group of rooms.

#include <vector>

class BirdClass;
class GamePlayScene;

namespace play {

// What the handler does after a room's tap case has reacted.
enum class TapEnd {
    GoOn,        // on to the ladder spot, the cart and the drag end
    EndHandler,  // nothing more for this release
};

struct RoomScript {
    int room = 0;
    // A room without a block goes straight to the shared tail.
    bool hasBlock = true;
    // Any released board touch first closes an open close-up (all rooms but
    // 1, 2 and 3, whose scripts handle their close-ups themselves).
    bool dismissesCloseUp = true;
    // The room's tap cases by touchKind; null while the room has none.
    TapEnd (*taps)(GamePlayScene& scene, BirdClass* heroine) = nullptr;
    // Drag end: a counted move of any piece (before the grid update).
    void (*moved)(GamePlayScene& scene) = nullptr;
    // Drag end: every finished drag, after counting (room 18's move limit).
    void (*counted)(GamePlayScene& scene) = nullptr;
    // Drag end: the heroine reached her new cell (grid already updated).
    void (*landed)(GamePlayScene& scene, BirdClass& heroine) = nullptr;
    // Drag end: a block reached its new cell (grid already updated).
    void (*blockLanded)(GamePlayScene& scene, BirdClass& block) = nullptr;
    // Drag end: after the exits and doors, every drag of the heroine.
    void (*afterMove)(GamePlayScene& scene, BirdClass& heroine) = nullptr;
    // The use action of the room's close-ups (button_pushed_item), after its
    // gate and the close-up's removal; null while the room has none.
    void (*useAction)(GamePlayScene& scene) = nullptr;
};

// The entry of a room; a room index with nothing (40, or outside 0 to 45)
// gets an entry without a block.
const RoomScript& roomScript(int room);

// The group files under rooms/.
std::vector<RoomScript> scripts0to4();
std::vector<RoomScript> scripts5to7();
std::vector<RoomScript> scripts8to10();
std::vector<RoomScript> scripts11to13();
std::vector<RoomScript> scripts14();
std::vector<RoomScript> scripts15to16();
std::vector<RoomScript> scripts17();
std::vector<RoomScript> scripts18to20();
std::vector<RoomScript> scripts21to22();
std::vector<RoomScript> scripts23to24();
std::vector<RoomScript> scripts25to39();
std::vector<RoomScript> scripts41to42();
std::vector<RoomScript> scripts43to45();

}  // namespace play
