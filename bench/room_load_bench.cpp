// Loading a room: the play scene's set-up with the room's pictures, state
// and board, from a cold picture cache, for every room; reported next to
// loading a near-empty room (room 30's two pictures with an empty room file)
// and against one frame (16.7 ms) as ratios, with the heaviest room named.
// The heaviest room is loaded warm as well: again while a scene of it still
// holds its pictures, as when the room is tried again. Also every build after
// its pictures were decoded ahead, as the stair and the loading screen do
// while their tap or wait runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "room_bench_support.h"
#include "engine/services/Texture.h"
#include "scenes/StageFlow.h"

namespace fs = std::filesystem;

namespace {

// Milliseconds of one build of `room`'s play scene, the scene then let go.
double timedBuildMs(int room) {
    const auto t0 = std::chrono::steady_clock::now();
    engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene);
    engine::AutoreleasePool::instance().drain();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Milliseconds of the fastest of `rounds` loads of `room`, each from a cold
// cache, or with the room's pictures decoded ahead first.
double loadMs(int room, int rounds, bool ahead = false) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        engine::TextureCache::instance().removeAll();
        if (ahead) {
            stage_flow::preloadRoom(room);
            engine::TextureCache::instance().finishPreloads();
        }
        best = std::min(best, timedBuildMs(room));
    }
    return best;
}

// Milliseconds of the fastest of `rounds` loads of `room` while an earlier
// scene of it keeps its pictures in the cache.
double warmLoadMs(int room, int rounds) {
    engine::TextureCache::instance().removeAll();
    engine::RefPtr<engine::Scene> keep(GamePlayScene::sceneWithGameModeTag(room));
    engine::AutoreleasePool::instance().drain();
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        best = std::min(best, timedBuildMs(room));
    }
    keep.reset();
    engine::AutoreleasePool::instance().drain();
    return best;
}

void BM_RoomLoad(benchmark::State& state) {
    room_bench::GameEnv env;
    const fs::path& dir = env.dir();
    fs::create_directories(dir / "over");
    engine::FileUtils& files = engine::FileUtils::instance();

    double heaviest = 0, empty = 0, warm = 0, heaviestAhead = 0;
    int heaviestRoom = -1, heaviestAheadRoom = -1;
    for (auto _ : state) {
        for (int room = 0; room < play::kRoomCount; ++room) {
            if (!play::roomInfo(room)) continue;
            const double ms = loadMs(room, 5);
            if (ms > heaviest) {
                heaviest = ms;
                heaviestRoom = room;
            }
            const double ahead = loadMs(room, 5, true);
            if (ahead > heaviestAhead) {
                heaviestAhead = ahead;
                heaviestAheadRoom = room;
            }
        }
        // Room 30 with an empty room file stands for an empty room.
        std::ofstream(dir / "over" / "Stage_21_5.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>\n";
        const auto paths = files.searchPaths();
        files.clearSearchPaths();
        files.addSearchPath((dir / "over").string());
        for (const auto& p : paths) files.addSearchPath(p);
        empty = loadMs(30, 5);
        files.clearSearchPaths();
        for (const auto& p : paths) files.addSearchPath(p);
        if (heaviestRoom >= 0) warm = warmLoadMs(heaviestRoom, 5);
    }

    state.counters["heaviest_room"] = heaviestRoom;
    state.counters["heaviest_ms"] = heaviest;
    state.counters["empty_ms"] = empty;
    state.counters["heaviest_over_empty"] = empty > 0 ? heaviest / empty : 0;
    state.counters["heaviest_over_frame"] = heaviest / (1000.0 / 60.0);
    state.counters["heaviest_warm_ms"] = warm;
    state.counters["heaviest_warm_over_frame"] = warm / (1000.0 / 60.0);
    state.counters["heaviest_decoded_ahead_room"] = heaviestAheadRoom;
    state.counters["heaviest_decoded_ahead_ms"] = heaviestAhead;
    state.counters["heaviest_decoded_ahead_over_frame"] = heaviestAhead / (1000.0 / 60.0);
}

}  // namespace

BENCHMARK(BM_RoomLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
