#pragma once
// Helpers for the platform tests: a temporary folder, a bitmap font written
// into it, and a picture decoder that needs no real image files.

#include "support/TempDir.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/services/Texture.h"

namespace platform_test {

using test_support::TempDir;

// Every picture decodes to a small white square.
class SquareDecoder : public engine::ImageDecoder {
public:
    bool decode(const std::string&, engine::Image& out) override {
        out.width = out.height = 64;
        out.rgba.assign(64 * 64 * 4, 255);
        return true;
    }
};

// Installs SquareDecoder while alive, then puts the SDL decoder back.
class ScopedSquareDecoder {
public:
    ScopedSquareDecoder() : had_(engine::TextureCache::instance().decoder() != nullptr) {
        engine::TextureCache::instance().setDecoder(std::make_shared<SquareDecoder>());
    }
    ~ScopedSquareDecoder() {
        if (had_) engine::installSdlImageDecoder();
        else engine::TextureCache::instance().setDecoder(nullptr);
    }

private:
    bool had_;
};

// A bitmap font with one 8 x 8 glyph per code point (space included) and
// its page file; returns the font's full path.
inline std::string writeFont(const TempDir& dir, const std::string& name, const std::u32string& chars) {
    std::string fnt = "info face=\"test\" size=8\ncommon lineHeight=10 base=8 pages=1\n"
                      "page id=0 file=\"" + name + ".png\"\nchars count=" + std::to_string(chars.size()) + "\n";
    int i = 0;
    for (char32_t c : chars) {
        fnt += "char id=" + std::to_string(static_cast<unsigned long>(c)) + " x=" + std::to_string((i % 8) * 8) +
               " y=" + std::to_string((i / 8) * 8) + " width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
        ++i;
    }
    dir.write(name + ".png", "not decoded by SquareDecoder");
    return dir.write(name + ".fnt", fnt);
}

}  // namespace platform_test
