/*
 * Lays out and draws text in two ways: from the glyphs of a bitmap font, one quad per letter, or
 * as a single picture that a replaceable text backend measures and renders. Setters change the
 * text or style, raise layoutDirty_ and renderDirty_ as needed, and mostly call updateContent() at
 * once, so the content size is current when they return. For bitmap fonts, shape() computes pen
 * positions for a whole text and layoutBMFont() turns the shown prefix into letters. The backend's
 * picture is made later, in draw(). Parsed fonts and the backend are shared by the labels of the
 * process.
 */
#include "engine/core/Label.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <unordered_map>

#include "engine/services/FieldReport.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"

namespace engine {

namespace {
// Built on first use with the measuring backend, so a label can be made before a backend is set.
// It is returned by reference so that setTextBackend() can replace it.
std::shared_ptr<TextBackend>& backendSlot() {
    static std::shared_ptr<TextBackend> b = std::make_shared<MeasuringTextBackend>();
    return b;
}

// Decodes UTF-8 leniently for layout (invalid bytes become U+FFFD). With
// `ends`, also where each character ends; `clean` tells whether every byte
// was part of a well-formed character.
std::u32string decodeUtf8(const std::string& s, std::vector<std::size_t>* ends = nullptr,
                          bool* clean = nullptr) {
    std::u32string out;
    if (clean) *clean = true;
    auto put = [&](char32_t cp, std::size_t end, bool ok) {
        out.push_back(cp);
        if (ends) ends->push_back(end);
        if (!ok && clean) *clean = false;
    };
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1f; len = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0f; len = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
        else { put(0xfffd, i + 1, false); ++i; continue; }
        // The text ends inside a character: what is left becomes one U+FFFD and decoding stops.
        if (i + std::size_t(len) > s.size()) { put(0xfffd, s.size(), false); break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Only the lead byte is given up, and the next byte is read afresh. C3 41 thus yields
        // U+FFFD and then "A", so a broken character does not swallow the one after it.
        if (!ok) { put(0xfffd, i + 1, false); ++i; continue; }
        put(cp, i + std::size_t(len), true);
        i += std::size_t(len);
    }
    return out;
}

// Keyed by the name as the caller wrote it, not by the located path.
std::unordered_map<std::string, std::shared_ptr<const BMFont>>& fontCache() {
    static std::unordered_map<std::string, std::shared_ptr<const BMFont>> c;
    return c;
}
}  // namespace

// --- backend -----------------------------------------------------------------------

Size MeasuringTextBackend::measure(const TextStyle& style, const std::string& text) {
    // Counting starts at one line, so an empty text is still one line high. At size 20 with no
    // other settings, "ab\nabcd" has a longest line of 4 and 2 lines: 80 wide and 2 * 25 = 50
    // high.
    std::size_t lines = 1, longest = 0, cur = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\n') { ++lines; longest = std::max(longest, cur); cur = 0; }
        else ++cur;
    }
    // The last line has no line break behind it, so it is compared here.
    longest = std::max(longest, cur);
    float lh = style.lineHeight > 0 ? style.lineHeight : style.size * 1.25f;
    Size s(float(longest) * style.size, float(lines) * lh);
    // A fixed dimension replaces the measured one on its own axis only.
    if (style.dimensions.width > 0) s.width = style.dimensions.width;
    if (style.dimensions.height > 0) s.height = style.dimensions.height;
    return s;
}

void Label::setTextBackend(std::shared_ptr<TextBackend> backend) {
    // Null brings the measuring backend back, so textBackend() has an object to return. Labels
    // already laid out keep their size until their next layout.
    backendSlot() = backend ? std::move(backend) : std::make_shared<MeasuringTextBackend>();
}

TextBackend& Label::textBackend() { return *backendSlot(); }

