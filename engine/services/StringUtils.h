#pragma once
// Text helpers: printf-style formatting and strict UTF-8 / UTF-16 conversion.

#include <string>

namespace engine {

// printf-style formatting of any length ("item_%02d").
std::string stringFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Strict conversions: false (and `out` emptied) on invalid input — bad or
// truncated bytes, overlong forms, encoded surrogates or code points above
// U+10FFFF in UTF-8; unpaired surrogates in UTF-16.
bool utf8ToUtf16(const std::string& in, std::u16string& out);
bool utf16ToUtf8(const std::u16string& in, std::string& out);

}  // namespace engine
