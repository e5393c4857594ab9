#pragma once
// Strict number reading for options and script arguments: the whole text is
// the number, with no blanks, no '+', no exponent, hex, nan or inf; a value
// outside the range is refused, never clamped or wrapped.

#include <cstdint>
#include <string_view>

namespace desktop {

// Digits only: 0 ... max.
bool parseCount(std::string_view s, std::uint64_t max, std::uint64_t& out);
// An optional '-' and digits: lo ... hi.
bool parseInteger(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out);
// Digits with an optional fraction ("12", "0.5", ".5", "3."), with a leading
// '-' only when `negative` allows it; |value| <= maxMagnitude.
bool parseDecimal(std::string_view s, bool negative, double maxMagnitude, double& out);

}  // namespace desktop
