/*
 * Decodes picture files into tightly packed RGBA, checking the size before any pixels are decoded.
 * decode() opens the file, readHeader() recognises the format by signature and lets a small parser
 * find the dimensions, and withinCaps() judges them. Only then does the matching SDL_image loader
 * run, from the start of the same stream, and surfaceToImage() copies its result out. The parsers
 * share HeaderReader, whose failure state sticks, so they can read several fields and test once.
 */
#include "engine/backend/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/backend/sdl/SdlSurfaceImage.h"
#include "engine/services/StringUtils.h"

namespace engine {

// Leaves the surface with the caller. An empty surface succeeds with its size and no pixels, which
// suits a glyph without width; callers that need pixels must check the size themselves.
bool surfaceToImage(SDL_Surface* surface, Image& out) {
    out = Image();
    if (!surface) return false;
    if (surface->w <= 0 || surface->h <= 0) {
        out.width = std::max(surface->w, 0);
        out.height = std::max(surface->h, 0);
        return true;
    }
    // Straight into the picture's own memory when no palette or colour key
    // is involved; otherwise through a converted copy.
    if (!SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && !SDL_HasColorKey(surface)) {
        out.width = surface->w;
        out.height = surface->h;
        // Rows are packed at 4 bytes a pixel, so a 3 x 2 picture takes 24 bytes.
        out.rgba.resize(std::size_t(surface->w) * std::size_t(surface->h) * 4);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int rc = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                         surface->pitch, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), surface->w * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (rc == 0) return true;
        // A failed direct conversion is not final: the picture is reset and the converted copy
        // below is tried.
        out = Image();
    }
    // This conversion resolves palette entries and turns a colour key into transparency, which
    // converting raw pixels would not do.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const std::size_t row = std::size_t(rgba->w) * 4;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(row * std::size_t(rgba->h));
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // Copied row by row because a surface's pitch may be longer than its visible row, and that
    // padding must not enter the picture.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * std::size_t(y), src + std::size_t(rgba->pitch) * std::size_t(y), row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

namespace {

// Fields of a picture's header, read straight from the file.
class HeaderReader {
public:
    explicit HeaderReader(SDL_RWops* rw) : rw_(rw) {}

    bool ok() const { return ok_; }
    bool bytes(void* out, std::size_t n) {
        // Once a read fails, ok_ stays false and no further reading is tried; the number readers
        // then return 0.
        ok_ = ok_ && SDL_RWread(rw_, out, 1, n) == n;
        return ok_;
    }
    bool skip(Sint64 n) {
        // Negative steps are refused, so parsing only moves forward. A seek past the end may still
        // succeed, in which case the next read fails.
        ok_ = ok_ && n >= 0 && SDL_RWseek(rw_, n, RW_SEEK_CUR) >= 0;
        return ok_;
    }
    unsigned u8() {
        unsigned char b = 0;
        bytes(&b, 1);
        return ok_ ? b : 0;
    }
    // The first byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 01 02 give 258 here and 513 in u16le().
    unsigned u16be() { const unsigned hi = u8(); return (hi << 8) | u8(); }
    unsigned u16le() { const unsigned lo = u8(); return lo | (u8() << 8); }
    std::uint32_t u32be() { const std::uint32_t hi = u16be(); return (hi << 16) | u16be(); }
    std::uint32_t u32le() { const std::uint32_t lo = u16le(); return lo | (std::uint32_t(u16le()) << 16); }

private:
    SDL_RWops* rw_;
    bool ok_ = true;
};

enum class Format { Png, Jpeg, Gif, Bmp };

struct Header {
    Format format = Format::Png;
    // Wide enough for any unsigned 32-bit PNG size and for negating the lowest 32-bit BMP height.
    long long width = 0, height = 0;
};

bool pngSize(HeaderReader& r, Header& h) {
    // A PNG must begin with its IHDR chunk, whose data is 13 bytes long and starts with width and
    // height.
    if (r.u32be() != 13) return false;
    char type[4];
    if (!r.bytes(type, 4) || std::memcmp(type, "IHDR", 4) != 0) return false;
    h.width = r.u32be();
    h.height = r.u32be();
    return r.ok();
}

// The first frame header (SOFn) after the start marker.
bool jpegSize(HeaderReader& r, Header& h) {
    while (r.ok()) {
        if (r.u8() != 0xFF) return false;
        unsigned marker = r.u8();
        while (marker == 0xFF && r.ok()) marker = r.u8();  // fill bytes
        // These markers stand alone, so reading a length after them would lose the place in the
        // stream.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        const unsigned length = r.u16be();
        // The length counts its own two bytes. A segment of length 16 therefore has 14 left to
        // skip, and a value below 2 cannot be right.
        if (length < 2) return false;
        // C4, C8 and CC fall inside the frame header range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            r.u8();  // sample precision
            // JPEG stores the height before the width.
            h.height = r.u16be();
            h.width = r.u16be();
            return r.ok();
        }
        r.skip(Sint64(length) - 2);
    }
    return false;
}

void skipGifSubBlocks(HeaderReader& r) {
    // Each sub-block is a length byte followed by that many bytes, and a length of 0 ends the
    // chain. A failed read also gives 0, so a cut file ends the loop.
    for (unsigned n = r.u8(); n != 0 && r.ok(); n = r.u8()) r.skip(n);
}

// The logical screen and every frame in it: the largest of them counts.
bool gifSize(HeaderReader& r, Header& h) {
    h.width = r.u16le();
    h.height = r.u16le();
    const unsigned flags = r.u8();
    r.skip(2);
    // The low three bits give the colour table size: 7 means 2 << 7 = 256 entries of 3 bytes, so
    // 768 bytes are skipped.
    if (flags & 0x80) r.skip(3 * (2 << (flags & 7)));
    bool frames = false;
    while (r.ok()) {
        const unsigned block = r.u8();
        if (!r.ok() || block == 0x3B) break;
        // An extension: one label byte, then sub-blocks, none of which affect the size.
        if (block == 0x21) {
            r.u8();
            skipGifSubBlocks(r);
        } else if (block == 0x2C) {
            r.skip(4);
            const long long w = r.u16le(), fh = r.u16le();
            const unsigned local = r.u8();
            if (!r.ok()) break;
            frames = true;
            // A 10 x 10 screen with a 300 x 5 frame counts as 300 x 10, so a frame larger than the
            // screen cannot slip under the limits.
            h.width = std::max(h.width, w);
            h.height = std::max(h.height, fh);
            if (local & 0x80) r.skip(3 * (2 << (local & 7)));
            r.u8();  // code size
            skipGifSubBlocks(r);
        } else {
            break;
        }
    }
    // One frame descriptor is enough. A file cut short after it still passes here and is left for
    // the loader to judge.
    return frames;
}

bool bmpSize(HeaderReader& r, Header& h) {
    r.skip(14);  // the file header
    const std::uint32_t infoSize = r.u32le();
    // The 12-byte header stores 16-bit sizes; the longer ones store signed 32-bit sizes. A height
    // of -480 means 480 rows stored top first, while a negative width is kept and later refused by
    // withinCaps().
    if (infoSize == 12) {
        h.width = r.u16le();
        h.height = r.u16le();
    } else if (infoSize >= 16) {
        h.width = std::int32_t(r.u32le());
        h.height = std::int32_t(r.u32le());
        if (h.height < 0) h.height = -h.height;  // rows top to bottom
    } else {
        return false;
    }
    return r.ok();
}

// Finds the format by its signature and reads the picture's size; the
// stream is left at its start.
bool readHeader(SDL_RWops* rw, Header& h, std::string& why) {
    HeaderReader r(rw);
    unsigned char sig[8] = {};
    const std::size_t got = SDL_RWread(rw, sig, 1, sizeof sig);
    // The signature read moved the stream, so it goes back to the start and each branch skips from
    // there.
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    bool sized = false;
    if (got == 8 && std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) == 0) {
        h.format = Format::Png;
        r.skip(8);
        sized = pngSize(r, h);
    } else if (got >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) {
        h.format = Format::Jpeg;
        // Skips only the start marker: the third signature byte, FF, already belongs to the next
        // marker.
        r.skip(2);
        sized = jpegSize(r, h);
    } else if (got >= 6 && (std::memcmp(sig, "GIF87a", 6) == 0 || std::memcmp(sig, "GIF89a", 6) == 0)) {
        h.format = Format::Gif;
        r.skip(6);
        sized = gifSize(r, h);
    } else if (got >= 2 && sig[0] == 'B' && sig[1] == 'M') {
        h.format = Format::Bmp;
        sized = bmpSize(r, h);
    } else {
        why = "not a PNG, JPEG, GIF or BMP picture";
        return false;
    }
    // The loaders read from the current position, so the stream must be back at the start.
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (!sized) {
        why = "damaged header";
        return false;
    }
    return true;
}

