#pragma once
// A yardstick for SdlRenderer: the same sprites drawn straight with
// SDL_RenderCopyEx, one call per sprite, into the same frame target.

#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

struct RawSprite {
    Texture* texture = nullptr;  // null: a solid rectangle of `tint`
    Rect rect;                   // design points, origin bottom-left, before turning
    Color4B tint;
    bool flipX = false;
    PixelRect src;      // texture pixels; an empty one is the whole texture
    float angle = 0;    // degrees counter-clockwise about the rect's centre
};

void drawRawFrame(SdlRenderer& renderer, const std::vector<RawSprite>& sprites, Color4B clear);

}  // namespace engine
