#include "roomcheck.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "play/board/BoardRules.h"

namespace roomcheck {

namespace {

using board::cell;
using board::Grid;

// The cells the heroine leaves a room by: exits and doors, by room index.
struct Goal {
    int room, x, y;
    const char* what;
};
constexpr Goal kGoals[] = {
    {0, 6, 3, "exit"},   {1, 6, 7, "exit"},   {2, 6, 2, "exit"},   {3, 2, 2, "exit"},   {4, 4, 7, "exit"},
    {5, 2, 2, "exit"},   {6, 5, 2, "exit"},   {7, 1, 7, "exit"},   {8, 7, 2, "exit"},   {9, 2, 2, "exit"},
    {10, 4, 2, "exit"},  {11, 2, 2, "exit"},  {12, 1, 5, "exit"},  {14, 5, 6, "exit"},  {15, 4, 2, "exit"},
    {16, 7, 7, "exit"},  {17, 4, 2, "exit"},  {18, 7, 7, "exit"},  {19, 7, 2, "exit"},  {21, 3, 2, "exit"},
    {25, 2, 5, "exit"},  {42, 7, 7, "exit"},
    {12, 6, 6, "door"},  {13, 6, 1, "door"},  {13, 6, 2, "door"},  {22, 4, 1, "door"},  {23, 4, 1, "door"},
    {24, 4, 1, "door"},  {25, 7, 3, "door"},  {26, 1, 5, "door"},  {26, 7, 5, "door"},  {26, 1, 1, "door"},
    {27, 1, 3, "door"},  {27, 6, 1, "door"},  {27, 2, 6, "door"},  {28, 7, 2, "door"},  {29, 5, 5, "door"},
    {30, 4, 1, "door"},  {30, 4, 6, "door"},  {31, 4, 6, "door"},  {31, 4, 1, "door"},  {31, 6, 5, "door"},
    {32, 4, 7, "door"},  {32, 4, 1, "door"},  {33, 4, 1, "door"},  {34, 4, 1, "door"},  {35, 7, 2, "door"},
    {36, 1, 2, "door"},  {37, 6, 1, "door"},  {37, 6, 7, "door"},  {38, 6, 1, "door"},  {38, 6, 7, "door"},
    {39, 6, 1, "door"},  {41, 3, 6, "door"},  {41, 4, 6, "door"},  {41, 5, 6, "door"},  {41, 1, 6, "door"},
    {41, 7, 6, "door"},  {42, 3, 1, "door"},  {42, 4, 1, "door"},  {42, 5, 1, "door"},  {42, 1, 1, "door"},
    {42, 2, 1, "door"},  {42, 6, 1, "door"},  {42, 7, 1, "door"},  {43, 4, 7, "door"},  {44, 2, 7, "door"},
    {44, 4, 3, "passage"}, {39, 3, 6, "way out"},
};

// Cells a room's script opens or shuts during play (things taken away, rocks
// broken, ladders set up or taken down). The search covers the room both as
// the file builds it and with every one of these cells changed.
struct ScriptCell {
    int room, x, y;
    bool opens;
};
constexpr ScriptCell kScriptCells[] = {
    {2, 2, 7, true},   {2, 3, 7, true},   {2, 1, 4, true},                      // items taken, the ladder
    {3, 5, 7, true},   {3, 3, 3, true},   {3, 3, 7, false},                     // pickaxe, rock, fishing
    {4, 4, 5, true},   {4, 5, 5, true},   {4, 5, 6, true},   {4, 5, 7, true},   // the doused sparking device
    {5, 4, 2, true},   {5, 5, 2, true},                                         // the slab slides away
    {6, 4, 4, false},                                                           // the ladder taken
    {7, 7, 7, true},                                                            // item 103 taken
    {10, 5, 6, true},  {10, 2, 5, false},                                       // the weights moved
    {11, 1, 2, true},  {11, 2, 3, true},  {11, 3, 2, true},                     // the three covers
    {14, 4, 5, true},                                                           // the rock
    {15, 4, 7, true},  {15, 1, 4, true},  {15, 6, 6, false},                    // rock, ladder set, ladder taken
    {16, 4, 5, true},  {16, 4, 6, true},  {16, 4, 7, true},                     // the lamp switched off
    {17, 1, 6, false}, {17, 7, 6, false},                                       // the ladders taken
    {18, 1, 7, true},                                                           // the steps done
    {42, 7, 5, true},                                                           // the oil can taken
};

// Cells open when the room is entered although the file blocks them.
struct OpenCell {
    int room, x, y;
};
constexpr OpenCell kOpenAtStart[] = {
    {20, 6, 4},  // the ladder the stage select stands there
};

struct Entry {
    int index = 0;
    std::string type;
    board::PieceType kind;
    int x = 0, y = 0;
};

std::string at(const Entry& e) { return e.type + " at " + std::to_string(e.x) + ", " + std::to_string(e.y); }

std::optional<int> intField(const engine::ValueMap& m, const char* key) {
    auto it = m.find(key);
    if (it == m.end() || it->second.getType() != engine::Value::Type::Integer) return std::nullopt;
    return it->second.asInt();
}

// ---- board states ------------------------------------------------------------

// Spots that take the heroine out of the room when tapped from the cell below
// them (warps, passages, the last mechanism), by room and kind.
struct WayOutSpot {
    int room, kind;
};
constexpr WayOutSpot kWayOutSpots[] = {
    {19, 302}, {20, 302},                  // the warp machine
    {21, 112}, {21, 113}, {21, 114},       // the three passages
    {33, 301}, {36, 301},                  // the doors tapped open
    {45, 301},                             // the last mechanism
};

// A set of cells of the 9 x 9 grid, bit cell(x, y).
struct Cells {
    std::uint64_t lo = 0, hi = 0;  // cells 0 to 63, 64 to 80

