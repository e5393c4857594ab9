/*
 * Turns a manifest into a tree of asset files and checks such a tree afterwards. generate renders
 * the picture labels on the calling thread, lets a pool of workers draw and save the pictures,
 * then writes sounds and fonts one after another, and last copies the authored files over the
 * result. The workers share a counter that hands out picture indexes, and each writes its error
 * into the slot of its own picture, so no lock is needed. Bitmap fonts take their characters from
 * the text files of the source tree. verify works from the manifest and the files on disk alone,
 * so it can run without a generate before it.
 */
#include "generate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

#include "bmfont.h"
#include "labelfit.h"
#include "roomart.h"
#include "svg.h"
#include "engine/backend/sdl/SdlFont.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlLibraries.h"
#include "engine/backend/sdl/SdlRenderer.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

using engine::Image;
using engine::TtfFont;

// A clear RGBA picture.
Image newCanvas(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // Widening before multiplying keeps large sizes from overflowing int. All bytes zero means
    // black with alpha 0, so whatever is not painted stays transparent.
    img.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    return img;
}

bool writeBytes(const fs::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The game's window is 640 points wide.
constexpr int kWindowWidth = 640;

// Label sizes tried from the largest down until the text fits the picture.
constexpr int kLabelSizes[] = {28, 22, 17, 13, 10, 8};
// Height of the corner tag of a window-wide picture.
constexpr int kCornerTagHeight = 18;

// Opens the font file once for each entry of kLabelSizes, in that order, so an index into fonts_
// is also an index into the sizes, 0 being the largest. ok() has to hold before render() is used,
// as generate checks.
class LabelFonts {
public:
    explicit LabelFonts(const fs::path& file) {
        for (int pt : kLabelSizes) fonts_.emplace_back(file.string(), pt);
    }
    bool ok() const {
        return std::all_of(fonts_.begin(), fonts_.end(), [](const TtfFont& f) { return f.ok(); });
    }

    // The picture's name and label, white on a dark shadow, as one picture;
    // false when a line cannot be rendered.
    bool render(const std::vector<std::string>& label, int maxW, int maxH, Image& out) const {
        // The fitter gets only a number of sizes and a way to measure a line; the size it returns
        // is used as an index into fonts_.
        const FittedLabel fitted =
            fitLabel(label, maxW, maxH, fonts_.size(),
                     [this](std::size_t i, const std::string& l, int& w, int& h) { fonts_[i].measure(l, w, h); });
        const std::vector<std::string>& lines = fitted.lines;
        const TtfFont& font = fonts_[fitted.size];
        constexpr engine::Color4B kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
        std::vector<Image> white;
        int w = 0, h = 0;
        // Lines are rendered once up front for their sizes, and so that a line
        // that cannot be rendered leaves the picture without a label.
        for (const auto& l : lines) {
            Image black;
            white.emplace_back();
            // The black rendering is thrown away: it only shows that the shadow can be rendered
            // too, before anything is drawn into out.
            if (!font.renderText(l, kWhite, white.back()) || !font.renderText(l, kBlack, black)) return false;
            w = std::max(w, white.back().width);
            h += white.back().height;
        }
        // One extra pixel each way makes room for the shadow, which lies one pixel right of and
        // below the text.
        out = newCanvas(w + 1, h + 1);
        int y = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int x = (w - white[i].width) / 2;
            // The shadow goes first so that the white text lies on top of it.
            font.drawText(out, lines[i], kBlack, x + 1, y + 1);
            font.drawText(out, lines[i], kWhite, x, y);
            y += white[i].height;
        }
        return true;
    }

private:
    std::vector<TtfFont> fonts_;
};

std::uint8_t shade(std::uint8_t v, double f) {
    // Clamped before the narrowing cast, so a factor above 1 would stop at 255 and not wrap round.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v * f, 0.0, 255.0)));
}

// Window-wide pictures (covers, backdrops, frames) and faint layers.
bool cornerTagOnly(const Entry& e) { return e.colour.a < 128 || e.width >= kWindowWidth; }

