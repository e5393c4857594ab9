// Sound files whose container shows them cut short or damaged, read before
// the mixer decodes them.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundData.h"

using engine::soundDataProblem;

namespace {

// Shifts out the lowest byte first, so the result doesn't depend on the host's byte order: 22050
// (0x5622) becomes 22 56 00 00.
std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
    return s;
}

// A 16-bit mono PCM WAV of `samples` samples (silence).
std::string wav(std::uint32_t samples) {
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The four
    // pieces add up to the 16 bytes the chunk header states, and 44100 is 22050 samples of two
    // bytes each per second.
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + le32(36 + samples * 2) + "WAVE" + "fmt " + le32(16) + fmt + "data" + le32(samples * 2) +
           std::string(samples * 2, '\0');
}

// MPEG 1 layer III frames at 128 kbit/s and 44.1 kHz: 417 bytes each.
std::string mp3Frames(int n) {
    // 144 * 128000 / 44100 is 417.9, rounded down because the header's padding bit is clear.
    std::string frame("\xFF\xFB\x90\x00", 4);
    frame += std::string(417 - 4, '\0');
    std::string out;
    for (int i = 0; i < n; ++i) out += frame;
    return out;
}

// An ID3v2 tag of `size` bytes after its header.
std::string id3(std::size_t size) {
    std::string tag = "ID3";
    tag += std::string("\x03\x00\x00", 3);
    // The tag size is stored seven bits to a byte, high bit clear, and leaves out the ten header
    // bytes: id3(10) is 20 bytes long.
    for (int shift : {21, 14, 7, 0}) tag.push_back(char((size >> shift) & 0x7F));
    return tag + std::string(size, 'T');
}

TEST(SoundData, CutOrDamagedFilesAreToldAndWholeOnesPass) {
    const std::string wave = wav(4410);
    const std::string frames = mp3Frames(5);
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;  // part of it; empty: whole
    };
    // The expected offsets follow from the builders. The "fmt " chunk starts at byte 12 and takes
    // 8 + 16 bytes, so the data header starts at 36 and the samples at 44. The fifth MP3 frame
    // starts at 4 * 417 = 1668, and cutting 100 bytes leaves it 317.
    const Case cases[] = {
        {"whole WAV", wave, ""},
        {"WAV with an odd chunk before its data", [] {
             std::string w = wav(10);
             // Byte 36 lies between the format and data chunks. The stated length 3 leaves out the
             // zero byte that pads the chunk to an even size.
             w.insert(36, "LIST" + le32(3) + std::string("abc\0", 4));
             return w;
         }(),
         ""},
        {"WAV cut in its data", wave.substr(0, wave.size() - 1000), "its data chunk holds 7820 of 8820 bytes"},
        {"WAV cut after its data header", wave.substr(0, 44), "its data chunk holds 0 of 8820 bytes"},
        {"WAV cut inside a chunk header", wave.substr(0, 40), "inside a chunk header at byte 36"},
        {"WAV cut inside its format chunk", wave.substr(0, 30), "inside its \"fmt \" chunk at byte 12"},
        {"WAV without data", wave.substr(0, 36), "no data chunk"},
        {"RIFF header alone", wave.substr(0, 8), "inside its RIFF header"},
        {"whole MP3", frames, ""},
        {"MP3 with tags", id3(100) + frames + "TAG" + std::string(125, ' '), ""},
        {"MP3 with zero padding", frames + std::string(300, '\0'), ""},
        {"MP3 cut in its last frame", frames.substr(0, frames.size() - 100), "last frame at byte 1668 holds 317 of 417"},
        {"MP3 cut in a frame header", frames.substr(0, 417 * 2 + 2), "inside a frame header at byte 834"},
        {"MP3 cut in its tag", id3(100).substr(0, 50), "inside its ID3 tag"},
        {"MP3 with junk between frames", frames.substr(0, 834) + "junk" + frames, "damaged: no frame at byte 834"},
        {"tag and no frames", id3(10) + "not audio", "no MPEG audio frame at byte 20"},
        {"not a kind that is checked", "OggS and more", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = soundDataProblem(c.bytes);
        // Whole files need an exact comparison, since searching for an empty string succeeds in
        // any message.
        if (!*c.problem) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
