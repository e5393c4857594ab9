// Scripts of rooms 14.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts14() { return {}; }

}  // namespace play
