#pragma once
// The room-file checker: reads a room file (Stage_*.plist) as the game does
// and reports what would make the room wrong or unplayable, each problem
// naming the file, the entry and what to change.

#include <string>
#include <vector>

#include "engine/services/Value.h"

namespace roomcheck {

struct Problem {
    std::string file;
    int entry = 0;  // from 1; 0 for the file as a whole
    std::string message;
};

struct Report {
    std::vector<Problem> problems;
    std::vector<std::string> notes;  // not failures: what the check could not cover
    bool ok() const { return problems.empty(); }
};

// Checks the file at `path`; its file name picks the room.
Report checkFile(const std::string& path);
// Checks a parsed root as the room file `fileName` (e.g. "Stage_1.plist").
Report checkRoot(const engine::Value& root, const std::string& fileName);

// "Stage_1.plist entry 3: message" or "Stage_1.plist: message".
std::string format(const Problem& p);

// Board states the reachability search visits at most per start cell.
inline constexpr std::size_t kMaxStates = 200000;

}  // namespace roomcheck
