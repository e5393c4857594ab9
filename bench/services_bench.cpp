// Services: reading a room-sized property list; one store write + flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/services/KeyValueStore.h"
#include "engine/services/PropertyList.h"

namespace {

// 50 pieces, each a dict with "type", "x" and "y" integers.
std::string roomPlist() {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<array>\n";
    // The pieces fill nine columns row by row, so no two share a position: the last, i = 49, gets
    // type 1, x 4 and y 5.
    for (int i = 0; i < 50; ++i) {
        s += "\t<dict>\n\t\t<key>type</key>\n\t\t<integer>" + std::to_string(i % 12) +
             "</integer>\n\t\t<key>x</key>\n\t\t<integer>" + std::to_string(i % 9) +
             "</integer>\n\t\t<key>y</key>\n\t\t<integer>" + std::to_string(i / 9) + "</integer>\n\t</dict>\n";
    }
    s += "</array>\n</plist>\n";
    return s;
}

void BM_ParseRoomPlist(benchmark::State& state) {
    const std::string text = roomPlist();
    // The text is built once before the loop, so only the parsing is timed.
    for (auto _ : state) {
        engine::ValueVector pieces = engine::parsePlistArray(text.data(), text.size(), "room.plist");
        benchmark::DoNotOptimize(pieces.data());
        // A parse that fails early would look fast, so a wrong piece count marks the run as an
        // error.
        if (pieces.size() != 50) state.SkipWithError("room did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRoomPlist);

void BM_StoreWriteAndFlush(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "lumbrava-bench-XXXXXX").string();
    // mkdtemp replaces the trailing X's inside the string itself, so `dir` holds the real name
    // from here on. On failure nothing was created, and returning leaves nothing to remove.
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temp dir");
        return;
    }
    {
        engine::KeyValueStore store;
        store.setPath(dir + "/store.sqlite");
        int i = 0;
        for (auto _ : state) {
            // The counter goes up with every pass, so no write repeats the value of the one before
            // it.
            store.setIntegerForKey("latestStage", ++i);
            store.flush();
        }
    }
    // The store lives in the inner block, so it is destroyed before its directory is deleted.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWriteAndFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