// --- BMFont files ------------------------------------------------------------------

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntFile) {
    // A font is parsed once and then shared, so callers get a const object that must not change
    // under other labels.
    auto& cache = fontCache();
    auto it = cache.find(fntFile);
    if (it != cache.end()) return it->second;
    FileUtils& fu = FileUtils::instance();
    const std::string full = fu.locate(fntFile);
    if (full.empty()) {
        ENGINE_LOGW("label", "bitmap font not found: %s", fntFile.c_str());
        return nullptr;
    }
    std::string text;
    switch (FileUtils::readFileAtMost(full, kMaxFileBytes, text)) {
    case FileUtils::Read::Ok: break;
    case FileUtils::Read::TooLarge:
        ENGINE_LOGW("label", "bitmap font %s is over the limit of %zu bytes", fntFile.c_str(), kMaxFileBytes);
        return nullptr;
    default:
        ENGINE_LOGW("label", "bitmap font %s cannot be read", fntFile.c_str());
        return nullptr;
    }
    std::string dir;
    // Page pictures are named relative to the font: "fonts/a.fnt" gives "fonts/", slash included,
    // and a name without a slash gives an empty prefix.
    auto slash = fntFile.find_last_of('/');
    if (slash != std::string::npos) dir = fntFile.substr(0, slash + 1);
    auto font = parse(text, dir, fntFile);
    // Failures are not cached, so a later call tries the file again.
    if (font) cache[fntFile] = font;
    return font;
}

std::shared_ptr<const BMFont> BMFont::parse(const std::string& text, const std::string& dir,
                                            const std::string& nameForLog) {
    // Each line is a kind followed by key=value words. Bad numbers are collected in the report and
    // mostly cost one field, while missing basics refuse the whole font at the end.
    auto font = std::make_shared<BMFont>();
    FieldReport report("label", "bitmap font " + nameForLog);
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    std::size_t lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        std::unordered_map<std::string, std::string> kv;
        std::string tok;
        while (ls >> tok) {
            auto eq = tok.find('=');
            if (eq == std::string::npos) continue;
            std::string key = tok.substr(0, eq), value = tok.substr(eq + 1);
            if (!value.empty() && value.front() == '"') {
                // Splitting at spaces has cut quoted values apart, so words are joined until the
                // closing quote: file="a b.png" arrives as two words. A run of spaces comes back
                // as a single one.
                while (value.size() < 2 || value.back() != '"') {
                    std::string more;
                    if (!(ls >> more)) break;
                    value += " " + more;
                }
                value = value.substr(1, value.size() >= 2 ? value.size() - 2 : 0);
            }
            kv[key] = value;
        }
        // A whole number from lo to hi; anything else is reported and reads
        // as 0 (false).
        auto num = [&](const char* k, long long lo, long long hi, int& out) {
            out = 0;
            auto f = kv.find(k);
            // A missing key is no error: it reads as 0 without a report, even where 0 is outside
            // the range. A font without lineHeight is refused by the last check instead.
            if (f == kv.end()) return true;
            const std::string& v = f->second;
            long long n = 0;
            const auto res = std::from_chars(v.data(), v.data() + v.size(), n);
            const std::string where = " in line " + std::to_string(lineNo) + " (" + kind + ")";
            // The number must fill the whole value, so "12px" and an empty value fail here. One
            // too long for long long still ends at the last digit and goes on to the range check.
            if (res.ec == std::errc::invalid_argument || res.ptr != v.data() + v.size()) {
                report.bad(k, "is \"" + textStart(v, 20) + "\"" + where + ", not a whole number; 0 used");
                return false;
            }
            // The error code has to be tested as well: on overflow n stays 0, which could lie
            // within lo to hi.
            if (res.ec != std::errc() || n < lo || n > hi) {
                report.bad(k, "is " + textStart(v, 20) + where + ", outside " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + "; 0 used");
                return false;
            }
            out = int(n);
            return true;
        };
        if (kind == "common") {
            num("lineHeight", 1, kMaxMetric, font->lineHeight);
            num("base", 0, kMaxMetric, font->base);
            sawCommon = true;
        } else if (kind == "page") {
            int id = 0;
            if (!num("id", 0, kMaxPages - 1, id)) continue;  // a page out of reach is left out
            // Page lines may come in any order. If id 2 comes first the list grows to 3, and ids
            // that never follow stay empty names, which setBMFontFilePath() refuses.
            if (font->pages.size() <= std::size_t(id)) font->pages.resize(std::size_t(id) + 1);
            font->pages[std::size_t(id)] = dir + kv["file"];
        } else if (kind == "char") {
            int id = 0;
            if (!num("id", 0, 0x10FFFF, id)) continue;  // no character to draw it for
            // A bad field below only becomes 0; the glyph is kept. If a character is listed twice,
            // the later line wins.
            BMFontGlyph g;
            num("x", 0, kMaxMetric, g.x);
            num("y", 0, kMaxMetric, g.y);
            num("width", 0, kMaxMetric, g.width);
            num("height", 0, kMaxMetric, g.height);
            num("xoffset", -kMaxMetric, kMaxMetric, g.xoffset);
            num("yoffset", -kMaxMetric, kMaxMetric, g.yoffset);
            num("xadvance", 0, kMaxMetric, g.xadvance);
            num("page", 0, kMaxPages - 1, g.page);
            font->glyphs[char32_t(id)] = g;
        } else if (kind == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!num("first", 0, 0x10FFFF, first) || !num("second", 0, 0x10FFFF, second) ||
                !num("amount", -kMaxMetric, kMaxMetric, amount))
                continue;
            if (amount != 0) font->kernings[{char32_t(first), char32_t(second)}] = amount;
        }
    }
    // A letter on a page the font does not have is drawn from page 0.
    for (auto& [id, g] : font->glyphs) {
        // This waits until all lines are read, since a page line may follow the characters that
        // use it. With 2 pages, page 2 is out of range and becomes 0.
        if (std::size_t(g.page) < font->pages.size()) continue;
        report.bad("page", "is " + std::to_string(g.page) + " for char " + std::to_string(std::uint32_t(id)) +
                               ", but the font has " + std::to_string(font->pages.size()) + " page(s); 0 used");
        g.page = 0;
    }
    // The lineHeight test covers both a missing and a rejected value, since both read as 0. Fonts
    // that pass have at least one page.
    if (!sawCommon || font->pages.empty() || font->lineHeight <= 0) {
        report.flush();
        ENGINE_LOGW("label", "malformed bitmap font: %s", nameForLog.c_str());
        return nullptr;
    }
    return font;
}

