// The front-screens script, a run of room changes and a few doors (a room
// cleared, through the loading screen to the next, as the game leads), and
// the walkthroughs of the stages whose rooms lead into each other, replayed
// in this process as the headless program plays them (software renderer,
// recorded sound). Reported: the slowest frame of each, the script's own
// work before a frame (opening a room) counted in that frame, and the peak
// memory of the front screens against the decoded pictures shown at once
// plus the frame buffer.
//
// Peak memory is the rise of the resident set's high-water mark from before
// the frame buffer and the game were made to the end of the script.
//
// Frames run back to back except while pictures are decoded ahead: then
// they keep the window's 60 Hz, so the worker has the time it has in play.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "desktop/DesktopHost.h"
#include "desktop/Script.h"
#include "desktop/StoreScriptHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Texture.h"
#include "platform/GameApplication.h"
#include "platform/HostCallbacks.h"
#include "play/board/GamePlayScene.h"

namespace fs = std::filesystem;

namespace {

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string want = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(want, 0) == 0) return std::atol(line.c_str() + want.size());
    return 0;
}

// Starts a new high-water mark at the present resident set.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Decoded bytes of the distinct pictures the visible tree draws from.
void collect(const engine::Node* n, std::set<const engine::Texture*>& out) {
    if (!n || !n->isVisible()) return;
    if (auto* t = dynamic_cast<const engine::TransitionScene*>(n)) {
        collect(t->getInScene(), out);
        collect(t->getOutScene(), out);
    }
    if (auto* s = dynamic_cast<const engine::Sprite*>(n); s && s->getTexture()) out.insert(s->getTexture());
    if (auto* l = dynamic_cast<const engine::Label*>(n))
        for (engine::Texture* t : l->textures()) out.insert(t);
    for (const engine::Node* c : n->getChildren()) collect(c, out);
}

double shownBytes() {
    std::set<const engine::Texture*> textures;
    collect(engine::Director::getInstance()->getRunningScene(), textures);
    double bytes = 0;
    for (const engine::Texture* t : textures) bytes += double(t->pixelWidth()) * double(t->pixelHeight()) * 4;
    return bytes;
}

class Host : public desktop::StoreScriptHost {
public:
    Host(engine::SdlRenderer& renderer, desktop::DesktopHost& host) : renderer_(renderer), host_(host) {}
    bool screenshot(const std::string&) override { return true; }  // not part of the frames
    bool answerQuit(bool quit) override { return host_.answerQuit(quit); }
    // The desktop's own answer to a quit request the script left.
    void beforeFrame() { host_.beforeFrame(); }

private:
    engine::SdlRenderer& renderer_;
    desktop::DesktopHost& host_;
};

struct Replay {
    double slowestMs = 0;
    std::uint64_t slowestFrame = 0;
    double roomChangeMs = 0;  // the slowest frame that made a new play scene
    int roomChangeTo = -1;
    double shownPeak = 0;
    bool ok = true;
    std::string failure;
};

Replay replay(const std::string& text, Host& host) {
    Replay r;
    desktop::Script script;
    std::string error;
    if (!desktop::Script::parse(text, "bench", script, error)) {
        r.ok = false;
        r.failure = error;
        return r;
    }
    desktop::ScriptRunner runner(std::move(script), host);
    engine::Director* d = engine::Director::getInstance();
    const GamePlayScene* play = GamePlayScene::sharedScene();
    for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        auto step = runner.beforeFrame();
        if (step == desktop::ScriptRunner::Step::Failed) {
            r.ok = false;
            r.failure = runner.failure();
            break;
        }
        if (step == desktop::ScriptRunner::Step::Done) break;
        host.beforeFrame();
        d->mainLoop(engine::Director::kFrameDt);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > r.slowestMs) {
            r.slowestMs = ms;
            r.slowestFrame = d->getTotalFrames();
        }
        r.shownPeak = std::max(r.shownPeak, shownBytes());
        // While pictures are decoded ahead, frames keep the window's 60 Hz
        // pace, so the worker has the time it has in the game; other frames
        // run back to back.
        if (engine::TextureCache::instance().preloadCount() > 0)
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        if (GamePlayScene::sharedScene() != play) {
            play = GamePlayScene::sharedScene();
            if (play && ms > r.roomChangeMs) {
                r.roomChangeMs = ms;
                r.roomChangeTo = GamePlayScene::getGameModeTag();
            }
        }
    }
    return r;
}

