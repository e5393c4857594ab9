#pragma once
// Backend-internal: SDL surfaces to engine pictures.

#include "engine/services/Texture.h"

struct SDL_Surface;

namespace engine {

// Copies any surface into `out` as RGBA rows top to bottom (a surface with no
// width or height gives an empty picture of that size); false on failure.
bool surfaceToImage(SDL_Surface* surface, Image& out);

// Blends `src` onto the picture `dst` with its top-left corner at (x, y),
// through SDL's own blitter; false on failure. `src` stays the caller's.
bool blitOnto(SDL_Surface* src, Image& dst, int x, int y);

}  // namespace engine
