#pragma once
// What the window asks of the window manager beyond SDL's own calls.

struct SDL_Window;

namespace engine {

// Asks the window manager to keep the window's width : height at
// `width` : `height` when it is resized. False where the window system takes
// no such hint (anything but X11); SDL's own hints are kept.
bool askForAspect(SDL_Window* window, int width, int height);

}  // namespace engine
