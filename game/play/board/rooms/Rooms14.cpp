// Set-up of room 14.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms14() { return {}; }

}  // namespace play
