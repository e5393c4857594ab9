#pragma once
// engine::TextBackend on SDL2_ttf. System font names ("Verdana-Bold", ...)
// all map to one installed font with Latin, Chinese and Japanese glyphs; TTF
// labels open their file from the assets (falling back to the system font
// when it cannot be opened). Fonts are cached per (path, size).
//
// Pictures are white (the node colour tints them) with the shadow, when set,
// drawn into them without blur. A picture covers the label's content box:
// its width is the label's width, its height the lines' height, plus the
// shadow offset on the side the shadow falls.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Label.h"

struct _TTF_Font;

namespace engine {

inline constexpr const char* kDefaultSystemFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class SdlTextBackend : public TextBackend {
public:
    explicit SdlTextBackend(std::string systemFontPath = kDefaultSystemFontPath);
    ~SdlTextBackend() override;
    SdlTextBackend(const SdlTextBackend&) = delete;
    SdlTextBackend& operator=(const SdlTextBackend&) = delete;

    Size measure(const TextStyle& style, const std::string& text) override;
    Texture* render(const TextStyle& style, const std::string& text) override;

    // Pictures rendered so far (a label renders once per change).
    std::uint64_t renderCount() const { return renders_; }

    struct Layout {
        std::vector<std::string> lines;
        std::vector<int> widths;
        float lineHeight = 0;
        Size size;  // content size
        bool cut = false;  // lines or characters past kLabelMaxSide left out
    };
    // Splits at "\n", wraps at maxLineWidth (or the dimensions' width) and
    // measures, within kLabelMaxSide pixels on a side; false when no font
    // could be opened.
    bool layout(const TextStyle& style, const std::string& text, Layout& out);

private:
    _TTF_Font* fontFor(const TextStyle& style);
    _TTF_Font* open(const std::string& path, int size);

    std::string systemFontPath_;
    std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;  // null: could not be opened
    std::set<std::string> missing_;  // TTF files already reported missing
    bool ttfReady_ = false;
    std::uint64_t renders_ = 0;
};

}  // namespace engine
