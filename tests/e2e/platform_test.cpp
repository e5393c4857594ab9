// The desktop window's input: the mouse as touch 0 in design points (origin
// bottom-left, y up) whatever the window's size, Esc and Backspace as the back
// key. Events are pushed into SDL's queue, as the window system would.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlEventInjection.h"
#include "engine/backend/sdl/SdlLibraries.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Event.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "platform/GameApplication.h"

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_.init({true, "test"}));
        scene_ = engine::Scene::create();
        auto* touch = engine::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) { note("began", t); return true; };
        touch->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("moved", t); };
        touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) { note("ended", t); };
        touch->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { note("cancelled", t); };
        h_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene_);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) { log_.push_back("pressed " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) { log_.push_back("released " + std::to_string(int(k))); };
        h_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene_);
        h_.director().runWithScene(scene_);
        h_.advanceFrames(1);
        engine::discardPendingEvents();
    }
    void note(const char* what, engine::Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.1f,%.1f", what, double(t->getLocation().x), double(t->getLocation().y));
        log_.emplace_back(buf);
    }
    enum class Mouse { Motion, Down, Up };
    void mouse(Mouse what, int x, int y, engine::InjectedButton button = engine::InjectedButton::Left) {
        const bool pushed = what == Mouse::Motion
                                ? engine::pushMouseMotion(platform_, x, y)
                                : engine::pushMouseButton(platform_, what == Mouse::Down, x, y, button);
        ASSERT_TRUE(pushed) << engine::sdlError();
    }
    void key(bool down, engine::InjectedKey k, bool repeat = false) {
        ASSERT_TRUE(engine::pushKey(platform_, down, k, repeat)) << engine::sdlError();
    }
    // Hands the queued events to the director and runs the frame that delivers them.
    void frame() {
        ASSERT_TRUE(platform_.pollEvents());
        h_.advanceFrames(1);
    }

    engine::Harness h_;
    engine::SdlPlatform platform_;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(PlatformTest, MouseIsTouchZeroInDesignPointsWithYUp) {
    struct Case {
        int w, h;    // window size
        int x, y;    // mouse, window pixels from the top-left
        float dx, dy;  // design point
    } cases[] = {
        {640, 1136, 0, 0, 0, 1136},
        {640, 1136, 100, 1036, 100, 100},
        {320, 568, 160, 284, 320, 568},
        {320, 568, 50, 500, 100, 136},
        {960, 1704, 480, 1704, 320, 0},
        {400, 568, 100, 142, 160, 852},  // stretched: x and y scale on their own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::setWindowSize(platform_, c.w, c.h);
        int w = 0, h = 0;
        engine::windowSize(platform_, w, h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        const engine::Vec2 p = platform_.toDesign(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.dx);
        EXPECT_FLOAT_EQ(p.y, c.dy);
    }

    // Down, moves and up of the left button reach a listener as one touch;
    // other buttons and moves without a press do not.
    engine::setWindowSize(platform_, 320, 568);
    mouse(Mouse::Motion, 10, 10);
    mouse(Mouse::Down, 50, 500, engine::InjectedButton::Right);
    frame();
    mouse(Mouse::Down, 50, 500);
    frame();
    mouse(Mouse::Down, 60, 500);  // a second press while held is not a new touch
    mouse(Mouse::Motion, 60, 490);
    frame();
    mouse(Mouse::Up, 60, 490, engine::InjectedButton::Right);
    mouse(Mouse::Up, 70, 480);
    frame();
    mouse(Mouse::Motion, 80, 470);
    frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"began 100.0,136.0", "moved 120.0,156.0", "ended 140.0,176.0"}));

    // A press still held when the window loses focus is cancelled; the
    // release that follows elsewhere is not delivered.
    log_.clear();
    mouse(Mouse::Down, 50, 500);
    frame();
    ASSERT_TRUE(engine::pushFocusLost(platform_));
    mouse(Mouse::Up, 50, 500);
    frame();
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], "began 100.0,136.0");
    EXPECT_EQ(log_[1].rfind("cancelled ", 0), 0u) << log_[1];
}

TEST_F(PlatformTest, EscapeAndBackspaceAreTheBackKey) {
    key(true, engine::InjectedKey::Escape);
    key(false, engine::InjectedKey::Escape);
    frame();
    key(true, engine::InjectedKey::Backspace);
    key(true, engine::InjectedKey::Backspace, true);  // held: repeats are not new presses
    key(false, engine::InjectedKey::Backspace);
    frame();
    key(false, engine::InjectedKey::A);
    key(true, engine::InjectedKey::F11);  // full screen: nothing headless, and no key event
    key(false, engine::InjectedKey::F11);
    frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"pressed 6", "released 6", "pressed 6", "released 6"}));
}

TEST_F(PlatformTest, MinimisedOrHiddenWindowPausesTheGameUntilItComesBack) {
    auto recording = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* audio = recording.get();
    engine::AudioEngine::install(std::move(recording));
    std::unique_ptr<GameApplication> app(lumbrava_native_init());
    audio->playBackgroundMusic("bgm.mp3", true);
    audio->playEffect("step.wav", true, 1, 0, 1);

    using W = engine::InjectedWindowEvent;
    struct Case {
        std::vector<W> events;  // pushed together, then one poll
        bool background;
        std::vector<std::string> audioCalls;  // what the poll did to the sound
    } cases[] = {
        {{W::Minimized}, true, {"pauseBackgroundMusic", "pauseAllEffects"}},
        {{W::Minimized, W::Hidden}, true, {}},  // already paused: not again
        {{W::Restored}, false, {"resumeBackgroundMusic", "resumeAllEffects"}},
        {{W::Shown, W::Exposed, W::Restored}, false, {}},  // already running
        {{W::Hidden}, true, {"pauseBackgroundMusic", "pauseAllEffects"}},
        {{W::Shown, W::Exposed}, false, {"resumeBackgroundMusic", "resumeAllEffects"}},
        {{W::Minimized, W::Maximized}, false,
         {"pauseBackgroundMusic", "pauseAllEffects", "resumeBackgroundMusic", "resumeAllEffects"}},
        {{W::Minimized}, true, {"pauseBackgroundMusic", "pauseAllEffects"}},
        {{W::Exposed}, false, {"resumeBackgroundMusic", "resumeAllEffects"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        audio->clear();
        for (W w : c.events) ASSERT_TRUE(engine::pushWindowEvent(platform_, w)) << engine::sdlError();
        const std::uint64_t before = h_.frame();
        frame();
        std::vector<std::string> calls;
        for (const auto& call : audio->calls()) calls.push_back(call.name);
        EXPECT_EQ(calls, c.audioCalls);
        EXPECT_EQ(platform_.inBackground(), c.background);
        EXPECT_EQ(h_.director().isAnimating(), !c.background);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), !c.background);
        // The frame loop stands still in the background.
        EXPECT_EQ(h_.frame(), before + (c.background ? 0 : 1));
    }
}

TEST_F(PlatformTest, ClosingTheWindowEndsTheLoop) {
    ASSERT_TRUE(engine::pushQuit());
    EXPECT_FALSE(platform_.pollEvents());
}

}  // namespace
