#pragma once
// engine::Renderer on SDL_Renderer. Every frame is drawn into an offscreen
// target of the design size (640 x 1136 pixels); present() shows it in the
// window at the design aspect, centred between black bars, and screenshots
// read the target, so headless runs and screenshots need no display.
//
// Quads arrive in design points (origin bottom-left, y up). Consecutive quads
// of the same texture (or consecutive solid quads) go out in one
// SDL_RenderGeometry call. Each engine::Texture is uploaded once and kept in
// its BackendData; a new generation() re-uploads it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

// SDL stays out of this header so that tests and tools can use it.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {

// Where a picture of the design aspect lies in an output of `width` x
// `height` pixels: as large as fits, centred; the rest are bars. A 0 x 0
// rectangle for an empty output.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
PictureRect fitPicture(int width, int height, Size design = Size(640, 1136));

class SdlRenderer : public Renderer {
public:
    // Draws with `sdl` (not owned; must outlive this object). False from
    // ok() when the target cannot be made.
    SdlRenderer(SDL_Renderer* sdl, int targetWidth = 640, int targetHeight = 1136,
                Size design = Size(640, 1136));
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool ok() const { return target_ != nullptr; }

    void beginFrame(Color4B clear) override;
    void drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint, bool flipX) override;
    void drawSolid(const Quad& dst, Color4B color) override;
    void endFrame() override;

    // Shows the last frame in the window at fitPicture() of its output size,
    // with black bars around it.
    void present();

    // Pixels of the last frame (RGBA, rows top to bottom).
    bool readPixels(Image& out);
    // PNG of the last frame; false (with one log line) on failure.
    bool saveScreenshot(const std::string& path);
    // The whole output as the last present() left it, bars included (a
    // software renderer keeps it; tests).
    bool readPresented(Image& out);

    SDL_Renderer* sdl() const { return sdl_; }
    // The SDL texture of `texture`, uploaded now if needed (null when empty).
    SDL_Texture* uploaded(Texture* texture) { return texture ? textureFor(texture) : nullptr; }
    SDL_Texture* target() const { return target_; }
    // SDL_RenderGeometry calls and texture uploads in the last frame.
    std::uint64_t geometryCalls() const { return lastCalls_; }
    std::uint64_t uploads() const { return uploads_; }

    // Identifies this renderer to the textures it uploaded; once it is gone
    // their SDL textures are not touched again.
    struct Token {};

private:
    SDL_Texture* textureFor(Texture* texture);
    void push(SDL_Texture* tex, const Quad& q, Color4B c, float u0, float v0, float u1, float v1);
    void flush();
    Vec2 toPixels(Vec2 p) const;

    SDL_Renderer* sdl_;
    SDL_Texture* target_ = nullptr;
    int targetW_, targetH_;
    Size design_;
    std::shared_ptr<Token> token_;
    SDL_Texture* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    bool inFrame_ = false;
    std::uint64_t calls_ = 0, lastCalls_ = 0, uploads_ = 0;
};

// Writes an RGBA picture as PNG; false (with one log line) on failure. The
// picture is written to a new file beside `path` and renamed over it only
// when whole, so a failed write leaves what was there; a place that holds
// something other than a file (a folder, a device) is refused.
bool savePng(const Image& image, const std::string& path);

// A software renderer drawing into memory, with no window and no video
// subsystem (tests, benchmarks). Its frames live in the target; present()
// goes to a surface of `outputWidth` x `outputHeight` (one pixel unless a
// test wants to see the presented picture).
class OffscreenRenderer {
public:
    OffscreenRenderer(int width = 640, int height = 1136, int outputWidth = 1, int outputHeight = 1);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    bool ok() const { return renderer_ && renderer_->ok(); }
    SdlRenderer& renderer() { return *renderer_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