// --- label ---------------------------------------------------------------------------

Label::Label() = default;

bool Label::init() {
    anchor_ = Vec2(0.5f, 0.5f);
    return true;
}

namespace {
// The last step of creation: from here the autorelease pool owns the label and a caller that wants
// to keep it must retain it. Until then a failed creation can simply delete it.
Label* makeLabel(Label* l) {
    l->autorelease();
    return l;
}
}  // namespace

Label* Label::createWithStyle(const std::string& text, const TextStyle& style) {
    auto* l = new Label();
    l->init();
    // The style goes in before the text, because setString() measures with it at once.
    l->style_ = style;
    l->setString(text);
    return makeLabel(l);
}

namespace {
TextStyle styleOf(TextStyle::Kind kind, const std::string& font, float size, const Size& dimensions,
                  TextHAlignment h, TextVAlignment v) {
    TextStyle style;
    style.kind = kind;
    style.font = font;
    style.size = size;
    style.dimensions = dimensions;
    style.hAlign = h;
    style.vAlign = v;
    return style;
}
}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createWithStyle(text, styleOf(TextStyle::Kind::System, font, size, dimensions, h, v));
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!FileUtils::instance().isFileExist(fontFile)) {
        ENGINE_LOGW("label", "font file not found: %s", fontFile.c_str());
        return nullptr;
    }
    return createWithStyle(text, styleOf(TextStyle::Kind::TTF, fontFile, size, dimensions, h, v));
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* l = new Label();
    l->init();
    l->style_.hAlign = h;
    if (!l->setBMFontFilePath(fntFile, imageOffset)) {
        // The label is not yet in the autorelease pool, so deleting it here frees it once.
        delete l;
        return nullptr;
    }
    l->setMaxLineWidth(float(maxLineWidth));
    l->setString(text);
    return makeLabel(l);
}

// Font and pages are all loaded into locals first; members change only after the last page is
// found. On failure the label keeps its former font and layout.
bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    auto font = BMFont::load(fntFile);
    if (!font) return false;
    std::vector<RefPtr<Texture>> pages;
    for (const auto& p : font->pages) {
        // An empty name is a gap in the page ids of the font file.
        Texture* t = p.empty() ? nullptr : TextureCache::instance().addImage(p);
        if (!t) {
            ENGINE_LOGW("label", "bitmap font page missing: %s", p.c_str());
            return false;
        }
        pages.emplace_back(t);
    }
    bmfont_ = font;
    // Its glyph pointers and widths belong to the former font. The text still matches, so
    // layoutBMFont() would reuse them if they stayed.
    shaped_.reset();
    pages_ = std::move(pages);
    imageOffset_ = imageOffset;
    style_.font = fntFile;
    layoutDirty_ = true;
    updateContent();
    return true;
}

