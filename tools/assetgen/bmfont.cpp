/*
 * Writes and reads the text form of a bitmap font, reports characters a font lacks, and works out
 * kerning by shaping pairs with HarfBuzz. FontFile is the common ground: the writer takes its
 * counts from the vectors, and the parser fills the same structure and compares the declared
 * counts with the lines it met. Kerning runs in two stages: shapePairs measures every pair in font
 * units, and kerningPairs scales that table to a pixel size. The tables sit in a cache guarded by
 * a mutex, so a second size of the same font costs no shaping.
 */
#include "bmfont.h"

#include <hb.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

namespace assetgen {

// Counts come from the vector sizes; declaredChars and declaredKernings are ignored here, so a
// caller that builds a FontFile need not set them.
std::string writeFontText(const FontFile& f) {
    std::ostringstream os;
    os << "info face=\"" << f.face << "\" size=" << f.size
       << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    os << "common lineHeight=" << f.lineHeight << " base=" << f.base << " scaleW=" << f.scaleW
       << " scaleH=" << f.scaleH << " pages=" << f.pages << " packed=0\n";
    for (const auto& [id, file] : f.pageFiles) os << "page id=" << id << " file=\"" << file << "\"\n";
    os << "chars count=" << f.chars.size() << "\n";
    for (const auto& c : f.chars) {
        os << "char id=" << c.id << " x=" << c.x << " y=" << c.y << " width=" << c.width
           << " height=" << c.height << " xoffset=" << c.xoffset << " yoffset=" << c.yoffset
           << " xadvance=" << c.xadvance << " page=" << c.page << " chnl=15\n";
    }
    // With no pairs the whole block is left out. The parser then keeps declaredKernings at -1 and
    // accepts the file as having no kerning.
    if (!f.kernings.empty()) {
        os << "kernings count=" << f.kernings.size() << "\n";
        for (const auto& k : f.kernings)
            os << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    }
    return os.str();
}

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    std::size_t i = line.find_first_of(" \t");
    // A line without a blank gives npos here: the whole line becomes the tag and the loop below
    // does not run.
    tag = line.substr(0, i);
    while (i != std::string::npos && i < line.size()) {
        // Skipping '\r' as well keeps the end of a CRLF line from being taken for the start of a
        // key.
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string::npos) break;
        // For "char id=65 x=1", i stands on 5 and eq on 7, so the key is "id"; the value runs from
        // 8 to the blank at 10, and the next round starts there.
        auto eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::string value;
        std::size_t j = eq + 1;
        if (j < line.size() && line[j] == '"') {
            auto close = line.find('"', j + 1);
            // A quote that is not closed takes the rest of the line; i then lies past the end and
            // the loop stops.
            if (close == std::string::npos) close = line.size();
            value = line.substr(j + 1, close - j - 1);
            i = close + 1;
        } else {
            auto end = line.find_first_of(" \t\r", j);
            value = line.substr(j, end == std::string::npos ? std::string::npos : end - j);
            i = end;
        }
        // A key given twice keeps its last value.
        out[key] = value;
    }
    return out;
}