// Vertical gradient of the entry's colour, a 2px darker border, then the label.
bool drawPicture(const Entry& e, const Image* label, const fs::path& file, std::string& error) {
    Image canvas = newCanvas(e.width, e.height);
    const Colour c = e.colour;
    // The border gets an alpha of at least 160, so a faint layer still shows its outline.
    const std::uint8_t borderAlpha = std::max<std::uint8_t>(c.a, 160);
    const std::size_t pitch = std::size_t(e.width) * 4;
    for (int y = 0; y < e.height; ++y) {
        // Falls from 1.0 in the top row to 0.65 in the bottom one: a channel of 200 ends at 130
        // and its border at 65. The max keeps a picture one pixel high from dividing by zero.
        double f = 1.0 - 0.35 * y / std::max(1, e.height - 1);
        std::uint8_t fill[4] = {shade(c.r, f), shade(c.g, f), shade(c.b, f), c.a};
        std::uint8_t edge[4] = {shade(c.r, 0.5 * f), shade(c.g, 0.5 * f), shade(c.b, 0.5 * f), borderAlpha};
        std::uint8_t* row = canvas.rgba.data() + static_cast<std::size_t>(y) * pitch;
        // A picture up to 4 pixels high consists of border rows alone; the column test below does
        // the same for width.
        bool edgeRow = y < 2 || y >= e.height - 2;
        for (int x = 0; x < e.width; ++x) {
            const std::uint8_t* px = (edgeRow || x < 2 || x >= e.width - 2) ? edge : fill;
            std::copy(px, px + 4, row + 4 * x);
        }
    }
    if (label) {
        // Faint layers, and pictures as wide as the window (covers, backdrops,
        // frames), keep the middle clear and carry their label at the top:
        // a label in their middle would sit among the pieces and buttons
        // drawn over them.
        // A window-wide picture or a faint layer carries only a small tag in
        // its top-left corner, so a black cover reads as black and what is
        // drawn under a layer shows through.
        const bool tagOnly = cornerTagOnly(e);
        const int x = tagOnly ? 4 : (e.width - label->width) / 2;
        const int y = tagOnly ? 4 : (e.height - label->height) / 2;
        engine::blendImage(canvas, *label, x, y);
    }
    if (!engine::savePng(canvas, file.string())) {
        error = engine::sdlError();
        return false;
    }
    return true;
}

// An authored drawing, one state of it when the line names one, rasterised
// at the line's size. Errors name the drawing.
bool drawSvg(const Entry& e, const fs::path& artDir, const fs::path& file, std::string& error) {
    const fs::path svgFile = artDir / e.svg;
    const std::string shown = svgFile.generic_string();
    std::error_code ec;
    // The error_code form is used because this runs in a worker, where an exception that escapes
    // would end the program.
    if (!fs::is_regular_file(svgFile, ec)) {
        error = shown + ": missing (the line's picture is drawn from it)";
        return false;
    }
    bool ok = false;
    const std::string text = readWhole(svgFile, ok);
    if (!ok) {
        error = shown + ": cannot read";
        return false;
    }
    std::string picked, whole, why;
    // Each step feeds the next: the chosen state of the drawing, that text with its parts put in,
    // then the picture. The chain stops at the first failure, so why describes that step.
    if (!pickState(text, e.state, picked, why) || !inlineParts(picked, svgFile, artDir, whole, why) ||
        !rasteriseSvg(whole, e.width, e.height, file, why)) {
        error = shown + ": " + why;
        return false;
    }
    return true;
}

// A room picture composed from the room's data and rasterised.
bool drawRoom(const Entry& e, const RoomArt* rooms, const fs::path& file, std::string& error) {
    std::string svg;
    if (!rooms) {
        error = "no room data to compose it from";
        return false;
    }
    // Several workers may call compose on the same RoomArt at once, so it must not change shared
    // state without a lock.
    if (!rooms->compose(e, svg, error)) return false;
    if (!rasteriseSvg(svg, e.width, e.height, file, error)) {
        error = "composed drawing: " + error;
        return false;
    }
    return true;
}

// Copies `src` into `dst` at (x, y), replacing what is there; `src` must fit.
void copyInto(Image& dst, const Image& src, int x, int y) {
    // Nothing is checked against the bounds of dst. In a page 1024 wide, (3, 2) is pixel 2 * 1024
    // + 3 = 2051, so byte 8204.
    const std::size_t row = std::size_t(src.width) * 4;
    for (int r = 0; r < src.height; ++r)
        std::copy_n(src.rgba.data() + std::size_t(r) * row, row,
                    dst.rgba.data() + (std::size_t(y + r) * std::size_t(dst.width) + std::size_t(x)) * 4);
}

// Low byte first, as RIFF files want it, whatever the byte order of the machine.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<std::uint8_t>& b, unsigned v) {
    // Low half before high half: 0x12345678 is stored as 78 56 34 12.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