// Tells how many bytes of the text the label keeps, cutting between characters and logging a cut.
// setString() and revealString() both go through it, so the limit holds for either way of setting
// text.
std::size_t Label::keptBytes(const std::string& text) {
    const std::size_t keep = utf8PrefixBytes(text, kLabelMaxChars);
    if (keep >= text.size()) return text.size();
    // The same text set again is not reported again.
    const std::size_t shown = std::min(keep, text_.size());
    // During a reveal text_ is only a beginning of the cut text, so just that much is compared,
    // along with the full length at the last cut. Typing out one long page therefore logs once.
    if (text.size() != cutFrom_ || text.compare(0, shown, text_, 0, shown) != 0)
        ENGINE_LOGW("label", "a text of %zu bytes is cut to its first %zu characters, the limit: \"%s\"", text.size(),
                    kLabelMaxChars, textStart(text).c_str());
    cutFrom_ = text.size();
    return keep;
}

void Label::setString(const std::string& text) {
    const std::size_t keep = keptBytes(text);
    if (keep < text.size()) {
        // The kept part is compared in place. A pending layout prevents the early return, because
        // updateContent() must still run.
        if (text_.size() == keep && text.compare(0, keep, text_) == 0 && !layoutDirty_) return;
        text_.assign(text, 0, keep);
    } else {
        if (text == text_ && !layoutDirty_) return;
        text_ = text;
    }
    layoutDirty_ = true;
    renderDirty_ = true;
    updateContent();
}

// Shows the first `bytes` bytes of the text while the whole of it stays shaped for the next steps.
// When the text is over the limit, the page itself is cut first and the count is held within it.
void Label::revealString(const std::string& text, std::size_t bytes) {
    const std::size_t keep = keptBytes(text);
    if (keep < text.size()) {
        reveal(text.substr(0, keep), std::min(bytes, keep));
        return;
    }
    reveal(text, bytes);
}

void Label::reveal(const std::string& text, std::size_t bytes) {
    bytes = std::min(bytes, text.size());
    // The whole page has to be shaped before updateContent() runs. For "Hello" with 2 bytes,
    // shaped_ holds "Hello" and text_ is "He", which layoutBMFont() finds as a prefix; otherwise
    // each step would shape its own prefix again.
    if (bmfont_ && (!shaped_ || shaped_->text != text)) shaped_ = shape(text);
    // The lengths are compared first, so the text comparison covers exactly the shown part.
    if (text_.size() == bytes && !layoutDirty_ && text.compare(0, bytes, text_) == 0) return;
    text_.assign(text, 0, bytes);
    layoutDirty_ = true;
    renderDirty_ = true;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    style_.hAlign = h;
    // Both flags are needed: the layout places bitmap letters and sets the content size, while the
    // backend's picture has to be rendered again. The style setters below do the same, without
    // checking whether the value changed.
    layoutDirty_ = renderDirty_ = true;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    style_.vAlign = v;
    layoutDirty_ = renderDirty_ = true;
    updateContent();
}

void Label::setMaxLineWidth(float w) {
    style_.maxLineWidth = w;
    layoutDirty_ = renderDirty_ = true;
    updateContent();
}

void Label::setDimensions(float w, float h) {
    style_.dimensions = Size(w, h);
    layoutDirty_ = renderDirty_ = true;
    updateContent();
}

void Label::setLineHeight(float h) {
    // A value of 0 or less returns to the default height, see getLineHeight().
    style_.lineHeight = h;
    layoutDirty_ = renderDirty_ = true;
    updateContent();
}

float Label::getLineHeight() const {
    // An explicit height wins, then the bitmap font's own, then 1.25 times the size: size 24 gives
    // 30. MeasuringTextBackend uses the same factor, so the two must change together.
    if (style_.lineHeight > 0) return style_.lineHeight;
    if (bmfont_) return float(bmfont_->lineHeight);
    return style_.size * 1.25f;
}

void Label::enableShadow(const Color4B& color, const Vec2& offset, int) {
    style_.shadow = true;
    style_.shadowColor = color;
    style_.shadowOffset = offset;
    // Only the picture is out of date: the content size is kept and the next draw() renders again.
    renderDirty_ = true;
}

void Label::updateContent() {
    // Calls are cheap when nothing is pending, so setters and draw() can both make them.
    if (!layoutDirty_) return;
    layoutDirty_ = false;
    if (bmfont_) {
        layoutBMFont();
        // layoutBMFont() has just built new letters, which need the label's colour before they are
        // drawn.
        updateColor();
    } else {
        setContentSize(textBackend().measure(style_, text_));
    }
}