// Accepts a value only when all of it is one decimal int: "-3" passes, while "12px", "+5", an
// empty value and one too large for int fail. On false, out may already have changed ("12px"
// stores 12), so callers must not go on with it.
bool number(const std::map<std::string, std::string>& f, const char* key, int& out) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return false;
    const auto& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool parseFontText(const std::string& text, FontFile& out, std::string& error) {
    // Starting from a fresh FontFile sets both declared counts to -1, which the checks after the
    // loop read as "no such line". After a failure out holds whatever was parsed up to then.
    out = FontFile{};
    bool haveInfo = false, haveCommon = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string tag;
        auto f = fields(line, tag);
        // Returns false so that a branch can record the reason and leave in one statement.
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNo) + ": bad " + what;
            return false;
        };
        // Tags that match no branch, blank lines included, are skipped without an error.
        if (tag == "info") {
            haveInfo = true;
            out.face = f["face"];
            if (!number(f, "size", out.size)) return bad("info size");
        } else if (tag == "common") {
            haveCommon = true;
            if (!number(f, "lineHeight", out.lineHeight) || !number(f, "base", out.base) ||
                !number(f, "scaleW", out.scaleW) || !number(f, "scaleH", out.scaleH) ||
                !number(f, "pages", out.pages))
                return bad("common line");
        } else if (tag == "page") {
            int id = 0;
            // Indexing creates an empty entry for an absent key, so this one test covers both a
            // missing and an empty file name.
            if (!number(f, "id", id) || f["file"].empty()) return bad("page line");
            out.pageFiles[id] = f["file"];
        } else if (tag == "chars") {
            if (!number(f, "count", out.declaredChars)) return bad("chars line");
        } else if (tag == "char") {
            FontChar c;
            int id = 0;
            // Ids are read as int and refused when negative; otherwise the cast to unsigned below
            // would turn -1 into a huge character code.
            if (!number(f, "id", id) || id < 0 || !number(f, "x", c.x) || !number(f, "y", c.y) ||
                !number(f, "width", c.width) || !number(f, "height", c.height) ||
                !number(f, "xoffset", c.xoffset) || !number(f, "yoffset", c.yoffset) ||
                !number(f, "xadvance", c.xadvance) || !number(f, "page", c.page))
                return bad("char line");
            c.id = static_cast<unsigned>(id);
            out.chars.push_back(c);
        } else if (tag == "kernings") {
            // A negative count is refused at once because -1 already means that the file has no
            // kernings line.
            if (!number(f, "count", out.declaredKernings) || out.declaredKernings < 0) return bad("kernings line");
        } else if (tag == "kerning") {
            FontKerning k;
            int first = 0, second = 0;
            if (!number(f, "first", first) || first < 0 || !number(f, "second", second) || second < 0 ||
                !number(f, "amount", k.amount))
                return bad("kerning line");
            k.first = static_cast<unsigned>(first);
            k.second = static_cast<unsigned>(second);
            out.kernings.push_back(k);
        }
    }
    // declaredChars is below 0 either when there was no chars line or when that line gave a
    // negative count; both end here.
    if (!haveInfo || !haveCommon || out.pageFiles.empty() || out.declaredChars < 0) {
        error = "missing info, common, page or chars line";
        return false;
    }
    if (out.declaredChars != static_cast<int>(out.chars.size())) {
        error = "chars count " + std::to_string(out.declaredChars) + " but " +
                std::to_string(out.chars.size()) + " char lines";
        return false;
    }
    // With a kernings line the count must match exactly, so "count=0" with no pairs is fine.
    // Without one, a single kerning line is already an error.
    if (out.declaredKernings >= 0 ? out.declaredKernings != static_cast<int>(out.kernings.size())
                                  : !out.kernings.empty()) {
        error = "kernings count " + std::to_string(out.declaredKernings) + " but " +
                std::to_string(out.kernings.size()) + " kerning lines";
        return false;
    }
    return true;
}

std::string missingCharacters(const std::vector<char32_t>& wanted, const std::vector<char32_t>& have,
                              const std::filesystem::path& font) {
    // The set serves lookup only; missing keeps the order of wanted, and a character wanted twice
    // is counted twice.
    const std::set<char32_t> got(have.begin(), have.end());
    std::vector<char32_t> missing;
    for (char32_t c : wanted)
        if (!got.count(c)) missing.push_back(c);
    if (missing.empty()) return {};
    std::ostringstream os;
    os << font.string() << " lacks " << missing.size() << " character" << (missing.size() == 1 ? "" : "s")
       << " the texts use:";
    // The count in the message is the full one, but the list is cut: 25 missing characters give
    // "lacks 25", twenty codes and then " ...".
    constexpr std::size_t kNamed = 20;
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i) {
        // Room for the longest possible code: " U+", eight hex digits and the terminator make 12
        // bytes.
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04X", unsigned(missing[i]));
        os << hex;
    }
    if (missing.size() > kNamed) os << " ...";
    os << " (use a font that has them: LUMBRAVA_CJK_FONT)";
    return os.str();
}