void putTag(std::vector<std::uint8_t>& b, const char* t) {
    // Exactly four characters are read and no terminator is written, so t must have at least four.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A character without a picture stays in the list because its advance still moves the pen.
struct Glyph {
    char32_t ch;
    bool drawn;  // false: the font gave no picture for it
    Image image;
    int advance;
};

// Renders the characters the font has and packs them row by row into pages.
bool writeBitmapFont(const Entry& e, const fs::path& fontFile, const std::vector<char32_t>& chars,
                     const fs::path& out, std::string& error) {
    // For a bitmap font the entry's width is the size the font is opened at and its height is the
    // line height.
    TtfFont font(fontFile.string(), e.width);
    if (!font.ok()) { error = engine::sdlError(); return false; }
    const engine::Color4B colour{e.colour.r, e.colour.g, e.colour.b, e.colour.a};
    const int fontH = font.height();
    std::vector<Glyph> glyphs;
    std::vector<char32_t> drawn;
    for (char32_t ch : chars) {
        TtfFont::GlyphMetrics m;
        // Characters skipped here are missing from drawn, which is how missingCharacters finds
        // them below.
        if (!font.hasGlyph(ch) || !font.glyphMetrics(ch, m)) continue;
        Glyph g{ch, false, {}, m.advance};
        g.drawn = font.renderGlyph(ch, colour, g.image);
        glyphs.push_back(std::move(g));
        // Also added when renderGlyph gave no picture: drawn means that the font knows the
        // character.
        drawn.push_back(ch);
    }
    if (glyphs.empty()) { error = "the font has none of the characters"; return false; }
    // One missing character is enough to refuse the font, before any file is written. An empty
    // result leaves error clear for the steps that follow.
    error = missingCharacters(chars, drawn, fontFile);
    if (!error.empty()) return false;

    // The padding keeps a clear pixel between neighbours and along the page edge, so filtering
    // does not pick up part of another glyph.
    constexpr int kPage = 1024, kPad = 1;
    FontFile f;
    f.face = font.familyName().empty() ? "font" : font.familyName();
    f.size = e.width;
    f.lineHeight = e.height;
    // Centres the font in the line: a line height of 40 and a font height of 30 give 5, and an
    // ascent of 24 then puts the base at 29. A font taller than the line starts at 0.
    const int yoff = std::max(0, (e.height - fontH) / 2);
    f.base = yoff + font.ascent();
    f.scaleW = f.scaleH = kPage;
    if (!kerningPairs(fontFile, e.width, drawn, f.kernings, error)) return false;

    std::vector<Image> pages;
    int x = kPad, y = kPad, rowH = 0;
    auto newPage = [&] {
        pages.push_back(newCanvas(kPage, kPage));
        x = kPad; y = kPad; rowH = 0;
    };
    // There has to be a page before the loop, which copies into pages.back().
    newPage();
    for (auto& g : glyphs) {
        FontChar c;
        c.id = static_cast<unsigned>(g.ch);
        c.xadvance = g.advance;
        c.yoffset = yoff;
        if (g.drawn) {
            int w = g.image.width, h = g.image.height;
            // Tested before placing, so a glyph that passes, at most 1022 pixels each way, is sure
            // to fit on a fresh page.
            if (w + 2 * kPad > kPage || h + 2 * kPad > kPage) { error = "glyph larger than a page"; return false; }
            // The row break comes before the page test because it moves y. At x = 1000 a glyph 30
            // wide would need 1031, so it goes to x = 1 below the tallest glyph of the finished
            // row.
            if (x + w + kPad > kPage) { x = kPad; y += rowH + kPad; rowH = 0; }
            if (y + h + kPad > kPage) newPage();
            copyInto(pages.back(), g.image, x, y);
            c.x = x; c.y = y; c.width = w; c.height = h;
            x += w + kPad;
            rowH = std::max(rowH, h);
        }
        // Read after a possible newPage, so it is the page the glyph was copied to. A glyph
        // without a picture keeps a zero rectangle on the current page.
        c.page = static_cast<int>(pages.size()) - 1;
        f.chars.push_back(c);
    }
    f.pages = static_cast<int>(pages.size());
    const std::string stem = out.stem().string();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // For "menu.fnt" the pages are menu_0.png, menu_1.png and so on. The names are stored
        // without a folder, and the files lie beside the .fnt, where verify looks for them.
        std::string pageName = stem + "_" + std::to_string(i) + ".png";
        f.pageFiles[static_cast<int>(i)] = pageName;
        if (!engine::savePng(pages[i], (out.parent_path() / pageName).string())) {
            error = engine::sdlError();
            return false;
        }
    }
    // The description is written after its pages, so a page that cannot be saved ends the job
    // before the .fnt is touched.
    std::string text = writeFontText(f);
    if (!writeBytes(out, text.data(), text.size())) { error = "cannot write"; return false; }
    return true;
}