// Records for each character its line, its pen position and the byte where it ends, so that a
// prefix can later be laid out without decoding again. Alignment is left out, because it depends
// on how much is shown. With advances 10 and 12 and a kerning of -1, the letters start at 0 and 9,
// and the line is 10 and then 21 wide.
std::shared_ptr<const Label::Shaped> Label::shape(const std::string& text) const {
    auto out = std::make_shared<Shaped>();
    out->text = text;
    std::vector<std::size_t> ends;
    const std::u32string chars = decodeUtf8(text, &ends, &out->clean);
    out->chars.reserve(chars.size());
    // There is at least one line, even for an empty text, so back() below is valid.
    out->lineWidths.assign(1, 0);
    // The line's last character with a glyph, for the kerning before the next.
    char32_t previous = 0;
    bool hasPrevious = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        ShapedChar sc;
        sc.end = ends[i];
        sc.line = unsigned(out->lineWidths.size() - 1);
        if (chars[i] == U'\n') {
            // The break belongs to the line it ends, but its penAfter is 0, the start of the new
            // line. Kerning does not reach across it.
            sc.newline = true;
            out->lineWidths.push_back(0);
            hasPrevious = false;
        } else if (auto it = bmfont_->glyphs.find(chars[i]); it != bmfont_->glyphs.end()) {
            sc.glyph = &it->second;  // no glyph: skipped
            // Kerning moves the pen before x is taken, so it shifts this letter and the ones after
            // it.
            if (hasPrevious) out->lineWidths.back() += float(bmfont_->kerning(previous, chars[i]));
            sc.x = out->lineWidths.back();
            out->lineWidths.back() += float(it->second.xadvance);
            previous = chars[i];
            hasPrevious = true;
        }
        sc.penAfter = out->lineWidths.back();
        out->chars.push_back(sc);
    }
    return out;
}

// Finds how many shaped characters are shown, sizes the label by their lines, then places a letter
// for each glyph that has a picture. Needs bmfont_.
void Label::layoutBMFont() {
    letters_.clear();
    // A typed page is shaped once; its prefixes only reveal more of it.
    std::size_t count = 0;
    bool fits = shaped_ && shaped_->text.size() >= text_.size() &&
                shaped_->text.compare(0, text_.size(), text_) == 0;
    if (fits && text_.size() < shaped_->text.size()) {
        // A cut between well-formed characters decodes as the same characters.
        const auto& chars = shaped_->chars;
        // Ends rise from character to character, so a binary search finds the one ending at the
        // cut. With ends 1 and 3, a cut at 1 shows one character; a cut at 2 falls inside the
        // second, so the prefix is shaped on its own.
        auto at = std::lower_bound(chars.begin(), chars.end(), text_.size(),
                                   [](const ShapedChar& c, std::size_t bytes) { return c.end < bytes; });
        fits = shaped_->clean && (text_.empty() || (at != chars.end() && at->end == text_.size()));
        count = text_.empty() ? 0 : std::size_t(at - chars.begin()) + 1;
    } else if (fits) {
        count = shaped_->chars.size();
    }
    if (!fits) {
        shaped_ = shape(text_);
        count = shaped_->chars.size();
    }
    const Shaped& sh = *shaped_;
    const float lh = getLineHeight();
    // Lines of the shown characters and their widths.
    std::size_t lineCount = 1;
    float lastWidth = 0;
    if (count > 0) {
        // A line break shown last opens one more, empty line: "ab\n" counts 2 lines and the last
        // is 0 wide.
        const ShapedChar& last = sh.chars[count - 1];
        lineCount = last.line + 1 + (last.newline ? 1 : 0);
        lastWidth = last.newline ? 0 : last.penAfter;
    }
    // The last shown line may be only partly revealed, so its width is the pen position reached,
    // not the full width from shape(). Centred or right-aligned text therefore shifts while it is
    // typed.
    auto widthOf = [&](std::size_t li) { return li + 1 == lineCount ? lastWidth : sh.lineWidths[li]; };
    float maxW = 0;
    for (std::size_t li = 0; li < lineCount; ++li) maxW = std::max(maxW, widthOf(li));
    const float height = lh * float(lineCount);
    setContentSize(Size(maxW, height));
    std::vector<int> perPage(pages_.size(), 0);
    float shift = 0, top = height;
    // No line has this number, so the first letter computes its shift and top; later ones reuse
    // them until the line changes.
    std::size_t shiftLine = ~std::size_t(0);
    for (std::size_t i = 0; i < count; ++i) {
        const ShapedChar& p = sh.chars[i];
        if (!p.glyph) continue;
        if (p.line != shiftLine) {
            shiftLine = p.line;
            shift = 0;
            if (style_.hAlign == TextHAlignment::Center) shift = (maxW - widthOf(p.line)) / 2;
            else if (style_.hAlign == TextHAlignment::Right) shift = maxW - widthOf(p.line);
            top = height - lh * float(p.line);
        }
        const BMFontGlyph& g = *p.glyph;
        // A glyph without a picture, such as a space, draws nothing; its advance was already
        // counted in shape().
        if (g.width <= 0 || g.height <= 0) continue;
        Letter l;
        // draw() indexes pages_ with this number unchecked, so it must be in range here.
        l.page = (g.page >= 0 && std::size_t(g.page) < pages_.size()) ? g.page : 0;
        l.indexInPage = perPage.empty() ? 0 : perPage[std::size_t(l.page)]++;
        l.src = PixelRect{float(g.x), float(g.y), float(g.width), float(g.height)};
        float x = shift + p.x + float(g.xoffset) + imageOffset_.x;
        // yoffset counts down from the line's top and dst needs the lower edge: top 20, yoffset 3
        // and height 12 give y = 5.
        float y = top - float(g.yoffset) - float(g.height) + imageOffset_.y;
        l.dst = Rect(x, y, float(g.width), float(g.height));
        letters_.push_back(l);
    }
}

