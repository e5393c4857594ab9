// Set-ups of rooms 21 and 22.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms21to22() { return {}; }

}  // namespace play
