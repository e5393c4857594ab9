/*
 * Starts and stops SDL_ttf and SDL_image for programs without a window, and blends RGBA pictures
 * by wrapping their memory in short-lived SDL surfaces, so that the blitter writes straight into
 * the destination image.
 */
#include "engine/backend/sdl/SdlLibraries.h"
#include "engine/backend/sdl/SdlSurfaceImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine {

namespace {
bool wellFormed(const Image& img) {
    return img.width > 0 && img.height > 0 &&
           img.rgba.size() >= std::size_t(img.width) * std::size_t(img.height) * 4;
}

// The surface borrows the pixels instead of copying them: the image must outlive it, and one that
// came in as const may only be a blit source.
SDL_Surface* wrap(const Image& img) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height, 32,
                                              img.width * 4, SDL_PIXELFORMAT_RGBA32);
}
}  // namespace

bool startFontAndImageLibraries(std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = TTF_GetError();
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    return true;
}

void stopFontAndImageLibraries() {
    IMG_Quit();
    TTF_Quit();
}

std::string sdlError() { return SDL_GetError(); }

bool blitOnto(SDL_Surface* src, Image& dst, int x, int y) {
    if (!src || !wellFormed(dst)) return false;
    SDL_Surface* d = wrap(dst);
    bool ok = d != nullptr;
    if (ok) {
        // Only the position counts: SDL ignores the size in a destination rectangle.
        SDL_Rect at{x, y, 0, 0};
        ok = SDL_BlitSurface(src, nullptr, d, &at) == 0;
    }
    // Null is accepted, so a failed wrap needs no branch.
    SDL_FreeSurface(d);
    return ok;
}

bool blendImage(Image& dst, const Image& src, int x, int y) {
    if (!wellFormed(dst) || !wellFormed(src)) return false;
    SDL_Surface* s = wrap(src);
    bool ok = s && SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND) == 0 && blitOnto(s, dst, x, y);
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
