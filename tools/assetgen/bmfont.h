// Text-format bitmap font files (.fnt): what the generator writes and checks.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct FontChar {
    unsigned id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

// The pen moves by `amount` pixels between `first` and `second`.
struct FontKerning {
    unsigned first = 0, second = 0;
    int amount = 0;
};

struct FontFile {
    std::string face;
    int size = 0;
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
    std::map<int, std::string> pageFiles;  // id -> file, relative to the .fnt
    int declaredChars = -1;                // from the "chars count=" line
    std::vector<FontChar> chars;
    int declaredKernings = -1;             // from the "kernings count=" line; -1: none
    std::vector<FontKerning> kernings;
};

std::string writeFontText(const FontFile& font);

// Parses the text format. Returns false with a reason for a file that lacks
// the info/common/page/chars lines or has malformed numbers.
bool parseFontText(const std::string& text, FontFile& out, std::string& error);

// Empty when `have` holds every one of `wanted`; else one message naming the
// characters `font` lacks.
std::string missingCharacters(const std::vector<char32_t>& wanted, const std::vector<char32_t>& have,
                              const std::filesystem::path& font);

// The kerning pairs of the first face of a TrueType font (.ttf or .ttc)
// between any two of `chars`, as the font's own positioning table gives
// them when the pair is shaped, in pixels at `pixelSize` (rounded; pairs that
// round to 0 are left out). False with a reason when the font cannot be read.
bool kerningPairs(const std::filesystem::path& fontFile, int pixelSize, const std::vector<char32_t>& chars,
                  std::vector<FontKerning>& out, std::string& error);

}  // namespace assetgen
