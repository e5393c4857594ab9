#pragma once
// What the node tree draws into. The SDL backend renders for real; the null
// renderer only counts, so the logic runs with no window.

#include <cstdint>

#include "engine/core/Types.h"
#include "engine/services/Texture.h"

namespace engine {

// Corners in design points (origin bottom-left, y up): bl, br, tr, tl.
struct Quad {
    Vec2 corners[4];
};

// Source rectangle in texture pixels (origin top-left).
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color4B clear) = 0;
    // Draws `src` of the texture onto `dst`; flipX mirrors the picture only.
    virtual void drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint, bool flipX) = 0;
    virtual void drawSolid(const Quad& dst, Color4B color) = 0;
    virtual void endFrame() = 0;
};

class NullRenderer : public Renderer {
public:
    void beginFrame(Color4B) override { ++frames; }
    void drawTexture(Texture*, const PixelRect&, const Quad&, Color4B, bool) override { ++texturedDraws; }
    void drawSolid(const Quad&, Color4B) override { ++solidDraws; }
    void endFrame() override {}
    std::uint64_t frames = 0, texturedDraws = 0, solidDraws = 0;
};

}  // namespace engine