const char* const kStagesWithRoomChanges[] = {"stage_14", "stage_16", "stage_20", "stage_21", "stage_22",
                                              "stage_23"};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BM_FrontScreensAndRooms(benchmark::State& state) {
    const fs::path user = fs::temp_directory_path() / ("lumbrava_front_bench_" + std::to_string(getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(LUMBRAVA_ASSETS_DIR);
    files.setUserDataDir(user.string());
    engine::KeyValueStore::instance().setPath((user / "store.sqlite").string());
    engine::installSdlImageDecoder();
    engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
    engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
    desktop::DesktopHost host({host_callbacks::postAddReward, host_callbacks::postIntoStage,
                               host_callbacks::postEndGame, host_callbacks::postEndGameCannel});
    {
        auto bridge = std::make_unique<engine::InProcessHostBridge>();
        host.registerMethods(*bridge);
        engine::HostBridge::install(std::move(bridge));
    }

    Replay front, rooms, door, stages;
    double peakBytes = 0, frameBufferBytes = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKb("VmRSS");
        auto out = std::make_unique<engine::OffscreenRenderer>();
        frameBufferBytes = 640.0 * 1136 * 4;
        engine::Director* d = engine::Director::getInstance();
        d->setRenderer(&out->renderer());
        std::unique_ptr<GameApplication> app(lumbrava_native_init());
        if (!app->launch()) {
            state.SkipWithError("the game did not start");
            break;
        }
        Host scriptHost(out->renderer(), host);
        front = replay(readFile(std::string(LUMBRAVA_E2E_SCRIPTS) + "/front_screens.txt"), scriptHost);
        peakBytes = double(statusKb("VmHWM") - before) * 1024;
        // One room after another, as doors will lead.
        std::string doors;
        for (int room = 0; room < 8; ++room) doors += "open-room " + std::to_string(room) + "\nwait 1\n";
        rooms = replay(doors, scriptHost);
        // Doors: a room cleared, the fade to the loading screen, its wait,
        // the fade to the next room. The room's own opening is not counted.
        door = Replay();
        for (int room = 0; room < 3 && door.ok; ++room) {
            const Replay opened = replay("open-room " + std::to_string(room) + "\nwait 1\n", scriptHost);
            GamePlayScene* play = GamePlayScene::sharedScene();
            if (!opened.ok || !play) {
                door.ok = false;
                door.failure = "room " + std::to_string(room) + " did not open " + opened.failure;
                break;
            }
            const auto t0 = std::chrono::steady_clock::now();
            play->gameClear();
            const double clearMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const Replay through = replay("wait 12\nexpect-room " + std::to_string(room + 1) + "\n", scriptHost);
            door.ok = through.ok;
            door.failure = through.failure;
            door.slowestMs = std::max({door.slowestMs, through.slowestMs, clearMs});
        }
        d->setRenderer(nullptr);
        d->reset();
        app.reset();

        // The stages whose rooms lead into each other (doors, passages, a
        // story into a room), played from the title as a player does, each
        // on a fresh store.
        stages = Replay();
        for (const char* name : kStagesWithRoomChanges) {
            const fs::path folder = user / name;
            fs::create_directories(folder);
            files.setUserDataDir(folder.string());
            engine::KeyValueStore::instance().setPath((folder / "store.sqlite").string());
            d->setRenderer(&out->renderer());
            std::unique_ptr<GameApplication> game(lumbrava_native_init());
            if (!game->launch()) {
                state.SkipWithError("the game did not start");
                break;
            }
            const Replay one = replay(
                readFile(std::string(LUMBRAVA_WALKTHROUGHS) + "/walkthrough_" + name + ".txt"),
                scriptHost);
            if (!one.ok) {
                stages.ok = false;
                stages.failure += std::string(name) + ": " + one.failure + "; ";
            }
            if (one.roomChangeMs > stages.roomChangeMs) {
                stages.roomChangeMs = one.roomChangeMs;
                stages.roomChangeTo = one.roomChangeTo;
            }
            d->setRenderer(nullptr);
            d->reset();
            game.reset();
        }
    }
    if (!front.ok || !rooms.ok || !door.ok || !stages.ok)
        state.SkipWithError((front.failure + rooms.failure + door.failure + stages.failure).c_str());
    engine::AudioEngine::end();
    engine::HostBridge::install(nullptr);
    engine::KeyValueStore::instance().close();
    engine::Label::setTextBackend(nullptr);
    fs::remove_all(user);

    const double basis = front.shownPeak + frameBufferBytes;
    state.counters["front_slowest_frame_ms"] = front.slowestMs;
    state.counters["front_slowest_frame_no"] = double(front.slowestFrame);
    state.counters["room_change_slowest_frame_ms"] = rooms.slowestMs;
    state.counters["door_slowest_frame_ms"] = door.slowestMs;
    state.counters["in_stage_room_change_slowest_frame_ms"] = stages.roomChangeMs;
    state.counters["in_stage_room_change_slowest_to_room"] = double(stages.roomChangeTo);
    state.counters["peak_MiB"] = peakBytes / 1048576.0;
    state.counters["shown_plus_framebuffer_MiB"] = basis / 1048576.0;
    state.counters["peak_over_shown"] = basis > 0 ? peakBytes / basis : 0;
}
BENCHMARK(BM_FrontScreensAndRooms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
