/*
 * Maps a room number to a hint level, then formats names from it: the file and picture builders
 * both go through hintLevel, while hintKey joins the raw numbers.
 */
#include "play/items/HintTable.h"

#include <cstdio>

namespace play {

int hintLevel(int room) {
    if (room >= 0 && room <= 11) return room + 1;
    switch (room) {
        case 12: case 13: return 14;
        case 14: return 15;
        case 15: return 13;
        case 16: return 17;
        case 17: return 18;
        case 18: return 19;
        case 19: case 20: return 20;
        case 21: case 22: case 23: case 24: return 16;
        case 41: case 42: return 22;
        case 43: case 44: case 45: return 23;
        default: break;
    }
    if (room >= 25 && room <= 39) return 21;
    // Room 40 ends here, like negative rooms and those above 45, and both name builders turn the 0
    // into an empty string.
    return 0;
}

std::string hintFile(int room, int hint) {
    const int level = hintLevel(room);
    if (level == 0 || hint < 1 || hint > 3) return {};
    char name[32];
    std::snprintf(name, sizeof name, "hint_%02d_%d.plist", level, hint);
    return name;
}

std::string hintTitlePicture(int room, int hint) {
    const int level = hintLevel(room);
    if (level == 0 || hint < 1 || hint > 3) return {};
    static constexpr char kLetters[] = {'a', 'b', 's'};
    // Hint numbers start at 1 and the letters at index 0: room 15 with hint 2 gives h_g_13b.png.
    return "h_g_" + std::to_string(level) + kLetters[hint - 1] + ".png";
}

std::string hintKey(int room, int hint) { return std::to_string(room) + std::to_string(hint); }

}  // namespace play
