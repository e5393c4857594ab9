#include "engine/backend/sdl/SdlWindowHints.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Xlib's names (None, Bool, Status...) stay in this file.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(LUMBRAVA_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace engine {

bool askForAspect(SDL_Window* window, int width, int height) {
    if (!window || width <= 0 || height <= 0) return false;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(LUMBRAVA_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return false;
    long supplied = 0;
    // SDL keeps its minimum size in the same hints: add to them.
    if (!XGetWMNormalHints(display, xwindow, hints, &supplied)) hints->flags = 0;
    hints->flags |= PAspect;
    hints->min_aspect.x = hints->max_aspect.x = width;
    hints->min_aspect.y = hints->max_aspect.y = height;
    XSetWMNormalHints(display, xwindow, hints);
    XFree(hints);
    XFlush(display);
    return true;
#else
    return false;
#endif
}

}  // namespace engine
