#pragma once
// The board's rules as data: the piece types of a room file, the cells a room
// presets, where the heroine starts by room code and entry number, the marker
// layouts and the fixed and stored ladders. Plain tables and small functions
// without engine types, so the room-file checker under tools/ reads the same
// rules the game builds its boards by.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace board {

inline constexpr int kHeroineKind = 98064;
inline constexpr int kWallKind = 95;
inline constexpr int kLadderSpotKind = 120;
inline constexpr int kCartKind = 121;

// ---- piece types -------------------------------------------------------------

struct PieceType {
    int kind = 0;
    int width = 1;        // cells covered to the right, from the entry's cell
    int height = 1;       // cells covered upwards
    bool blocks = false;  // its cells are set in collisionGrid
    bool makesPiece = true;
};

struct NamedType {
    const char* name;
    PieceType type;
};
inline constexpr NamedType kNamedTypes[] = {
    {"BLOCK_PLAYER", {kHeroineKind, 1, 1, true, true}},
    {"BLOCK_SQUARE_0", {0, 1, 1, true, true}},
    {"BLOCK_RECTANGLE_WIDTH_0", {1, 2, 1, true, true}},
    {"BLOCK_RECTANGLE_HEIGHT_0", {2, 1, 2, true, true}},
    {"BLOCK_ZERO_0", {kWallKind, 1, 1, true, false}},
    {"EVENT_HASIGO", {kLadderSpotKind, 1, 1, false, true}},
    {"EVENT_TOROKKO_01", {kCartKind, 2, 1, true, true}},
};

// "EVENT_nn", two digits, nn from `from` to `to`, gives kind nn + offset.
struct NumberedType {
    const char* prefix;
    int from, to, offset;
};
inline constexpr NumberedType kNumberedTypes[] = {
    {"EVENT_", 1, 19, 100},
    {"EVENT_", 20, 20, 103},
    {"EVENT_", 31, 50, 270},
};

