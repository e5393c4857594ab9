/*
 * Turns a string and a text style into the size or the picture of a label. Both measure() and
 * render() go through layout(), which picks a font, splits the text at newlines, wraps it and
 * settles line height and size. render() then paints each laid-out line, shadow first, into one
 * RGBA picture and makes a texture of it. Opened fonts are kept by path and size and shared by all
 * calls until the destructor closes them.
 */
#include "engine/backend/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"

namespace engine {

namespace {
const char* kTag = "text";

// Byte length of the UTF-8 sequence starting with `c` (1 for stray bytes).
std::size_t utf8Length(unsigned char c) {
    // Each test is only a lower bound, so they must run from the largest down: 0xe4 fails the
    // first and gives 3.
    if (c >= 0xf0) return 4;
    if (c >= 0xe0) return 3;
    if (c >= 0xc0) return 2;
    return 1;
}

// The length is capped at the bytes left, so a sequence cut short at the end of the string is kept
// as it is; the pieces joined again give `s`.
std::vector<std::string> splitCodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = std::min(utf8Length(static_cast<unsigned char>(s[i])), s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// A failed measurement counts as 0, so such a line passes as fitting and is not wrapped.
int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy wrap: break after the last space that fits, else before the first
// character that does not fit (Chinese and Japanese have no spaces).
void wrapLine(TTF_Font* font, const std::string& line, int maxWidth, std::vector<std::string>& out) {
    // An empty line is pushed too, which keeps blank lines in the layout. A width of 0 or less
    // means no wrapping.
    if (maxWidth <= 0 || textWidth(font, line) <= maxWidth) {
        out.push_back(line);
        return;
    }
    std::vector<std::string> cps = splitCodePoints(line);
    std::string cur;
    std::size_t lastSpace = std::string::npos;  // index into cur after the space
    for (const std::string& cp : cps) {
        std::string candidate = cur + cp;
        // A first character is accepted whatever its width; without the empty test, one wider than
        // the limit would put an empty line before it.
        if (!cur.empty() && textWidth(font, candidate) > maxWidth) {
            if (cp == " ") {  // a space at the break point is dropped
                out.push_back(cur);
                cur.clear();
                lastSpace = std::string::npos;
                continue;
            }
            if (lastSpace != std::string::npos) {
                // The space itself is left out. With cur "ab cd" and lastSpace 3, an "e" that does
                // not fit pushes "ab" and carries on with "cde".
                out.push_back(cur.substr(0, lastSpace - 1));
                cur = cur.substr(lastSpace) + cp;
            } else {
                out.push_back(cur);
                cur = cp;
            }
            lastSpace = std::string::npos;
            continue;
        }
        cur = candidate;
        if (cp == " ") lastSpace = cur.size();
    }
    out.push_back(cur);
}

// The longest start of `line`, in whole characters, at most `maxWidth` wide.
std::string fitLine(TTF_Font* font, const std::string& line, int maxWidth) {
    std::vector<std::size_t> ends;  // where each character ends
    for (std::size_t i = 0; i < line.size();) {
        i += std::min(utf8Length(static_cast<unsigned char>(line[i])), line.size() - i);
        ends.push_back(i);
    }
    // Binary search: `fits` characters are known to fit, `tooWide` are taken not to. Starting one
    // past the count lets the whole line be accepted. With 3 characters the first try is 2, then 3
    // or 1.
    std::size_t fits = 0, tooWide = ends.size() + 1;  // characters
    while (tooWide - fits > 1) {
        const std::size_t mid = (fits + tooWide) / 2;
        if (textWidth(font, line.substr(0, ends[mid - 1])) <= maxWidth) fits = mid;
        else tooWide = mid;
    }
    return line.substr(0, fits ? ends[fits - 1] : 0);
}

// Pixels of a picture side from a layout length: none for 0, a negative or
// a value that is not a number, at most kLabelMaxSide.
int pictureSide(float v) {
    // Written as a negation because every comparison with NaN is false. The upper limit is tested
    // before the conversion, since turning infinity or a huge float into an int is undefined.
    if (!(v > 0)) return 0;
    if (v >= float(kLabelMaxSide)) return kLabelMaxSide;
    return int(std::ceil(v));
}

// A shadow offset in whole pixels, within a label's reach.
int shadowPixels(float v) {
    constexpr float kReach = 64;
    // std::clamp lets NaN through, so it is stopped here; an infinite offset also becomes 0, not
    // 64.
    if (!std::isfinite(v)) return 0;
    return int(std::lround(std::clamp(v, -kReach, kReach)));
}

// Paints `src` (RGBA32) over `dst` at (x, y), tinted by `color` ("over" on
// straight, not premultiplied, alpha).
void composite(Image& dst, SDL_Surface* src, int x, int y, Color4B color) {
    const auto* sp = static_cast<const std::uint8_t*>(src->pixels);
    for (int row = 0; row < src->h; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        for (int col = 0; col < src->w; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= dst.width) continue;
            const std::uint8_t* s = sp + std::size_t(row) * std::size_t(src->pitch) + std::size_t(col) * 4;
            const float sa = float(s[3]) / 255.0f * float(color.a) / 255.0f;
            // Besides saving work, this keeps `oa` above zero for the division below.
            if (sa <= 0) continue;
            std::uint8_t* d = dst.rgba.data() + (std::size_t(dy) * std::size_t(dst.width) + std::size_t(dx)) * 4;
            const float da = float(d[3]) / 255.0f;
            const float oa = sa + da * (1 - sa);
            const float sc[3] = {float(s[0]) * float(color.r) / 255.0f, float(s[1]) * float(color.g) / 255.0f,
                                 float(s[2]) * float(color.b) / 255.0f};
            // Dividing by `oa` keeps the colour straight: on an empty pixel the result is the
            // source colour itself, with only alpha lowered. White at alpha 128 over opaque black
            // gives 128 with alpha 255.
            for (int k = 0; k < 3; ++k)
                d[k] = std::uint8_t(std::lround((sc[k] * sa + float(d[k]) * da * (1 - sa)) / oa));
            d[3] = std::uint8_t(std::lround(oa * 255.0f));
        }
    }
}
}  // namespace

SdlTextBackend::SdlTextBackend(std::string systemFontPath) : systemFontPath_(std::move(systemFontPath)) {
    if (TTF_WasInit() || TTF_Init() == 0) ttfReady_ = true;
    else ENGINE_LOGE(kTag, "SDL_ttf cannot start: %s", TTF_GetError());
}

// Fonts must be closed while SDL_ttf is still running, so this object has to go before any
// TTF_Quit().
SdlTextBackend::~SdlTextBackend() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
}

