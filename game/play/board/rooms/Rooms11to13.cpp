// Set-ups of rooms 11 to 13.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms11to13() { return {}; }

}  // namespace play