// The type of a room-file "type" name; none for a name the game does not know.
inline std::optional<PieceType> pieceType(std::string_view name) {
    for (const NamedType& t : kNamedTypes)
        if (name == t.name) return t.type;
    for (const NumberedType& t : kNumberedTypes) {
        const std::string_view prefix(t.prefix);
        if (name.size() != prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) continue;
        const char a = name[prefix.size()], b = name[prefix.size() + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') continue;
        const int n = (a - '0') * 10 + (b - '0');
        if (n >= t.from && n <= t.to) return PieceType{n + t.offset, 1, 1, false, true};
    }
    return std::nullopt;
}

inline bool isSpotKind(int kind) { return (kind >= 101 && kind <= 119) || kind == 123 || (kind >= 301 && kind <= 320); }
inline bool isBlockKind(int kind) { return kind == 0 || kind == 1 || kind == 2; }

// Why an entry's cell is outside the board for its type; null when it fits.
inline const char* positionProblem(const PieceType& t, int x, int y) {
    if (x < 1 || x > 7 || y < 1 || y > 7) return "the cell is outside the board (columns and rows 1 to 7)";
    if (x + t.width - 1 > 7) return "a two-cell-wide piece cannot stand in column 7 (its right half would be wall)";
    if (y + t.height - 1 > 7) return "a two-cell-tall piece cannot stand in row 7 (its upper half would be wall)";
    return nullptr;
}

// ---- cells -----------------------------------------------------------------

// A room file with more entries is refused: the board has 49 cells and the
// fullest room file 39 entries.
inline constexpr std::size_t kMaxRoomEntries = 256;

inline constexpr int kGridSize = 9;
inline constexpr int cell(int x, int y) { return kGridSize * x + y; }
using Grid = std::array<int, 81>;

inline bool onBoard(int x, int y) { return x >= 1 && x <= 7 && y >= 1 && y <= 7; }

// Cells (x0, y0) to (x1, y1), both included, set to `value`.
struct CellSpan {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, value = 0;
};
inline void apply(Grid& grid, const CellSpan& s) {
    for (int x = s.x0; x <= s.x1; ++x)
        for (int y = s.y0; y <= s.y1; ++y) grid[cell(x, y)] = s.value;
}

// ---- grid presets ------------------------------------------------------------

// `kKeep`: the cell keeps what it had.
inline constexpr int kKeep = -1;

enum class Phase {
    Preset,       // before the pieces are made
    AfterPieces,  // once every piece stands
};

// `span` is applied to collisionGrid; with a key, only when the stored key
// equals `keyValue`, and otherwise `otherValue` is (unless kKeep).
struct CellRule {
    int room;
    Phase phase;
    CellSpan span;
    const char* key = nullptr;
    int keyValue = 0;
    int otherValue = kKeep;
};
inline constexpr CellRule kCellRules[] = {
    {4, Phase::Preset, {4, 5, 5, 5, 1}},
    {4, Phase::Preset, {5, 6, 5, 7, 1}},
    {10, Phase::Preset, {2, 6, 3, 6, 1}},
    {10, Phase::Preset, {3, 5, 3, 5, 1}},
    {10, Phase::Preset, {5, 5, 5, 6, 1}},
    {12, Phase::Preset, {2, 2, 2, 5, 1}},
    {12, Phase::Preset, {6, 6, 6, 6, 0}, "stage_13_door", 1, 1},
    {12, Phase::Preset, {1, 4, 1, 5, 0}, "stage_13_water", 1, 1},
    {13, Phase::Preset, {2, 5, 2, 7, 0}, "stage_13_denki", 1, 1},
    {13, Phase::Preset, {3, 5, 4, 5, 0}, "stage_13_denki", 1, 1},
    {27, Phase::AfterPieces, {5, 5, 5, 5, 1}, "stage_21_2_rope", 0, kKeep},
    {27, Phase::AfterPieces, {2, 6, 2, 6, 1}, "stage_21_2_secret_door", 0, 0},
    {39, Phase::AfterPieces, {3, 5, 3, 6, 0}, "stage_21_14_door_open", 1, kKeep},
};

// ---- ladders -------------------------------------------------------------------

// A ladder standing from the start; `freesCell` also clears its collisionGrid cell.
struct FixedLadder {
    int room, number, x, y;
    bool freesCell = false;
};
inline constexpr FixedLadder kFixedLadders[] = {
    {2, 1, 5, 4}, {4, 1, 7, 4}, {6, 1, 4, 4}, {9, 1, 5, 2}, {15, 1, 6, 6, true}, {17, 1, 1, 6}, {17, 2, 7, 6},
};

// A ladder the player set up, stored as a column and a row key.
struct StoredLadder {
    int room, number;
    const char* columnKey;
    const char* rowKey;
};
inline constexpr StoredLadder kStoredLadders[] = {
    {19, 1, "stage_19_0_hashigo_X", "stage_19_0_hashigo_Y"},
    {20, 1, "stage_19_1_hashigo_X", "stage_19_1_hashigo_Y"},
    {25, 1, "stage_21_hashigo_X_1", "stage_21_hashigo_Y_1"},
    {25, 2, "stage_21_hashigo_X_2", "stage_21_hashigo_Y_2"},
    {26, 1, "stage_21_1_hashigo_X_1", "stage_21_1_hashigo_Y_1"},
    {26, 2, "stage_21_1_hashigo_X_2", "stage_21_1_hashigo_Y_2"},
    {27, 1, "stage_21_2_hashigo_X_1", "stage_21_2_hashigo_Y_1"},
    {27, 2, "stage_21_2_hashigo_X_2", "stage_21_2_hashigo_Y_2"},
    {28, 1, "stage_21_3_hashigo_X_1", "stage_21_3_hashigo_Y_1"},
    {28, 2, "stage_21_3_hashigo_X_2", "stage_21_3_hashigo_Y_2"},
};

// Cells on which a stored ladder's back picture goes behind the room (z 0).
struct LadderBackCell {
    int room, x, y;
};
inline constexpr LadderBackCell kLadderBackCells[] = {
    {19, 6, 4}, {19, 7, 4}, {20, 6, 4}, {20, 7, 4}, {26, 2, 4}, {26, 5, 3}, {28, 3, 2},
};
inline constexpr int kLadderFrontZ = 5;
inline constexpr int kLadderBackZ = 4;
inline constexpr int kLadderBehindZ = 0;

inline int ladderBackZ(int room, int x, int y) {
    for (const LadderBackCell& c : kLadderBackCells)
        if (c.room == room && c.x == x && c.y == y) return kLadderBehindZ;
    return kLadderBackZ;
}

// ---- the heroine's start ---------------------------------------------------------

enum class Facing { Idle, Up, Left, Right, Down };

inline constexpr int kAnyEntry = -1;

// Matched on the room code and entry numbers `entryFrom` to `entryTo`
// (kAnyEntry: every entry, 0 included). A start cell of 0, 0 keeps the room
// file's cell. `cells` are applied to collisionGrid before the piece is made.
struct StartRow {
    int roomCode;
    int entryFrom, entryTo;
    int x, y;
    Facing facing;
    std::array<CellSpan, 3> cells{};
    int cellCount = 0;
};

namespace detail {
inline constexpr std::array<CellSpan, 3> none{};
inline constexpr std::array<CellSpan, 3> one(CellSpan a) { return {a, {}, {}}; }
inline constexpr std::array<CellSpan, 3> two(CellSpan a, CellSpan b) { return {a, b, {}}; }
inline constexpr std::array<CellSpan, 3> three(CellSpan a, CellSpan b, CellSpan c) { return {a, b, c}; }
inline constexpr CellSpan freeCell(int x, int y) { return {x, y, x, y, 0}; }
}  // namespace detail

inline constexpr StartRow kStartRows[] = {
    // room code, entries, start cell (0, 0: the file's), facing, collisionGrid changes
    {2, kAnyEntry, kAnyEntry, 0, 0, Facing::Up, detail::none, 0},
    {7, kAnyEntry, kAnyEntry, 0, 0, Facing::Right, detail::none, 0},
    {11, kAnyEntry, kAnyEntry, 0, 0, Facing::Right, detail::none, 0},
    {131, kAnyEntry, kAnyEntry, 0, 0, Facing::Up, detail::none, 0},
    {20, 1, 1, 2, 6, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {20, 2, 2, 4, 6, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {20, 3, 3, 6, 6, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {201, kAnyEntry, kAnyEntry, 0, 0, Facing::Up, detail::none, 0},
    {202, kAnyEntry, kAnyEntry, 0, 0, Facing::Up, detail::none, 0},
    {203, kAnyEntry, kAnyEntry, 0, 0, Facing::Up, detail::none, 0},
    {21, 1, 1, 7, 3, Facing::Left, detail::one(detail::freeCell(3, 4)), 1},
    {211, 1, 1, 1, 5, Facing::Right, detail::none, 0},
    {211, 2, 2, 7, 5, Facing::Left, detail::one(detail::freeCell(1, 5)), 1},
    {211, 3, 3, 1, 1, Facing::Right, detail::one(detail::freeCell(1, 5)), 1},
    {212, 1, 1, 0, 0, Facing::Right, detail::none, 0},
    {212, 2, 2, 6, 1, Facing::Up, detail::one(detail::freeCell(1, 3)), 1},
    {212, 3, 3, 2, 6, Facing::Idle, detail::one(detail::freeCell(1, 3)), 1},
    {213, 1, 1, 0, 0, Facing::Left, detail::none, 0},
    {215, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {216, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {215, 2, 2, 4, 6, Facing::Idle, detail::one(detail::freeCell(4, 2)), 1},
    {216, 2, 2, 4, 6, Facing::Idle, detail::one(detail::freeCell(4, 2)), 1},
    {217, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {217, 2, 2, 4, 7, Facing::Idle, detail::one(detail::freeCell(4, 2)), 1},
    {218, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {218, 2, 2, 3, 6, Facing::Idle, detail::one(detail::freeCell(4, 2)), 1},
    {219, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {2110, 2, 2, 7, 2, Facing::Left, detail::one(detail::freeCell(2, 2)), 1},
    {2111, 1, 1, 0, 0, Facing::Right, detail::none, 0},
    {2111, 2, 2, 6, 2, Facing::Idle, detail::one(detail::freeCell(1, 2)), 1},
    {2112, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {2113, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {2112, 2, 2, 6, 6, Facing::Idle, detail::one(detail::freeCell(6, 2)), 1},
    {2113, 2, 2, 6, 6, Facing::Idle, detail::one(detail::freeCell(6, 2)), 1},
    {2114, 1, 1, 0, 0, Facing::Up, detail::none, 0},
    {22, 1, 1, 3, 5, Facing::Down, detail::one(detail::freeCell(3, 3)), 1},
    {22, 2, 2, 4, 5, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {22, 3, 3, 5, 5, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {22, 4, 5, 1, 5, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {22, 6, 7, 7, 5, Facing::Idle, detail::one(detail::freeCell(3, 3)), 1},
    {221, 1, 1, 3, 2, Facing::Up, detail::three(detail::freeCell(4, 2), {2, 1, 2, 6, 1}, {6, 1, 6, 6, 1}), 3},
    {221, 2, 2, 4, 2, Facing::Up, detail::three(detail::freeCell(4, 2), {2, 1, 2, 6, 1}, {6, 1, 6, 6, 1}), 3},
    {221, 3, 3, 5, 2, Facing::Up, detail::three(detail::freeCell(4, 2), {2, 1, 2, 6, 1}, {6, 1, 6, 6, 1}), 3},
    {221, 4, 4, 1, 2, Facing::Up, detail::two({3, 1, 3, 6, 1}, {2, 4, 2, 4, 1}), 2},
    {221, 5, 5, 7, 2, Facing::Up, detail::one({5, 1, 5, 6, 1}), 1},
    {221, 6, 7, 0, 0, Facing::Up, detail::none, 0},
    {23, 1, 1, 4, 6, Facing::Idle, detail::two(detail::freeCell(4, 7), detail::freeCell(7, 6)), 2},
};

struct Start {
    int x = 0, y = 0;  // 0, 0: the room file's cell
    Facing facing = Facing::Idle;
    const StartRow* row = nullptr;
};

inline Start startFor(int roomCode, int entry) {
    for (const StartRow& r : kStartRows) {
        if (r.roomCode != roomCode) continue;
        if (r.entryFrom != kAnyEntry && (entry < r.entryFrom || entry > r.entryTo)) continue;
        return Start{r.x, r.y, r.facing, &r};
    }
    return {};
}

// ---- marker layouts ------------------------------------------------------------

struct MarkerRow {
    int room, entryFrom, entryTo, layout;
};
inline constexpr MarkerRow kMarkerRows[] = {
    {15, kAnyEntry, kAnyEntry, 1},
    {26, 1, 1, 4}, {26, 2, 2, 7}, {26, 3, 3, 10},
    {27, 1, 1, 13}, {27, 2, 2, 16}, {27, 3, 3, 22},
    {28, 1, 1, 19},
};

inline int markerLayoutFor(int room, int entry) {
    for (const MarkerRow& m : kMarkerRows)
        if (m.room == room && (m.entryFrom == kAnyEntry || (entry >= m.entryFrom && entry <= m.entryTo)))
            return m.layout;
    return 0;
}

// ---- the cart ----------------------------------------------------------------------

// The cart's rail: its row, and the cart's left cell at each of its two stops.
struct CartRail {
    int room, row, leftStop, rightStop;
};
inline constexpr CartRail kCartRails[] = {
    {3, 5, 2, 5},
    {4, 3, 3, 5},
};

// ---- z-orders --------------------------------------------------------------------

inline constexpr int kCartZRoom = 4;
inline constexpr int kCartZ = 20;
inline int pieceZ(int room, int kind, int row) { return (kind == kCartKind && room == kCartZRoom) ? kCartZ : 23 - row; }

// ---- sliding ---------------------------------------------------------------------

// How far a piece of `width` x `height` whose lower-left cell is (x, y) can
// slide by (dx, dy) steps of one cell (one of them 0) before a blocked cell;
// its own cells must be marked in `grid`, which it looks past.
inline int slideLimit(const Grid& grid, int x, int y, int width, int height, int dx, int dy) {
    int steps = 0;
    for (;;) {
        const int nx = x + dx * (steps + 1), ny = y + dy * (steps + 1);
        // The cells the piece newly enters at this step.
        bool free = true;
        if (dx != 0) {
            const int col = dx > 0 ? nx + width - 1 : nx;
            for (int j = 0; j < height && free; ++j)
                if (col < 0 || col > 8 || grid[cell(col, ny + j)] != 0) free = false;
        } else {
            const int row = dy > 0 ? ny + height - 1 : ny;
            for (int i = 0; i < width && free; ++i)
                if (row < 0 || row > 8 || grid[cell(nx + i, row)] != 0) free = false;
        }
        if (!free) return steps;
        ++steps;
    }
}

// The nine places of a block's cell relative to the heroine's cell (block
// minus heroine) from which the block cannot be dragged: next to her, two
// cells away in her row or column, and one left and one below (a two-cell
// block's second cell may then be next to her).
inline bool blockPinned(int dx, int dy) {
    constexpr int kPinned[9][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}, {-1, -1}};
    for (const auto& p : kPinned)
        if (p[0] == dx && p[1] == dy) return true;
    return false;
}

// ---- room files ------------------------------------------------------------------

struct RoomFile {
    int room;
    const char* file;
    int roomCode;
};
inline constexpr RoomFile kRoomFiles[] = {
    {0, "Stage_1.plist", 1},        {1, "Stage_2.plist", 2},        {2, "Stage_3.plist", 3},
    {3, "Stage_4.plist", 4},        {4, "Stage_5.plist", 5},        {5, "Stage_6.plist", 6},
    {6, "Stage_7.plist", 7},        {7, "Stage_8.plist", 8},        {8, "Stage_9.plist", 9},
    {9, "Stage_10.plist", 10},      {10, "Stage_11.plist", 11},     {11, "Stage_12.plist", 12},
    {12, "Stage_13.plist", 13},     {13, "Stage_13_1.plist", 131},  {14, "Stage_14.plist", 14},
    {15, "Stage_15.plist", 15},     {16, "Stage_16.plist", 16},     {17, "Stage_17.plist", 17},
    {18, "Stage_18.plist", 18},     {19, "Stage_19.plist", 19},     {20, "Stage_19_1.plist", 191},
    {21, "Stage_20.plist", 20},     {22, "Stage_20_1.plist", 201},  {23, "Stage_20_2.plist", 202},
    {24, "Stage_20_3.plist", 203},  {25, "Stage_21.plist", 21},     {26, "Stage_21_1.plist", 211},
    {27, "Stage_21_2.plist", 212},  {28, "Stage_21_3.plist", 213},  {29, "Stage_21_4.plist", 214},
    {30, "Stage_21_5.plist", 215},  {31, "Stage_21_6.plist", 216},  {32, "Stage_21_7.plist", 217},
    {33, "Stage_21_8.plist", 218},  {34, "Stage_21_9.plist", 219},  {35, "Stage_21_10.plist", 2110},
    {36, "Stage_21_11.plist", 2111}, {37, "Stage_21_12.plist", 2112}, {38, "Stage_21_13.plist", 2113},
    {39, "Stage_21_14.plist", 2114}, {41, "Stage_22.plist", 22},    {42, "Stage_22_1.plist", 221},
    {43, "Stage_23.plist", 23},     {44, "Stage_23_1.plist", 231},  {45, "Stage_23_2.plist", 232},
};

inline const RoomFile* roomFileNamed(std::string_view file) {
    for (const RoomFile& r : kRoomFiles)
        if (file == r.file) return &r;
    return nullptr;
}

}  // namespace board
