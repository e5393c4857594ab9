// The desktop window's input: the mouse as touch 0 in design points (origin
// bottom-left, y up) whatever the window's size, Esc and Backspace as the back
// key. Events are pushed into SDL's queue, as the window system would.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Event.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"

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
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void note(const char* what, engine::Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.1f,%.1f", what, double(t->getLocation().x), double(t->getLocation().y));
        log_.emplace_back(buf);
    }
    Uint32 windowId() const { return SDL_GetWindowID(platform_.window()); }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId();
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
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
        SDL_SetWindowSize(platform_.window(), c.w, c.h);
        int w = 0, h = 0;
        SDL_GetWindowSize(platform_.window(), &w, &h);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        const engine::Vec2 p = platform_.toDesign(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.dx);
        EXPECT_FLOAT_EQ(p.y, c.dy);
    }

    // Down, moves and up of the left button reach a listener as one touch;
    // other buttons and moves without a press do not.
    SDL_SetWindowSize(platform_.window(), 320, 568);
    mouse(SDL_MOUSEMOTION, 10, 10);
    mouse(SDL_MOUSEBUTTONDOWN, 50, 500, SDL_BUTTON_RIGHT);
    frame();
    mouse(SDL_MOUSEBUTTONDOWN, 50, 500);
    frame();
    mouse(SDL_MOUSEBUTTONDOWN, 60, 500);  // a second press while held is not a new touch
    mouse(SDL_MOUSEMOTION, 60, 490);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 60, 490, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 70, 480);
    frame();
    mouse(SDL_MOUSEMOTION, 80, 470);
    frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"began 100.0,136.0", "moved 120.0,156.0", "ended 140.0,176.0"}));

    // A press still held when the window loses focus is cancelled; the
    // release that follows elsewhere is not delivered.
    log_.clear();
    mouse(SDL_MOUSEBUTTONDOWN, 50, 500);
    frame();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = windowId();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&lost), 1);
    mouse(SDL_MOUSEBUTTONUP, 50, 500);
    frame();
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], "began 100.0,136.0");
    EXPECT_EQ(log_[1].rfind("cancelled ", 0), 0u) << log_[1];
}

TEST_F(PlatformTest, EscapeAndBackspaceAreTheBackKey) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    frame();
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE, 1);  // held: repeats are not new presses
    key(SDL_KEYUP, SDLK_BACKSPACE);
    frame();
    key(SDL_KEYUP, SDLK_a);
    key(SDL_KEYDOWN, SDLK_F11);  // full screen: nothing headless, and no key event
    key(SDL_KEYUP, SDLK_F11);
    frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"pressed 6", "released 6", "pressed 6", "released 6"}));
}

TEST_F(PlatformTest, ClosingTheWindowEndsTheLoop) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_FALSE(platform_.pollEvents());
}

}  // namespace
