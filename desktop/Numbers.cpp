/*
 * Strict parsing of whole strings into bounded numbers: blanks, a plus sign, exponents and
 * trailing text are all refused. Each parser returns false on bad input and writes `out` only on
 * success, so a caller's default survives a failure.
 */
#include "desktop/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace desktop {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}
}  // namespace

bool parseCount(std::string_view s, std::uint64_t max, std::uint64_t& out) {
    if (!allDigits(s)) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        const auto d = std::uint64_t(c - '0');
        // Tests v * 10 + d against max without computing it, so nothing can overflow. With max 255
        // and v = 25, the digit 5 passes (250 / 10 = 25) and 6 fails (249 / 10 = 24). Checking d >
        // max first keeps max - d from wrapping.
        if (d > max || v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

bool parseInteger(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const bool minus = !s.empty() && s[0] == '-';
    std::uint64_t magnitude = 0;
    // |INT64_MIN| fits in 64 unsigned bits.
    if (!parseCount(minus ? s.substr(1) : s, std::uint64_t(INT64_MAX) + 1, magnitude)) return false;
    if (!minus && magnitude > std::uint64_t(INT64_MAX)) return false;
    // Negating while still unsigned is well defined even for the magnitude of INT64_MIN, which has
    // no positive signed counterpart.
    const std::int64_t v = minus ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseDecimal(std::string_view s, bool negative, double maxMagnitude, double& out) {
    std::string_view body = s;
    // Without `negative` the minus stays in `whole`, where the digit check refuses it.
    if (negative && !body.empty() && body[0] == '-') body.remove_prefix(1);
    const auto dot = body.find('.');
    const std::string_view whole = body.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    // One side of the dot may be empty, so "5." and ".5" pass, but "." and "" do not.
    if (whole.empty() && fraction.empty()) return false;
    if ((!whole.empty() && !allDigits(whole)) || (!fraction.empty() && !allDigits(fraction))) return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string text(s);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > maxMagnitude) return false;
    out = v;
    return true;
}

}  // namespace desktop
