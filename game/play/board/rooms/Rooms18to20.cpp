// Set-ups of rooms 18 to 20.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms18to20() { return {}; }

}  // namespace play
