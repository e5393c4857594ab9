// Board building: the room file's entries become pieces and cells of the two
// grids; the heroine starts on the cell of the entrance she came through. The
// rules are the tables of BoardRules.h.

#include <string>

#include "engine/services/Log.h"
#include "platform/LocAssets.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"

using namespace engine;

namespace {

const char* roomFileName(int room) {
    const play::RoomInfo* info = play::roomInfo(room);
    return info && info->stageFile ? info->stageFile : "(no room file)";
}

// An entry's integer field; false when it is missing or no whole number.
bool intField(const ValueMap& entry, const char* key, int& out) {
    // A missing key and an unusable value both give false, and `out` is written only on success,
    // so a caller's earlier value survives a failed read.
    auto it = entry.find(key);
    if (it == entry.end()) return false;
    const Value& v = it->second;
    if (v.getType() == Value::Type::Integer) {
        out = v.asInt();
        return true;
    }
    if (v.getType() == Value::Type::String) {
        // Hand-edited files sometimes write numbers as strings.
        const std::string s = v.asString();
        // Three digits at most keep std::stoi within int, so it cannot throw. The digit check also
        // refuses a sign or a space: "007" gives 7, while "-1" and "1000" are refused.
        if (s.empty() || s.size() > 3) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        out = std::stoi(s);
        return true;
    }
    return false;
}

// One room-file entry after checking: its lower-left cell and the type that tells how many cells
// it covers from there.
struct Entry {
    int x = 0, y = 0;
    board::PieceType type;
};

// Reads entry `index` (from 1); false, with a log line naming the file and
// the entry (unless `quiet`), when it is not one the board can build.
bool readEntry(const Value& value, int index, const char* file, Entry& out, bool quiet = false) {
#define ENGINE_LOGW_UNLESS_QUIET(...) \
    do {                              \
        if (!quiet) ENGINE_LOGW(__VA_ARGS__); \
    } while (0)
    if (value.getType() != Value::Type::Map) {
        ENGINE_LOGW_UNLESS_QUIET("board", "%s entry %d: not a dictionary; skipped", file, index);
        return false;
    }
    const ValueMap& m = value.asValueMap();
    auto t = m.find("type");
    if (t == m.end() || t->second.getType() != Value::Type::String) {
        ENGINE_LOGW_UNLESS_QUIET("board", "%s entry %d: no \"type\" string; skipped", file, index);
        return false;
    }
    const std::string typeName = t->second.asString();
    const std::optional<board::PieceType> type = board::pieceType(typeName);
    if (!type) {
        ENGINE_LOGW_UNLESS_QUIET("board", "%s entry %d: unknown type \"%s\"; skipped", file, index, typeName.c_str());
        return false;
    }
    // `out.x` may already be set when the second field fails, so `out` means something only when
    // the function returns true.
    if (!intField(m, "position_x", out.x) || !intField(m, "position_y", out.y)) {
        ENGINE_LOGW_UNLESS_QUIET("board", "%s entry %d (%s): \"position_x\" or \"position_y\" missing or not a number; skipped",
                    file, index, typeName.c_str());
        return false;
    }
    // This check covers the whole footprint, which lets markFootprint index the grid without
    // bounds checks. A two-cell-wide block at column 7 would reach 7 + 2 - 1 = 8 and is refused.
    if (const char* problem = board::positionProblem(*type, out.x, out.y)) {
        ENGINE_LOGW_UNLESS_QUIET("board", "%s entry %d (%s at %d, %d): %s; skipped", file, index, typeName.c_str(), out.x, out.y,
                    problem);
        return false;
    }
    out.type = *type;
    return true;
#undef ENGINE_LOGW_UNLESS_QUIET
}

// Expects an entry that readEntry accepted. With cell(x, y) = 9x + y, a wide block at (3, 4) sets
// indexes 31 and 40.
void markFootprint(board::Grid& grid, const Entry& e) {
    if (!e.type.blocks) return;
    for (int i = 0; i < e.type.width; ++i)
        for (int j = 0; j < e.type.height; ++j) grid[board::cell(e.x + i, e.y + j)] = 1;
}

}  // namespace

// Reads the room's file itself and touches neither the grids nor boardPieces. Entries that cannot
// be built are dropped without a log line, and a kind that occurs twice is listed twice. No file,
// or more than kMaxRoomEntries entries, gives an empty list.
std::vector<int> GamePlayScene::pieceKindsOf(int room) {
    std::vector<int> kinds;
    const play::RoomInfo* info = play::roomInfo(room);
    if (!info || !info->stageFile) return kinds;
    const ValueVector entries = LocAssets::getInstance()->getValueVectorFromFile(info->stageFile);
    if (entries.size() > board::kMaxRoomEntries) return kinds;
    int index = 0;
    for (const Value& value : entries) {
        Entry e;
        if (readEntry(value, ++index, info->stageFile, e, true) && e.type.makesPiece &&
            e.type.kind != play::kZeroBlockTag)
            kinds.push_back(e.type.kind);
    }
    return kinds;
}

// Rules run in table order, so a later one wins where spans overlap.
void GamePlayScene::applyCellRules(int phase) {
    const int room = getGameModeTag();
    for (const board::CellRule& r : board::kCellRules) {
        if (r.room != room || static_cast<int>(r.phase) != phase) continue;
        board::CellSpan span = r.span;
        // On a key mismatch the rule either leaves the cells alone or writes its other value. In
        // room 12, cell (6, 6) becomes 0 when "stage_13_door" is 1, and 1 otherwise.
        if (r.key && storedInt(r.key) != r.keyValue) {
            if (r.otherValue == board::kKeep) continue;
            span.value = r.otherValue;
        }
        board::apply(collisionGrid, span);
    }
}

