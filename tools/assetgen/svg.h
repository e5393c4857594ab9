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

// A drawing may use parts of any drawing under the art folder
// (`<use href="../parts/heroine.svg#wave"/>`, relative to its own file), and
// those parts may use others. This copies each used drawing into the text's
// <defs> under ids of its own and points the references there, so the text
// stands alone. False with `error` naming the first reference that cannot be
// followed: a file outside `artDir`, missing or not XML, an id that is not in
// the file it names (also `#id` within a drawing: librsvg would draw nothing).
bool inlineParts(std::string_view svg, const std::filesystem::path& drawing, const std::filesystem::path& artDir,
                 std::string& out, std::string& error);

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
