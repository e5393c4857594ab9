#pragma once
// A yardstick for SdlRenderer: the same sprites drawn straight with
// SDL_RenderCopyEx, one call per sprite, into the same frame target.

#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"

namespace engine {

struct RawSprite {
    Texture* texture = nullptr;
    Rect rect;  // design points, origin bottom-left
    Color4B tint;
    bool flipX = false;
};

void drawRawFrame(SdlRenderer& renderer, const std::vector<RawSprite>& sprites, Color4B clear);

}  // namespace engine