    static constexpr Cells of(int c) {
        Cells s;
        s.add(c);
        return s;
    }
    constexpr void add(int c) { (c < 64 ? lo : hi) |= std::uint64_t{1} << (c & 63); }
    constexpr void remove(int c) { (c < 64 ? lo : hi) &= ~(std::uint64_t{1} << (c & 63)); }
    constexpr bool has(int c) const { return ((c < 64 ? lo : hi) >> (c & 63)) & 1; }
    constexpr bool any() const { return (lo | hi) != 0; }
    constexpr int first() const { return lo ? std::countr_zero(lo) : 64 + std::countr_zero(hi); }
    constexpr int count() const { return std::popcount(lo) + std::popcount(hi); }
    constexpr Cells operator|(Cells o) const { return {lo | o.lo, hi | o.hi}; }
    constexpr Cells operator&(Cells o) const { return {lo & o.lo, hi & o.hi}; }
    constexpr Cells without(Cells o) const { return {lo & ~o.lo, hi & ~o.hi}; }
    // Every cell moved k cells up the bit order (k from 1 to 63), or down.
    constexpr Cells up(int k) const { return {lo << k, (hi << k) | (lo >> (64 - k))}; }
    constexpr Cells down(int k) const { return {(lo >> k) | (hi << (64 - k)), hi >> k}; }
    bool operator==(const Cells&) const = default;
};

constexpr Cells kBoardCells = [] {
    Cells s;
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) s.add(cell(x, y));
    return s;
}();

// The cells joined to `seed` by cells of `free` (the seed itself counted
// free). The border is never free, so a step off the board cannot wrap.
Cells flood(int seed, Cells free) {
    free.add(seed);
    Cells r = Cells::of(seed);
    for (;;) {
        const Cells g = (r | r.up(1) | r.down(1) | r.up(board::kGridSize) | r.down(board::kGridSize)) & free;
        if (g == r) return r;
        r = g;
    }
}

struct Shape {
    int w = 1, h = 1;
    bool operator==(const Shape&) const = default;
};

Cells footprint(Shape s, int anchor) {
    Cells c;
    for (int i = 0; i < s.w; ++i)
        for (int j = 0; j < s.h; ++j) c.add(anchor + board::kGridSize * i + j);
    return c;
}

std::string cellName(int c) {
    return "(" + std::to_string(c / board::kGridSize) + "," + std::to_string(c % board::kGridSize) + ")";
}
std::string cellText(int c) {
    return std::to_string(c / board::kGridSize) + ", " + std::to_string(c % board::kGridSize);
}

struct StartPoint {
    int cell = 0;
    std::string name;  // "the file's cell (2,2)", "entrance 1 (3,2), the cart on (2,5)"
};

// One board of a room: the walls as a start leaves them and the movable
// blocks as the file places them (sorted by shape, then by cell).
struct Board {
    bool countsLost = true;  // false: the file's board of a room whose script opens its way
    Cells walls;
    std::vector<Shape> shapes;
    std::vector<int> at;
    std::vector<StartPoint> starts;
};

struct Move {
    int stand = 0;  // where she stands for the drag
    int from = 0, to = 0;
    Shape shape;
};

using Anchors = std::array<std::uint8_t, kMaxBlocks>;

struct Node {
    Cells region;  // every cell she reaches without moving a block
    Anchors at{};
    int parent = -1, start = 0, depth = 0;
    Move via;  // the drag from the parent
};

struct Graph {
    std::vector<Node> nodes;  // in the order of the breadth-first search
    std::vector<std::vector<int>> next;
    bool complete = true;
};

Cells blockCells(const Board& b, const Anchors& at) {
    Cells c;
    for (std::size_t i = 0; i < b.shapes.size(); ++i) c = c | footprint(b.shapes[i], at[i]);
    return c;
}

// Blocks of one shape are alike: their cells are kept in order, so that
// two of them swapped make the same state.
void canonical(const Board& b, Anchors& at) {
    for (std::size_t i = 1; i < b.shapes.size(); ++i)
        for (std::size_t j = i; j > 0 && b.shapes[j - 1] == b.shapes[j] && at[j - 1] > at[j]; --j)
            std::swap(at[j - 1], at[j]);
}

std::uint64_t stateKey(const Board& b, const Node& n) {
    std::uint64_t k = static_cast<std::uint64_t>(n.region.first());
    for (std::size_t i = 0; i < b.shapes.size(); ++i) k |= static_cast<std::uint64_t>(n.at[i]) << (7 * (i + 1));
    return k;
}

// State keys to node numbers: open addressing, as the search looks up every
// drag's result and most of them are known.
class StateIndex {
public:
    StateIndex() : slots_(1 << 12) {}
    // The number stored for `key`, or `fresh` stored and returned; -1 when
    // `key` is new and `full` says no more may be stored.
    int find(std::uint64_t key, int fresh, bool full) {
        const std::uint64_t k = key + 1;  // 0 marks an empty slot
        for (std::size_t i = hash(k);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == k) return slots_[i].value;
            if (slots_[i].key != 0) continue;
            if (full) return -1;
            slots_[i] = {k, fresh};
            if (++used_ * 2 > slots_.size()) grow();
            return fresh;
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        int value = 0;
    };
    std::size_t hash(std::uint64_t k) const {
        return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.key != 0) {
                std::size_t i = hash(s.key);
                while (slots_[i].key != 0) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = s;
            }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The cells of the heroine from which the block on `anchor` cannot be dragged.
Cells pinnedFrom(int anchor) {
    Cells c;
    const int bx = anchor / board::kGridSize, by = anchor % board::kGridSize;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (board::blockPinned(dx, dy) && board::onBoard(bx - dx, by - dy)) c.add(cell(bx - dx, by - dy));
    return c;
}

Grid toGrid(Cells occupied) {
    Grid g{};
    for (int c = 0; c < 81; ++c) g[c] = occupied.has(c) ? 1 : 0;
    return g;
}

// Every board state reachable from the board's starts by the game's drags:
// she walks anywhere in her region; a block slides along a row or column and
// may stop on any cell before the first blocked one, dragged from a cell of
// her region that is not one of its pinned places and that its slide does
// not cross. Stops after `cap` states.
Graph explore(const Board& b, std::size_t cap) {
    Graph g;
    StateIndex index;
    auto add = [&](const Node& n) {
        const int count = static_cast<int>(g.nodes.size());
        const int k = index.find(stateKey(b, n), count, g.nodes.size() >= cap);
        if (k < 0) g.complete = false;
        if (k == count) {
            g.nodes.push_back(n);
            g.next.emplace_back();
        }
        return k;
    };
    Anchors first{};
    std::copy(b.at.begin(), b.at.end(), first.begin());
    const Cells startOccupied = b.walls | blockCells(b, first);
    for (std::size_t i = 0; i < b.starts.size(); ++i) {
        Node n;
        n.region = flood(b.starts[i].cell, kBoardCells.without(startOccupied));
        n.at = first;
        n.start = static_cast<int>(i);
        add(n);
    }
    for (std::size_t k = 0; k < g.nodes.size() && g.complete; ++k) {
        const Node cur = g.nodes[k];
        const Cells occupied = b.walls | blockCells(b, cur.at);
        const Grid grid = toGrid(occupied);
        for (std::size_t i = 0; i < b.shapes.size(); ++i) {
            const Shape s = b.shapes[i];
            const int anchor = cur.at[i];
            const Cells from = cur.region.without(pinnedFrom(anchor));
            if (!from.any()) continue;
            const int bx = anchor / board::kGridSize, by = anchor % board::kGridSize;
            const Cells fp = footprint(s, anchor);
            const Cells around = fp.up(1) | fp.down(1) | fp.up(board::kGridSize) | fp.down(board::kGridSize);
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int limit = board::slideLimit(grid, bx, by, s.w, s.h, dx, dy);
                Cells path;
                for (int d = 1; d <= limit; ++d) {
                    const int to = cell(bx + dx * d, by + dy * d);
                    path = path | footprint(s, to);
                    Node n;
                    n.at = cur.at;
                    n.at[i] = static_cast<std::uint8_t>(to);
                    canonical(b, n.at);
                    n.parent = static_cast<int>(k);
                    n.start = cur.start;
                    n.depth = cur.depth + 1;
                    const Cells free = kBoardCells.without(b.walls | blockCells(b, n.at));
                    // A block that neither lands in her region nor leaves
                    // cells beside it keeps the region as it was.
                    const bool same = !(footprint(s, to) & cur.region).any() && !(around & cur.region).any();
                    // Each region of the new board that holds a cell she may
                    // drag from is a new state.
                    for (Cells stand = from.without(path); stand.any();) {
                        const int c = stand.first();
                        n.region = same ? cur.region : flood(c, free);
                        stand = stand.without(n.region);
                        n.via = {c, anchor, to, s};
                        const int t = add(n);
                        if (t < 0) break;
                        auto& out = g.next[k];
                        if (t != static_cast<int>(k) && std::find(out.begin(), out.end(), t) == out.end())
                            out.push_back(t);
                    }
                }
            }
        }
    }
    return g;
}

// The fewest drags of the heroine from `from` to `to` through free cells.
std::vector<int> walk(Cells free, int from, int to) {
    std::array<int, 81> back;
    back.fill(-1);
    back[from] = from;
    std::deque<int> q{from};
    while (!q.empty() && back[to] < 0) {
        const int c = q.front();
        q.pop_front();
        for (int d : {1, -1, board::kGridSize, -board::kGridSize})
            for (int n = c + d; free.has(n); n += d)
                if (back[n] < 0) {
                    back[n] = c;
                    q.push_back(n);
                }
    }
    std::vector<int> path;
    if (back[to] < 0) return path;
    for (int c = to; c != from; c = back[c]) path.push_back(c);
    std::reverse(path.begin(), path.end());
    return path;
}

std::string blockName(Shape s) {
    return s.w == 2 ? "wide block" : s.h == 2 ? "tall block" : "block";
}

// "from entrance 1 (3,2): heroine (3,2)->(4,2), block (6,4)->(6,1)", the
// drags into node `n`, with her walks between them.
std::string moves(const Board& b, const Graph& g, int n) {
    std::vector<int> chain;
    for (int k = n; k >= 0; k = g.nodes[k].parent) chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    const StartPoint& sp = b.starts[g.nodes[chain.front()].start];
    std::string out = "from " + sp.name + ":";
    int hero = sp.cell;
    bool firstMove = true;
    auto say = [&](const std::string& m) {
        out += (firstMove ? " " : ", ") + m;
        firstMove = false;
    };
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Node& parent = g.nodes[chain[i - 1]];
        const Move& m = g.nodes[chain[i]].via;
        const Cells free = kBoardCells.without(b.walls | blockCells(b, parent.at));
        for (int c : walk(free, hero, m.stand)) {
            say("heroine " + cellName(hero) + "->" + cellName(c));
            hero = c;
        }
        say(blockName(m.shape) + " " + cellName(m.from) + "->" + cellName(m.to));
    }
    if (firstMove) out += " at once";
    return out;
}

