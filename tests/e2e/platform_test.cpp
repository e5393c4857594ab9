// The desktop window: the design picture letterboxed in any window size, the
// mouse as touch 0 in design points (origin bottom-left, y up) through the
// same fit, Esc and Backspace as the back key, and input made while the game
// is paused dropped. Events are pushed into SDL's queue, as the window system
// would; the headless window's software renderer shows what present() drew.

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

using engine::Color4B;
using engine::Vec2;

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
        // Wider than the design: the picture is 320 x 568 from x 40.
        {400, 568, 40, 0, 0, 1136},
        {400, 568, 100, 142, 120, 852},
        // Taller: 400 x 710 from y 140.
        {400, 990, 200, 495, 320, 568},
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

TEST_F(PlatformTest, PictureKeepsTheDesignAspectBetweenBlackBars) {
    // The design area grey, a 32-point square of its own colour in each corner.
    const Color4B grey{90, 90, 90, 255}, tl{255, 0, 0, 255}, tr{0, 255, 0, 255}, bl{0, 0, 255, 255},
        br{255, 255, 0, 255}, black{0, 0, 0, 255};
    auto square = [](float x, float y, float size) {
        return engine::Quad{{Vec2(x, y), Vec2(x + size, y), Vec2(x + size, y + size), Vec2(x, y + size)}};
    };
    struct Case {
        int w, h;
        engine::PictureRect picture;
        int barX, barY;  // a pixel on a bar (-1: none)
        int tapX, tapY;  // a pixel on the picture and its design point
        float dx, dy;
    } cases[] = {
        {640, 1136, {0, 0, 640, 1136}, -1, -1, 320, 568, 320, 568},
        {800, 568, {240, 0, 320, 568}, 100, 284, 400, 284, 320, 568},
        {320, 1000, {0, 216, 320, 568}, 160, 100, 160, 500, 320, 568},
        {800, 600, {231, 0, 338, 600}, 780, 300, 231, 0, 0, 1136},
        {1280, 1024, {351, 0, 577, 1024}, 100, 500, 351, 1023, 0, 1136.0f / 1024},
        {300, 900, {0, 183, 300, 533}, 150, 899, 0, 183, 0, 1136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::setWindowSize(platform_, c.w, c.h);
        const engine::PictureRect r = engine::fitPicture(c.w, c.h);
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}),
                  std::vector<int>({c.picture.x, c.picture.y, c.picture.w, c.picture.h}));

        engine::SdlRenderer& out = platform_.renderer();
        out.beginFrame(grey);
        out.drawSolid(square(0, 1104, 32), tl);
        out.drawSolid(square(608, 1104, 32), tr);
        out.drawSolid(square(0, 0, 32), bl);
        out.drawSolid(square(608, 0, 32), br);
        out.endFrame();
        out.present();  // the platform presents only in a window
        engine::Image shown;
        ASSERT_TRUE(out.readPresented(shown));
        ASSERT_EQ(shown.width, c.w);
        ASSERT_EQ(shown.height, c.h);
        auto at = [&](int x, int y) {
            const std::uint8_t* p = &shown.rgba[(std::size_t(y) * std::size_t(c.w) + std::size_t(x)) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        auto rgb = [](Color4B k) { return std::vector<int>{k.r, k.g, k.b}; };
        const engine::PictureRect& p = c.picture;
        EXPECT_EQ(at(p.x, p.y), rgb(tl));
        EXPECT_EQ(at(p.x + p.w - 1, p.y), rgb(tr));
        EXPECT_EQ(at(p.x, p.y + p.h - 1), rgb(bl));
        EXPECT_EQ(at(p.x + p.w - 1, p.y + p.h - 1), rgb(br));
        EXPECT_EQ(at(p.x + p.w / 2, p.y + p.h / 2), rgb(grey));
        // Black just outside the picture wherever there are bars.
        if (p.x > 0) {
            EXPECT_EQ(at(p.x - 1, c.h / 2), rgb(black));
            EXPECT_EQ(at(p.x + p.w, c.h / 2), rgb(black));
            EXPECT_EQ(at(0, 0), rgb(black));
        }
        if (p.y > 0) {
            EXPECT_EQ(at(c.w / 2, p.y - 1), rgb(black));
            EXPECT_EQ(at(c.w / 2, p.y + p.h), rgb(black));
            EXPECT_EQ(at(c.w - 1, c.h - 1), rgb(black));
        }

        // A tap on a bar touches nothing; on the picture it lands on its
        // design point.
        log_.clear();
        if (c.barX >= 0) {
            EXPECT_FALSE(platform_.onPicture(c.barX, c.barY));
            mouse(Mouse::Down, c.barX, c.barY);
            mouse(Mouse::Motion, c.tapX, c.tapY);
            mouse(Mouse::Up, c.tapX, c.tapY);
            frame();
            EXPECT_TRUE(log_.empty()) << log_.front();
        }
        EXPECT_TRUE(platform_.onPicture(c.tapX, c.tapY));
        const Vec2 d = platform_.toDesign(c.tapX, c.tapY);
        EXPECT_FLOAT_EQ(d.x, c.dx);
        EXPECT_FLOAT_EQ(d.y, c.dy);
        mouse(Mouse::Down, c.tapX, c.tapY);
        mouse(Mouse::Up, c.tapX, c.tapY);
        frame();
        ASSERT_EQ(log_.size(), 2u);
        EXPECT_EQ(log_[0].rfind("began ", 0), 0u) << log_[0];
    }
}