// A stored column of 0 means no ladder was set up, so that case returns without a warning and
// leaves `y` untouched. The coordinates are usable only on true.
bool GamePlayScene::storedLadderCell(const board::StoredLadder& ladder, int& x, int& y, bool logBad) const {
    x = storedInt(ladder.columnKey);
    if (x == 0) return false;
    y = storedInt(ladder.rowKey);
    if (!board::onBoard(x, y)) {
        if (logBad)
            ENGINE_LOGW("board", "%s / %s hold %d, %d, which is no board cell; ladder %d not placed", ladder.columnKey,
                        ladder.rowKey, x, y, ladder.number);
        return false;
    }
    return true;
}

// ladderGrid is rebuilt from zero, while collisionGrid is only adjusted on top of what it holds.
// Must run before the pieces are marked, because a Preset rule that writes 0 would otherwise erase
// their footprints.
void GamePlayScene::initCollisionArray() {
    ladderGrid.fill(0);
    const int room = getGameModeTag();
    for (const board::FixedLadder& l : board::kFixedLadders) {
        if (l.room != room) continue;
        ladderGrid[board::cell(l.x, l.y)] = l.number;
        if (l.freesCell) collisionGrid[board::cell(l.x, l.y)] = 0;
    }
    for (const board::StoredLadder& l : board::kStoredLadders) {
        int x = 0, y = 0;
        if (l.room == room && storedLadderCell(l, x, y, false)) ladderGrid[board::cell(x, y)] = l.number;
    }
    applyCellRules(static_cast<int>(board::Phase::Preset));
}

void GamePlayScene::initBirdBlock() {
    initCollisionArray();
    const int room = getGameModeTag();
    const char* file = roomFileName(room);
    const int entry = entryNumber;

    int index = 0;
    for (const Value& value : stageBlockList) {
        // Counted before any skip, so the number in a log line matches the entry's place in the
        // file.
        ++index;
        Entry e;
        if (!readEntry(value, index, file, e)) continue;
        // Marked before the makesPiece test, because BLOCK_ZERO_0 blocks its cell without having a
        // piece.
        markFootprint(collisionGrid, e);
        if (!e.type.makesPiece) continue;

        BirdClass* piece = BirdClass::create();
        if (!piece) continue;
        piece->markerLayout = board::markerLayoutFor(room, entry);

        const bool isHeroine = e.type.kind == board::kHeroineKind;
        board::Start start;
        if (isHeroine) {
            // The file's cell was already blocked by markFootprint, and moving her does not
            // unblock it; the row's spans can. They are applied now, so entries later in the file
            // can still block those cells again.
            start = board::startFor(roomCode, entry);
            if (start.row)
                for (int i = 0; i < start.row->cellCount; ++i) board::apply(collisionGrid, start.row->cells[i]);
            // Room code 20 with entry 1 moves her to (2, 6); code 212 with entry 1 has start cell
            // 0, 0 and leaves her on the file's cell.
            if (start.x != 0) {
                e.x = start.x;
                e.y = start.y;
            }
            // Her cell is blocked wherever she starts, so nothing slides onto her.
            collisionGrid[board::cell(e.x, e.y)] = 1;
        }

        piece->birdBlockIndividual(Vec2(float(e.x), float(e.y)), e.type.kind);
        piece->gridX = e.x;
        piece->gridY = e.y;
        // Uses the row after any start move. Apart from the cart in room 4, z is 23 - row, so a
        // piece in row 1 (z 22) draws in front of one in row 7 (z 16).
        addChild(piece, board::pieceZ(room, e.type.kind, e.y), e.type.kind);

        if (isHeroine) {
            switch (start.facing) {
                case board::Facing::Idle: break;
                case board::Facing::Up: piece->animation_up(); break;
                case board::Facing::Left: piece->animation_left(); break;
                case board::Facing::Right:
                    piece->animation_right();
                    // Facing right needs the flip as well as the animation, as in moveBlock_X.
                    if (piece->sprite) piece->sprite->setFlippedX(true);
                    break;
                case board::Facing::Down: piece->animation_down(); break;
            }
        }
        boardPieces.pushBack(piece);
    }
    if (!findPiece(board::kHeroineKind))
        ENGINE_LOGW("board", "%s has no heroine (BLOCK_PLAYER): the room opens without her", file);

    item_sort_noEffect();

    // Repeated after the loop because a footprint may have blocked a stored ladder's cell since
    // initCollisionArray put its number in ladderGrid.
    for (const board::StoredLadder& l : board::kStoredLadders) {
        int x = 0, y = 0;
        if (l.room == room && storedLadderCell(l, x, y, false)) collisionGrid[board::cell(x, y)] = 0;
    }
    // Runs after the ladders and so overrides them: in room 27 with "stage_21_2_rope" at 0, cell
    // (5, 5) ends up blocked even if a ladder stands there.
    applyCellRules(static_cast<int>(board::Phase::AfterPieces));
    // Whatever those opened, her own cell stays blocked.
    if (const BirdClass* hero = findPiece(board::kHeroineKind))
        collisionGrid[board::cell(hero->gridX, hero->gridY)] = 1;
}

// Returns the first match in the order the pieces were added, or null when there is none, so
// callers must check.
BirdClass* GamePlayScene::findPiece(int kind) const {
    for (BirdClass* piece : boardPieces)
        if (piece->kind() == kind) return piece;
    return nullptr;
}

BirdClass* GamePlayScene::heroine() const { return findPiece(play::kPlayerTag); }
