#pragma once
// The SDL libraries for programs without a window (tools, tests): start-up,
// shut-down and the last error, and picture blending done by SDL's blitter.

#include <string>

#include "engine/services/Texture.h"

namespace engine {

// Starts SDL_ttf and SDL_image's PNG support (no SDL subsystem: no video, no
// audio); false with the reason in `error` when the font library cannot start.
bool startFontAndImageLibraries(std::string* error = nullptr);
// Undoes startFontAndImageLibraries().
void stopFontAndImageLibraries();

// The last error of SDL, SDL_image, SDL_ttf or SDL_mixer on this thread.
std::string sdlError();

// Blends `src` over `dst` with its top-left at (x, y), clipped to `dst`, as
// SDL_BlitSurface does in blend mode for two RGBA pictures. False when either
// picture is empty or inconsistent.
bool blendImage(Image& dst, const Image& src, int x, int y);

}  // namespace engine
