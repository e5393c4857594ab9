// Set-ups of rooms 0 to 4.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms0to4() { return {}; }

}  // namespace play
