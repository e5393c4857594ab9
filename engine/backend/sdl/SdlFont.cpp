/*
 * Wraps one SDL_ttf font and turns its text and glyphs into Image pictures. The font sits in a
 * Handle that exists only after a successful open, so each query tests ok() first and otherwise
 * reports false, 0 or an empty name. Rendering yields an SDL surface that is either converted to
 * an Image or blended straight onto one, and is then freed here.
 */
#include "engine/backend/sdl/SdlFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/backend/sdl/SdlSurfaceImage.h"

namespace engine {

// Closes the font when the owning TtfFont is destroyed or assigned over. Defined here so that the
// header needs no SDL_ttf types.
struct TtfFont::Handle {
    TTF_Font* font = nullptr;
    ~Handle() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {
SDL_Color sdlColour(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Takes ownership of the surface and frees it whether or not conversion works. A null from a
// failed render is fine: surfaceToImage() refuses it and SDL_FreeSurface ignores it.
bool takeSurface(SDL_Surface* s, Image& out) {
    const bool ok = surfaceToImage(s, out);
    SDL_FreeSurface(s);
    return ok;
}
}  // namespace

TtfFont::TtfFont() = default;

TtfFont::TtfFont(const std::string& path, int pointSize) {
    if (TTF_Font* f = TTF_OpenFont(path.c_str(), pointSize)) {
        handle_ = std::make_unique<Handle>();
        handle_->font = f;
    }
}

// The destructor and moves are defaulted here, not in the header, because unique_ptr needs the
// complete Handle to delete it. A moved-from font has no handle, so its ok() is false.
TtfFont::~TtfFont() = default;
TtfFont::TtfFont(TtfFont&&) noexcept = default;
TtfFont& TtfFont::operator=(TtfFont&&) noexcept = default;

bool TtfFont::ok() const { return handle_ != nullptr; }

bool TtfFont::measure(const std::string& text, int& width, int& height) const {
    width = height = 0;
    return ok() && TTF_SizeUTF8(handle_->font, text.c_str(), &width, &height) == 0;
}

bool TtfFont::renderText(const std::string& text, Color4B colour, Image& out) const {
    // Cleared first, so a failed call never leaves an earlier picture in out.
    out = Image();
    return ok() && takeSurface(TTF_RenderUTF8_Blended(handle_->font, text.c_str(), sdlColour(colour)), out);
}

bool TtfFont::drawText(Image& dst, const std::string& text, Color4B colour, int x, int y) const {
    if (!ok()) return false;
    // SDL_ttf's own surface is blitted as it comes: converting it first would
    // take another path through SDL's blitter and round differently.
    SDL_Surface* s = TTF_RenderUTF8_Blended(handle_->font, text.c_str(), sdlColour(colour));
    if (!s) return false;
    // From here the local ok hides the method of the same name; it holds the result of the blit.
    bool ok = blitOnto(s, dst, x, y);
    SDL_FreeSurface(s);
    return ok;
}

bool TtfFont::hasGlyph(char32_t ch) const { return ok() && TTF_GlyphIsProvided32(handle_->font, Uint32(ch)) != 0; }

bool TtfFont::glyphMetrics(char32_t ch, GlyphMetrics& out) const {
    out = GlyphMetrics();
    return ok() && TTF_GlyphMetrics32(handle_->font, Uint32(ch), &out.minX, &out.maxX, &out.minY, &out.maxY,
                                      &out.advance) == 0;
}

bool TtfFont::renderGlyph(char32_t ch, Color4B colour, Image& out) const {
    out = Image();
    return ok() && takeSurface(TTF_RenderGlyph32_Blended(handle_->font, Uint32(ch), sdlColour(colour)), out);
}

int TtfFont::height() const { return ok() ? TTF_FontHeight(handle_->font) : 0; }
int TtfFont::ascent() const { return ok() ? TTF_FontAscent(handle_->font) : 0; }
int TtfFont::lineSkip() const { return ok() ? TTF_FontLineSkip(handle_->font) : 0; }

std::string TtfFont::familyName() const {
    const char* name = ok() ? TTF_FontFaceFamilyName(handle_->font) : nullptr;
    // A null name must not reach std::string, so it becomes an empty one.
    return name ? name : "";
}

}  // namespace engine
