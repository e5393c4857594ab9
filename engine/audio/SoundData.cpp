/*
 * Tells whether a WAV or MP3 buffer is structurally complete, without decoding any sound. The
 * leading bytes choose a walker, which steps from chunk to chunk or frame to frame by the length
 * each one declares. The first length that does not fit in the bytes left ends the walk with a
 * message; an empty string means nothing was found.
 */
#include "engine/audio/SoundData.h"

#include <cstdint>

namespace engine {

namespace {

// Going through uint8_t keeps bytes from 0x80 up from sign-extending where char is signed. The
// caller guarantees four bytes at `at`; 10 27 00 00 (hex) gives 10000.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::string at(std::size_t offset) { return " at byte " + std::to_string(offset); }

std::string wavProblem(std::string_view b) {
    const std::size_t n = b.size();
    bool sawFormat = false;
    std::size_t p = 12;
    while (p < n) {
        if (n - p < 8) return "cut short inside a chunk header" + at(p);
        const std::string_view id = b.substr(p, 4);
        const std::uint64_t size = le32(b, p + 4);
        // Cannot wrap, because the check above left at least 8 bytes.
        const std::uint64_t left = n - p - 8;
        if (size > left) {
            if (id == "data")
                return "cut short: its data chunk holds " + std::to_string(left) + " of " + std::to_string(size) +
                       " bytes";
            return "cut short inside its \"" + std::string(id) + "\" chunk" + at(p);
        }
        if (id == "fmt ") sawFormat = true;
        // The walk ends at the first data chunk; chunks after it are not looked at.
        if (id == "data") return sawFormat ? std::string() : "its data chunk comes before a format chunk";
        // A 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26. If the last pad byte is
        // absent, p passes n and the loop simply ends.
        p += 8 + std::size_t(size) + (size & 1);  // chunks are padded to an even size
    }
    return sawFormat ? "cut short: it has no data chunk" : "cut short: it has no format chunk";
}

// Length in bytes of the MPEG audio frame whose header starts `h`, or 0
// when the four bytes are no frame header (or a free-format one).
std::size_t mpegFrameLength(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static const int kBitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    // The layer field counts backwards (3 is layer I), hence the row 3 - layer.
    const long bitrate = long(kBitrates[mpeg1 ? 0 : 1][3 - layer][bitrateIndex]) * 1000;
    if (layer == 3) return std::size_t((12 * bitrate / rate + padding) * 4);
    // MPEG 1 layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 rounds down to 417 bytes,
    // or 418 with padding.
    const long perSlot = layer == 1 && !mpeg1 ? 72 : 144;
    return std::size_t(perSlot * bitrate / rate + padding);
}

bool allZero(std::string_view b) {
    for (char c : b)
        if (c != 0) return false;
    return true;
}

std::string mp3Problem(std::string_view b) {
    const std::size_t n = b.size();
    const auto* u = reinterpret_cast<const unsigned char*>(b.data());
    std::size_t p = 0;
    if (b.substr(0, 3) == "ID3") {
        if (n < 10) return "cut short inside its ID3 tag";
        // Each size byte carries seven bits, so 00 00 02 01 means 2 * 128 + 1 = 257. The size
        // leaves out the 10-byte header and the optional 10-byte footer, which are added below.
        const std::size_t size = std::size_t(u[6] & 0x7F) << 21 | std::size_t(u[7] & 0x7F) << 14 |
                                 std::size_t(u[8] & 0x7F) << 7 | std::size_t(u[9] & 0x7F);
        p = 10 + size + ((u[5] & 0x10) ? 10 : 0);
        if (p > n) return "cut short inside its ID3 tag";
    }
    std::size_t frames = 0;
    while (p < n) {
        const std::string_view rest = b.substr(p);
        if ((rest.size() == 128 && rest.substr(0, 3) == "TAG") || rest.substr(0, 8) == "APETAGEX" ||
            rest.substr(0, 6) == "LYRICS" || allZero(rest))
            break;
        if (rest.size() < 4) return "cut short inside a frame header" + at(p);
        // Must come before mpegFrameLength, whose 0 for a free-format header would be reported as
        // damage. The rest of the file is accepted unchecked.
        if (u[p] == 0xFF && (u[p + 1] & 0xE0) == 0xE0 && (u[p + 2] >> 4) == 0) return {};  // free format: no lengths
        const std::size_t length = mpegFrameLength(u + p);
        if (length == 0) return frames == 0 ? "no MPEG audio frame" + at(p) : "damaged: no frame" + at(p);
        if (length > rest.size())
            return "cut short: its last frame" + at(p) + " holds " + std::to_string(rest.size()) + " of " +
                   std::to_string(length) + " bytes";
        p += length;
        ++frames;
    }
    // No frames here means the file was empty after its tag, or held only trailing tags or zeros.
    return frames == 0 ? "no MPEG audio frame" : std::string();
}

}  // namespace

std::string soundDataProblem(std::string_view bytes) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return wavProblem(bytes);
    if (bytes.size() < 12 && bytes.substr(0, 4) == "RIFF") return "cut short inside its RIFF header";
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    // An MP3 without a tag is known by its frame sync, eleven set bits; the size test guards u[1].
    if (bytes.substr(0, 3) == "ID3" || (bytes.size() >= 2 && u[0] == 0xFF && (u[1] & 0xE0) == 0xE0))
        return mp3Problem(bytes);
    return {};
}

}  // namespace engine
