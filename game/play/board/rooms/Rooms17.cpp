// Set-up of room 17.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms17() { return {}; }

}  // namespace play
