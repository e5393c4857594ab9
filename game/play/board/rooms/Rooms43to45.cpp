// Set-ups of rooms 43 to 45.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms43to45() { return {}; }

}  // namespace play
