// The desktop program: a window (or headless), the game, one director frame
// per 60 Hz tick, optional input replay and screenshots.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "desktop/Audio.h"
#include "desktop/DesktopHost.h"
#include "desktop/Numbers.h"
#include "desktop/Script.h"
#include "desktop/StoreScriptHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/host/HostBridge.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "platform/GameApplication.h"
#include "platform/HostCallbacks.h"
#include "scenes/EndingScenes.h"
#include "scenes/EventScene.h"

namespace {

struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::string script;
    std::string userDir;
    std::optional<unsigned> seed;
    std::string assets;
};

void usage() {
    std::fprintf(stderr,
                 "usage: lumbrava [--headless] [--frames N] [--screenshot FILE] [--script FILE]\n"
                 "                [--user-dir DIR] [--seed N] [--assets DIR]\n");
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&]() {
            if (!value) std::fprintf(stderr, "lumbrava: %s needs a value\n", a.c_str());
            return value != nullptr;
        };
        std::uint64_t n = 0;
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a != "--frames" && a != "--screenshot" && a != "--script" && a != "--user-dir" && a != "--seed" &&
            a != "--assets") {
            std::fprintf(stderr, "lumbrava: unknown option %s\n", a.c_str());
            return false;
        }
        if (!needValue()) return false;
        ++i;
        if (!*value) {
            std::fprintf(stderr, "lumbrava: %s needs a value, not an empty one\n", a.c_str());
            return false;
        }
        if (a == "--frames" || a == "--seed") {
            const std::uint64_t max = a == "--seed" ? 0xffffffffULL : ~0ULL;
            if (!desktop::parseCount(value, max, n)) {
                std::fprintf(stderr, "lumbrava: %s needs a whole number from 0 to %llu, not \"%s\"\n", a.c_str(),
                             (unsigned long long)max, value);
                return false;
            }
            if (a == "--frames") o.frames = n;
            else o.seed = unsigned(n);
        } else if (a == "--screenshot") {
            o.screenshot = value;
        } else if (a == "--script") {
            o.script = value;
        } else if (a == "--user-dir") {
            o.userDir = value;
        } else {
            o.assets = value;
        }
    }
    return true;
}

// What a script asks of the program.
class ProgramScriptHost : public desktop::StoreScriptHost {
public:
    ProgramScriptHost(engine::SdlRenderer& renderer, desktop::DesktopHost& host) : renderer_(renderer), host_(host) {}
    bool screenshot(const std::string& file) override { return renderer_.saveScreenshot(file); }
    bool answerQuit(bool quit) override { return host_.answerQuit(quit); }
    bool openEvent(int event) override { return replaceWith(EventScene::sceneWithEventModeTag(event)); }
    bool openTrueEnding() override { return replaceWith(Prev_Ending::createScene()); }

private:
    static bool replaceWith(engine::Scene* scene) {
        if (!scene) return false;
        engine::Director::getInstance()->replaceScene(scene);
        return true;
    }
    engine::SdlRenderer& renderer_;
    desktop::DesktopHost& host_;
};

}  // namespace

namespace {
int runProgram(const Options& o);
}

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }
    const int status = runProgram(o);
    SDL_Quit();
    return status;
}

namespace {
int runProgram(const Options& o) {
    if (o.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    std::srand(o.seed ? *o.seed : unsigned(std::time(nullptr)));

    std::optional<desktop::Script> script;
    if (!o.script.empty()) {
        std::string error;
        script.emplace();
        if (!desktop::Script::load(o.script, *script, error)) {
            std::fprintf(stderr, "lumbrava: %s\n", error.c_str());
            return 2;
        }
    }

    if (!o.assets.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.assets, ec)) {
            std::fprintf(stderr, "lumbrava: --assets needs a folder: \"%s\" %s\n", o.assets.c_str(),
                         std::filesystem::exists(o.assets, ec) ? "is not a folder" : "does not exist");
            return 2;
        }
    }

    engine::FileUtils& files = engine::FileUtils::instance();
    if (!o.assets.empty()) files.setAssetRoot(o.assets);
    if (!o.userDir.empty()) {
        files.setUserDataDir(o.userDir);
        engine::KeyValueStore::instance().setPath(o.userDir + "/store.sqlite");
    }

    engine::SdlPlatform platform;
    if (!platform.init({o.headless, "Lumbrava"})) return 1;
    engine::installSdlImageDecoder();
    engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
    desktop::installAudio(o.headless);

    desktop::DesktopHost host({host_callbacks::postAddReward, host_callbacks::postIntoStage,
                               host_callbacks::postEndGame, host_callbacks::postEndGameCannel});
    {
        auto bridge = std::make_unique<engine::InProcessHostBridge>();
        host.registerMethods(*bridge);
        engine::HostBridge::install(std::move(bridge));
    }

    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(&platform.renderer());

    std::unique_ptr<GameApplication> app(lumbrava_native_init());
    if (!app->launch()) {
        std::fprintf(stderr, "lumbrava: the game did not start\n");
        return 1;
    }

    ProgramScriptHost scriptHost(platform.renderer(), host);
    std::optional<desktop::ScriptRunner> runner;
    if (script) runner.emplace(std::move(*script), scriptHost);

    int status = 0;
    unsigned long long frames = 0;
    while (platform.pollEvents()) {
        // In the background (the window minimised or hidden) the game stands
        // still: no frames, no script steps, until the window comes back.
        if (platform.inBackground()) {
            platform.waitForEvents();
            continue;
        }
        if (o.frames && frames >= *o.frames) break;
        if (runner) {
            auto step = runner->beforeFrame();
            if (step == desktop::ScriptRunner::Step::Failed) {
                std::fprintf(stderr, "lumbrava: script failed: %s\n", runner->failure().c_str());
                status = 1;
                break;
            }
            if (step == desktop::ScriptRunner::Step::Done) break;
        }
        host.beforeFrame();
        director->mainLoop(engine::Director::kFrameDt);
        ++frames;
        if (director->isEnded()) break;
        platform.present();
        platform.pace();
    }
    if (runner && host.pendingQuit())
        ENGINE_LOGI("main", "a quit request of screen %d was left unanswered", *host.pendingQuit());

    if (!o.screenshot.empty() && !platform.renderer().saveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "lumbrava: cannot write the screenshot \"%s\"\n", o.screenshot.c_str());
        status = 1;
    }

    director->setRenderer(nullptr);
    director->reset();
    app.reset();
    engine::AudioEngine::end();
    engine::HostBridge::install(nullptr);
    engine::KeyValueStore::instance().close();
    engine::Label::setTextBackend(nullptr);
    return status;
}
}  // namespace
