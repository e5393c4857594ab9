// Asset manifest: one line per generated file, saying where it comes from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

enum class Kind { Image, Svg, Room, Sound, Music, BitmapFont, TrueType };

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Entry {
    std::string name;   // path relative to the asset folder
    Kind kind = Kind::Image;
    int width = 0;      // image: pixels; bitmap font: point size
    int height = 0;     // image: pixels; bitmap font: line height
    Colour colour;      // image fill, glyph colour
    int toneHz = 0;     // sound and music
    std::string svg;    // svg: the drawing, relative to the art folder (assets/art)
    std::string state;  // svg: the state group to keep, empty for the first
    std::string role;   // room: what the composed picture shows ("backdrop", "light", ...)
    int room = -1;      // room: the room it is composed for; -1: the one whose set-up shows it
    int frame = 0;      // room: the frame of a light's flicker, 1 to 6; 0 none
    std::string label;
    int line = 0;       // line in the manifest, for messages
};

struct Manifest {
    std::vector<Entry> entries;
    std::vector<std::string> errors;  // one message per rejected line
};

// Parses manifest text. Bad lines are left out and reported in `errors`
// as "<source>:<line>: <reason>".
Manifest parseManifest(std::string_view text, std::string_view source = "manifest.txt");
Manifest loadManifest(const std::filesystem::path& file);

// A whole file's bytes; `ok` false (and "") when it cannot be opened.
std::string readWhole(const std::filesystem::path& file, bool& ok);

// True when `name` stays inside the asset folder (relative, no "..", no empty parts).
bool isSafeRelativePath(std::string_view name);

const char* kindName(Kind k);

}  // namespace assetgen
