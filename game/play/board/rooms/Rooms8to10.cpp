// Set-ups of rooms 8 to 10.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms8to10() { return {}; }

}  // namespace play
