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

// Notes each quad of a frame as the sprite SDL_RenderCopyEx would draw (its
// centre, size, turn and mirroring from the corners), and the area drawn in
// design points, which the software renderer's work grows with.
class RawFrameRecorder : public Renderer {
public:
    void beginFrame(Color4B) override;
    void drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint, bool flipX) override;
    void drawSolid(const Quad& dst, Color4B color) override;
    void endFrame() override {}

    const std::vector<RawSprite>& sprites() const { return sprites_; }
    double area() const { return area_; }

private:
    void add(Texture* texture, const PixelRect& src, const Quad& q, Color4B tint, bool flipX);
    std::vector<RawSprite> sprites_;
    double area_ = 0;
};

}  // namespace engine