// Files under assets/ that the generator reads but the game does not: the
// manifest, the notes and the drawings the pictures are rasterised from.
bool isGeneratorInput(const fs::path& rel) {
    // Compares the first path component, so "art/x.svg" is held back while "artwork/x.png" and
    // "ui/art/x.png" are copied. rel must not be empty, since its first component is read.
    return rel == "manifest.txt" || rel == "README.md" || *rel.begin() == "art";
}

}  // namespace

// Decodes what it can and counts the bytes it had to skip; bad may be null. After an error it
// moves on by one byte, so decoding picks up again at the next valid lead byte. A cut-off E2 82 at
// the end therefore counts as two bad bytes.
std::vector<char32_t> decodeUtf8(const std::string& s, int* bad) {
    std::vector<char32_t> out;
    int badCount = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 110 is 6, 1110 is 14, 11110 is 30. A
        // stray continuation byte matches none and gets 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) { ++badCount; ++i; continue; }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 2) { ok = false; break; }
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            cp = (cp << 6) | (cb & 0x3f);
        }
        // Reject overlong forms, surrogates and values past U+10FFFF.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the length, so C0 80, which decodes to 0, falls below the 0x80 a
        // two-byte form must reach.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++badCount;
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    if (bad) *bad = badCount;
    return out;
}

std::vector<char32_t> collectFontCharacters(const fs::path& dir, std::vector<std::string>* errors) {
    // A set drops duplicates and gives the result in code order, so the layout of the font does
    // not depend on the order of the texts.
    std::set<char32_t> set;
    // Printable ASCII is put in first, so even a missing or empty directory yields a usable set.
    for (char32_t c = 0x20; c < 0x7f; ++c) set.insert(c);
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            auto ext = it->path().extension();
            // Only the extension counts here; isGeneratorInput is not asked, so the characters of
            // a manifest.txt or of texts below art/ in this tree get into the font too.
            if (it->is_regular_file(ec) && (ext == ".plist" || ext == ".txt")) files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting keeps the messages in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        bool ok = false;
        std::string text = readWhole(f, ok);
        if (!ok) {
            if (errors) errors->push_back(f.string() + ": cannot read");
            continue;
        }
        int bad = 0;
        // Leaves out control characters, line breaks among them, and the byte order mark, for
        // which a font need not have a glyph.
        for (char32_t c : decodeUtf8(text, &bad))
            if (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && c != 0xfeff) set.insert(c);
        if (bad && errors)
            errors->push_back(f.string() + ": " + std::to_string(bad) + " bytes are not UTF-8, skipped");
    }
    return {set.begin(), set.end()};
}

