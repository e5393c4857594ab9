#include "engine/backend/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

bool SdlImageDecoder::decode(const std::string& fullPath, Image& out) {
    out = Image();
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    bool ok = rgba->w > 0 && rgba->h > 0;
    if (ok) {
        if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
        const std::size_t row = std::size_t(rgba->w) * 4;
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(row * std::size_t(rgba->h));
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(out.rgba.data() + row * std::size_t(y), src + std::size_t(rgba->pitch) * std::size_t(y), row);
        if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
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