// What the room is built from: its boards, and the cells that matter for traps.
struct Room {
    std::vector<Board> boards;
    Cells wayOut;     // exits and doors, and the cells below the spots she leaves by
    Cells nearThing;  // cells next to a spot (in line within two for kinds 316 to 319), an exit or a door
};

bool nearCell(int x, int y, int c, int reach) {
    const int cx = c / board::kGridSize, cy = c % board::kGridSize;
    const int d = std::abs(cx - x) + std::abs(cy - y);
    return d >= 1 && d <= reach && (cx == x || cy == y);
}

struct Found {
    std::size_t walledIn = 0, walledInBesideSpot = 0, lost = 0;
    std::set<int> walledInCells;
    std::string walledInMoves;
    int walledInDepth = -1;
    std::map<int, std::string> pockets;  // cell -> the drags into it
};

// Counts the traps of one board's states into `f`.
void findTraps(const Room& room, const Board& b, const Graph& g, Found& f) {
    const std::size_t n = g.nodes.size();
    // (b): states from which no state she can leave from is reachable.
    std::vector<std::vector<int>> back(n);
    for (std::size_t k = 0; k < n; ++k)
        for (int t : g.next[k]) back[t].push_back(static_cast<int>(k));
    std::vector<char> canLeave(n, 0);
    std::deque<int> q;
    for (std::size_t k = 0; k < n; ++k)
        if ((g.nodes[k].region & room.wayOut).any()) {
            canLeave[k] = 1;
            q.push_back(static_cast<int>(k));
        }
    while (!q.empty()) {
        const int k = q.front();
        q.pop_front();
        for (int p : back[k])
            if (!canLeave[p]) {
                canLeave[p] = 1;
                q.push_back(p);
            }
    }
    if (b.countsLost)
        for (std::size_t k = 0; k < n; ++k) f.lost += canLeave[k] ? 0 : 1;

    // (a) and pockets: she stands alone in her region and every side of her
    // cell is a wall or a block she cannot drag from there.
    for (std::size_t k = 0; k < n; ++k) {
        const Node& node = g.nodes[k];
        if (node.region.count() != 1 || (node.region & room.wayOut).any()) continue;
        const int c = node.region.first();
        bool walled = true;
        int fixed = 0;  // sides closed by a wall or the border
        for (int d : {1, -1, board::kGridSize, -board::kGridSize}) {
            const int side = c + d;
            if (b.walls.has(side)) {
                ++fixed;
                continue;
            }
            bool covered = false;
            for (std::size_t i = 0; i < b.shapes.size() && !covered; ++i) {
                const int a = node.at[i];
                if (!footprint(b.shapes[i], a).has(side)) continue;
                covered = true;
                const int dx = a / board::kGridSize - c / board::kGridSize;
                const int dy = a % board::kGridSize - c % board::kGridSize;
                if (!board::blockPinned(dx, dy)) walled = false;
            }
            if (!covered) walled = false;
        }
        if (!walled) continue;
        if (room.nearThing.has(c)) {
            ++f.walledInBesideSpot;
        } else {
            ++f.walledIn;
            f.walledInCells.insert(c);
            if (f.walledInDepth < 0 || node.depth < f.walledInDepth) {
                f.walledInDepth = node.depth;
                f.walledInMoves = moves(b, g, static_cast<int>(k));
            }
        }
        if (fixed >= 3 && node.depth > 0 && !f.pockets.count(c)) f.pockets[c] = moves(b, g, static_cast<int>(k));
    }
}