// A failure is stored as null, so the same path and size is neither tried nor logged again. The
// cache owns the font; callers must not close it.
TTF_Font* SdlTextBackend::open(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = ttfReady_ ? TTF_OpenFont(path.c_str(), size) : nullptr;
    if (!f) ENGINE_LOGW(kTag, "cannot open font \"%s\" at %d: %s", path.c_str(), size, TTF_GetError());
    fonts_[key] = f;
    return f;
}

// A font file that is missing or cannot be opened falls back to the system font, so null means
// that one failed as well. Sizes are rounded into 1 to 512: 23.6 opens at 24, 0 at 1.
TTF_Font* SdlTextBackend::fontFor(const TextStyle& style) {
    constexpr float kLargestSize = 512;
    const int size = std::isfinite(style.size) ? int(std::lround(std::clamp(style.size, 1.0f, kLargestSize))) : 12;
    if (style.kind == TextStyle::Kind::TTF) {
        std::string full = FileUtils::instance().locate(style.font);
        if (full.empty()) {
            if (missing_.insert(style.font).second)
                ENGINE_LOGW(kTag, "font file not found: %s; using the system font", style.font.c_str());
        } else if (TTF_Font* f = open(full, size))
            return f;
    }
    return open(systemFontPath_, size);
}

bool SdlTextBackend::layout(const TextStyle& style, const std::string& text, Layout& out) {
    out = Layout();
    TTF_Font* font = fontFor(style);
    if (!font) return false;
    int wrap = 0;
    if (style.maxLineWidth > 0) wrap = pictureSide(style.maxLineWidth);
    else if (style.dimensions.width > 0) wrap = pictureSide(style.dimensions.width);
    out.lineHeight = style.lineHeight > 0 ? style.lineHeight : float(TTF_FontLineSkip(font));
    // At least 1 and at most the picture limit, so the division below gives a finite count of one
    // or more.
    if (!(out.lineHeight >= 1)) out.lineHeight = 1;
    out.lineHeight = std::min(out.lineHeight, float(kLabelMaxSide));
    // Lines below the picture's limit are not laid out.
    const std::size_t maxLines = std::max<std::size_t>(1, std::size_t(float(kLabelMaxSide) / out.lineHeight));
    std::size_t start = 0;
    while (out.lines.size() < maxLines) {
        std::size_t nl = text.find('\n', start);
        wrapLine(font, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), wrap, out.lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
        // A newline was found but no line is left for what follows it, so text is lost.
        if (out.lines.size() >= maxLines) out.cut = true;
    }
    // One paragraph can wrap into several lines and overshoot the limit checked by the loop.
    if (out.lines.size() > maxLines) {
        out.lines.resize(maxLines);
        out.cut = true;
    }
    int widest = 0;
    for (std::string& l : out.lines) {
        int w = textWidth(font, l);
        // Happens when no wrap width is set, for example. The width is measured again so that
        // `widths` stays in step with `lines`.
        if (w > kLabelMaxSide) {
            l = fitLine(font, l, kLabelMaxSide);
            w = textWidth(font, l);
            out.cut = true;
        }
        out.widths.push_back(w);
        widest = std::max(widest, w);
    }
    out.size = Size(float(widest), std::ceil(out.lineHeight * float(out.lines.size())));
    // A fixed dimension replaces the measured one, even when the text is larger.
    if (style.dimensions.width > 0) out.size.width = style.dimensions.width;
    if (style.dimensions.height > 0) out.size.height = style.dimensions.height;
    return true;
}

