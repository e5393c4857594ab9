#pragma once
// One TrueType font at one size, rasterised by SDL_ttf into RGBA pictures
// (tools, tests). SDL_ttf must be started (startFontAndImageLibraries()) and
// is single-threaded: use a font from one thread at a time.

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/services/Texture.h"

namespace engine {

class TtfFont {
public:
    TtfFont();
    // Opens `path` (a .ttf, or the first face of a .ttc) at `pointSize`;
    // ok() tells whether it opened, sdlError() why not.
    TtfFont(const std::string& path, int pointSize);
    ~TtfFont();
    TtfFont(TtfFont&&) noexcept;
    TtfFont& operator=(TtfFont&&) noexcept;
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    bool ok() const;

    // Pixel size of one line of UTF-8 text.
    bool measure(const std::string& text, int& width, int& height) const;
    // One line of UTF-8 text, antialiased, in `colour` on a clear picture.
    bool renderText(const std::string& text, Color4B colour, Image& out) const;
    // Renders one line as renderText() does and blends it over `dst` with its
    // top-left at (x, y), clipped to `dst`.
    bool drawText(Image& dst, const std::string& text, Color4B colour, int x, int y) const;

    struct GlyphMetrics {
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        int advance = 0;
    };
    bool hasGlyph(char32_t ch) const;
    bool glyphMetrics(char32_t ch, GlyphMetrics& out) const;
    // The glyph's picture (it may have no width, e.g. a space); false when
    // the font cannot render it.
    bool renderGlyph(char32_t ch, Color4B colour, Image& out) const;

    int height() const;    // ascent to descent
    int ascent() const;
    int lineSkip() const;  // recommended distance between baselines
    // The face's family name; empty when the font has none.
    std::string familyName() const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace engine
