// Every stage's walkthrough replayed in this process as the headless program
// plays it: each frame that builds a room (the stair, a door, a passage, a
// story or loading screen into one) or opens a close-up decodes no picture on
// the engine's thread. What the worker decoded ahead is waited for, never
// decoded again.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Texture.h"
#include "platform/GameApplication.h"
#include "platform/HostCallbacks.h"
#include "play/board/GamePlayScene.h"
#include "support/ScriptText.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCloseUpTag = 5000;

// The pictures a node and everything under it show.
void picturesOf(const engine::Node* n, std::vector<std::string>& out) {
    if (!n) return;
    const std::string pic = n->describePicture();
    if (!pic.empty()) out.push_back(pic);
    for (const engine::Node* c : n->getChildren()) picturesOf(c, out);
}

class Host : public desktop::StoreScriptHost {
public:
    explicit Host(desktop::DesktopHost& host) : host_(host) {}
    bool screenshot(const std::string&) override { return true; }
    bool answerQuit(bool quit) override { return host_.answerQuit(quit); }

private:
    desktop::DesktopHost& host_;
};

class DecodeAhead : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        user_ = fs::path(::testing::TempDir()) / ("lumbrava_decode_" + std::to_string(getpid()));
        fs::remove_all(user_);
        fs::create_directories(user_);
        engine::FileUtils& files = engine::FileUtils::instance();
        savedUserDir_ = files.userDataDir();
        files.setUserDataDir(user_.string());
        engine::KeyValueStore::instance().setPath((user_ / "store.sqlite").string());
        engine::installSdlImageDecoder();
        engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
        engine::AudioEngine::install(std::make_unique<engine::RecordingAudio>());
        host_ = std::make_unique<desktop::DesktopHost>(
            desktop::DesktopHost::Answers{host_callbacks::postAddReward, host_callbacks::postIntoStage,
                                          host_callbacks::postEndGame, host_callbacks::postEndGameCannel});
        auto bridge = std::make_unique<engine::InProcessHostBridge>();
        host_->registerMethods(*bridge);
        engine::HostBridge::install(std::move(bridge));
    }
    void TearDown() override {
        engine::TextureCache::instance().setTrace(nullptr);
        engine::Director* d = engine::Director::getInstance();
        d->setRenderer(nullptr);
        d->reset();
        engine::AudioEngine::end();
        engine::HostBridge::install(nullptr);
        engine::KeyValueStore::instance().close();
        engine::Label::setTextBackend(nullptr);
        engine::FileUtils::instance().setUserDataDir(savedUserDir_);
        fs::remove_all(user_);
    }

    fs::path user_;
    std::string savedUserDir_;
    std::unique_ptr<desktop::DesktopHost> host_;
};

}  // namespace

TEST_P(DecodeAhead, RoomBuildsAndCloseUpsDecodeNothingOnTheEnginesThread) {
    const std::string text = test_support::readText(fs::path(LUMBRAVA_E2E_WALKTHROUGHS) / GetParam());
    desktop::Script script;
    std::string error;
    ASSERT_TRUE(desktop::Script::parse(test_support::withOut(text, user_.string()), GetParam(), script, error))
        << error;
    engine::OffscreenRenderer out;
    engine::Director* d = engine::Director::getInstance();
    d->setRenderer(&out.renderer());
    std::unique_ptr<GameApplication> app(lumbrava_native_init());
    ASSERT_TRUE(app->launch());
    Host scriptHost(*host_);
    desktop::ScriptRunner runner(std::move(script), scriptHost);
    engine::TextureCache& cache = engine::TextureCache::instance();
    const GamePlayScene* room = GamePlayScene::sharedScene();
    int builds = 0;
    for (;;) {
        engine::TextureCache::Trace trace;
        cache.setTrace(&trace);
        const auto step = runner.beforeFrame();
        ASSERT_NE(step, desktop::ScriptRunner::Step::Failed) << runner.failure();
        if (step == desktop::ScriptRunner::Step::Done) break;
        host_->beforeFrame();
        d->mainLoop(engine::Director::kFrameDt);
        cache.setTrace(nullptr);
        GamePlayScene* now = GamePlayScene::sharedScene();
        const engine::Node* open = now ? now->getChildByTag(kCloseUpTag) : nullptr;
        // A close-up is looked at on every frame it is open: one built again
        // in its place (perhaps at the same address) or showing a new
        // picture must have decoded it ahead too.
        std::string what;
        if (now && now != room) what = "the build of room " + std::to_string(GamePlayScene::getGameModeTag());
        else if (open) what = "a close-up of room " + std::to_string(GamePlayScene::getGameModeTag());
        room = now;
        if (what.empty()) continue;
        builds += what[4] == 'b';
        // A room's build: every picture it asked for; a close-up's: the
        // ones it shows (the heroine's reach that opened it is the room's).
        std::vector<std::string> own;
        if (what[4] == 'b') own = trace.asked;
        else picturesOf(open, own);
        std::vector<std::string> here;
        for (const std::string& n : trace.decodedHere)
            if (std::find(own.begin(), own.end(), n) != own.end()) here.push_back(n);
        EXPECT_EQ(here, std::vector<std::string>{}) << what << " at frame " << d->getTotalFrames();
    }
    EXPECT_GT(builds, 0) << "no room was built";
    app.reset();
}

INSTANTIATE_TEST_SUITE_P(Stages, DecodeAhead, ::testing::ValuesIn(test_support::scriptsIn(LUMBRAVA_E2E_WALKTHROUGHS)),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return test_support::scriptTestName(i.param);
                         });
