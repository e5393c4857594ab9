// Set-ups of rooms 41 and 42.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms41to42() { return {}; }

}  // namespace play
