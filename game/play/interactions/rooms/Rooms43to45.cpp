// Scripts of rooms 43 to 45.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts43to45() { return {}; }

}  // namespace play
