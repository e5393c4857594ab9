// Scripts of rooms 25 to 39. Rooms 30, 31, 32, 35, 37 and 38 have no block:
// their releases only reach the shared tail.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts25to39() {
    std::vector<RoomScript> out;
    for (int room : {30, 31, 32, 35, 37, 38}) {
        RoomScript r;
        r.room = room;
        r.hasBlock = false;
        out.push_back(r);
    }
    return out;
}

}  // namespace play
