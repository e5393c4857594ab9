// Scripts of rooms 41 to 42.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts41to42() { return {}; }

}  // namespace play
