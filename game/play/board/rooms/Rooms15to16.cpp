// Set-ups of rooms 15 and 16.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms15to16() { return {}; }

}  // namespace play
