// How a picture's label is fitted into the picture: the largest of the label
// sizes at which its lines fit, whole or broken at their blanks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// Width and height of one line at size `index` (0 the largest).
using MeasureLine = std::function<void(std::size_t index, const std::string& line, int& width, int& height)>;

struct FittedLabel {
    std::vector<std::string> lines;
    std::size_t size = 0;  // index of the size picked
    bool fits = false;     // false: even the smallest size overflows
};

// Lines fit when the widest plus one is at most `maxWidth` and their heights
// plus one at most `maxHeight`. At each size, from the largest, the lines are
// tried whole, then broken; a word wider than the picture stands alone.
FittedLabel fitLabel(const std::vector<std::string>& lines, int maxWidth, int maxHeight, std::size_t sizes,
                     const MeasureLine& measure);

}  // namespace assetgen
