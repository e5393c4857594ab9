// Scripts of rooms 5 to 7.

#include "play/interactions/RoomScripts.h"

namespace play {

std::vector<RoomScript> scripts5to7() { return {}; }

}  // namespace play
