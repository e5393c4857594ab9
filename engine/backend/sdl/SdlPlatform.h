#pragma once
// The desktop window and its input: a resizable window that shows the design
// picture (640 x 1136) at its aspect in any size and in full screen, centred
// between black bars, and asks the window manager to keep that aspect where
// it can (X11); the mouse as touch 0 in design points (y up) through the same
// fit, a press on a bar touching nothing; Esc and Backspace as the back key;
// F11 for full screen. Frames are paced to 60 Hz by sleeping: on the
// display's vsync where the renderer offers it at 60 Hz, else on a timer; a
// frame equal to the last is not presented and sleeps out its tick.
// Headless: the offscreen video driver and the software renderer, no window
// on any display, no pacing.
//
// The window minimised or hidden sends the application to the background
// (its frame loop stops and its sound pauses); the window coming back brings
// it to the foreground. Repeated events change nothing. Input that comes
// while the game is paused (in the background, or its frame loop stopped) is
// dropped, not kept for later: a press held then is forgotten, so its moves
// and release do nothing, and a key's release counts only after its press.

#include <cstdint>
#include <memory>

#include "engine/backend/sdl/FramePacer.h"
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
    // Shows the last frame (windowed only) when it differs from the one
    // shown, or the window needs it again (exposed, resized); true when it
    // presented.
    bool present();
    // Sleeps until the next 60 Hz tick (windowed only).
    void pace();
    // True while frames wait for the display's vsync.
    bool vsync() const { return pacer_.vsync(); }

    SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    bool headless() const { return headless_; }
    void toggleFullscreen();

    // Window pixel -> design point (origin bottom-left, y up), through the
    // picture's place in the window (fitPicture of the window's size).
    Vec2 toDesign(int x, int y) const;
    // True when the window pixel lies on the picture, not on a bar.
    bool onPicture(int x, int y) const;

private:
    void handle(const SDL_Event& e);
    void handleInput(const SDL_Event& e);
    void setBackground(bool background);
    bool paused() const;
    bool startVsync();
    PictureRect picture() const;

    bool headless_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    unsigned backKeysDown_ = 0;  // one bit per back key whose press was delivered
    bool background_ = false;
    bool videoStarted_ = false;
    bool presented_ = false;  // by the last present()
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    FramePacer pacer_;
};

}  // namespace engine
