// Set-ups of rooms 25 to 39.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms25to39() { return {}; }

}  // namespace play
