#include "engine/backend/sdl/RawSdlDraw.h"

#include <SDL.h>

#include <cmath>

namespace engine {

void drawRawFrame(SdlRenderer& renderer, const std::vector<RawSprite>& sprites, Color4B clear) {
    SDL_Renderer* sdl = renderer.sdl();
    SDL_SetRenderTarget(sdl, renderer.target());
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl);
    int th = 0;
    SDL_QueryTexture(renderer.target(), nullptr, nullptr, nullptr, &th);
    for (const RawSprite& s : sprites) {
        const SDL_FRect dst{s.rect.minX(), float(th) - s.rect.maxY(), s.rect.size.width, s.rect.size.height};
        if (!s.texture) {
            SDL_SetRenderDrawColor(sdl, s.tint.r, s.tint.g, s.tint.b, s.tint.a);
            SDL_RenderFillRectF(sdl, &dst);
            continue;
        }
        SDL_Texture* t = renderer.uploaded(s.texture);
        if (!t) continue;
        SDL_SetTextureColorMod(t, s.tint.r, s.tint.g, s.tint.b);
        SDL_SetTextureAlphaMod(t, s.tint.a);
        const SDL_Rect src{int(std::lround(s.src.x)), int(std::lround(s.src.y)), int(std::lround(s.src.w)),
                           int(std::lround(s.src.h))};
        const bool whole = src.w <= 0 || src.h <= 0;
        SDL_RenderCopyExF(sdl, t, whole ? nullptr : &src, &dst, -double(s.angle), nullptr,
                          s.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_SetRenderTarget(sdl, nullptr);
}

}  // namespace engine
