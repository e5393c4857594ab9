#pragma once
// Backend-internal: SDL surfaces to engine pictures.

#include "engine/services/Texture.h"

struct SDL_Surface;

namespace engine {

// Copies any surface into `out` as RGBA rows top to bottom (a surface with no
// width or height gives an empty picture of that size); false on failure.
bool surfaceToImage(SDL_Surface* surface, Image& out);

}  // namespace engine