std::string entranceName(const board::StartRow& r) {
    if (r.entryFrom == board::kAnyEntry) return "every entrance";
    if (r.entryFrom == r.entryTo) return "entrance " + std::to_string(r.entryFrom);
    return "entrances " + std::to_string(r.entryFrom) + " to " + std::to_string(r.entryTo);
}

bool touchesFrom(const std::array<bool, 81>& standable, int x, int y, bool withinTwo) {
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        for (int d = 1; d <= (withinTwo ? 2 : 1); ++d) {
            const int nx = x + dx * d, ny = y + dy * d;
            if (board::onBoard(nx, ny) && standable[cell(nx, ny)]) return true;
        }
    }
    return false;
}

void checkReach(const std::vector<Entry>& entries, const Entry& heroine, const board::RoomFile& room,
                const std::string& file, Report& report) {
    // The cells the file's pieces block, the heroine not counted.
    std::array<const Entry*, 81> fileCover{};
    for (const Entry& e : entries) {
        if (!e.kind.blocks || e.kind.kind == board::kHeroineKind) continue;
        for (int i = 0; i < e.kind.width; ++i)
            for (int j = 0; j < e.kind.height; ++j) fileCover[cell(e.x + i, e.y + j)] = &e;
    }

    // Each start must find its cell free in the file.
    const int heroCell = cell(heroine.x, heroine.y);
    for (const board::StartRow& r : board::kStartRows) {
        if (r.roomCode != room.roomCode || r.x == 0) continue;
        Grid g{};
        for (int c = 0; c < 81; ++c) g[c] = fileCover[c] ? 1 : 0;
        for (int i = 0; i < r.cellCount; ++i) board::apply(g, r.cells[i]);
        const int c = cell(r.x, r.y);
        if (g[c] == 0) continue;
        const Entry* e = fileCover[c];
        report.problems.push_back(
            {file, e ? e->index : 0,
             (e ? "(" + at(*e) + ") " : std::string()) + entranceName(r) + " starts the heroine on " + cellText(c) +
                 ", which " + (e ? "this entry blocks" : "the entrance itself blocks") +
                 ": leave the cell free (a spot may stay on it) or move the piece"});
    }

    // The room's walls as its board is built, with the cells its stored keys
    // or its script open taken as open.
    Grid presets{};
    for (int i = 0; i <= 8; ++i)
        presets[cell(0, i)] = presets[cell(8, i)] = presets[cell(i, 0)] = presets[cell(i, 8)] = 1;
    for (const board::CellRule& r : board::kCellRules) {
        if (r.room != room.room || r.phase != board::Phase::Preset) continue;
        board::CellSpan span = r.span;
        if (r.key) {
            if (span.value != 0 && r.otherValue != 0) continue;
            span.value = 0;
        }
        board::apply(presets, span);
    }
    for (const Entry& e : entries)
        if (e.kind.blocks && e.kind.kind != board::kHeroineKind && !board::isBlockKind(e.kind.kind))
            for (int i = 0; i < e.kind.width; ++i) presets[cell(e.x + i, e.y)] = 1;
    auto finish = [&](Grid g, bool played) {
        for (const board::CellRule& r : board::kCellRules)
            if (r.room == room.room && r.phase == board::Phase::AfterPieces && r.key &&
                (r.span.value == 0 || r.otherValue == 0)) {
                board::CellSpan span = r.span;
                span.value = 0;
                board::apply(g, span);
            }
        for (const board::FixedLadder& l : board::kFixedLadders)
            if (l.room == room.room && l.freesCell) g[cell(l.x, l.y)] = 0;
        for (const OpenCell& o : kOpenAtStart)
            if (o.room == room.room) g[cell(o.x, o.y)] = 0;
        for (const ScriptCell& o : kScriptCells)
            if (played && o.room == room.room) g[cell(o.x, o.y)] = o.opens ? 0 : 1;
        Cells walls;
        for (int c = 0; c < 81; ++c)
            if (g[c] != 0) walls.add(c);
        return walls;
    };

    Room r;
    std::vector<std::pair<Shape, int>> blocks;
    for (const Entry& e : entries)
        if (board::isBlockKind(e.kind.kind)) blocks.push_back({Shape{e.kind.width, e.kind.height}, cell(e.x, e.y)});
    std::sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first.w, a.first.h, a.second) < std::tuple(b.first.w, b.first.h, b.second);
    });
    if (blocks.size() > kMaxBlocks) {
        report.notes.push_back(file + ": more than " + std::to_string(kMaxBlocks) +
                               " movable blocks; the board search leaves the room unchecked");
        return;
    }
    auto addStart = [&](Cells walls, int start, std::string name, bool countsLost) {
        walls.remove(start);  // her cell, even one a wall holds, is hers
        for (Board& b : r.boards)
            if (b.walls == walls) {
                b.starts.push_back({start, std::move(name)});
                b.countsLost = b.countsLost || countsLost;
                return;
            }
        Board b;
        b.countsLost = countsLost;
        b.walls = walls;
        for (const auto& [shape, c] : blocks) {
            b.shapes.push_back(shape);
            b.at.push_back(c);
        }
        b.starts.push_back({start, std::move(name)});
        r.boards.push_back(std::move(b));
    };
    // A cart on its rail may also stand at its other stop.
    std::optional<std::pair<int, int>> otherStop;  // the cart's cells now, and at the other stop
    for (const Entry& e : entries)
        for (const board::CartRail& rail : board::kCartRails)
            if (e.kind.kind == board::kCartKind && rail.room == room.room && e.y == rail.row &&
                (e.x == rail.leftStop || e.x == rail.rightStop))
                otherStop = {cell(e.x, e.y), cell(e.x == rail.leftStop ? rail.rightStop : rail.leftStop, e.y)};
    const bool scripted = std::any_of(std::begin(kScriptCells), std::end(kScriptCells),
                                      [&](const ScriptCell& o) { return o.room == room.room; });
    auto addStarts = [&](const Grid& g, int start, const std::string& name) {
        for (bool played : {false, true}) {
            if (played && !scripted) continue;
            const std::string how = name + (played ? ", the script's cells changed" : "");
            // Ways out count on the board as the script leaves it.
            const bool countsLost = played || !scripted;
            addStart(finish(g, played), start, how, countsLost);
            if (!otherStop) continue;
            Grid moved = g;
            const auto [now, other] = *otherStop;
            for (int c : {now, now + board::kGridSize}) moved[c] = 0;
            for (int c : {other, other + board::kGridSize}) moved[c] = 1;
            addStart(finish(moved, played), start, how + ", the cart on " + cellName(other), countsLost);
        }
    };
    addStarts(presets, heroCell, "the file's cell " + cellName(heroCell));
    for (const board::StartRow& row : board::kStartRows) {
        if (row.roomCode != room.roomCode || (row.x == 0 && row.cellCount == 0)) continue;
        Grid g = presets;
        const int start = row.x != 0 ? cell(row.x, row.y) : heroCell;
        // The file's cell stays blocked unless the entrance frees it.
        if (start != heroCell) g[heroCell] = 1;
        for (int i = 0; i < row.cellCount; ++i) board::apply(g, row.cells[i]);
        addStarts(g, start, entranceName(row) + " " + cellName(start));
    }

    for (const Goal& g : kGoals)
        if (g.room == room.room) r.wayOut.add(cell(g.x, g.y));
    for (const WayOutSpot& w : kWayOutSpots)
        if (w.room == room.room)
            for (const Entry& e : entries)
                if (e.kind.kind == w.kind && e.y > 1) r.wayOut.add(cell(e.x, e.y - 1));
    for (int c = 0; c < 81; ++c) {
        const int x = c / board::kGridSize, y = c % board::kGridSize;
        if (!board::onBoard(x, y)) continue;
        bool near = false;
        for (const Entry& e : entries) {
            const int k = e.kind.kind;
            if ((board::isSpotKind(k) && k != 320) || k == board::kLadderSpotKind)
                near = near || nearCell(e.x, e.y, c, k >= 316 && k <= 319 ? 2 : 1);
        }
        for (const Goal& g : kGoals)
            if (g.room == room.room) near = near || nearCell(g.x, g.y, c, 1);
        if (near) r.nearThing.add(c);
    }

    // Every board's states.
    std::vector<Graph> graphs;
    for (const Board& b : r.boards) graphs.push_back(explore(b, kMaxStates));

    // Traps.
    Found f;
    Traps& t = report.traps;
    t.searched = true;
    for (std::size_t i = 0; i < r.boards.size(); ++i) {
        findTraps(r, r.boards[i], graphs[i], f);
        t.states += graphs[i].nodes.size();
        t.complete = t.complete && graphs[i].complete;
    }
    t.walledIn = f.walledIn;
    t.walledInBesideSpot = f.walledInBesideSpot;
    t.lost = f.lost;
    t.walledInMoves = f.walledInMoves;
    for (int c : f.walledInCells)
        t.walledInCells.push_back(std::to_string(c / board::kGridSize) + "," + std::to_string(c % board::kGridSize));
    for (const auto& [c, how] : f.pockets)
        report.problems.push_back(
            {file, 0,
             "the heroine can be walled in on " + cellText(c) +
                 ": three of its sides are walls or the border, and a block can be dragged "
                 "onto the fourth while she stands there (" +
                 how + "): open one of its sides, or keep the blocks from reaching it"});
    if (!t.complete)
        report.notes.push_back(file + ": more than " + std::to_string(kMaxStates) +
                               " board states on one board; the trap figures count the states searched");

    // Reachability: every cell she stands on in some state.
    std::array<bool, 81> standable{};
    for (const Graph& g : graphs)
        for (const Node& n : g.nodes)
            for (Cells s = n.region; s.any();) {
                const int c = s.first();
                s.remove(c);
                standable[c] = true;
            }
    auto spotMet = [&standable](const Entry& e) {
        const int k = e.kind.kind;
        return touchesFrom(standable, e.x, e.y, k >= 316 && k <= 319);
    };
    auto isTarget = [](const Entry& e) {
        const int k = e.kind.kind;
        return (board::isSpotKind(k) || k == board::kLadderSpotKind) && k != 320;
    };
    auto done = [&] {
        for (const Entry& e : entries)
            if (isTarget(e) && !spotMet(e)) return false;
        for (const Goal& g : kGoals)
            if (g.room == room.room && !standable[cell(g.x, g.y)]) return false;
        return true;
    };
    if (!t.complete && !done()) {
        // Too many arrangements to search them all: report only what stays out
        // of reach even with every block taken away.
        report.notes.push_back(file + ": only cells out of reach with no blocks at all are reported");
        standable.fill(false);
        for (Board b : r.boards) {
            b.shapes.clear();
            b.at.clear();
            for (const Node& n : explore(b, kMaxStates).nodes)
                for (Cells s = n.region; s.any();) {
                    const int c = s.first();
                    s.remove(c);
                    standable[c] = true;
                }
        }
    }

    for (const Entry& e : entries) {
        if (!isTarget(e) || spotMet(e)) continue;
        const bool withinTwo = e.kind.kind >= 316 && e.kind.kind <= 319;
        report.problems.push_back(
            {file, e.index,
             "(" + at(e) + ") the heroine can never stand " +
                 (withinTwo ? std::string("in line within two cells of") : std::string("next to")) +
                 " this spot: free a cell beside it that she can reach (move or remove the walls or blocks "
                 "around it), or move the spot next to cells she reaches"});
    }
    for (const Goal& g : kGoals) {
        if (g.room != room.room || standable[cell(g.x, g.y)]) continue;
        report.problems.push_back({file, 0,
                                   std::string("the ") + g.what + " cell " + std::to_string(g.x) + ", " +
                                       std::to_string(g.y) +
                                       " can never be reached by the heroine: leave it free of walls and open a "
                                       "path to it that her drags (and the blocks she can push aside) allow"});
    }
}

}  // namespace

