/*
 * Opens the window (or an offscreen one when headless), turns SDL events into touches and back
 * keys queued on the director, and paces the frames. init() has to succeed before renderer() may
 * be used, and present() belongs before pace(), which reads what it recorded. Touches are mapped
 * through fitPicture(), the same fit that places the frame in the window. The flags for the held
 * press, the held back keys and the background are kept in step, so that a pause leaves no
 * half-finished input behind.
 */
#include "engine/backend/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/backend/sdl/SdlWindowHints.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
const char* kTag = "platform";
// The size of the frame target and the space touches are given in, whatever size the window has.
constexpr int kDesignW = 640, kDesignH = 1136;
}  // namespace

// Goes backwards through init(): SdlRenderer destroys its target texture, so it must go while the
// SDL renderer still exists, and that one goes before its window. Each step tests its own member,
// so an init() that stopped halfway is undone as far as it got.
SdlPlatform::~SdlPlatform() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::init(const Options& options) {
    headless_ = options.headless;
    if (headless_) {
        // The video driver is chosen when the subsystem starts, so this must be set before
        // SDL_InitSubSystem().
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The software renderer draws into plain memory, not through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ENGINE_LOGE(kTag, "cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;

    // The design aspect, as tall as fits on the screen (360 x 640 when the
    // screen size is unknown).
    int w = 360, h = 640;
    SDL_Rect usable;
    if (headless_) {
        w = kDesignW;
        h = kDesignH;
    } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200) {
        // A usable height of 1055 gives h = 949 and w = 949 * 640 / 1136 = 534. The product comes
        // first because 640 / 1136 alone is 0 in whole numbers.
        h = std::min(kDesignH, int(float(usable.h) * 0.9f));
        w = h * kDesignW / kDesignH;
    }
    Uint32 flags = headless_ ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        ENGINE_LOGE(kTag, "cannot open the window: %s", SDL_GetError());
        return false;
    }
    if (!headless_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // The only choice when headless, and the fallback when a window gets no accelerated renderer.
    // Both calls ask for target textures, since SdlRenderer draws its frames into one.
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) {
        ENGINE_LOGE(kTag, "cannot make a renderer: %s", SDL_GetError());
        return false;
    }
    // After the renderer: a GL renderer makes the window anew, without the
    // hints of the old one.
    if (!headless_) {
        SDL_SetWindowMinimumSize(window_, kDesignW / 8, kDesignH / 8);
        if (!askForAspect(window_, kDesignW, kDesignH))
            ENGINE_LOGI(kTag, "the window system takes no aspect hint: any window shape shows bars");
    }
    // Headless, nobody sees a frame until its pixels are read; in a window an
    // unchanged frame is not drawn or presented again.
    renderer_ = std::make_unique<SdlRenderer>(sdl_, kDesignW, kDesignH, Size(kDesignW, kDesignH),
                                              headless_ ? SdlRenderer::Rasterise::OnRead
                                                        : SdlRenderer::Rasterise::OnChange);
    if (!renderer_->ok()) return false;
    pacer_.start(FramePacer::Clock::now(), !headless_ && startVsync());
    return true;
}

// Tries to let the display pace the frames; false means the timer has to. The answer only seeds
// the pacer: pace() can still give vsync up later.
bool SdlPlatform::startVsync() {
    // Vsync paces the 60 Hz tick only on a display of that rate.
    SDL_DisplayMode mode;
    // The index is negative when SDL cannot tell the display; the first one is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    // The rate is a whole number, so a 59.94 Hz display may show up as 59 or 60, and both pass. An
    // unknown rate is 0 and ends up on the timer.
    if (hz < 59 || hz > 61) {
        ENGINE_LOGI(kTag, "frames are paced by a timer (the display runs at %d Hz)", hz);
        return false;
    }
    SDL_RendererInfo info;
    // A successful call is not enough: the renderer's own flags must confirm vsync as well.
    if (SDL_RenderSetVSync(sdl_, 1) != 0 || SDL_GetRendererInfo(sdl_, &info) != 0 ||
        !(info.flags & SDL_RENDERER_PRESENTVSYNC)) {
        ENGINE_LOGI(kTag, "frames are paced by a timer (the renderer offers no vsync)");
        return false;
    }
    ENGINE_LOGI(kTag, "frames are paced by the display's vsync");
    return true;
}

// Worked out from the window's size on every call, so a resize leaves no old rectangle behind.
PictureRect SdlPlatform::picture() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return fitPicture(w, h, Size(kDesignW, kDesignH));
}

// In a 1280 x 1136 window the picture is 640 wide with 320 of bar on each side, so pixel (640,
// 284) becomes (320, 852). Nothing is clamped: a pixel on the left bar gives a negative x, which a
// drag that leaves the picture can produce.
Vec2 SdlPlatform::toDesign(int x, int y) const {
    const PictureRect r = picture();
    if (r.w <= 0 || r.h <= 0) return Vec2();
    return Vec2(float(x - r.x) * kDesignW / float(r.w), float(kDesignH) - float(y - r.y) * kDesignH / float(r.h));
}

bool SdlPlatform::onPicture(int x, int y) const { return picture().contains(x, y); }

