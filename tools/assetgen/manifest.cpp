/*
 * Turns manifest text into a list of checked entries plus a list of error messages. loadManifest
 * reads the file and hands its text to parseManifest, which strips comments from a line, splits it
 * into words and lets the entry's kind decide how the size and style words are read. A bad line
 * adds a message and is dropped while parsing goes on, so one run can report several mistakes.
 * Callers must look at the errors as well as the entries, because both can be filled at once.
 */
#include "manifest.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {
namespace {

// The number must take up the whole text: "12a" and " 12" fail, as does a value too large for int.
// On failure out may already have changed, as "12a" leaves 12 in it, so callers must go by the
// result.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "640x1136" -> (640, 1136)
bool parsePair(std::string_view s, int& a, int& b, int maxA, int maxB) {
    auto x = s.find('x');
    // The split is at the first 'x', so in "640x480x2" the second part is "480x2", which parseInt
    // refuses.
    if (x == std::string_view::npos) return false;
    return parseInt(s.substr(0, x), a) && parseInt(s.substr(x + 1), b) && a > 0 && b > 0 &&
           a <= maxA && b <= maxB;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa"
bool parseColour(std::string_view s, Colour& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    std::uint8_t v[4] = {0, 0, 0, 255};
    // i steps over pairs of digits, with the '#' shifting them by one. For "#ff8000", i = 0, 2, 4
    // fill v[0] to v[2] with 255, 128 and 0, and alpha keeps its preset 255. Nine characters allow
    // i = 6 as well, which sets v[3].
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    c = {v[0], v[1], v[2], v[3]};
    return true;
}

bool parseTone(std::string_view s, int& hz) {
    // Three characters is the least that leaves a digit before "Hz".
    if (s.size() < 3 || s.substr(s.size() - 2) != "Hz") return false;
    return parseInt(s.substr(0, s.size() - 2), hz) && hz >= 20 && hz <= 8000;
}

bool parseKind(std::string_view s, Kind& k) {
    if (s == "image") k = Kind::Image;
    else if (s == "svg") k = Kind::Svg;
    else if (s == "room") k = Kind::Room;
    else if (s == "sound") k = Kind::Sound;
    else if (s == "music") k = Kind::Music;
    else if (s == "bmfont") k = Kind::BitmapFont;
    else if (s == "ttf") k = Kind::TrueType;
    else return false;
    return true;
}

// Counting '\r' as blank lets files with CRLF line ends parse like those with LF.
std::string_view trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits off the next whitespace-separated word.
std::string_view nextWord(std::string_view& rest) {
    // rest is shortened in place, so successive calls walk along the line. Once nothing is left
    // the result is an empty word, not an error; parseManifest relies on this to notice missing
    // fields.
    rest = trim(rest);
    auto e = rest.find_first_of(" \t");
    auto w = rest.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e);
    return w;
}

// The name must be longer than the extension, so a bare ".png" is refused. The comparison is
// case-sensitive.
bool hasExtension(std::string_view name, std::initializer_list<std::string_view> exts) {
    for (auto e : exts)
        if (name.size() > e.size() && name.substr(name.size() - e.size()) == e) return true;
    return false;
}

// A comment is a line starting with '#', or runs from a lone "#" word to the end
// of the line; "#rrggbb" colours are kept.
std::string_view stripComment(std::string_view line) {
    auto t = trim(line);
    if (!t.empty() && t.front() == '#') return {};
    for (std::size_t i = line.find('#'); i != std::string_view::npos; i = line.find('#', i + 1)) {
        bool wordStart = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        // '\r' counts as a blank because this runs before the line is trimmed. In "a.png image 8x8
        // #ff0000 Hi # note" the first '#' is followed by 'f' and stays; the second stands alone,
        // so the line is cut there.
        bool blankAfter = i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t' || line[i + 1] == '\r';
        if (wordStart && blankAfter) return line.substr(0, i);
    }
    return line;
}

bool isRoomRole(std::string_view r) {
    for (const char* k : {"backdrop", "light", "shade", "mask", "cover", "dark"})
        if (r == k) return true;
    return false;
}

}  // namespace

// Checks the path part by part: "ui/a.png" passes, while "../a.png", "./a.png" and "ui//a.png" are
// refused. Dots inside a longer part, as in "a..b", are allowed. Manifest names and drawing paths
// both go through here.
bool isSafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        auto part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// These words must stay in step with those parseKind accepts.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Image: return "image";
        case Kind::Svg: return "svg";
        case Kind::Room: return "room";
        case Kind::Sound: return "sound";
        case Kind::Music: return "music";
        case Kind::BitmapFont: return "bmfont";
        case Kind::TrueType: return "ttf";
    }
    return "?";
}

