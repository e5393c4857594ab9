#pragma once
// Text as a node. System-font and TTF labels are measured and drawn through
// a TextBackend (SDL2_ttf on the desktop, a measuring double in tests);
// bitmap-font labels lay out letter quads from a BMFont ".fnt" file here.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/services/Texture.h"

namespace engine {

// The longest text a label shows, in characters: more is cut, with one log
// line (the game's longest text is 48 characters).
inline constexpr std::size_t kLabelMaxChars = 4096;
// The largest picture of a system-font or TTF label, in pixels on a side:
// lines and characters beyond it are not drawn.
inline constexpr int kLabelMaxSide = 2048;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextStyle {
    enum class Kind { System, TTF } kind = Kind::System;
    std::string font;  // system font name or TTF path
    float size = 12;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    Size dimensions;        // 0 x 0: fit the text
    float maxLineWidth = 0; // 0: no wrapping
    float lineHeight = 0;   // 0: the font's own
    bool shadow = false;
    Vec2 shadowOffset;
    Color4B shadowColor{0, 0, 0, 255};
};

class TextBackend {
public:
    virtual ~TextBackend() = default;
    virtual Size measure(const TextStyle& style, const std::string& text) = 0;
    // A white picture of the text (tinted when drawn), or null.
    virtual Texture* render(const TextStyle& style, const std::string& text) = 0;
};

// A backend that measures from the character count and draws nothing.
class MeasuringTextBackend : public TextBackend {
public:
    Size measure(const TextStyle& style, const std::string& text) override;
    Texture* render(const TextStyle&, const std::string&) override { return nullptr; }
};

// Parsed BMFont text file.
struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
};
struct BMFont {
    // Larger files are refused (the game's fonts are 60 KB).
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    // The range of glyph places, sizes and offsets, and of line metrics, in
    // pixels: a page is at most 8192 on a side.
    static constexpr long long kMaxMetric = 8192;
    static constexpr int kMaxPages = 64;

    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pages;   // file names relative to the asset root
    std::map<char32_t, BMFontGlyph> glyphs;
    // Pen moves between two neighbouring characters, from the "kerning" lines.
    std::map<std::pair<char32_t, char32_t>, int> kernings;
    int kerning(char32_t first, char32_t second) const {
        auto it = kernings.find({first, second});
        return it == kernings.end() ? 0 : it->second;
    }
    // Null (with one log line) when the file is missing, malformed or over
    // kMaxFileBytes. A field that is not a whole number in its range reads
    // as 0 (a page or character out of range is left out, a letter on a
    // missing page is drawn from page 0), with one log line per key naming
    // the file.
    static std::shared_ptr<const BMFont> load(const std::string& fntFile);
    static std::shared_ptr<const BMFont> parse(const std::string& text, const std::string& dir,
                                               const std::string& nameForLog);
};

class Label : public Node {
public:
    static void setTextBackend(std::shared_ptr<TextBackend> backend);
    static TextBackend& textBackend();

    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    // Null when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::Left, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2());

    bool init() override;
    // Bitmap font; false when it cannot be loaded.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    bool isBMFont() const { return bmfont_ != nullptr; }

    // A text over kLabelMaxChars shows its first kLabelMaxChars characters.
    virtual void setString(const std::string& text);
    // Shows the first `bytes` bytes of `text`, cut between characters, and
    // draws as setString of that part would; `text` is laid out once for
    // every part of it shown so (a page typed a few letters at a time).
    void revealString(const std::string& text, std::size_t bytes);
    const std::string& getString() const { return text_; }
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    void setAlignment(TextHAlignment h, TextVAlignment v) { setHorizontalAlignment(h); setVerticalAlignment(v); }
    void setMaxLineWidth(float w);
    void setDimensions(float w, float h);
    void setLineHeight(float h);
    float getLineHeight() const;
    void enableShadow(const Color4B& color, const Vec2& offset, int blur = 0);
    const TextStyle& style() const { return style_; }

    // Lays the text out now (content size and letters).
    void updateContent();

    void setOpacity(std::uint8_t o) override;
    void setColor(const Color3B& c) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    std::string describePicture() const override { return "label:" + text_; }

    // Bitmap-font letters, one per drawn character ('\n' has none).
    struct Letter {
        int page = 0;
        int indexInPage = 0;  // quad index within its page
        PixelRect src;
        Rect dst;  // node space
        Color4B color;
    };
    const std::vector<Letter>& letters() const { return letters_; }
    // The pictures it draws from: its font pages, or its rendered text.
    std::vector<Texture*> textures() const {
        std::vector<Texture*> out;
        for (const auto& p : pages_) out.push_back(p.get());
        if (!bmfont_ && rendered_) out.push_back(rendered_.get());
        return out;
    }

protected:
    Label();
    static Label* createWithStyle(const std::string& text, const TextStyle& style);
    // Sets every letter's colour from the displayed colour and opacity;
    // subclasses may colour letters of their own.
    virtual void updateColor();
    std::vector<Letter>& mutableLetters() { return letters_; }
    void layoutBMFont();

    TextStyle style_;
    std::string text_;
    std::shared_ptr<const BMFont> bmfont_;
    std::vector<RefPtr<Texture>> pages_;
    Vec2 imageOffset_;
    std::vector<Letter> letters_;
    RefPtr<Texture> rendered_;
    bool renderDirty_ = true;
    bool layoutDirty_ = true;

private:
    // A bitmap-font text shaped into lines: each character's glyph (null
    // when it has none), its line, its pen position and where it ends.
    struct ShapedChar {
        const BMFontGlyph* glyph = nullptr;
        float x = 0, penAfter = 0;
        unsigned line = 0;
        bool newline = false;
        std::size_t end = 0;
    };
    struct Shaped {
        std::string text;
        std::vector<ShapedChar> chars;
        std::vector<float> lineWidths;
        bool clean = true;  // every byte in a well-formed character
    };
    std::shared_ptr<const Shaped> shape(const std::string& text) const;
    void reveal(const std::string& text, std::size_t bytes);
    // Bytes of `text` the label keeps; logs once when that cuts it.
    std::size_t keptBytes(const std::string& text);
    std::shared_ptr<const Shaped> shaped_;
    std::size_t cutFrom_ = 0;  // size of the last text cut to the limit

};

}  // namespace engine
