// The game's folders stand in layers, platform/ at the bottom, then
// common/, play/ and scenes/: a file includes only its own layer and those
// below it, and no two files include each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGameDir = fs::path(LUMBRAVA_SOURCE_DIR) / "game";

// The layer of a path under game/, by its first folder; -1 for none.
int layerOf(const std::string& path) {
    static const std::vector<std::string> kLayers = {"platform/", "common/", "play/", "scenes/"};
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (path.compare(0, kLayers[i].size(), kLayers[i]) == 0) return static_cast<int>(i);
    return -1;
}

// Every source file of game/, by its path under game/, with the game files
// it includes (by the path the include writes).
std::map<std::string, std::vector<std::string>> gameIncludes() {
    std::map<std::string, std::vector<std::string>> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kGameDir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = fs::relative(e.path(), kGameDir).generic_string();
        std::vector<std::string>& includes = out[file];
        std::ifstream in(e.path());
        const std::string prefix = "#include \"";
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, prefix.size(), prefix) != 0) continue;
            const std::size_t end = line.find('"', prefix.size());
            if (end == std::string::npos) continue;
            const std::string target = line.substr(prefix.size(), end - prefix.size());
            if (layerOf(target) >= 0) includes.push_back(target);
        }
    }
    return out;
}

TEST(GameLayers, IncludesRunOnlyDownOrWithinALayer) {
    const auto includes = gameIncludes();
    ASSERT_GT(includes.size(), 100u) << "game sources not found under " << kGameDir;
    for (const auto& [file, targets] : includes) {
        const int layer = layerOf(file);
        ASSERT_GE(layer, 0) << file << " stands in no layer";
        for (const std::string& target : targets)
            EXPECT_LE(layerOf(target), layer) << file << " includes " << target << " from a layer above it";
    }
}

TEST(GameLayers, NoTwoFilesIncludeEachOther) {
    const auto includes = gameIncludes();
    std::set<std::pair<std::string, std::string>> edges;
    for (const auto& [file, targets] : includes)
        for (const std::string& target : targets) edges.insert({file, target});
    for (const auto& [from, to] : edges) {
        if (from < to) {
            EXPECT_FALSE(edges.count({to, from})) << from << " and " << to << " include each other";
        }
    }
}

}  // namespace
