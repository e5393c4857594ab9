#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/services/Log.h"

namespace engine {

// The SDL texture of one engine texture, tied to the renderer that made it.
// A renderer that keeps frames to draw later notes itself on the textures
// they show before it uploads them.
struct SdlTextureData : Texture::BackendData {
    std::weak_ptr<SdlRenderer::Token> owner;
    SDL_Texture* texture = nullptr;  // null: not uploaded yet
    std::uint64_t generation = 0;
    std::uint64_t textureId = 0;
    int width = 0, height = 0;
    bool opaque = false;
    ~SdlTextureData() override {
        // A destroyed renderer has already freed its textures.
        if (texture && !owner.expired()) SDL_DestroyTexture(texture);
    }
    void pixelsChanging() override {
        if (auto token = owner.lock(); token && token->renderer) token->renderer->pixelsChanging(textureId);
    }
};

namespace {
const char* kTag = "renderer";

// A file the PNG encoder writes through, keeping the first write error.
struct CheckedFile {
    std::FILE* f;
    int error;
};

size_t checkedWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* file = static_cast<CheckedFile*>(rw->hidden.unknown.data1);
    const size_t done = std::fwrite(data, size, count, file->f);
    if (done != count && file->error == 0) file->error = errno ? errno : EIO;
    return done;
}

Sint64 checkedSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* file = static_cast<CheckedFile*>(rw->hidden.unknown.data1);
    const int from = whence == RW_SEEK_CUR ? SEEK_CUR : whence == RW_SEEK_END ? SEEK_END : SEEK_SET;
    if (std::fseek(file->f, long(offset), from) != 0) return -1;
    return Sint64(std::ftell(file->f));
}

SDL_RWops* checkedWriter(CheckedFile& file) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = checkedSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = checkedWrite;
    rw->close = [](SDL_RWops*) { return 0; };
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &file;
    return rw;
}
}  // namespace

namespace {
// The renderer's own 32-bit format with alpha (the software renderer blends
// fills fastest there); RGBA when it names none. Screenshots read RGBA
// either way.
Uint32 targetFormat(SDL_Renderer* sdl) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            const Uint32 f = info.texture_formats[i];
            if (SDL_BITSPERPIXEL(f) == 32 && SDL_ISPIXELFORMAT_ALPHA(f) && !SDL_ISPIXELFORMAT_FOURCC(f)) return f;
        }
    return SDL_PIXELFORMAT_RGBA32;
}
}  // namespace

