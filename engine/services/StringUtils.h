#pragma once
// Text helpers: printf-style formatting and strict UTF-8 / UTF-16 conversion.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// printf-style formatting of any length ("item_%02d").
std::string stringFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Strict conversions: false (and `out` emptied) on invalid input — bad or
// truncated bytes, overlong forms, encoded surrogates or code points above
// U+10FFFF in UTF-8; unpaired surrogates in UTF-16.
bool utf8ToUtf16(const std::string& in, std::u16string& out);
bool utf16ToUtf8(const std::u16string& in, std::string& out);
// True when `text` is UTF-8 that utf8ToUtf16 takes.
bool isValidUtf8(std::string_view text);

// Bytes of the first `chars` characters of UTF-8 text, cut between
// characters (a stray byte counts as one); the whole size when shorter.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars);
// The first `chars` characters of `text`, with "..." when there is more:
// how a log line quotes input of any length.
std::string textStart(std::string_view text, std::size_t chars = 80);

}  // namespace engine