// Builds a complete WAV file in memory: 4410 samples for a sound, 44100 for music.
std::vector<std::uint8_t> makeWav(int toneHz, bool music) {
    constexpr int kRate = 22050;
    const double seconds = music ? 2.0 : 0.2;
    const int n = static_cast<int>(kRate * seconds);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    // Music: four half-second notes of a major arpeggio; each note starts and ends silent, so it loops.
    const double ratios[] = {1.0, 1.25, 1.5, 2.0};
    // Music has 11025 samples a note; a sound is one single note, so its note index below stays 0.
    const int noteLen = music ? n / 4 : n;
    // 220 samples, about 10 milliseconds.
    const int fade = kRate / 100;
    for (int i = 0; i < n; ++i) {
        // The limit keeps the index inside ratios even if n did not divide by four.
        int note = std::min(i / noteLen, 3);
        int k = i - note * noteLen;
        double hz = toneHz * (music ? ratios[note] : 1.0);
        // Rises from 0 at the first sample through 0.5 at sample 110 to 1, and falls back to 0 at
        // the last, so notes meet without a click.
        double env = std::min({1.0, static_cast<double>(k) / fade, static_cast<double>(noteLen - 1 - k) / fade});
        // Counting the phase from k starts each note at the zero of its own sine. The peak is a
        // quarter of full scale, about 8192.
        double v = 0.25 * std::max(0.0, env) * std::sin(2.0 * std::numbers::pi * hz * k / kRate);
        pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    std::vector<std::uint8_t> b;
    b.reserve(44 + pcm.size() * 2);
    const unsigned dataBytes = static_cast<unsigned>(n) * 2;
    putTag(b, "RIFF");
    // The RIFF size leaves out the tag and itself: 44 - 8 = 36 header bytes plus the samples, 8856
    // for a sound.
    put32(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);          // PCM
    put16(b, 1);          // mono
    put32(b, kRate);
    put32(b, kRate * 2);  // bytes per second
    put16(b, 2);          // block align
    put16(b, 16);         // bits per sample
    putTag(b, "data");
    put32(b, dataBytes);
    // The cast to unsigned keeps the bit pattern of negative samples, which is the two's
    // complement form PCM uses.
    for (auto s : pcm) put16(b, static_cast<std::uint16_t>(s));
    return b;
}

Report generate(const Manifest& manifest, const Options& opt) {
    Report r;
    auto fail = [&](const Entry& e, const std::string& why) {
        r.errors.push_back(e.name + ": " + why);
    };
    LabelFonts labels(opt.fontFile);
    // Without the font nothing is written at all; this is the one error that stops the whole run.
    if (!labels.ok()) {
        r.errors.push_back(opt.fontFile.string() + ": cannot open font: " + engine::sdlError());
        return r;
    }
    std::error_code ec;
    // All folders are made before the workers start. An error is not reported here; it shows when
    // a file in that folder cannot be written.
    for (const auto& e : manifest.entries) fs::create_directories((opt.outDir / e.name).parent_path(), ec);

    // Labels are drawn here (the font library is single-threaded); pictures are filled
    // and encoded by the workers.
    std::vector<const Entry*> images;
    // images, labelImages and labelled run in parallel: index i is the same picture in all three,
    // so each push into one needs a push into the others. They must not grow once the workers hold
    // pointers into them.
    std::vector<Image> labelImages;
    std::vector<bool> labelled;
    for (const auto& e : manifest.entries) {
        if (e.kind == Kind::Svg || e.kind == Kind::Room) {
            // These pictures get no label, but still take an empty slot to keep the indexes
            // aligned.
            images.push_back(&e);
            labelImages.emplace_back();
            labelled.push_back(false);
            continue;
        }
        if (e.kind != Kind::Image) continue;
        std::string stem = fs::path(e.name).stem().string();
        std::vector<std::string> lines{stem};
        const bool tagOnly = cornerTagOnly(e);
        // The label becomes a second line only when it says more than the name already does.
        if (!tagOnly && e.label != stem && e.label != e.name) lines.push_back(e.label);
        images.push_back(&e);
        labelImages.emplace_back();
        // A corner tag is the picture's name in a small size.
        const int maxH = tagOnly ? std::min(e.height - 4, kCornerTagHeight) : e.height - 4;
        labelled.push_back(labels.render(lines, e.width - 4, maxH, labelImages.back()));
    }
    const fs::path artDir = opt.artDir.empty() ? opt.sourceDir / "art" : opt.artDir;
    // Sized before the threads start; each element is then written by the one worker that drew its
    // picture.
    std::vector<std::string> imageErrors(images.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, and a slow picture holds up
        // just the worker that has it.
        for (std::size_t i = next++; i < images.size(); i = next++) {
            const Entry& e = *images[i];
            std::string err;
            const bool drawn =
                e.kind == Kind::Svg    ? drawSvg(e, artDir, opt.outDir / e.name, err)
                : e.kind == Kind::Room ? drawRoom(e, opt.rooms, opt.outDir / e.name, err)
                                       : drawPicture(e, labelled[i] ? &labelImages[i] : nullptr, opt.outDir / e.name, err);
            if (!drawn) imageErrors[i] = err.empty() ? "cannot write" : err;
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the lower limit of 1.
    unsigned jobs = opt.jobs ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    // No more workers than pictures: 16 jobs for 3 pictures become 3.
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(std::max<std::size_t>(1, images.size())));
    {
        std::vector<std::jthread> pool;
        // Starts at 1 because the calling thread is a worker too. Each jthread joins when pool
        // goes out of scope, so all pictures are done before the errors are read.
        for (unsigned j = 1; j < jobs; ++j) pool.emplace_back(work);
        work();
    }
    // Errors come out in manifest order, whichever worker finished first.
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (imageErrors[i].empty()) ++r.written;
        else fail(*images[i], imageErrors[i]);
    }

    std::vector<char32_t> chars;
    bool charsReady = false;
    for (const auto& e : manifest.entries) {
        const fs::path out = opt.outDir / e.name;
        std::string err;
        switch (e.kind) {
            case Kind::Image:
            case Kind::Svg:
            // The pictures were counted above; continue also skips the counting after the switch.
            case Kind::Room: continue;
            case Kind::Sound:
            case Kind::Music: {
                auto wav = makeWav(e.toneHz, e.kind == Kind::Music);
                if (!writeBytes(out, wav.data(), wav.size())) err = "cannot write";
                break;
            }
            case Kind::BitmapFont:
                // The source tree is read once, for the first bitmap font, so its warnings do not
                // repeat with every further one.
                if (!charsReady) {
                    chars = collectFontCharacters(opt.sourceDir, &r.warnings);
                    charsReady = true;
                }
                writeBitmapFont(e, opt.fontFile, chars, out, err);
                break;
            case Kind::TrueType:
                if (!fs::copy_file(opt.fontFile, out, fs::copy_options::overwrite_existing, ec))
                    err = "cannot copy " + opt.fontFile.string() + ": " + ec.message();
                break;
        }
        if (err.empty()) ++r.written;
        else fail(e, err);
    }

    // The authored tree goes over the placeholders.
    if (!opt.sourceDir.empty() && fs::is_directory(opt.sourceDir, ec)) {
        for (auto it = fs::recursive_directory_iterator(opt.sourceDir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            fs::path rel = fs::relative(it->path(), opt.sourceDir, ec);
            if (isGeneratorInput(rel)) continue;
            fs::path dst = opt.outDir / rel;
            // Kept apart from ec, which steers the loop: one failed copy must not end the walk.
            std::error_code cec;
            fs::create_directories(dst.parent_path(), cec);
            if (fs::copy_file(it->path(), dst, fs::copy_options::overwrite_existing, cec)) ++r.copied;
            else r.errors.push_back(rel.string() + ": cannot copy: " + cec.message());
        }
        // Set when the walk itself could not start or go on; files copied before that stay in
        // place.
        if (ec) r.errors.push_back(opt.sourceDir.string() + ": " + ec.message());
    }
    return r;
}

// Collects the problems of all entries instead of stopping at the first; an empty result means
// that every check passed.
std::vector<std::string> verify(const Manifest& manifest, const fs::path& outDir) {
    std::vector<std::string> problems;
    for (const auto& e : manifest.entries) {
        const fs::path file = outDir / e.name;
        auto problem = [&](const std::string& why) { problems.push_back(e.name + ": " + why); };
        std::error_code ec;
        // A missing file gets this one message, and the checks of its content are skipped.
        if (!fs::is_regular_file(file, ec)) { problem("missing"); continue; }
        switch (e.kind) {
            case Kind::Image:
            case Kind::Svg:
            case Kind::Room: {
                Image img;
                if (!engine::SdlImageDecoder().decode(file.string(), img))
                    problem("does not load: " + engine::sdlError());
                else if (img.width != e.width || img.height != e.height)
                    problem("is " + std::to_string(img.width) + "x" + std::to_string(img.height) + ", expected " +
                            std::to_string(e.width) + "x" + std::to_string(e.height));
                break;
            }
            case Kind::Sound:
            case Kind::Music: {
                bool ok = false;
                std::string bytes = readWhole(file, ok);
                // More than the 44 bytes of the header makeWav writes, with both tags in place.
                // Authored sounds in another format are reported too.
                if (!ok || bytes.size() <= 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
                    problem("is not RIFF/WAVE data");
                break;
            }
            case Kind::BitmapFont: {
                bool ok = false;
                std::string text = readWhole(file, ok);
                FontFile f;
                std::string err;
                if (!ok || !parseFontText(text, f, err)) { problem("bad font file: " + err); break; }
                if (f.chars.empty()) problem("has no characters");
                // writeBitmapFont takes the line height from the entry's height, so a difference
                // points to an authored or outdated font.
                if (f.lineHeight != e.height) problem("line height " + std::to_string(f.lineHeight));
                for (const auto& [id, page] : f.pageFiles)
                    if (!fs::is_regular_file(file.parent_path() / page, ec)) problem("page file " + page + " missing");
                break;
            }
            case Kind::TrueType: {
                // Opened at an arbitrary size just to see whether it loads; the font is closed
                // again at once.
                if (!TtfFont(file.string(), 20).ok()) problem("does not open: " + engine::sdlError());
                break;
            }
        }
    }
    return problems;
}

}  // namespace assetgen
