// Loading a room: the play scene's set-up with the room's pictures, state
// and board, from a cold picture cache, for every room; reported next to
// loading a near-empty room (room 30's two pictures with an empty room file)
// as a ratio, with the heaviest room named. Also the same build after its
// pictures were decoded ahead, as the stair and the loading screen do while
// their tap or wait runs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Texture.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"
#include "scenes/StageFlow.h"

namespace fs = std::filesystem;

namespace {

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
        const auto t0 = std::chrono::steady_clock::now();
        engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene);
        engine::AutoreleasePool::instance().drain();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void BM_RoomLoad(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("lumbrava_room_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "over");
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(LUMBRAVA_ASSETS_DIR);
    engine::KeyValueStore::instance().setPath((dir / "store.sqlite").string());
    engine::installSdlImageDecoder();
    engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
    engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
    engine::Harness harness;
    engine::KeyValueStore::instance().setIntegerForKey("stage_move_bool", 1);

    double heaviest = 0, empty = 0, heaviestAhead = 0;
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
    }
    engine::AudioEngine::end();
    engine::KeyValueStore::instance().close();
    engine::Label::setTextBackend(nullptr);
    fs::remove_all(dir);

    state.counters["heaviest_room"] = heaviestRoom;
    state.counters["heaviest_ms"] = heaviest;
    state.counters["empty_ms"] = empty;
    state.counters["heaviest_over_empty"] = empty > 0 ? heaviest / empty : 0;
    state.counters["heaviest_over_frame"] = heaviest / (1000.0 / 60.0);
    state.counters["heaviest_decoded_ahead_room"] = heaviestAheadRoom;
    state.counters["heaviest_decoded_ahead_ms"] = heaviestAhead;
}

}  // namespace

BENCHMARK(BM_RoomLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
