/*
 * Builds SDL events by hand and puts them in SDL's own queue, so that tests drive the same path as
 * real input. Small mappers turn the Injected enums into SDL codes, and each push function fills a
 * zeroed event, stamps it with the platform's window id and hands it to push(). The remaining
 * functions empty the queue and set or read the window size.
 */
#include "engine/backend/sdl/SdlEventInjection.h"

#include <SDL.h>

namespace engine {

namespace {
// Without a window the id is 0, which SDL uses for no window.
Uint32 windowId(const SdlPlatform& p) { return p.window() ? SDL_GetWindowID(p.window()) : 0; }

// Left shares the final return, which also answers for a value outside the enum. The key and
// window event mappers below work the same way with A and Exposed.
Uint8 sdlButton(InjectedButton b) {
    switch (b) {
    case InjectedButton::Middle: return SDL_BUTTON_MIDDLE;
    case InjectedButton::Right: return SDL_BUTTON_RIGHT;
    case InjectedButton::Left: break;
    }
    return SDL_BUTTON_LEFT;
}

SDL_Keycode sdlKey(InjectedKey k) {
    switch (k) {
    case InjectedKey::Escape: return SDLK_ESCAPE;
    case InjectedKey::Backspace: return SDLK_BACKSPACE;
    case InjectedKey::AcBack: return SDLK_AC_BACK;
    case InjectedKey::F11: return SDLK_F11;
    case InjectedKey::A: break;
    }
    return SDLK_a;
}

Uint8 sdlWindowEvent(InjectedWindowEvent w) {
    switch (w) {
    case InjectedWindowEvent::Minimized: return SDL_WINDOWEVENT_MINIMIZED;
    case InjectedWindowEvent::Hidden: return SDL_WINDOWEVENT_HIDDEN;
    case InjectedWindowEvent::Restored: return SDL_WINDOWEVENT_RESTORED;
    case InjectedWindowEvent::Maximized: return SDL_WINDOWEVENT_MAXIMIZED;
    case InjectedWindowEvent::Shown: return SDL_WINDOWEVENT_SHOWN;
    case InjectedWindowEvent::Exposed: break;
    }
    return SDL_WINDOWEVENT_EXPOSED;
}

// SDL_PushEvent returns 1 when queued, 0 when an event filter dropped the event and a negative
// value on error; only the first counts as success.
bool push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }
}  // namespace

bool pushMouseButton(const SdlPlatform& platform, bool down, int x, int y, InjectedButton button) {
    // Zeroing matters here and in the other pushes: fields not set below, such as the click count,
    // then read as 0 and not as leftover memory.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId(platform);
    e.button.button = sdlButton(button);
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool pushMouseMotion(const SdlPlatform& platform, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId(platform);
    e.motion.x = x;
    e.motion.y = y;
    return push(e);
}

bool pushKey(const SdlPlatform& platform, bool down, InjectedKey key, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId(platform);
    // Only the key code is set. Scancode and modifiers stay 0, so a handler that looks at those
    // will not recognise the key.
    e.key.keysym.sym = sdlKey(key);
    e.key.repeat = repeat ? 1 : 0;
    return push(e);
}

bool pushFocusLost(const SdlPlatform& platform) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId(platform);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return push(e);
}

bool pushWindowEvent(const SdlPlatform& platform, InjectedWindowEvent event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId(platform);
    e.window.event = sdlWindowEvent(event);
    return push(e);
}

bool pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return push(e);
}

void discardPendingEvents() {
    // Pumping first brings the window system's waiting events into the queue; flushing alone would
    // let them arrive afterwards.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void setWindowSize(const SdlPlatform& platform, int width, int height) {
    if (platform.window()) SDL_SetWindowSize(platform.window(), width, height);
}

void windowSize(const SdlPlatform& platform, int& width, int& height) {
    // Both sizes read 0 when there is no window.
    width = height = 0;
    if (platform.window()) SDL_GetWindowSize(platform.window(), &width, &height);
}

}  // namespace engine