bool SdlRenderer::Command::operator==(const Command& o) const {
    if (textureId != o.textureId || generation != o.generation || color.r != o.color.r || color.g != o.color.g ||
        color.b != o.color.b || color.a != o.color.a)
        return false;
    return std::memcmp(x, o.x, sizeof x) == 0 && std::memcmp(y, o.y, sizeof y) == 0 &&
           std::memcmp(u, o.u, sizeof u) == 0 && std::memcmp(v, o.v, sizeof v) == 0;
}

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, int targetWidth, int targetHeight, Size design, Rasterise mode)
    : sdl_(sdl), targetW_(targetWidth), targetH_(targetHeight), design_(design), mode_(mode),
      token_(std::make_shared<Token>()) {
    token_->renderer = this;
    if (!sdl_) return;
    if (mode_ == Rasterise::OnChange) {
        // The software renderer cuts fractions off in its own float sums:
        // its quads stay as they are.
        SDL_RendererInfo info;
        const bool software =
            SDL_GetRendererInfo(sdl_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
        snap_ = software ? Snap::None : Snap::PixelCentres;
        partialRedraw_ = !software;
    }
    target_ = SDL_CreateTexture(sdl_, targetFormat(sdl_), SDL_TEXTUREACCESS_TARGET, targetW_, targetH_);
    if (!target_) {
        ENGINE_LOGE(kTag, "cannot make the %d x %d frame target: %s", targetW_, targetH_, SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(sdl_, target_);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_SetRenderTarget(sdl_, nullptr);
    vertices_.reserve(4 * 512);
    indices_.reserve(6 * 512);
    current_.reserve(256);
    last_.reserve(256);
}

SdlRenderer::~SdlRenderer() {
    token_->renderer = nullptr;
    token_.reset();
    if (target_) SDL_DestroyTexture(target_);
}

Vec2 SdlRenderer::toPixels(Vec2 p) const {
    return Vec2(p.x * float(targetW_) / design_.width, (design_.height - p.y) * float(targetH_) / design_.height);
}

void SdlRenderer::beginFrame(Color4B clear) {
    if (!target_) return;
    current_.clear();
    currentHeld_.clear();
    currentClear_ = clear;
    inFrame_ = true;
}

SDL_Texture* SdlRenderer::textureFor(Texture* texture) {
    auto* data = dynamic_cast<SdlTextureData*>(texture->backendData());
    const bool ours = data && !data->owner.expired() && data->owner.lock() == token_;
    if (ours && data->texture && data->generation == texture->generation()) return data->texture;

    const Image& img = texture->image();
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() < std::size_t(img.width) * std::size_t(img.height) * 4)
        return nullptr;
    // A batch may still refer to the pixels about to change.
    flush();
    const bool opaque = texture->opaque();
    if (ours && data->texture && data->width == img.width && data->height == img.height) {
        SDL_UpdateTexture(data->texture, nullptr, img.rgba.data(), img.width * 4);
        texture->uploaded();
        data->generation = texture->generation();
        data->opaque = opaque;
        ++uploads_;
        return data->texture;
    }
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) {
        ENGINE_LOGW(kTag, "cannot upload picture \"%s\" (%d x %d): %s", texture->name().c_str(), img.width,
                    img.height, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    texture->uploaded();
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto fresh = std::make_unique<SdlTextureData>();
    fresh->owner = token_;
    fresh->texture = t;
    fresh->generation = texture->generation();
    fresh->textureId = texture->id();
    fresh->width = img.width;
    fresh->height = img.height;
    fresh->opaque = opaque;
    texture->setBackendData(std::move(fresh));
    ++uploads_;
    return t;
}

void SdlRenderer::record(Texture* texture, const Quad& q, Color4B c, float u0, float v0, float u1, float v1) {
    Command cmd;
    cmd.texture = texture;
    if (texture) {
        cmd.textureId = texture->id();
        cmd.generation = texture->generation();
        currentHeld_.emplace_back(texture);
        if (mode_ == Rasterise::OnRead) {
            // Noted on the texture, so that new pixels draw this frame first.
            auto* data = dynamic_cast<SdlTextureData*>(texture->backendData());
            if (!data || data->owner.lock() != token_) {
                auto fresh = std::make_unique<SdlTextureData>();
                fresh->owner = token_;
                fresh->textureId = texture->id();
                texture->setBackendData(std::move(fresh));
            }
        }
    }
    cmd.color = c;
    // bl, br, tr, tl; texture rows run top to bottom.
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels(q.corners[i]);
        cmd.x[i] = p.x;
        cmd.y[i] = p.y;
        cmd.u[i] = us[i];
        cmd.v[i] = vs[i];
    }
    if (snap_ != Snap::None && texture && snapToPixels(cmd, texture) && !cropToContent(cmd, texture)) return;
    current_.push_back(cmd);
}

namespace {
// Where a GPU puts an edge at `v`: it covers the pixels whose centres lie
// inside, so the edge lands on the first centre at or past it. A centre on
// the edge itself is inside a left or top edge and outside a right or
// bottom one (the usual fill rule, and what the window's renderer does).
// (+ 0 makes a -0 plain 0, or the frames would compare unequal.)
float snapped(float v) { return std::ceil(v - 0.5f) + 0.0f; }

// A quad's bounding box on the target.
struct Box {
    float x0, y0, x1, y1;
};
Box boxOf(const SdlRenderer::Command& c) {
    return {std::min({c.x[0], c.x[1], c.x[2], c.x[3]}), std::min({c.y[0], c.y[1], c.y[2], c.y[3]}),
            std::max({c.x[0], c.x[1], c.x[2], c.x[3]}), std::max({c.y[0], c.y[1], c.y[2], c.y[3]})};
}

// Whether a quad's edges run along the target's rows and columns.
bool upright(const SdlRenderer::Command& c) {
    return c.y[0] == c.y[1] && c.y[2] == c.y[3] && c.x[0] == c.x[3] && c.x[1] == c.x[2];
}

// Whether the quad's box reaches into `r`.
bool overlaps(const SdlRenderer::Command& c, const SDL_Rect& r) {
    const Box b = boxOf(c);
    return b.x1 > float(r.x) && b.x0 < float(r.x + r.w) && b.y1 > float(r.y) && b.y0 < float(r.y + r.h);
}
}  // namespace

bool SdlRenderer::snapToPixels(Command& c, const Texture* texture) const {
    // An upright quad drawing its picture one texel to one pixel (mirrored
    // or not, nearest texel): moved by less than the rasteriser can tell,
    // it draws the same pixels, so it is kept on the pixel it lands on and
    // compares equal to the frame before.
    if (!upright(c)) return false;
    // Sizes in whole texels, up to the rounding of the corners' sums.
    const float w = std::round(std::fabs(c.u[1] - c.u[0]) * float(texture->pixelWidth()));
    const float h = std::round(std::fabs(c.v[0] - c.v[3]) * float(texture->pixelHeight()));
    constexpr float kNear = 1.0f / 256;
    if (w < 1 || h < 1 || std::fabs(c.x[1] - c.x[0] - w) > kNear || std::fabs(c.y[0] - c.y[3] - h) > kNear) return false;
    const float x = snapped(c.x[0]), y = snapped(c.y[3]);
    c.x[0] = c.x[3] = x;
    c.x[1] = c.x[2] = x + w;
    c.y[3] = c.y[2] = y;
    c.y[0] = c.y[1] = y + h;
    return true;
}

bool SdlRenderer::cropToContent(Command& c, const Texture* texture) const {
    // An upright quad on whole pixels, one texel to one pixel: the texels
    // that are wholly transparent draw nothing, so the quad keeps only the
    // rectangle round the others (and goes when there are none). Fewer
    // pixels to blend, and a smaller part of the frame to draw again when
    // it moves.
    const Texture::Coverage& k = texture->coverage();
    const int tw = texture->pixelWidth(), th = texture->pixelHeight();
    if (k.x == 0 && k.y == 0 && k.w == tw && k.h == th) return true;
    constexpr float kNear = 1.0f / 256;
    auto texel = [&](float t, int size, float& out) {
        out = std::round(t * float(size));
        return std::fabs(t * float(size) - out) <= kNear;
    };
    float left = 0, right = 0, top = 0, bottom = 0;
    if (!texel(c.u[0], tw, left) || !texel(c.u[1], tw, right) || !texel(c.v[3], th, top) || !texel(c.v[0], th, bottom))
        return true;
    if (top >= bottom) return true;  // turned upside down: left as it is
    const bool mirrored = left > right;
    const float lo = std::max(std::min(left, right), float(k.x)), hi = std::min(std::max(left, right), float(k.x + k.w));
    const float top2 = std::max(top, float(k.y)), bottom2 = std::min(bottom, float(k.y + k.h));
    if (lo >= hi || top2 >= bottom2) return false;
    const float newLeft = mirrored ? hi : lo, newRight = mirrored ? lo : hi;
    const float x0 = c.x[0] + std::fabs(newLeft - left), x1 = c.x[1] - std::fabs(right - newRight);
    const float y0 = c.y[3] + (top2 - top), y1 = c.y[0] - (bottom - bottom2);
    c.x[0] = c.x[3] = x0;
    c.x[1] = c.x[2] = x1;
    c.y[3] = c.y[2] = y0;
    c.y[0] = c.y[1] = y1;
    c.u[0] = c.u[3] = newLeft / float(tw);
    c.u[1] = c.u[2] = newRight / float(tw);
    c.v[3] = c.v[2] = top2 / float(th);
    c.v[0] = c.v[1] = bottom2 / float(th);
    return true;
}

void SdlRenderer::drawTexture(Texture* texture, const PixelRect& src, const Quad& dst, Color4B tint, bool flipX) {
    if (!inFrame_ || !texture || tint.a == 0) return;
    const float tw = float(texture->pixelWidth()), th = float(texture->pixelHeight());
    if (tw <= 0 || th <= 0) return;
    float u0 = src.x / tw, u1 = (src.x + src.w) / tw;
    const float v0 = src.y / th, v1 = (src.y + src.h) / th;
    if (flipX) std::swap(u0, u1);
    record(texture, dst, tint, u0, v0, u1, v1);
}

void SdlRenderer::drawSolid(const Quad& dst, Color4B color) {
    if (!inFrame_ || color.a == 0) return;
    record(nullptr, dst, color, 0, 0, 0, 0);
}

void SdlRenderer::endFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    const bool sameClear = haveLast_ && currentClear_.r == lastClear_.r && currentClear_.g == lastClear_.g &&
                           currentClear_.b == lastClear_.b && currentClear_.a == lastClear_.a;
    const bool same = sameClear && current_ == last_;
    // Where the frame differs from the one the target holds: the quads that
    // changed, where they were and where they are now.
    SDL_Rect dirty{0, 0, 0, 0};
    bool partial = false, offTarget = false;
    if (partialRedraw_ && !same && sameClear && drawn_ && mode_ == Rasterise::OnChange &&
        current_.size() == last_.size()) {
        // Each quad's box on the target, a pixel's margin round it for the
        // rasteriser's rounding at the edges; what lies off the target
        // changes nothing.
        int left = targetW_, top = targetH_, right = 0, bottom = 0;
        for (std::size_t i = 0; i < current_.size(); ++i) {
            if (current_[i] == last_[i]) continue;
            for (const Command* c : {&current_[i], &last_[i]}) {
                const Box box = boxOf(*c);
                const float l = std::max(0.0f, std::floor(box.x0) - 1), t = std::max(0.0f, std::floor(box.y0) - 1);
                const float r = std::min(float(targetW_), std::ceil(box.x1) + 1);
                const float b = std::min(float(targetH_), std::ceil(box.y1) + 1);
                if (l >= r || t >= b) continue;
                left = std::min(left, int(l));
                top = std::min(top, int(t));
                right = std::max(right, int(r));
                bottom = std::max(bottom, int(b));
            }
        }
        dirty = SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
        partial = std::int64_t(dirty.w) * dirty.h * 4 < std::int64_t(targetW_) * targetH_ * 3;
        offTarget = dirty.w == 0 || dirty.h == 0;
    }
    // The new list is kept either way: it holds the textures it shows.
    current_.swap(last_);
    currentHeld_.swap(lastHeld_);
    lastClear_ = currentClear_;
    haveLast_ = true;
    current_.clear();
    currentHeld_.clear();
    // Changed only off the target: the pixels it holds are the new frame's.
    if ((same || offTarget) && mode_ != Rasterise::EveryFrame) return;
    if (mode_ == Rasterise::OnRead) {
        drawn_ = false;
        return;
    }
    rasterise(partial ? &dirty : nullptr);
}

std::size_t SdlRenderer::firstShown(const SDL_Rect& area) {
    for (std::size_t i = last_.size(); i-- > 0;) {
        const Command& c = last_[i];
        if (c.color.a != 255) continue;
        if (!upright(c)) continue;
        const Box b = boxOf(c);
        if (b.x0 > float(area.x) || b.x1 < float(area.x + area.w) || b.y0 > float(area.y) || b.y1 < float(area.y + area.h))
            continue;
        if (c.texture) {
            // Opaque in every texel, and drawn as such (its pixels known).
            if (!textureFor(c.texture)) continue;
            const auto* data = static_cast<const SdlTextureData*>(c.texture->backendData());
            if (!data->opaque) continue;
        }
        return i;
    }
    return last_.size();
}

void SdlRenderer::rasterise(const SDL_Rect* region) {
    SDL_SetRenderTarget(sdl_, target_);
    SDL_SetRenderDrawColor(sdl_, lastClear_.r, lastClear_.g, lastClear_.b, lastClear_.a);
    // What lies under the last opaque quad that covers all there is to draw
    // cannot show: drawing starts with that quad, on nothing cleared.
    const SDL_Rect all{0, 0, targetW_, targetH_};
    const std::size_t first = firstShown(region ? *region : all);
    const bool covered = first < last_.size();
    if (region) {
        // Only the part that changed is drawn again, every quad clipped to it.
        SDL_RenderSetClipRect(sdl_, region);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        if (!covered) SDL_RenderFillRect(sdl_, region);
        ++partialRedraws_;
    } else if (!covered) {
        SDL_RenderClear(sdl_);
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    batchBlend_ = true;
    calls_ = 0;
    for (std::size_t i = covered ? first : 0; i < last_.size(); ++i) {
        const Command& c = last_[i];
        if (region && !overlaps(c, *region)) continue;  // clipped away whole
        SDL_Texture* t = nullptr;
        bool blend = true;
        if (c.texture) {
            t = textureFor(c.texture);
            if (!t) continue;
            const auto* data = static_cast<const SdlTextureData*>(c.texture->backendData());
            blend = !(data->opaque && c.color.a == 255);
        }
        push(t, blend, c);
    }
    flush();
    batchTexture_ = nullptr;
    lastCalls_ = calls_;
    if (region) SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderTarget(sdl_, nullptr);
    ++rasterised_;
    drawn_ = true;
    presentDue_ = true;
    // Drawn: the textures need no holding past their nodes now.
    if (mode_ != Rasterise::OnRead) lastHeld_.clear();
}

void SdlRenderer::pixelsChanging(std::uint64_t textureId) {
    if (drawn_ || mode_ != Rasterise::OnRead) return;
    for (const Command& c : last_)
        if (c.texture && c.textureId == textureId) {
            rasterise();
            return;
        }
}

void SdlRenderer::invalidate() {
    haveLast_ = false;
    drawn_ = true;
    presentDue_ = true;
    last_.clear();
    lastHeld_.clear();
}

SDL_Texture* SdlRenderer::target() {
    if (!drawn_) rasterise();
    return target_;
}

void SdlRenderer::push(SDL_Texture* tex, bool blend, const Command& c) {
    if (tex != batchTexture_ || blend != batchBlend_ || vertices_.size() > 4 * 4096) {
        flush();
        batchTexture_ = tex;
        batchBlend_ = blend;
    }
    const SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
    const int base = int(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(SDL_Vertex{SDL_FPoint{c.x[i], c.y[i]}, col, SDL_FPoint{c.u[i], c.v[i]}});
    // Split along the top-left / bottom-right diagonal, the second triangle
    // holding both ends: SDL's software renderer then draws an upright quad
    // as one rectangle copy instead of two triangles.
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
}

void SdlRenderer::flush() {
    if (vertices_.empty()) return;
    if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, batchBlend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    ++calls_;
    vertices_.clear();
    indices_.clear();
}

PictureRect fitPicture(int width, int height, Size design) {
    PictureRect r;
    if (width <= 0 || height <= 0 || design.width <= 0 || design.height <= 0) return r;
    // Compared in whole numbers where they are whole, so the design size and
    // its multiples fit with no bar.
    const double across = double(width) * double(design.height), down = double(height) * double(design.width);
    if (across <= down) {
        r.w = width;
        r.h = std::min(height, int(std::lround(double(width) * double(design.height) / double(design.width))));
    } else {
        r.h = height;
        r.w = std::min(width, int(std::lround(double(height) * double(design.width) / double(design.height))));
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

bool SdlRenderer::present() {
    if (!target_) return false;
    if (!drawn_) rasterise();
    if (mode_ == Rasterise::OnChange && !presentDue_) return false;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) {
        const PictureRect r = fitPicture(w, h, design_);
        const SDL_Rect dst{r.x, r.y, r.w, r.h};
        // The bars beside the frame, when it leaves any.
        if (r.x > 0 || r.y > 0 || r.w < w || r.h < h) SDL_RenderClear(sdl_);
        if (r.w > 0 && r.h > 0) SDL_RenderCopy(sdl_, target_, nullptr, &dst);
    } else {
        SDL_RenderClear(sdl_);
    }
    SDL_RenderPresent(sdl_);
    presentDue_ = false;
    ++presents_;
    return true;
}

bool SdlRenderer::readPresented(Image& out) {
    out = Image();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    SDL_SetRenderTarget(sdl_, nullptr);
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    const bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0;
    SDL_SetRenderTarget(sdl_, previous);
    if (!ok) {
        ENGINE_LOGW(kTag, "cannot read the window: %s", SDL_GetError());
        out = Image();
    }
    return ok;
}

bool SdlRenderer::readPixels(Image& out) {
    out = Image();
    if (!target_) return false;
    if (!drawn_) rasterise();
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    SDL_SetRenderTarget(sdl_, target_);
    out.width = targetW_;
    out.height = targetH_;
    out.rgba.resize(std::size_t(targetW_) * std::size_t(targetH_) * 4);
    const bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), targetW_ * 4) == 0;
    SDL_SetRenderTarget(sdl_, previous);
    if (!ok) {
        ENGINE_LOGW(kTag, "cannot read the frame: %s", SDL_GetError());
        out = Image();
    }
    return ok;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    Image img;
    return readPixels(img) && savePng(img, path);
}

namespace {

// Where a picture for `path` goes: a link is followed, so the file it names
// is replaced and the link stays. False with `why` when the place holds
// something other than a file.
bool pngTarget(const std::string& path, std::string& target, std::string& why) {
    target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    return true;
}

// A new file beside `target`, named after it; -1 with errno set.
int openBeside(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string::size_type slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool savePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
        ENGINE_LOGW(kTag, "cannot write \"%s\": empty picture", path.c_str());
        return false;
    }
    std::string target, why;
    if (!pngTarget(path, target, why)) {
        ENGINE_LOGW(kTag, "cannot write \"%s\": %s", path.c_str(), why.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        ENGINE_LOGW(kTag, "cannot write \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    // The picture is written beside the target and takes its place only
    // when whole: a failed write leaves the file there as it was.
    std::string temp;
    const int fd = openBeside(target, temp);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
        }
        SDL_FreeSurface(s);
        ENGINE_LOGW(kTag, "cannot write \"%s\": %s", path.c_str(), std::strerror(error));
        return false;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);  // the file keeps its mode
    // The encoder does not look at what its writes return: the writer keeps
    // the first error, and the flush or close may bring a late one (a full
    // disk).
    CheckedFile file{f, 0};
    SDL_RWops* rw = checkedWriter(file);
    bool ok = rw && IMG_SavePNG_RW(s, rw, 0) == 0;
    const char* failed = ok ? "" : SDL_GetError();
    if (rw) SDL_FreeRW(rw);
    SDL_FreeSurface(s);
    if ((std::fflush(f) != 0 || ::fsync(fd) != 0) && file.error == 0) file.error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && file.error == 0) file.error = errno ? errno : EIO;
    if (ok && file.error != 0) {
        ok = false;
        failed = std::strerror(file.error);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        failed = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ENGINE_LOGW(kTag, "cannot write \"%s\": %s", path.c_str(), failed);
    }
    return ok;
}

// --- offscreen -------------------------------------------------------------------

OffscreenRenderer::OffscreenRenderer(int width, int height, int outputWidth, int outputHeight,
                                     SdlRenderer::Rasterise mode) {
    // Frames are drawn into the renderer's target and read from there; the
    // surface it presents onto is never shown, so one pixel does unless a
    // test looks at it.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, outputWidth), std::max(1, outputHeight), 32,
                                              SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        ENGINE_LOGE(kTag, "cannot make a software renderer: %s", SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_, width, height, Size(640, 1136), mode);
}

OffscreenRenderer::~OffscreenRenderer() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace engine
