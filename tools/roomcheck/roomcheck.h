#pragma once
// The room-file checker: reads a room file (Stage_*.plist) as the game does
// and reports what would make the room wrong or unplayable, each problem
// naming the file, the entry and what to change.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/services/Value.h"

namespace roomcheck {

struct Problem {
    std::string file;
    int entry = 0;  // from 1; 0 for the file as a whole
    std::string message;
};

// What the trap search found in a room: figures to keep small, not failures.
struct Traps {
    bool searched = false;     // the search ran (not after a problem in the file)
    bool complete = true;      // false: some board stopped at kMaxStates
    std::size_t states = 0;    // board states reached, the room's boards together
    // (a) states in which she cannot move, no block beside her can be dragged
    // and nothing to tap or to leave by lies next to her
    std::size_t walledIn = 0;
    std::vector<std::string> walledInCells;  // "7,1", in column then row order
    std::string walledInMoves;               // the fewest drags into one of them
    std::size_t walledInBesideSpot = 0;      // walled in so, but with a spot, exit or door beside her
    // (b) states from which no exit, door or spot she leaves by can be reached
    std::size_t lost = 0;
};

struct Report {
    std::vector<Problem> problems;
    std::vector<std::string> notes;  // not failures: what the check could not cover
    Traps traps;
    bool ok() const { return problems.empty(); }
};

// Checks the file at `path`; its file name picks the room.
Report checkFile(const std::string& path);
// Checks a parsed root as the room file `fileName` (e.g. "Stage_1.plist").
Report checkRoot(const engine::Value& root, const std::string& fileName);

// "Stage_1.plist entry 3: message" or "Stage_1.plist: message".
std::string format(const Problem& p);
// "Stage_1.plist: 812 states; (a) walled in: ...; (b) no way out: ...".
std::string formatTraps(const std::string& file, const Traps& t);

// Board states the search visits at most per board (the boards of a room
// differ by the cells its entrances change).
inline constexpr std::size_t kMaxStates = 200000;
// Movable blocks the search follows at most.
inline constexpr std::size_t kMaxBlocks = 8;

}  // namespace roomcheck
