// Scripts of rooms 23 to 24.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts23to24() { return {}; }

}  // namespace play