// With no usable font the size comes from MeasuringTextBackend, while render() gives null for the
// same text.
Size SdlTextBackend::measure(const TextStyle& style, const std::string& text) {
    Layout l;
    if (!layout(style, text, l)) return MeasuringTextBackend().measure(style, text);
    return l.size;
}

Texture* SdlTextBackend::render(const TextStyle& style, const std::string& text) {
    Layout l;
    if (text.empty() || !layout(style, text, l)) return nullptr;
    TTF_Font* font = fontFor(style);
    const int sx = style.shadow ? shadowPixels(style.shadowOffset.x) : 0;
    const int sy = style.shadow ? -shadowPixels(style.shadowOffset.y) : 0;  // picture rows go down
    const int textW = pictureSide(l.size.width);
    // The height comes from the lines, not from l.size.height, so a fixed height in the style does
    // not change the picture.
    const int textH = pictureSide(l.lineHeight * float(l.lines.size()));
    // A fixed width from the style can pass the limit without layout() setting `cut`, hence the
    // second test.
    if (l.cut || !(l.size.width <= float(kLabelMaxSide)))
        ENGINE_LOGW(kTag, "a label's picture is cut to %d pixels on a side, the limit: \"%s\"", kLabelMaxSide,
                    textStart(text).c_str());
    Image img;
    img.width = textW + std::abs(sx);
    img.height = textH + std::abs(sy);
    if (img.width <= 0 || img.height <= 0) return nullptr;
    img.rgba.assign(std::size_t(img.width) * std::size_t(img.height) * 4, 0);
    // The picture grows by the shadow's offset, and the text moves aside when the shadow goes left
    // or up. A shadowOffset of (-3, -2) gives sx -3 and sy 2: text at (3, 0), shadow at (0, 2).
    const int ox = std::max(0, -sx), oy = std::max(0, -sy);
    const int fontH = TTF_FontHeight(font);
    const SDL_Color white{255, 255, 255, 255};

    // Pass 0 is the shadow and must come first to lie under the text. Glyphs are rendered white in
    // both, so multiplying by the tint yields exactly the tint's colour.
    for (int pass = style.shadow ? 0 : 1; pass < 2; ++pass) {
        const Color4B tint = pass == 0 ? style.shadowColor : Color4B{255, 255, 255, 255};
        const int px = pass == 0 ? ox + sx : ox, py = pass == 0 ? oy + sy : oy;
        for (std::size_t i = 0; i < l.lines.size(); ++i) {
            // A blank line paints nothing but still takes its height, because `y` is computed from
            // the index.
            if (l.lines[i].empty()) continue;
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, l.lines[i].c_str(), white);
            if (!glyphs) continue;
            // composite() reads four bytes per pixel in R, G, B, A order, which this format
            // guarantees on any byte order.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(glyphs);
            if (!rgba) continue;
            int x = 0;
            // A line wider than a fixed width gets a negative `x` here; composite() drops what
            // falls outside the picture.
            if (style.hAlign == TextHAlignment::Center) x = (textW - l.widths[i]) / 2;
            else if (style.hAlign == TextHAlignment::Right) x = textW - l.widths[i];
            const int y = int(std::lround(l.lineHeight * float(i) + (l.lineHeight - float(fontH)) / 2));
            if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
            composite(img, rgba, px + x, py + y, tint);
            if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
        }
    }
    ++renders_;
    Texture* t = Texture::createFromImage("label:" + text, std::move(img));
    t->retain();  // the caller takes this reference
    return t;
}

}  // namespace engine