namespace {

// A pair's move in font units.
struct UnitKerning {
    char32_t first, second;
    int units;
};

// Holds nothing that depends on a pixel size, which is what lets one table serve every size. upem
// is the number of units per em, the divisor when scaling.
struct UnitTable {
    unsigned upem = 0;
    std::vector<UnitKerning> pairs;
};

// Shapes every ordered pair of characters the face has and keeps those whose
// first advance the shaper changed.
bool shapePairs(const std::filesystem::path& fontFile, const std::vector<char32_t>& chars, UnitTable& out,
                std::string& error) {
    // HarfBuzz objects are reference counted: the face keeps its own reference to the blob and the
    // font one to the face, so each handle here gives back just the reference it holds.
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(fontFile.c_str()),
                                                                hb_blob_destroy);
    if (!blob) {
        error = fontFile.string() + ": cannot read";
        return false;
    }
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), hb_face_destroy);
    // A new HarfBuzz font is scaled to the face's units per em, so the advances below come out in
    // font units.
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), hb_font_destroy);
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
    out.upem = hb_face_get_upem(face.get());
    // hb_face_create gives an empty face, not null, for data that is no font; the glyph count
    // catches that. Refusing a upem of 0 also protects the division in kerningPairs.
    if (out.upem == 0 || hb_face_get_glyph_count(face.get()) == 0) {
        error = fontFile.string() + ": no glyphs";
        return false;
    }
    // The glyph and the advance a character has on its own, against which each shaped pair is
    // compared.
    struct Known {
        char32_t ch;
        hb_codepoint_t glyph;
        hb_position_t advance;
    };
    std::vector<Known> known;
    for (char32_t c : chars) {
        hb_codepoint_t g = 0;
        if (hb_font_get_nominal_glyph(font.get(), c, &g))
            known.push_back({c, g, hb_font_get_glyph_h_advance(font.get(), g)});
    }
    for (const Known& a : known) {
        // The work grows with the square of the set: 100 known characters mean 10,000 shaping
        // calls, hence the cache in kerningPairs. Order matters, so both "AV" and "VA" are shaped.
        for (const Known& b : known) {
            // After shaping, the buffer holds glyphs; it must be emptied before it can take
            // characters again.
            hb_buffer_clear_contents(buffer.get());
            const hb_codepoint_t text[2] = {a.ch, b.ch};
            hb_buffer_add_codepoints(buffer.get(), text, 2, 0, 2);
            // hb_shape needs a direction, which this derives along with the script from the two
            // characters.
            hb_buffer_guess_segment_properties(buffer.get());
            hb_shape(font.get(), buffer.get(), nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
            // A pair the shaper turned into other glyphs (a ligature) is no kerning pair.
            if (n != 2 || info[0].codepoint != a.glyph || info[1].codepoint != b.glyph) continue;
            // A first glyph 1200 units wide that comes back as 1100 gives -100: the second one
            // moves closer.
            const int units = pos[0].x_advance - a.advance;
            if (units != 0) out.pairs.push_back({a.ch, b.ch, units});
        }
    }
    return true;
}

}  // namespace

bool kerningPairs(const std::filesystem::path& fontFile, int pixelSize, const std::vector<char32_t>& chars,
                  std::vector<FontKerning>& out, std::string& error) {
    out.clear();
    // The pairs in font units are the same for every size: shaped once per
    // font and character set.
    static std::mutex lock;
    static std::map<std::tuple<std::string, std::vector<char32_t>>, UnitTable> cache;
    // Held through the shaping too, so callers on other threads wait for the table instead of
    // building it twice.
    std::lock_guard<std::mutex> hold(lock);
    // The characters are compared in order, so the same set in another order is shaped and stored
    // again.
    auto key = std::make_tuple(fontFile.string(), chars);
    auto it = cache.find(key);
    if (it == cache.end()) {
        UnitTable table;
        // A failure leaves before anything is stored, so the next call tries the font again.
        if (!shapePairs(fontFile, chars, table, error)) return false;
        it = cache.emplace(std::move(key), std::move(table)).first;
    }
    const UnitTable& table = it->second;
    for (const UnitKerning& k : table.pairs) {
        // With 2000 units per em, -100 units are -1.4 at 28 pixels and become -1; at 8 pixels they
        // are -0.4, round to 0 and are dropped.
        const long amount = std::lround(double(k.units) * pixelSize / table.upem);
        if (amount != 0) out.push_back({unsigned(k.first), unsigned(k.second), int(amount)});
    }
    return true;
}

}  // namespace assetgen