std::string formatTraps(const std::string& file, const Traps& t) {
    std::string s = file + ": " + std::to_string(t.states) + " board states" + (t.complete ? "" : " (search stopped)") +
                    "; (a) walled in: " + std::to_string(t.walledIn);
    if (t.walledIn > 0) {
        s += " on";
        for (const std::string& c : t.walledInCells) s += " " + c;
        s += ", fewest drags " + t.walledInMoves;
    }
    if (t.walledInBesideSpot > 0) s += "; walled in beside a spot: " + std::to_string(t.walledInBesideSpot);
    s += "; (b) no way out: " + std::to_string(t.lost);
    return s;
}

std::string format(const Problem& p) {
    return p.entry > 0 ? p.file + " entry " + std::to_string(p.entry) + ": " + p.message : p.file + ": " + p.message;
}

Report checkRoot(const engine::Value& root, const std::string& fileName) {
    Report report;
    auto problem = [&](int entry, std::string message) { report.problems.push_back({fileName, entry, std::move(message)}); };
    if (root.getType() != engine::Value::Type::Vector) {
        problem(0, "the root must be an <array> of <dict> entries, one per piece");
        return report;
    }
    if (root.asValueVector().size() > board::kMaxRoomEntries) {
        problem(0, std::to_string(root.asValueVector().size()) + " entries, over the limit of " +
                       std::to_string(board::kMaxRoomEntries) + ": the game opens such a room empty");
        return report;
    }
    const board::RoomFile* room = board::roomFileNamed(fileName);
    if (!room) problem(0, "no room reads a file of this name: name it as the room table does (Stage_1.plist to Stage_23_2.plist)");

    std::vector<Entry> entries;
    int index = 0;
    for (const engine::Value& v : root.asValueVector()) {
        ++index;
        if (v.getType() != engine::Value::Type::Map) {
            problem(index, "not a <dict>: every entry is a dictionary with \"type\", \"position_x\", \"position_y\"");
            continue;
        }
        const engine::ValueMap& m = v.asValueMap();
        Entry e;
        e.index = index;
        auto t = m.find("type");
        if (t == m.end() || t->second.getType() != engine::Value::Type::String) {
            problem(index, "no \"type\" <string>: add one, e.g. BLOCK_SQUARE_0 or EVENT_01");
            continue;
        }
        e.type = t->second.asString();
        const auto kind = board::pieceType(e.type);
        if (!kind) {
            problem(index, "unknown type \"" + e.type +
                               "\": use BLOCK_PLAYER, BLOCK_SQUARE_0, BLOCK_RECTANGLE_WIDTH_0, "
                               "BLOCK_RECTANGLE_HEIGHT_0, BLOCK_ZERO_0, EVENT_HASIGO, EVENT_TOROKKO_01, "
                               "EVENT_01 to EVENT_20 or EVENT_31 to EVENT_50 (two digits)");
            continue;
        }
        e.kind = *kind;
        const auto x = intField(m, "position_x"), y = intField(m, "position_y");
        if (!x || !y) {
            problem(index, "(" + e.type + ") \"position_x\" and \"position_y\" must both be <integer> 1 to 7");
            continue;
        }
        e.x = *x;
        e.y = *y;
        if (const char* why = board::positionProblem(e.kind, e.x, e.y)) {
            problem(index, "(" + at(e) + ") " + why + ": move it");
            continue;
        }
        entries.push_back(e);
    }

    // Each cell is blocked by one entry at most.
    std::array<const Entry*, 81> cover{};
    for (const Entry& e : entries) {
        if (!e.kind.blocks) continue;
        for (int i = 0; i < e.kind.width; ++i)
            for (int j = 0; j < e.kind.height; ++j) {
                const Entry*& c = cover[cell(e.x + i, e.y + j)];
                if (c)
                    problem(e.index, "(" + at(e) + ") covers cell " + std::to_string(e.x + i) + ", " +
                                         std::to_string(e.y + j) + ", which entry " + std::to_string(c->index) +
                                         " (" + at(*c) + ") already covers: move or remove one of them");
                else
                    c = &e;
            }
    }

    const Entry* heroine = nullptr;
    for (const Entry& e : entries) {
        if (e.kind.kind != board::kHeroineKind) continue;
        if (heroine)
            problem(e.index, "(" + at(e) + ") a second heroine; entry " + std::to_string(heroine->index) +
                                 " is the first: keep exactly one BLOCK_PLAYER");
        else
            heroine = &e;
    }
    if (!heroine) problem(0, "no heroine: add exactly one BLOCK_PLAYER entry");

    if (report.ok() && room && heroine) checkReach(entries, *heroine, *room, fileName, report);
    return report;
}

Report checkFile(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::string bytes;
    if (engine::FileUtils::readFileAtMost(path, engine::kPlistMaxBytes, bytes) != engine::FileUtils::Read::Ok) {
        Report r;
        r.problems.push_back({name, 0, "cannot be read, or is over " + std::to_string(engine::kPlistMaxBytes) +
                                           " bytes (" + path + ")"});
        return r;
    }
    engine::Value root;
    std::string error;
    if (!engine::parsePlist(bytes.data(), bytes.size(), root, error)) {
        Report r;
        r.problems.push_back({name, 0, "is no property list (" + error + "): fix the XML"});
        return r;
    }
    return checkRoot(root, name);
}

}  // namespace roomcheck
