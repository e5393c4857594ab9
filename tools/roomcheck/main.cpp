// lumbrava_roomcheck FILE...: checks room files; prints one line per problem
// and one line of trap figures per room, and exits 1 when there is any
// problem, 0 when all are fine (or none was given).

#include <cstdio>
#include <filesystem>
#include <string>

#include "roomcheck.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("roomcheck: no room files to check\n");
        return 0;
    }
    int bad = 0;
    for (int i = 1; i < argc; ++i) {
        const roomcheck::Report r = roomcheck::checkFile(argv[i]);
        for (const auto& p : r.problems) std::printf("%s\n", roomcheck::format(p).c_str());
        for (const auto& n : r.notes) std::printf("note: %s\n", n.c_str());
        if (r.traps.searched) {
            const std::string name = std::filesystem::path(argv[i]).filename().string();
            std::printf("%s\n", roomcheck::formatTraps(name, r.traps).c_str());
        }
        if (!r.ok()) ++bad;
    }
    std::printf("roomcheck: %d file(s) checked, %d with problems\n", argc - 1, bad);
    return bad == 0 ? 0 : 1;
}