bool SdlPlatform::paused() const { return background_ || !Director::getInstance()->isAnimating(); }

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleInput(e);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A press never ends without a release or a cancel.
            if (mouseDown_) {
                mouseDown_ = false;
                int x = 0, y = 0;
                // A focus event carries no position, so the cancel is sent where the cursor was
                // last seen.
                SDL_GetMouseState(&x, &y);
                Director::getInstance()->queueTouch(EventDispatcher::TouchPhase::Cancelled, 0, toDesign(x, y));
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setBackground(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            setBackground(false);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // Drawn again: back, unless SDL still counts it minimised.
            if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) setBackground(false);
            // present() skips a frame that has not changed, so the window's need for it has to be
            // noted here.
            if (renderer_) renderer_->repaint();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (renderer_) renderer_->repaint();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The frame target lost its pixels: the next frame draws it afresh.
        if (renderer_) renderer_->invalidate();
        break;
    default:
        break;
    }
}

void SdlPlatform::handleInput(const SDL_Event& e) {
    if (paused()) {
        // Nothing made now acts later: the director has dropped (and will
        // cancel) what it was given, and the press and keys are forgotten here.
        mouseDown_ = false;
        backKeysDown_ = 0;
        return;
    }
    Director* d = Director::getInstance();
    using Phase = EventDispatcher::TouchPhase;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Only the start of a press is tested against the picture. Moves and the release are not,
        // so a drag that ends on a bar still gets its end.
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_ && onPicture(e.button.x, e.button.y)) {
            mouseDown_ = true;
            d->queueTouch(Phase::Began, 0, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_) d->queueTouch(Phase::Moved, 0, toDesign(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            d->queueTouch(Phase::Ended, 0, toDesign(e.button.x, e.button.y));
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool down = e.type == SDL_KEYDOWN;
        // A bit for each key keeps keys held together apart: Esc and Backspace make 3, and letting
        // go of Esc leaves 2.
        const unsigned bit = k == SDLK_ESCAPE ? 1u : k == SDLK_BACKSPACE ? 2u : k == SDLK_AC_BACK ? 4u : 0u;
        if (bit) {
            // Auto-repeat would turn one held key into a row of presses.
            if (e.key.repeat) break;
            if (down) {
                backKeysDown_ |= bit;
                d->queueKey(KeyCode::Back, true);
            } else if (backKeysDown_ & bit) {
                backKeysDown_ &= ~bit;
                d->queueKey(KeyCode::Back, false);
            }
        } else if (k == SDLK_F11 && down && !e.key.repeat) {
            toggleFullscreen();
        }
        break;
    }
    default:
        break;
    }
}

// The order matters: a held press is cancelled first, then the state changes, and the application
// is told last, so its callbacks already see the new value in inBackground(). The early return
// keeps a minimise followed by a hide from notifying it twice.
void SdlPlatform::setBackground(bool background) {
    if (background == background_) return;
    if (background && mouseDown_) {
        // A press held into the pause ends here; what follows it is dropped.
        mouseDown_ = false;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        Director::getInstance()->queueTouch(EventDispatcher::TouchPhase::Cancelled, 0, toDesign(x, y));
    }
    // A key held into the pause may be released after it; with its bit gone, that release is not
    // passed on.
    if (background) backKeysDown_ = 0;
    background_ = background;
    ENGINE_LOGI(kTag, "%s", background ? "the window went to the background: the game pauses"
                                       : "the window came back: the game resumes");
    Application* app = Application::getInstance();
    if (!app) return;
    if (background) app->applicationDidEnterBackground();
    else app->applicationWillEnterForeground();
}

// With a null event SDL leaves what arrived in the queue, for pollEvents() to handle. The time
// limit lets the caller go on even when nothing happens.
void SdlPlatform::waitForEvents() { SDL_WaitEventTimeout(nullptr, 100); }

// Empties the queue even after a quit request. Nothing resets quit_, so later calls return false
// too.
bool SdlPlatform::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !quit_;
}

void SdlPlatform::toggleFullscreen() {
    if (headless_ || !window_) return;
    // The desktop flag contains the plain full-screen bit, so a non-zero result means either kind
    // of full screen.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        ENGINE_LOGW(kTag, "cannot switch full screen: %s", SDL_GetError());
}

bool SdlPlatform::present() {
    // Kept for pace(), which treats a frame that was shown differently from one that was skipped.
    presented_ = !headless_ && renderer_ && renderer_->present();
    return presented_;
}

void SdlPlatform::pace() {
    if (headless_) return;
    // Read before the pacer is told about the frame, because that call may make it give up vsync.
    const bool vsync = pacer_.vsync();
    const FramePacer::Clock::time_point now = FramePacer::Clock::now();
    // A frame that presented nothing did not wait for the display.
    const FramePacer::Clock::time_point wake = presented_ ? pacer_.frameDone(now) : pacer_.frameSkipped(now);
    // The pacer has just changed to its timer: the renderer must stop waiting for the display as
    // well, or both would hold the frames back.
    if (vsync && !pacer_.vsync()) SDL_RenderSetVSync(sdl_, 0);
    // A wake time already past means the frame is late, and the next one starts at once.
    if (wake > now) std::this_thread::sleep_until(wake);
}

}  // namespace engine
