#include "engine/backend/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/backend/sdl/SdlSurfaceImage.h"

namespace engine {

bool surfaceToImage(SDL_Surface* surface, Image& out) {
    out = Image();
    if (!surface) return false;
    if (surface->w <= 0 || surface->h <= 0) {
        out.width = std::max(surface->w, 0);
        out.height = std::max(surface->h, 0);
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const std::size_t row = std::size_t(rgba->w) * 4;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(row * std::size_t(rgba->h));
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * std::size_t(y), src + std::size_t(rgba->pitch) * std::size_t(y), row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool SdlImageDecoder::decode(const std::string& fullPath, Image& out) {
    out = Image();
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) return false;
    const bool ok = loaded->w > 0 && loaded->h > 0 && surfaceToImage(loaded, out);
    SDL_FreeSurface(loaded);
    if (!ok) out = Image();
    return ok;
}

void installSdlImageDecoder() {
    static bool initialised = false;
    if (!initialised) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        initialised = true;
    }
    TextureCache::instance().setDecoder(std::make_shared<SdlImageDecoder>());
}

}  // namespace engine
