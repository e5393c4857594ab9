// Scripts of rooms 11 to 13.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts11to13() { return {}; }

}  // namespace play
