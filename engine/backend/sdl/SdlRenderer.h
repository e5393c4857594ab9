#pragma once
// engine::Renderer on SDL_Renderer. Every frame is drawn into an offscreen
// target of the design size (640 x 1136 pixels); present() shows it in the
// window at the design aspect, centred between black bars, and screenshots
// read the target, so headless runs and screenshots need no display.
//
// Quads arrive in design points (origin bottom-left, y up). A frame is first
// a list of draw commands (texture and the generation of its pixels, corners
// in target pixels, texture coordinates, colour); a list equal to the last
// frame's is not drawn again. When a list is rasterised depends on the mode:
// every frame (yardsticks), as soon as it differs (a window: an unchanged
// frame is neither drawn nor presented again), or only once its pixels are
// read (headless: screenshots and tests read them). Consecutive quads of the
// same texture and blending (or consecutive solid quads) go out in one
// SDL_RenderGeometry call. Each engine::Texture is uploaded once and kept in
// its BackendData; a new generation() re-uploads it. An opaque picture drawn
// at full opacity is copied, not blended: the pixels are the same.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

// SDL stays out of this header so that tests and tools can use it.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_Rect;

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
    enum class Rasterise {
        EveryFrame,  // every frame, equal or not
        OnChange,    // a frame that differs from the last, at its end
        OnRead,      // the last frame, when its pixels are read or presented
    };

    // Draws with `sdl` (not owned; must outlive this object). False from
    // ok() when the target cannot be made.
    SdlRenderer(SDL_Renderer* sdl, int targetWidth = 640, int targetHeight = 1136,
                Size design = Size(640, 1136), Rasterise mode = Rasterise::OnChange);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool ok() const { return target_ != nullptr; }
    Rasterise mode() const { return mode_; }

    void beginFrame(Color4B clear) override;
    void drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint, bool flipX) override;
    void drawSolid(const Quad& dst, Color4B color) override;
    void endFrame() override;

    // Shows the last frame in the window at fitPicture() of its output size,
    // with black bars around it. OnChange: only when there is something new
    // to show (a frame drawn since the last present, or a repaint asked
    // for); false when nothing was presented.
    bool present();
    // The window must be shown again (exposed, resized): the next present()
    // presents the frame even when it is unchanged.
    void repaint() { presentDue_ = true; }
    // The target lost its pixels (a render-target reset) or was drawn into
    // by other means: the next frame is rasterised whatever it holds, and
    // presented.
    void invalidate();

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
    // The target with the last frame rasterised into it.
    SDL_Texture* target();
    // SDL_RenderGeometry calls in the last rasterised frame, texture
    // uploads, frames rasterised and presents since the start.
    std::uint64_t geometryCalls() const { return lastCalls_; }
    std::uint64_t uploads() const { return uploads_; }
    std::uint64_t rasterised() const { return rasterised_; }
    std::uint64_t presents() const { return presents_; }
    // Commands of the last frame (textured and solid quads).
    std::size_t commandCount() const { return last_.size(); }

    // Identifies this renderer to the textures it uploaded; once it is gone
    // their SDL textures are not touched again.
    struct Token {
        SdlRenderer* renderer = nullptr;
    };

    // Whether an upright quad drawn one texel to one pixel is moved onto the
    // whole pixel a GPU draws it on (sampling at pixel centres, nearest
    // texel: the same pixels), so that a move by less than the GPU can tell
    // leaves the frame equal to the last. A window on a GPU does; the
    // software renderer and headless frames do not.
    enum class Snap { None, PixelCentres };
    void setSnap(Snap snap) { snap_ = snap; }
    // Whether a frame that differs from the last in a few quads is drawn
    // again only where those were and are, clipped (a window on a GPU: the
    // same pixels; the software renderer scales clipped pictures its own
    // way, so it draws the whole frame).
    void setPartialRedraw(bool on) { partialRedraw_ = on; }
    // Frames drawn again only in part, since the start.
    std::uint64_t partialRedraws() const { return partialRedraws_; }

    // One quad of a frame, as compared with the last frame's.
    struct Command {
        Texture* texture = nullptr;  // null: a solid quad
        std::uint64_t textureId = 0, generation = 0;
        float x[4] = {}, y[4] = {}, u[4] = {}, v[4] = {};  // bl, br, tr, tl in target pixels
        Color4B color;
        bool operator==(const Command& o) const;
    };

private:
    SDL_Texture* textureFor(Texture* texture);
    void record(Texture* texture, const Quad& q, Color4B c, float u0, float v0, float u1, float v1);
    // The last frame into the target: whole, or only inside `region`.
    void rasterise(const SDL_Rect* region = nullptr);
    // The last quad of the frame that leaves nothing under it showing in
    // `area` (upright, opaque, covering it all); the frame's size if none.
    std::size_t firstShown(const SDL_Rect& area);
    void push(SDL_Texture* tex, bool blend, const Command& c);
    // Whether the quad was put on whole pixels.
    bool snapToPixels(Command& c, const Texture* texture) const;
    // False when nothing of the quad's picture shows.
    bool cropToContent(Command& c, const Texture* texture) const;
    void flush();
    Vec2 toPixels(Vec2 p) const;
    // A texture's pixels are about to change: a frame not yet rasterised
    // that shows it is rasterised now, with the pixels it was built with.
    void pixelsChanging(std::uint64_t textureId);
    friend struct SdlTextureData;

    SDL_Renderer* sdl_;
    SDL_Texture* target_ = nullptr;
    int targetW_, targetH_;
    Size design_;
    Rasterise mode_;
    Snap snap_ = Snap::None;
    bool partialRedraw_ = false;
    std::uint64_t partialRedraws_ = 0;
    std::shared_ptr<Token> token_;

    // The frame being built and the last one, with what keeps their
    // textures alive until the last one is rasterised.
    std::vector<Command> current_, last_;
    std::vector<RefPtr<Texture>> currentHeld_, lastHeld_;
    Color4B currentClear_, lastClear_;
    bool inFrame_ = false;
    bool haveLast_ = false;   // last_ is a frame (none yet, or invalidated: false)
    bool drawn_ = true;       // the target holds last_
    bool presentDue_ = true;  // something not yet presented

    SDL_Texture* batchTexture_ = nullptr;
    bool batchBlend_ = true;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::uint64_t calls_ = 0, lastCalls_ = 0, uploads_ = 0, rasterised_ = 0, presents_ = 0;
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
    OffscreenRenderer(int width = 640, int height = 1136, int outputWidth = 1, int outputHeight = 1,
                      SdlRenderer::Rasterise mode = SdlRenderer::Rasterise::OnRead);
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
