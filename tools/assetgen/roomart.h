// The pictures the generator composes for a room from its room file and the
// game's set-up tables: the backdrop (floor, grid, walls, ways out, ladder
// spots, the spots' objects) and the layers drawn over it, as SVG text in
// the look of assets/art/README.md, rasterised like any drawing.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// The picture's frame: 640 x 900 points centred on the board, so board cell
// (X, Y) spans x from 90 (X - 1) + 5 and y from 841 - 90 Y, 90 points each
// way, y down. Above the board lies the back wall, below it the front ledge.
inline constexpr int kRoomWidth = 640, kRoomHeight = 900;
inline constexpr int kCell = 90;
inline constexpr int cellLeft(int x) { return kCell * (x - 1) + 5; }
inline constexpr int cellTop(int y) { return 841 - kCell * y; }
// A thing standing on a cell is drawn 90 x 156: the cell and 66 points above it.
inline constexpr int kStandingHeight = 156;

struct CellPos {
    int x = 0, y = 0;
    bool operator==(const CellPos&) const = default;
};

// A drawing under the art folder, one state of it when `state` is set.
struct DrawingRef {
    std::string svg;
    std::string state;
    std::string key() const { return state.empty() ? svg : svg + "#" + state; }
};
// "objects/box.svg#open" -> {"objects/box.svg", "open"}.
DrawingRef parseDrawingRef(std::string_view text);

struct RoomSpot {
    std::string type;  // the room file's type name, e.g. "EVENT_05"
    CellPos at;
    bool wallShows = false;  // a wall shares the cell and the thing stands on it
    bool pictured = false;   // a room picture stands on the cell and shows the thing
    bool pictureOnFloor = false;  // that picture's thing lies on the floor
    std::optional<DrawingRef> drawing;  // drawn by the backdrop (under a picture too); none: a footing
};

struct Rail {
    int row = 0, from = 0, to = 0;  // cells (from, row) to (to, row)
};

// What a room's pictures show, gathered from its room file and the game's tables.
struct RoomModel {
    int room = -1;
    std::vector<CellPos> walls;  // walls that show as walls
    std::vector<RoomSpot> spots;
    std::vector<CellPos> ladderSpots;
    std::vector<CellPos> exits, doors;
    std::vector<Rail> rails;
};

enum class RoomRole {
    Backdrop,  // the room: floor, grid, walls, ways out, ladder spots, spots
    Light,     // one frame of the torches' flicker, see-through
    Shade,     // the light falling off towards the front, see-through
    Mask,      // the front ledge, drawn over the pieces
    Cover,     // a faint darkening of the frame, over everything
    Dark,      // the room with its lights out, over everything
};
// "backdrop", "light", ... ; none for an unknown word.
std::optional<RoomRole> roomRole(std::string_view word);
const char* roomRoleName(RoomRole r);

// Drawings ready to be placed in a composed picture, each read once.
class DrawingLibrary {
public:
    // Reads `ref` from `artDir` unless it is already there; false with `error`
    // naming the drawing when it is missing or broken.
    bool load(const std::filesystem::path& artDir, const DrawingRef& ref, std::string& error);
    struct Symbol {
        std::string id;       // its id in a composed picture
        std::string viewBox;
        std::string body;     // the drawing's content, its ids made unique
        bool standsOnFloor = false;  // the root carries data-stands="floor"
    };
    const Symbol* find(const DrawingRef& ref) const;

private:
    std::map<std::string, Symbol> symbols_;
};

// The SVG text of one of a room's pictures; `frame` (1 to 6) picks the flicker
// of a light frame. Drawings the model names must be in `drawings`.
std::string composeRoom(const RoomModel& room, RoomRole role, int frame, const DrawingLibrary& drawings);

// The rooms of a game and the room each composed picture belongs to; read
// once, then used by the picture workers side by side.
struct RoomArt {
    std::map<int, RoomModel> rooms;
    std::map<std::string, int> roomOfPicture;  // picture name -> room
    DrawingLibrary drawings;
    std::vector<std::string> warnings;

    // The SVG text of a `room` line of the manifest; false with `error` set
    // when its room is unknown.
    bool compose(const struct Entry& e, std::string& svg, std::string& error) const;
};

}  // namespace assetgen
