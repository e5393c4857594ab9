#pragma once
// What the room benchmarks share: the game's services set up in this
// process as the headless program has them (generated assets, a fresh store,
// SDL picture decoding and text, recorded sound, ads that close at once, only
// warnings and errors logged), rooms opened as a returning player comes in
// through a door, and a look at how much a room holds.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Scene.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/Texture.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"

namespace room_bench {

inline constexpr double kFrameBudgetMs = 1000.0 / 60.0;

using Clock = std::chrono::steady_clock;
inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The game's services for one benchmark; everything goes again at the end.
class GameEnv {
public:
    GameEnv() {
        dir_ = std::filesystem::temp_directory_path() / ("lumbrava_bench_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::FileUtils& files = engine::FileUtils::instance();
        files.setAssetRoot(LUMBRAVA_ASSETS_DIR);
        files.setUserDataDir(dir_.string());
        engine::KeyValueStore& store = engine::KeyValueStore::instance();
        store.setPath((dir_ / "store.sqlite").string());
        engine::installSdlImageDecoder();
        engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
        engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
        auto bridge = std::make_unique<engine::InProcessHostBridge>();
        for (const char* ad : {"displayInterstitial", "displayEndFullVideoAd"}) bridge->registerVoid(ad, "()V", [] {});
        engine::HostBridge::install(std::move(bridge));
        engine::setLogSink([](engine::LogPriority p, const std::string& tag, const std::string& text) {
            if (p >= engine::LogPriority::Warning)
                std::fprintf(stderr, "%s/%s: %s\n", engine::logPriorityName(p), tag.c_str(), text.c_str());
        });
        harness_ = std::make_unique<engine::Harness>();
        // A returning player coming in through a door: no tutorial pop-ups.
        for (const char* k : {"tuto_01", "tuto_02", "tuto_03", "tuto_04", "tuto_05"}) store.setIntegerForKey(k, 1);
        store.setIntegerForKey("stage_move_bool", 1);
    }
    ~GameEnv() {
        engine::Director::getInstance()->setRenderer(nullptr);
        harness_.reset();
        engine::TextureCache::instance().removeAll();
        engine::AudioEngine::end();
        engine::HostBridge::install(nullptr);
        engine::setLogSink({});
        engine::KeyValueStore::instance().close();
        engine::Label::setTextBackend(nullptr);
        std::filesystem::remove_all(dir_);
    }
    GameEnv(const GameEnv&) = delete;
    GameEnv& operator=(const GameEnv&) = delete;

    engine::Harness& harness() { return *harness_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Harness> harness_;
};

// Opens `room` as a door does and lets it run `settleFrames` frames, so
// that its opening moves have played. False when the room does not open.
inline bool openRoom(engine::Harness& h, int room, unsigned settleFrames) {
    h.director().reset();
    engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
    if (!scene) return false;
    h.director().runWithScene(scene);
    h.advanceFrames(settleFrames);
    return GamePlayScene::sharedScene() != nullptr;
}

// How much the running scene holds.
struct Load {
    std::size_t nodes = 0, particles = 0, actions = 0, quads = 0;
};

inline void countTree(const engine::Node* n, Load& out) {
    ++out.nodes;
    if (auto* p = dynamic_cast<const engine::ParticleSystem*>(n)) out.particles += p->getParticleCount();
    for (const engine::Node* c : n->getChildren()) countTree(c, out);
}

inline Load measureLoad(engine::Director& d) {
    Load l;
    if (d.getRunningScene()) countTree(d.getRunningScene(), l);
    l.actions = d.getActionManager()->size();
    engine::NullRenderer counter;
    d.drawScene(counter);
    l.quads = counter.texturedDraws + counter.solidDraws;
    return l;
}

}  // namespace room_bench