TEST_F(PlatformTest, InputMadeWhileTheGameIsPausedIsDroppedNotReplayed) {
    using W = engine::InjectedWindowEvent;
    using K = engine::InjectedKey;
    // Each pause: the window minimised, or the game's frame loop stopped
    // without the window noticing (as under a box that holds the loop).
    enum class Pause { Minimised, LoopStopped };
    for (Pause pause : {Pause::Minimised, Pause::LoopStopped}) {
        SCOPED_TRACE(pause == Pause::Minimised ? "minimised" : "loop stopped");
        auto stop = [&] {
            if (pause == Pause::Minimised) ASSERT_TRUE(engine::pushWindowEvent(platform_, W::Minimized));
            else h_.director().stopAnimation();
            frame();
        };
        auto resume = [&] {
            if (pause == Pause::Minimised) ASSERT_TRUE(engine::pushWindowEvent(platform_, W::Restored));
            else h_.director().startAnimation();
            frame();
        };
        log_.clear();

        // A tap and a drag made during the pause, the drag's end and the back
        // key's release after it.
        stop();
        mouse(Mouse::Down, 100, 1036);
        mouse(Mouse::Up, 100, 1036);
        frame();
        mouse(Mouse::Down, 200, 900);
        mouse(Mouse::Motion, 250, 900);
        frame();
        mouse(Mouse::Motion, 300, 900);
        key(true, K::Escape);
        frame();
        resume();
        mouse(Mouse::Motion, 350, 900);
        mouse(Mouse::Up, 400, 900);
        key(false, K::Escape);
        frame();
        h_.advanceFrames(3);
        EXPECT_TRUE(log_.empty()) << log_.front();

        // A press held into the pause is cancelled; its moves and release
        // after it do nothing.
        mouse(Mouse::Down, 100, 100);
        frame();
        stop();
        mouse(Mouse::Motion, 150, 100);
        frame();
        resume();
        mouse(Mouse::Motion, 200, 100);
        mouse(Mouse::Up, 200, 100);
        frame();
        ASSERT_EQ(log_.size(), 2u) << log_.back();
        EXPECT_EQ(log_[0], "began 100.0,1036.0");
        EXPECT_EQ(log_[1].rfind("cancelled ", 0), 0u) << log_[1];

        // What comes after the pause is delivered.
        log_.clear();
        mouse(Mouse::Down, 100, 1036);
        mouse(Mouse::Up, 100, 1036);
        key(true, K::Backspace);
        key(false, K::Backspace);
        frame();
        EXPECT_EQ(log_, (std::vector<std::string>{"began 100.0,100.0", "ended 100.0,100.0", "pressed 6",
                                                  "released 6"}));
    }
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
