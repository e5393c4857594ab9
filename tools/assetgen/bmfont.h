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

struct FontFile {
    std::string face;
    int size = 0;
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
    std::map<int, std::string> pageFiles;  // id -> file, relative to the .fnt
    int declaredChars = -1;                // from the "chars count=" line
    std::vector<FontChar> chars;
};

std::string writeFontText(const FontFile& font);

// Parses the text format. Returns false with a reason for a file that lacks
// the info/common/page/chars lines or has malformed numbers.
bool parseFontText(const std::string& text, FontFile& out, std::string& error);

}  // namespace assetgen
