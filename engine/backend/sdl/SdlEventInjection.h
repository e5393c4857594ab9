#pragma once
// Window-system input for tests of SdlPlatform: events pushed into SDL's
// queue as the window system would push them, addressed to the platform's
// window; SdlPlatform::pollEvents() then takes them. Each push returns false
// when SDL refuses the event (sdlError() tells why).

#include "engine/backend/sdl/SdlPlatform.h"

namespace engine {

enum class InjectedButton { Left, Middle, Right };
enum class InjectedKey { Escape, Backspace, AcBack, F11, A };
enum class InjectedWindowEvent { Minimized, Hidden, Restored, Maximized, Shown, Exposed };

bool pushMouseButton(const SdlPlatform& platform, bool down, int x, int y,
                     InjectedButton button = InjectedButton::Left);
bool pushMouseMotion(const SdlPlatform& platform, int x, int y);
bool pushKey(const SdlPlatform& platform, bool down, InjectedKey key, bool repeat = false);
bool pushFocusLost(const SdlPlatform& platform);
bool pushWindowEvent(const SdlPlatform& platform, InjectedWindowEvent event);
// The window asked to close.
bool pushQuit();
// Drops every event already queued (and those the window system has pending).
void discardPendingEvents();

void setWindowSize(const SdlPlatform& platform, int width, int height);
void windowSize(const SdlPlatform& platform, int& width, int& height);

}  // namespace engine