// Each letter carries its own copy of the colour, so this must run after a new layout and after
// each change of the displayed colour or opacity.
void Label::updateColor() {
    Color4B c{displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
    for (Letter& l : letters_) l.color = c;
}

void Label::setOpacity(std::uint8_t o) { Node::setOpacity(o); }
void Label::setColor(const Color3B& c) { Node::setColor(c); }

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The base call comes first, because updateColor() reads the displayed values it updates. The
    // colour version below keeps the same order.
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

void Label::draw(Renderer& renderer, const Affine& w) {
    // A fully transparent label skips its pending layout and rendering too; the flags stay up for
    // a later draw.
    if (displayedOpacity_ == 0) return;
    updateContent();
    if (bmfont_) {
        for (const Letter& l : letters_) {
            if (l.color.a == 0) continue;
            Quad q;
            // Corners run from the lower left to the lower right, upper right and upper left, and
            // the world transform is applied to each, so rotated and scaled labels keep their
            // letters in place.
            q.corners[0] = w.apply({l.dst.minX(), l.dst.minY()});
            q.corners[1] = w.apply({l.dst.maxX(), l.dst.minY()});
            q.corners[2] = w.apply({l.dst.maxX(), l.dst.maxY()});
            q.corners[3] = w.apply({l.dst.minX(), l.dst.maxY()});
            renderer.drawTexture(pages_[std::size_t(l.page)].get(), l.src, q, l.color, false);
        }
        return;
    }
    if (text_.empty()) return;
    if (renderDirty_) {
        // Rendered once per change of text or style, never per frame.
        rendered_ = RefPtr<Texture>(textBackend().render(style_, text_));
        if (rendered_) rendered_->release();  // render() hands over one reference
        // Cleared even when no picture came back, so a failed rendering is not repeated until the
        // text or style changes.
        renderDirty_ = false;
    }
    if (!rendered_) return;
    float tw = float(rendered_->pixelWidth()), th = float(rendered_->pixelHeight());
    // The picture covers the content box, aligned by the vertical alignment.
    float y0 = 0;
    // The picture keeps its own pixel size. In a box 100 high, one 60 high starts at y 40 for top,
    // 20 for centre and 0 for bottom.
    if (style_.vAlign == TextVAlignment::Top) y0 = contentSize_.height - th;
    else if (style_.vAlign == TextVAlignment::Center) y0 = (contentSize_.height - th) / 2;
    Quad q;
    q.corners[0] = w.apply({0, y0});
    q.corners[1] = w.apply({tw, y0});
    q.corners[2] = w.apply({tw, y0 + th});
    q.corners[3] = w.apply({0, y0 + th});
    // Colour and opacity are passed with the draw call, so a fade does not need a new picture.
    renderer.drawTexture(rendered_.get(), PixelRect{0, 0, tw, th}, q,
                         Color4B{displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_},
                         false);
}

}  // namespace engine
