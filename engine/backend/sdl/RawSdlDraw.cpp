/*
 * Draws a list of sprites straight through SDL, and builds such lists from a frame's quads.
 * RawFrameRecorder takes the place of a renderer and reduces each visible quad to a rectangle, an
 * angle and a flip; drawRawFrame replays them in list order, so later sprites cover earlier ones.
 */
#include "engine/backend/sdl/RawSdlDraw.h"

#include <SDL.h>

#include <cmath>

namespace engine {

void drawRawFrame(SdlRenderer& renderer, const std::vector<RawSprite>& sprites, Color4B clear) {
    SDL_Renderer* sdl = renderer.sdl();
    // Drawn past the renderer's frames: its pixels are what this leaves.
    renderer.invalidate();
    SDL_SetRenderTarget(sdl, renderer.target());
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl);
    int th = 0;
    SDL_QueryTexture(renderer.target(), nullptr, nullptr, nullptr, &th);
    for (const RawSprite& s : sprites) {
        // SDL's y grows downwards from the top: on a target 600 high, a rect whose maxY is 150
        // starts at 450.
        const SDL_FRect dst{s.rect.minX(), float(th) - s.rect.maxY(), s.rect.size.width, s.rect.size.height};
        if (!s.texture) {
            SDL_SetRenderDrawColor(sdl, s.tint.r, s.tint.g, s.tint.b, s.tint.a);
            SDL_RenderFillRectF(sdl, &dst);
            continue;
        }
        SDL_Texture* t = renderer.uploaded(s.texture);
        if (!t) continue;
        // Colour and alpha mods stay on the texture, so they are set back to 255 after the copy;
        // otherwise its next user would inherit this tint.
        SDL_SetTextureColorMod(t, s.tint.r, s.tint.g, s.tint.b);
        SDL_SetTextureAlphaMod(t, s.tint.a);
        const SDL_Rect src{int(std::lround(s.src.x)), int(std::lround(s.src.y)), int(std::lround(s.src.w)),
                           int(std::lround(s.src.h))};
        const bool whole = src.w <= 0 || src.h <= 0;
        // The angle is negated because SDL turns clockwise; the null centre means the middle of
        // dst.
        SDL_RenderCopyExF(sdl, t, whole ? nullptr : &src, &dst, -double(s.angle), nullptr,
                          s.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_SetRenderTarget(sdl, nullptr);
}

void RawFrameRecorder::beginFrame(Color4B) {
    sprites_.clear();
    area_ = 0;
}

void RawFrameRecorder::drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint,
                                   bool flipX) {
    // Fully transparent quads are dropped here and add nothing to area().
    if (texture && tint.a) add(texture, src, dst, tint, flipX);
}

void RawFrameRecorder::drawSolid(const Quad& dst, Color4B color) {
    if (color.a) add(nullptr, PixelRect{}, dst, color, false);
}

void RawFrameRecorder::add(Texture* texture, const PixelRect& src, const Quad& q, Color4B tint, bool flipX) {
    const Vec2 bl = q.corners[0], br = q.corners[1], tr = q.corners[2], tl = q.corners[3];
    Vec2 across = br - bl;
    const Vec2 up = tl - bl;
    // A negative cross product means the corners run clockwise. With bl (10,0), br (0,0), tl
    // (10,5) it is -50, so across becomes (10,0) and the sprite is flipped at angle 0. An
    // upside-down quad comes out as a flip plus a half turn.
    if (across.x * up.y - across.y * up.x < 0) {  // mirrored
        across = Vec2(-across.x, -across.y);
        flipX = !flipX;
    }
    const float w = std::hypot(across.x, across.y), h = std::hypot(up.x, up.y);
    // The middle of the diagonal is the centre whatever the turn or mirroring.
    const float cx = (bl.x + tr.x) / 2, cy = (bl.y + tr.y) / 2;
    area_ += double(w) * double(h);
    RawSprite r;
    r.texture = texture;
    r.rect = Rect(cx - w / 2, cy - h / 2, w, h);
    r.tint = tint;
    r.flipX = flipX;
    r.src = src;
    const float degrees = std::atan2(across.y, across.x) * 180.0f / 3.14159265f;
    // Rounding noise from atan2 becomes exactly 0, so upright sprites are drawn unturned.
    r.angle = std::fabs(degrees) < 1e-3f ? 0 : degrees;
    sprites_.push_back(r);
}

}  // namespace engine
