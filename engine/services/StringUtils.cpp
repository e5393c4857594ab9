/*
 * Formats text printf-style and converts between UTF-8 and UTF-16. decodeUtf8 is the shared strict
 * decoder: utf8ToUtf16 gives it a callback that collects code units, isValidUtf8 one that ignores
 * them. Both converters build a local result and swap it in at the end, so a failed call leaves
 * the output empty. utf8PrefixBytes and textStart only count characters and do not validate.
 */
#include "engine/services/StringUtils.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace engine {

std::string stringFormat(const char* fmt, ...) {
    if (!fmt) return {};
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    // A negative n (a formatting error) gives an empty string, like a zero length.
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    }
    va_end(args);
    return out;
}

namespace {

// Decodes strict UTF-8, handing each code point to `put`; false at the
// first invalid byte.
template <class Put>
bool decodeUtf8(std::string_view in, Put&& put) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            put(std::uint32_t(b));
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        std::size_t len = 0;
        // min is the smallest code point that needs len bytes. E0 80 80 decodes to 0, below 0x800,
        // and is refused as overlong.
        std::uint32_t min = 0;
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
        else return false;  // continuation byte, C0/C1 overlong lead, F5..FF
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char c = s[i + k];
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        put(cp);
        i += len;
    }
    return true;
}

}  // namespace

bool utf8ToUtf16(const std::string& in, std::u16string& out) {
    out.clear();
    std::u16string result;
    result.reserve(in.size());
    const bool ok = decodeUtf8(in, [&result](std::uint32_t cp) {
        if (cp >= 0x10000) {
            // For 0x1F600 this leaves 0xF600, whose upper and lower ten bits give the pair D83D
            // DE00.
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
    });
    if (ok) out.swap(result);
    return ok;
}

bool isValidUtf8(std::string_view text) {
    return decodeUtf8(text, [](std::uint32_t) {});
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
        ++i;
        // Takes at most three continuation bytes per character; a stray one counts as a character
        // itself, so malformed text still advances.
        for (int k = 0; k < 3 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k) ++i;
    }
    return i;
}

std::string textStart(std::string_view text, std::size_t chars) {
    const std::size_t cut = utf8PrefixBytes(text, chars);
    if (cut >= text.size()) return std::string(text);
    return std::string(text.substr(0, cut)) + "...";
}

bool utf16ToUtf8(const std::u16string& in, std::string& out) {
    out.clear();
    std::string result;
    // Three bytes per unit is the worst case, as a surrogate pair makes four bytes from two units.
    result.reserve(in.size() * 3);
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n) return false;
            const std::uint32_t lo = in[i + 1];
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            // Reverses the split in utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    out.swap(result);
    return true;
}

}  // namespace engine
