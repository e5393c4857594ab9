#include "roomcheck.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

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

// Cells a room's script opens during play; the search takes them as open.
struct OpenedCell {
    int room, x, y;
};
constexpr OpenedCell kOpenedDuringPlay[] = {
    {4, 4, 5},  {4, 5, 5},  {4, 5, 6},  {4, 5, 7},   // the doused sparking device
    {5, 4, 2},  {5, 5, 2},                            // the slab slides away
    {11, 1, 2}, {11, 2, 3}, {11, 3, 2},              // the three covers
    {16, 4, 5}, {16, 4, 6}, {16, 4, 7},              // the lamp switched off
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

// ---- reachability ------------------------------------------------------------

struct Block {
    int x, y, w, h;
};

struct Search {
    Grid walls{};               // border, walls, cart, presets
    std::vector<Block> blocks;  // movable
    int heroX = 0, heroY = 0;
};

Grid occupied(const Search& s, const std::vector<Block>& blocks) {
    Grid g = s.walls;
    for (const Block& b : blocks)
        for (int i = 0; i < b.w; ++i)
            for (int j = 0; j < b.h; ++j) g[cell(b.x + i, b.y + j)] = 1;
    return g;
}

// Cells the heroine reaches from (x, y) by drags, the blocks standing still:
// every free cell joined to hers by free cells (a drag may stop anywhere).
std::vector<int> component(const Grid& g, int x, int y) {
    std::vector<int> out;
    std::array<bool, 81> seen{};
    std::deque<int> q{cell(x, y)};
    seen[cell(x, y)] = true;
    while (!q.empty()) {
        const int c = q.front();
        q.pop_front();
        out.push_back(c);
        for (int d : {1, -1, board::kGridSize, -board::kGridSize}) {
            const int n = c + d;
            if (n < 0 || n >= 81 || seen[n] || g[n] != 0) continue;
            seen[n] = true;
            q.push_back(n);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool pinned(int dx, int dy) {
    static constexpr int kPinned[9][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}, {-1, -1}};
    for (const auto& p : kPinned)
        if (p[0] == dx && p[1] == dy) return true;
    return false;
}

std::string key(const std::vector<int>& comp, const std::vector<Block>& blocks) {
    std::string k(1, char(comp.front()));
    for (const Block& b : blocks) k += char(cell(b.x, b.y));
    return k;
}

// Marks every cell the heroine can stand on in some reachable board state,
// until `done` says every target is met; false when the search stopped at
// kMaxStates.
template <class Done>
bool reachable(const Search& s, std::array<bool, 81>& standable, const Done& done) {
    std::set<std::string> seen;
    std::deque<std::pair<std::vector<int>, std::vector<Block>>> q;
    {
        Grid g = occupied(s, s.blocks);
        g[cell(s.heroX, s.heroY)] = 0;
        auto comp = component(g, s.heroX, s.heroY);
        seen.insert(key(comp, s.blocks));
        q.emplace_back(std::move(comp), s.blocks);
    }
    while (!q.empty()) {
        auto [comp, blocks] = std::move(q.front());
        q.pop_front();
        for (int c : comp) standable[c] = true;
        if (done()) return true;
        const Grid g = occupied(s, blocks);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block b = blocks[i];
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int limit = board::slideLimit(g, b.x, b.y, b.w, b.h, dx, dy);
                for (int d = 1; d <= limit; ++d) {
                    std::vector<Block> next = blocks;
                    next[i].x = b.x + dx * d;
                    next[i].y = b.y + dy * d;
                    const Grid ng = occupied(s, next);
                    // She stands on a cell of her region from which the block
                    // may be dragged and that its slide does not cross; each
                    // region of the new board holding such a cell is a new state.
                    std::array<bool, 81> covered{};
                    for (int c : comp) {
                        const int hx = c / board::kGridSize, hy = c % board::kGridSize;
                        if (covered[c] || ng[c] != 0 || pinned(b.x - hx, b.y - hy)) continue;
                        bool inPath = false;
                        for (int k = 1; k <= d && !inPath; ++k)
                            for (int u = 0; u < b.w && !inPath; ++u)
                                for (int v = 0; v < b.h && !inPath; ++v)
                                    inPath = cell(b.x + dx * k + u, b.y + dy * k + v) == c;
                        if (inPath) continue;
                        auto ncomp = component(ng, hx, hy);
                        for (int n : ncomp) covered[n] = true;
                        if (!seen.insert(key(ncomp, next)).second) continue;
                        if (seen.size() > kMaxStates) return false;
                        q.emplace_back(std::move(ncomp), next);
                    }
                }
            }
        }
    }
    return true;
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
    // The room as its board is built, with the cells its stored keys or its
    // script open taken as open.
    Search base;
    for (int i = 0; i <= 8; ++i) {
        base.walls[cell(0, i)] = base.walls[cell(8, i)] = base.walls[cell(i, 0)] = base.walls[cell(i, 8)] = 1;
    }
    for (const board::CellRule& r : board::kCellRules) {
        if (r.room != room.room) continue;
        board::CellSpan span = r.span;
        if (r.key) {
            if (span.value != 0 && r.otherValue != 0) continue;
            span.value = 0;
        }
        if (r.phase == board::Phase::Preset) board::apply(base.walls, span);
    }
    for (const Entry& e : entries) {
        if (!e.kind.blocks || e.kind.kind == board::kHeroineKind) continue;
        if (board::isBlockKind(e.kind.kind)) {
            base.blocks.push_back({e.x, e.y, e.kind.width, e.kind.height});
            continue;
        }
        for (int i = 0; i < e.kind.width; ++i) base.walls[cell(e.x + i, e.y)] = 1;
    }
    for (const board::CellRule& r : board::kCellRules)
        if (r.room == room.room && r.phase == board::Phase::AfterPieces && r.key &&
            (r.span.value == 0 || r.otherValue == 0)) {
            board::CellSpan span = r.span;
            span.value = 0;
            board::apply(base.walls, span);
        }
    for (const board::FixedLadder& l : board::kFixedLadders)
        if (l.room == room.room && l.freesCell) base.walls[cell(l.x, l.y)] = 0;
    for (const OpenedCell& o : kOpenedDuringPlay)
        if (o.room == room.room) base.walls[cell(o.x, o.y)] = 0;

    // One search from the file's cell and one from each entrance that moves her.
    std::vector<Search> starts;
    {
        Search s = base;
        s.heroX = heroine.x;
        s.heroY = heroine.y;
        starts.push_back(s);
    }
    for (const board::StartRow& r : board::kStartRows) {
        if (r.roomCode != room.roomCode || (r.x == 0 && r.cellCount == 0)) continue;
        Search s = base;
        for (int i = 0; i < r.cellCount; ++i) board::apply(s.walls, r.cells[i]);
        s.heroX = r.x != 0 ? r.x : heroine.x;
        s.heroY = r.x != 0 ? r.y : heroine.y;
        // A start cell under a block or a wall is no start.
        if (s.walls[cell(s.heroX, s.heroY)] != 0) continue;
        starts.push_back(s);
    }

    std::array<bool, 81> standable{};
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
    bool complete = true;
    for (const Search& s : starts) {
        complete = reachable(s, standable, done) && complete;
        if (done()) break;
    }
    if (!complete && !done()) {
        // Too many arrangements to search them all: report only what stays out
        // of reach even with every block taken away.
        report.notes.push_back(file + ": more than " + std::to_string(kMaxStates) +
                               " block arrangements; only cells out of reach with no blocks at all are reported");
        standable.fill(false);
        for (Search s : starts) {
            s.blocks.clear();
            reachable(s, standable, done);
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
