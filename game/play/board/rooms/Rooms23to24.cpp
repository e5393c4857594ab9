// Set-ups of rooms 23 and 24.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms23to24() { return {}; }

}  // namespace play
