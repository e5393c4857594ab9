// Writes the assets a manifest describes: drawings rasterised, placeholders
// generated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "manifest.h"

namespace assetgen {

struct RoomArt;

struct Options {
    std::filesystem::path outDir;      // the build's asset folder
    std::filesystem::path sourceDir;   // authored assets: copied, and scanned for font characters
    std::filesystem::path fontFile;    // CJK TrueType font used for labels and bitmap fonts
    std::filesystem::path artDir;      // drawings of the svg lines; empty: sourceDir / "art"
    unsigned jobs = 0;                 // worker threads for pictures; 0 picks the core count
    const RoomArt* rooms = nullptr;    // what the room lines are composed from
};

struct Report {
    int written = 0;
    int copied = 0;
    std::vector<std::string> errors;    // the build should fail
    std::vector<std::string> warnings;  // logged only, e.g. a text file that is not UTF-8
};

// Generates every entry, then copies the authored tree over it (an authored
// file wins over a placeholder of the same name).
Report generate(const Manifest& manifest, const Options& options);

// Characters for the bitmap fonts: printable ASCII plus every character in the
// UTF-8 *.plist and *.txt files under `dir`, sorted, without control characters.
std::vector<char32_t> collectFontCharacters(const std::filesystem::path& dir,
                                            std::vector<std::string>* errors = nullptr);

// Decodes UTF-8; malformed bytes are skipped and counted in `bad`.
std::vector<char32_t> decodeUtf8(const std::string& text, int* bad = nullptr);

// Mono 16-bit PCM WAV bytes: a short tone, or for music a loop of four notes.
std::vector<std::uint8_t> makeWav(int toneHz, bool music);

// Checks every entry's output in `outDir`; returns one message per problem.
std::vector<std::string> verify(const Manifest& manifest, const std::filesystem::path& outDir);

}  // namespace assetgen
