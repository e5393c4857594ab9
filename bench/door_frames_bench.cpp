// Every door and passage in a window at 60 Hz, under a virtual X server
// (Xvfb, software GL): the room is opened and played idle for two seconds
// (its decode-ahead has the time it has in play), the heroine steps onto
// the door's cell, and the frames of the next 1.5 s are timed, work and
// present. Reported: the slowest of those frames over all doors and
// passages, and where it was.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/interactions/Conventions.h"
#include "play/interactions/ExitsAndDoors.h"
#include "platform/SavedDataHandler.h"

namespace fs = std::filesystem;

namespace {

// Doors and passages flattened into one record, so one loop can time both. The loop tells them
// apart by x alone.
struct Way {
    int room, destination, entry;
    int x, y;  // the door cell; 0, 0 for a passage
};

// Plays each way in turn in this process and keeps one worst frame time over all of them, with the
// rooms it lay between. The X server must be up before the platform opens its window, and must
// outlive it.
void BM_DoorFramesInAWindow(benchmark::State& state) {
    bench_support::Xvfb xvfb;
    // The pid spreads the starting display: pid 1234 starts looking at 300 + 34 = 334, so
    // benchmarks running side by side rarely probe the same numbers.
    if (!xvfb.start(300 + int(getpid() % 200))) {
        state.SkipWithError("no virtual X server (Xvfb)");
        return;
    }
    // SDL runs in this process here, so its own environment is changed, and before init() reads
    // it. A video driver forced from outside could keep the window off the X server.
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    const fs::path user = fs::temp_directory_path() / ("lumbrava_door_bench_" + std::to_string(getpid()));
    fs::create_directories(user);
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(LUMBRAVA_ASSETS_DIR);
    files.setUserDataDir(user.string());
    engine::KeyValueStore::instance().setPath((user / "store.sqlite").string());
    double slowest = 0;
    int slowFrom = -1, slowTo = -1;
    std::size_t ways = 0;
    {
        // The inner block ends the platform's life before xvfb.stop(), so the window closes while
        // its server still runs.
        engine::SdlPlatform platform;
        if (!platform.init({false, "door bench"})) {
            state.SkipWithError("no window");
            xvfb.stop();
            return;
        }
        engine::installSdlImageDecoder();
        engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
        engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
        engine::HostBridge::install(std::make_unique<engine::InProcessHostBridge>());
        engine::Director* d = engine::Director::getInstance();
        d->setRenderer(&platform.renderer());
        // Polling events and pace() stay outside the timed span, so time spent holding the frame
        // rate is not counted as work.
        auto frame = [&] {
            platform.pollEvents();
            const auto t0 = std::chrono::steady_clock::now();
            d->mainLoop(engine::Director::kFrameDt);
            platform.present();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            platform.pace();
            return ms;
        };
        // Counts frames, not wall time: 2.0 gives 120 frames and 1.5 gives 90, however long each
        // takes. A null `worst` plays them without recording.
        auto seconds = [&](double s, double* worst) {
            for (int i = 0; i < int(s * 60); ++i) {
                const double ms = frame();
                if (worst) *worst = std::max(*worst, ms);
            }
        };
        std::vector<Way> all;
        // One entry per door cell, so a door with three cells is timed three times, each with its
        // own entry number.
        for (const play::DoorRule& r : play::doorRules())
            for (const play::DoorCell& c : r.cells) all.push_back({r.room, r.destination, c.entry, c.x, c.y});
        for (const play::PassageRule& p : play::passageRules())
            all.push_back({p.room, p.destination, p.entry, 0, 0});
        for (auto _ : state) {
            for (const Way& w : all) {
                d->reset();
                auto* store = SavedDataHandler::sharedSavedDataHandler();
                // Stored progress puts the room in a returning player's state, without the intro.
                for (const char* k : {"tuto_01", "tuto_02", "tuto_03", "tuto_04", "tuto_05"}) store->changeStageCleared(1, k);
                store->changeStageCleared(1, "stage_move_bool");
                engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(w.room);
                // A way whose room or heroine is missing is left out of `ways` too, so that
                // counter can be lower than the size of the list.
                if (!scene) continue;
                d->runWithScene(scene);
                seconds(2.0, nullptr);
                GamePlayScene* from = GamePlayScene::sharedScene();
                BirdClass* hero = from ? from->heroine() : nullptr;
                if (!hero) continue;
                double worst = 0;
                // The passage to 45 is also taken by standing on a cell; having none in its
                // record, it uses 4, 3.
                if (w.x != 0 || w.destination == 45) {
                    hero->gridX = w.x != 0 ? w.x : 4;
                    hero->gridY = w.x != 0 ? w.y : 3;
                    from->lastDragMoved = 1;
                    from->exitOpen = 1;
                    // This call runs outside frame(), so it needs its own clock. Its time competes
                    // with the later frames as a maximum and is not added to the next one.
                    const auto t0 = std::chrono::steady_clock::now();
                    play::exitAndDoorTests(*from, *hero);  // the door's own work, in its frame
                    worst = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                } else {
                    play::storeCarriedItems(*from);
                    if (w.entry != play::kEntryUnchanged) play::storeEntryNumber(w.entry);
                    // The 0.3 s wait is about 18 frames, so the room change falls well inside the
                    // 90 timed below.
                    play::runSteps(*from, {play::wait(0.3), play::passageStep(*from, w.destination)});
                }
                double after = 0;
                seconds(1.5, &after);
                worst = std::max(worst, after);
                ++ways;
                if (worst > slowest) {
                    slowest = worst;
                    slowFrom = w.room;
                    slowTo = w.destination;
                }
            }
        }
        // The director holds a plain pointer to the platform's renderer, so it is cleared before
        // the block destroys the platform.
        d->setRenderer(nullptr);
        d->reset();
        engine::AudioEngine::end();
        engine::HostBridge::install(nullptr);
        engine::Label::setTextBackend(nullptr);
    }
    // Closed before its folder, which holds the database file, is removed.
    engine::KeyValueStore::instance().close();
    fs::remove_all(user);
    xvfb.stop();
    state.counters["ways"] = double(ways);
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["slowest_from_room"] = slowFrom;
    state.counters["slowest_to_room"] = slowTo;
}
// One pass is enough: each way plays 210 frames, about 3.5 s at 60 Hz.
BENCHMARK(BM_DoorFramesInAWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
