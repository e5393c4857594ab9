#pragma once
// Which hint files and title pictures a room shows, and the stored key of
// each of its three hints. Several rooms of a stage share one hint level;
// the stored unlock stays per room.

#include <string>

namespace play {

// The hint level of a room (1 to 23); 0 for an index that names no room.
int hintLevel(int room);
// "hint_LL_N.plist" of the room's level; empty without a level.
std::string hintFile(int room, int hint);
// "h_g_Lx.png", x = a, b or s for hints 1, 2 and 3; empty without a level.
std::string hintTitlePicture(int room, int hint);
// The room index in decimal followed by the hint number: room 12's hint 1
// is "121".
std::string hintKey(int room, int hint);

}  // namespace play
