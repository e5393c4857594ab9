/*
 * Gives each screen test global engine services of its own and the means to look at them. SetUp
 * installs the store, audio and host before it creates the harness, and TearDown takes the harness
 * down first and then puts the search paths back. In between, a test starts a scene through
 * director(), advances the harness by frames, fetches the layer with find, and reads what happened
 * from the event and audio logs. Keys and replaced assets have to be in place before the scene
 * that reads them is made.
 */
#pragma once
// Shared set-up for the front-screen tests: a fresh store per test, the
// recording audio backend, an in-process host that records quit requests,
// the headless harness, and a renderer that sees full-window overlays.

#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/core/Harness.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Texture.h"
#include "platform/SavedDataHandler.h"

namespace engine {
// Points in failure messages as (x, y).
inline void PrintTo(const Vec2& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace engine

namespace front_test {

using test_support::TempDir;

// Remembers the last full-window solid quad drawn in a frame (the fade).
class OverlayRenderer : public engine::Renderer {
public:
    // Cleared at the start of each frame, so hasOverlay speaks for the latest frame and not for an
    // earlier one.
    void beginFrame(engine::Color4B) override { overlay = {}; hasOverlay = false; }
    void drawTexture(engine::Texture*, const engine::PixelRect&, const engine::Quad&, engine::Color4B, bool) override {}
    void drawSolid(const engine::Quad& q, engine::Color4B c) override {
        // Corners 0 and 2 are opposite, so together they identify a quad covering exactly 640 by
        // 1136. Smaller quads are ignored, and a later full-window quad replaces an earlier one.
        if (q.corners[0].x == 0 && q.corners[0].y == 0 && q.corners[2].x == 640 && q.corners[2].y == 1136) {
            overlay = c;
            hasOverlay = true;
        }
    }
    void endFrame() override {}
    engine::Color4B overlay{};
    bool hasOverlay = false;
};

// One dialogue line as property-list XML.
inline std::string plistLine(int speaker, int effect, const std::string& text) {
    // The text goes in unescaped, so it must not contain characters such as & or <.
    return "<dict><key>chara_position</key><integer>" + std::to_string(speaker) +
           "</integer><key>chara_effect</key><integer>" + std::to_string(effect) +
           "</integer><key>comment</key><string>" + text + "</string></dict>";
}
// An empty body gives a valid list with no lines, which the empty dialogue test uses.
inline std::string plistArray(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>" + body + "</array></plist>\n";
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that nothing later in the set-up can read keys from another store.
        engine::KeyValueStore::instance().setPath(dir_.file("store.sqlite"));
        engine::installSdlImageDecoder();
        engine::Label::setTextBackend(std::make_shared<engine::MeasuringTextBackend>());
        auto a = std::make_unique<engine::RecordingAudio>();
        // The plain pointer is taken before the object moves to AudioEngine, which owns it from
        // then on. The host below is handled the same way.
        audio = a.get();
        engine::AudioEngine::install(std::move(a));
        auto b = std::make_unique<engine::InProcessHostBridge>();
        // "(I)V" is the JNI form of a function that takes one int and returns nothing. The handler
        // keeps that int, so a test can tell whether quitting was asked for.
        b->registerVoidInt("endGame", "(I)V", [this](std::int32_t s) { quitRequests.push_back(s); });
        host = b.get();
        engine::HostBridge::install(std::move(b));
        savedSearchPaths_ = engine::FileUtils::instance().searchPaths();
        harness = std::make_unique<engine::Harness>();
        // The cache outlives a test. Pictures left from an earlier one would hide a replaced asset
        // and upset checks that a picture has been dropped.
        engine::TextureCache::instance().removeAll();
        // Scene changes are counted from the log, so it starts empty.
        harness->director().clearEventLog();
    }

    void TearDown() override {
        harness.reset();
        // A test may have set a renderer that is a local of its body and no longer exists by now.
        engine::Director::getInstance()->setRenderer(nullptr);
        auto& fu = engine::FileUtils::instance();
        fu.clearSearchPaths();
        for (const auto& p : savedSearchPaths_) fu.addSearchPath(p);
        // Closed before the temporary folder that holds its file goes away with the fixture.
        engine::KeyValueStore::instance().close();
    }

    // Makes files under a private folder win over the generated assets.
    void overrideAsset(const std::string& name, const std::string& bytes) {
        overrides_.write(name, bytes);
        auto& fu = engine::FileUtils::instance();
        auto paths = fu.searchPaths();
        // The folder is put in once, at the front, and the former paths follow in their old order.
        // Later calls then just write another file into it.
        if (std::find(paths.begin(), paths.end(), overrides_.path()) == paths.end()) {
            fu.clearSearchPaths();
            fu.addSearchPath(overrides_.path());
            for (const auto& p : paths) fu.addSearchPath(p);
        }
    }

    static SavedDataHandler* store() { return SavedDataHandler::sharedSavedDataHandler(); }
    // The arguments are swapped here: the handler takes the value first and the key second.
    static void setKey(const char* key, int v) { store()->changeStageCleared(v, key); }
    static int key(const char* key) { return store()->getStageCleaed(key); }

    engine::Director& director() { return harness->director(); }
    engine::Scene* running() { return director().getRunningScene(); }

    // The layer of type T in the running scene (or in the scene a running
    // fade leads to).
    template <class T>
    T* find(bool incoming = false) {
        engine::Scene* s = running();
        // During a fade the running scene is the transition itself, so the search moves to one of
        // its two scenes: the one being left by default, the one arriving when incoming is true.
        if (auto* t = dynamic_cast<engine::TransitionScene*>(s)) s = incoming ? t->getInScene() : t->getOutScene();
        if (!s) return nullptr;
        // Looks at direct children and returns the first match; deeper nodes are not searched.
        for (engine::Node* c : s->getChildren())
            if (auto* l = dynamic_cast<T*>(c)) return l;
        return nullptr;
    }

    std::size_t sceneChanges() {
        std::size_t n = 0;
        // Counts requests, so a change shows here before its fade has begun.
        for (const auto& e : director().eventLog())
            if (e.find("replaceScene") != std::string::npos) ++n;
        return n;
    }

    std::size_t playedEffects(const std::string& file) const {
        std::size_t n = 0;
        // The file name must match exactly, and the count covers the calls recorded since the last
        // clear.
        for (const auto& c : audio->calls())
            if (c.name == "playEffect" && c.file == file) ++n;
        return n;
    }
    std::size_t musicStarts(const std::string& file) const {
        std::size_t n = 0;
        for (const auto& c : audio->calls())
            if (c.name == "playBackgroundMusic" && c.file == file) ++n;
        return n;
    }

    std::unique_ptr<engine::Harness> harness;
    // Not owned: valid as long as the engine keeps the installed object.
    engine::RecordingAudio* audio = nullptr;
    engine::InProcessHostBridge* host = nullptr;
    std::vector<int> quitRequests;

private:
    TempDir dir_;
    TempDir overrides_;
    std::vector<std::string> savedSearchPaths_;
};

}  // namespace front_test
