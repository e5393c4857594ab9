// Reads what the composed room pictures show from the game itself: the room
// files under the authored assets, the set-up tables (which room shows which
// picture, which cells a picture stands on), the exits and doors, the carts'
// rails, and assets/art/rooms/spots.txt for the things the backdrop draws.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "manifest.h"
#include "roomart.h"

namespace assetgen {

// Fills `art` for every room of the game. Problems that make a picture wrong
// (a broken room file, a bad line of spots.txt, a missing drawing) go to
// `errors`; a spot that nothing draws goes to `art.warnings`.
void loadRoomArt(const Manifest& manifest, const std::filesystem::path& sourceDir,
                 const std::filesystem::path& artDir, RoomArt& art, std::vector<std::string>& errors);

// One line of spots.txt: in `room`, the spots of room-file type `type` are
// drawn as `drawing`; none: a room picture shows them.
struct SpotLine {
    int room = 0;
    std::string type;
    std::optional<DrawingRef> drawing;
    int line = 0;
};
// Parses spots.txt; bad lines go to `errors` as "spots.txt:LINE: reason".
std::vector<SpotLine> parseSpotTable(std::string_view text, std::vector<std::string>& errors);

}  // namespace assetgen
