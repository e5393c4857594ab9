// SVG pictures: picking one state of a drawing and rasterising SVG text to a
// PNG (librsvg on cairo).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace assetgen {

// The groups of an SVG that carry class "state" are alternatives: `state`
// keeps the one with that id and drops the others; an empty `state` keeps the
// first. A drawing without state groups is returned as it is (a named state
// is then an error). False with `error` set when the text is not XML or the
// state is missing.
bool pickState(std::string_view svg, std::string_view state, std::string& out, std::string& error);

// Renders `svg` scaled into a `width` x `height` picture (the drawing's
// viewBox fills it, aspect kept, centred) and writes it as a PNG. False with
// `error` set when the text is not a drawing librsvg can read or the file
// cannot be written.
bool rasteriseSvg(std::string_view svg, int width, int height, const std::filesystem::path& png,
                  std::string& error);

// Renders `svg` into straight (not premultiplied) RGBA bytes, row by row from
// the top; for tests and checks.
bool rasteriseSvgToRgba(std::string_view svg, int width, int height, std::string& rgba, std::string& error);

}  // namespace assetgen