bool withinCaps(long long w, long long h) {
    // The sides are tested before the product. Two sides near 2^32, which a PNG header can claim,
    // would overflow long long when multiplied.
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

}  // namespace

bool SdlImageDecoder::decode(const std::string& fullPath, Image& out) {
    out = Image();
    failure_.clear();
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) {
        failure_ = "cannot be opened";
        return false;
    }
    Header h;
    if (!readHeader(rw, h, failure_)) {
        SDL_RWclose(rw);
        return false;
    }
    // Refuses by the header's claim alone, before a loader can allocate memory for the pixels.
    if (!withinCaps(h.width, h.height)) {
        failure_ = stringFormat("%lld x %lld pixels, over the limit of %lld on a side and %lld in all", h.width,
                                h.height, kMaxPictureSide, kMaxPicturePixels);
        SDL_RWclose(rw);
        return false;
    }
    // The loader of the format whose header was read, not a guess by IMG_Load.
    SDL_Surface* loaded = nullptr;
    switch (h.format) {
        case Format::Png: loaded = IMG_LoadPNG_RW(rw); break;
        case Format::Jpeg: loaded = IMG_LoadJPG_RW(rw); break;
        case Format::Gif: loaded = IMG_LoadGIF_RW(rw); break;
        case Format::Bmp: loaded = IMG_LoadBMP_RW(rw); break;
    }
    // The loaders leave the stream open, so it is closed here whether or not loading worked.
    SDL_RWclose(rw);
    if (!loaded) {
        failure_ = IMG_GetError();
        return false;
    }
    // The limits are applied again to the real surface, whose size may differ from the header's.
    // This also rejects an empty surface, which surfaceToImage() alone would accept.
    const bool ok = withinCaps(loaded->w, loaded->h) && surfaceToImage(loaded, out);
    SDL_FreeSurface(loaded);
    if (!ok) {
        out = Image();
        failure_ = "the decoded picture is empty or too large";
    }
    return ok;
}

void installSdlImageDecoder() {
    // The library is initialised once per process, while each call still installs a new decoder in
    // the texture cache.
    static bool initialised = false;
    if (!initialised) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        initialised = true;
    }
    TextureCache::instance().setDecoder(std::make_shared<SdlImageDecoder>());
}

}  // namespace engine
