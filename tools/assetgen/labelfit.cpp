/*
 * Picks a size index and line breaks for a label by trial: for one size after another, the
 * caller's measuring function judges the lines as given, then the same lines rewrapped for that
 * size. The first arrangement that fits is returned. Nothing is kept between calls.
 */
#include "labelfit.h"

#include <algorithm>

namespace assetgen {
namespace {

bool fitsAt(const std::vector<std::string>& lines, int maxWidth, int maxHeight, std::size_t size,
            const MeasureLine& measure) {
    // With maxWidth 100, a widest line of 99 passes and one of 100 fails.
    int widest = 0, total = 0;
    for (const auto& l : lines) {
        int w = 0, h = 0;
        measure(size, l, w, h);
        widest = std::max(widest, w);
        total += h;
    }
    return widest + 1 <= maxWidth && total + 1 <= maxHeight;
}

// Greedy: each line takes as many blank-separated words as fit; a word
// wider than the picture stands alone.
std::vector<std::string> breakAtBlanks(const std::vector<std::string>& lines, int maxWidth, std::size_t size,
                                       const MeasureLine& measure) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string current;
        std::size_t i = 0;
        while (i < line.size()) {
            const std::size_t start = line.find_first_not_of(' ', i);
            if (start == std::string::npos) break;
            const std::size_t end = std::min(line.find(' ', start), line.size());
            const std::string word = line.substr(start, end - start);
            // The joined text is measured as a whole, so the blank between the words counts too.
            const std::string longer = current.empty() ? word : current + " " + word;
            int w = 0, h = 0;
            measure(size, longer, w, h);
            // A first word is accepted whatever its width, so an empty line is never pushed from
            // the else branch.
            if (current.empty() || w + 1 <= maxWidth) {
                current = longer;
            } else {
                out.push_back(current);
                current = word;
            }
            i = end;
        }
        // A line that is empty or all blanks still yields one empty line here.
        out.push_back(current);
    }
    return out;
}

}  // namespace

FittedLabel fitLabel(const std::vector<std::string>& lines, int maxWidth, int maxHeight, std::size_t sizes,
                     const MeasureLine& measure) {
    for (std::size_t i = 0; i < sizes; ++i) {
        if (fitsAt(lines, maxWidth, maxHeight, i, measure)) return {lines, i, true};
        std::vector<std::string> broken = breakAtBlanks(lines, maxWidth, i, measure);
        if (fitsAt(broken, maxWidth, maxHeight, i, measure)) return {std::move(broken), i, true};
    }
    // The lines go back unbroken; the test on sizes keeps 0 - 1 from wrapping to a huge index.
    return {lines, sizes ? sizes - 1 : 0, false};
}

}  // namespace assetgen