Manifest parseManifest(std::string_view text, std::string_view source) {
    Manifest m;
    std::set<std::string, std::less<>> seen;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        // If the last line has no newline, this puts pos beyond the text, which ends the loop.
        pos = nl + 1;
        // Counted before blank and comment lines are skipped, so messages carry the line's real
        // position in the file.
        ++lineNo;
        line = stripComment(line);
        line = trim(line);
        if (line.empty()) continue;

        // Only records the message; the caller must still leave the line by continue, or by
        // clearing ok inside the switch.
        auto fail = [&](const std::string& why) {
            std::ostringstream os;
            os << source << ":" << lineNo << ": " << why;
            m.errors.push_back(os.str());
        };
        std::string_view rest = line;
        Entry e;
        e.line = lineNo;
        e.name = std::string(nextWord(rest));
        auto kind = nextWord(rest);
        auto size = nextWord(rest);
        auto style = nextWord(rest);
        e.label = std::string(trim(rest));
        // Words are taken in order, so an empty style means that fewer than four were present,
        // whichever was forgotten.
        if (style.empty()) { fail("expected: name kind size style label"); continue; }
        if (!isSafeRelativePath(e.name)) { fail("unsafe file name '" + e.name + "'"); continue; }
        if (!parseKind(kind, e.kind)) { fail("unknown kind '" + std::string(kind) + "'"); continue; }
        if (e.label.empty()) e.label = e.name;
        // A break inside the switch leaves only the switch, so ok carries the failure to the test
        // below it.
        bool ok = true;
        switch (e.kind) {
            case Kind::Image:
                if (!hasExtension(e.name, {".png"})) { fail("an image must be a .png"); ok = false; break; }
                if (!parsePair(size, e.width, e.height, 8192, 8192)) { fail("bad size '" + std::string(size) + "', expected WxH"); ok = false; break; }
                if (!parseColour(style, e.colour)) { fail("bad colour '" + std::string(style) + "'"); ok = false; }
                break;
            case Kind::Svg: {
                if (!hasExtension(e.name, {".png"})) { fail("an svg picture must be a .png"); ok = false; break; }
                if (!parsePair(size, e.width, e.height, 8192, 8192)) { fail("bad size '" + std::string(size) + "', expected WxH"); ok = false; break; }
                // "-": NAME.png comes from NAME.svg; else FILE.svg or FILE.svg#STATE.
                std::string_view from = style == "-" ? std::string_view{} : style;
                if (from.empty()) {
                    // Dropping four characters relies on the .png check above: "ui/ok.png" gives
                    // "ui/ok.svg".
                    e.svg = e.name.substr(0, e.name.size() - 4) + ".svg";
                } else {
                    const auto hash = from.find('#');
                    // "icons.svg#on" gives the drawing "icons.svg" and the state "on". Without a
                    // '#', hash is npos and substr keeps the whole word.
                    e.svg = std::string(from.substr(0, hash));
                    if (hash != std::string_view::npos) e.state = std::string(from.substr(hash + 1));
                    if (hash != std::string_view::npos && e.state.empty()) { fail("empty state after '#' in '" + std::string(style) + "'"); ok = false; break; }
                }
                if (!isSafeRelativePath(e.svg) || !hasExtension(e.svg, {".svg"})) { fail("bad drawing '" + e.svg + "', expected a .svg path inside the art folder"); ok = false; }
                break;
            }
            case Kind::Room: {
                if (!hasExtension(e.name, {".png"})) { fail("a room picture must be a .png"); ok = false; break; }
                if (!parsePair(size, e.width, e.height, 8192, 8192)) { fail("bad size '" + std::string(size) + "', expected WxH"); ok = false; break; }
                // ROLE, ROLE@ROOM, ROLE:FRAME or ROLE@ROOM:FRAME.
                std::string_view rest = style;
                // The frame is cut off before the room because it comes last. "light@12:3" first
                // gives frame 3 and leaves "light@12", then room 12 and the role "light". If a
                // part is absent, its field keeps the default from Entry.
                const auto colon = rest.find(':');
                if (colon != std::string_view::npos) {
                    if (!parseInt(rest.substr(colon + 1), e.frame) || e.frame < 1 || e.frame > 6) { fail("bad frame in '" + std::string(style) + "', expected 1 to 6"); ok = false; break; }
                    rest = rest.substr(0, colon);
                }
                const auto at = rest.find('@');
                if (at != std::string_view::npos) {
                    if (!parseInt(rest.substr(at + 1), e.room) || e.room < 0 || e.room > 45) { fail("bad room in '" + std::string(style) + "', expected 0 to 45"); ok = false; break; }
                    rest = rest.substr(0, at);
                }
                e.role = std::string(rest);
                if (!isRoomRole(e.role)) { fail("unknown room picture '" + e.role + "', expected backdrop, light, shade, mask, cover or dark"); ok = false; }
                break;
            }
            case Kind::Sound:
            case Kind::Music:
                if (size != "-") { fail("a sound takes '-' as size"); ok = false; break; }
                if (!parseTone(style, e.toneHz)) { fail("bad tone '" + std::string(style) + "', expected e.g. 440Hz"); ok = false; }
                break;
            case Kind::BitmapFont:
                if (!hasExtension(e.name, {".fnt"})) { fail("a bitmap font must be a .fnt"); ok = false; break; }
                // For fonts, width holds the point size and height the line height, with limits of
                // 200 and 400 instead of the pictures' 8192.
                if (!parsePair(size, e.width, e.height, 200, 400)) { fail("bad font size '" + std::string(size) + "', expected POINTSxLINEHEIGHT"); ok = false; break; }
                if (!parseColour(style, e.colour)) { fail("bad colour '" + std::string(style) + "'"); ok = false; }
                break;
            case Kind::TrueType:
                if (size != "-" || style != "-") { fail("a ttf line takes '-' as size and style"); ok = false; }
                break;
        }
        if (!ok) continue;
        // Names are recorded only once a line has passed its checks, so a rejected line does not
        // block a later correct one. Of two valid lines with the same name, the first stays.
        if (!seen.insert(e.name).second) { fail("duplicate name '" + e.name + "'"); continue; }
        m.entries.push_back(std::move(e));
    }
    return m;
}

// ok tells whether the file opened, so an empty file is a success with empty text.
std::string readWhole(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Manifest loadManifest(const std::filesystem::path& file) {
    bool ok = false;
    std::string text = readWhole(file, ok);
    // An unreadable manifest is reported through the same error list as a bad line, so callers
    // need no separate check.
    if (!ok) {
        Manifest m;
        m.errors.push_back(file.string() + ": cannot open manifest");
        return m;
    }
    return parseManifest(text, file.filename().string());
}

}  // namespace assetgen
