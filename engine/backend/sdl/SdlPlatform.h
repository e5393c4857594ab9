#pragma once
// The desktop window and its input: a resizable window of the design aspect
// (640 x 1136 stretched to fit, exact fit), the mouse as touch 0 in design
// points (y up), Esc and Backspace as the back key, F11 for full screen.
// Headless: the offscreen video driver and the software renderer, no window
// on any display, no pacing.
//
// The window minimised or hidden sends the application to the background
// (its frame loop stops and its sound pauses); the window coming back brings
// it to the foreground. Repeated events change nothing.

#include <cstdint>
#include <memory>

#include "engine/backend/sdl/SdlRenderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlPlatform {
public:
    struct Options {
        bool headless = false;
        const char* title = "Lumbrava";
    };

    SdlPlatform() = default;
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL video, opens the window and its renderer; false (with a log
    // line) on failure.
    bool init(const Options& options);

    // Hands pending window events to the director as input; false once the
    // window was asked to close.
    bool pollEvents();
    // True while the window is minimised or hidden.
    bool inBackground() const { return background_; }
    // Sleeps until the window system has an event (at most a tenth of a second).
    void waitForEvents();
    // Shows the last frame (windowed only).
    void present();
    // Waits for the next 60 Hz tick (windowed only).
    void pace();

    SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    bool headless() const { return headless_; }
    void toggleFullscreen();

    // Window pixel -> design point (origin bottom-left, y up).
    Vec2 toDesign(int x, int y) const;

private:
    void handle(const SDL_Event& e);
    void setBackground(bool background);

    bool headless_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool background_ = false;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::uint64_t nextTick_ = 0;
};

}  // namespace engine
