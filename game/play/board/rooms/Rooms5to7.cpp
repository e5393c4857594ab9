// Set-ups of rooms 5 to 7.

#include "play/board/RoomSetup.h"

namespace play {

std::vector<RoomSetup> rooms5to7() { return {}; }

}  // namespace play
