/*
 * Tests an asset generator from the text of its manifest through to finished pictures, sounds and
 * fonts. The first tests check the parsers, the UTF-8 decoder and the label fitter on values held
 * in memory. The GenerateTree fixture then writes a small authored tree to a temporary folder,
 * runs the generator on it and reads the results back, while BuiltAssets inspects a folder that
 * must exist before the tests start. Pictures are read back with the engine's SDL decoder, so a
 * global test environment starts the SDL libraries ahead of the first test and stops them after
 * the last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "bmfont.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlFont.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlLibraries.h"
#include "generate.h"
#include "labelfit.h"
#include "manifest.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// An environment variable, else the path the build compiled in.
std::string setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so clearing it in a shell gives back the
    // compiled-in path.
    return v && *v ? v : fallback;
}

// A file that cannot be opened gives an empty string, not an error, so a test that cares whether
// the file exists has to check that separately or compare against content that is not empty.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    // Creates missing parent folders first, because an output stream does not make them and the
    // tests write nested paths such as art/screens/parts/people.svg.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

using Picture = std::optional<engine::Image>;

// A picture that does not decode comes back as nullopt; callers assert on the result before they
// dereference it.
Picture loadRgba(const fs::path& p) {
    engine::Image img;
    if (!engine::SdlImageDecoder().decode(p.string(), img)) return std::nullopt;
    return img;
}

engine::Color4B pixel(const engine::Image& s, int x, int y) {
    // Rows are packed with no padding, four bytes a pixel. In an 88 wide picture, pixel (3, 36)
    // starts at byte (36 * 88 + 3) * 4 = 12684. Nothing is range checked, so x and y must lie
    // inside the picture.
    const std::uint8_t* p = s.rgba.data() + (std::size_t(y) * std::size_t(s.width) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// WAV data length in seconds, from the header the generator writes.
double wavSeconds(const std::string& b) {
    // Reads four bytes, lowest first: 44 AC 00 00 gives 0xAC44 = 44100. The step through unsigned
    // char matters, since a plain char of 0x80 or more may be negative and would spread its sign
    // over the higher bits.
    auto u32 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    // Divides the data size at offset 40 by the bytes per second at offset 28, so 88200 bytes at
    // 44100 a second give 2.0. The offsets hold only for a plain 44 byte header, and callers check
    // that the text is longer than 44 bytes before they come here.
    return static_cast<double>(u32(40)) / u32(28);
}

// googletest calls SetUp once before the first test and TearDown once after the last, so the tests
// share one start of the libraries.
class SdlLibraries : public ::testing::Environment {
public:
    void SetUp() override {
        // Headless: no window, no sound card.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The final 0 keeps a value that is already in the environment, so a run can still choose
        // another driver from outside. Both variables have to be set before the libraries start.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        // A fatal failure here makes googletest skip the tests, so they do not each fail on
        // libraries that never started.
        ASSERT_TRUE(engine::startFontAndImageLibraries(&error)) << error;
    }
    void TearDown() override { engine::stopFontAndImageLibraries(); }
};
// The pointer is not used again; initialising it is what gets the environment registered before
// the tests run. googletest takes ownership of the object and deletes it.
const auto* const kSdl = ::testing::AddGlobalTestEnvironment(new SdlLibraries);

}  // namespace

// ---------------------------------------------------------------- manifest

TEST(Manifest, ParsesEachKindWithLabelsAndComments) {
    // The character '#' has several roles in this text: it opens a comment line or a trailing
    // note, starts a colour, and separates a drawing from its state. The expectations below show
    // that the colour survives while "trailing note" is cut from the label.
    auto m = parseManifest(
        "# heading\n"
        "\n"
        "t_d1.png        image  640x1136  #203040    title backdrop   # trailing note\n"
        "sd1_m.png       image  640x900   #a0c0ff18  room overlay\n"
        "fonts/x.png     image  8x9       #000000\n"
        "button.mp3      sound  -         440Hz      click\n"
        "Deep_Search.mp3 music  -         220Hz      music\n"
        "Localize/CN/f.fnt bmfont 26x38   #ffffff    dialogue font\n"
        "fonts/F.ttf     ttf    -         -          label font\n"
        "g_z_05.png      svg    90x156    -          a box\n"
        "g_z_06.png      svg    90x156    objects/box.svg#open  the box, opened\n");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(m.errors.empty()) << m.errors.front();
    ASSERT_EQ(m.entries.size(), 9u);
    const auto& img = m.entries[0];
    EXPECT_EQ(img.name, "t_d1.png");
    EXPECT_EQ(img.kind, Kind::Image);
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 1136);
    EXPECT_EQ(img.colour.r, 0x20);
    // A colour of six digits is opaque. The entry after it has eight, #a0c0ff18, and its last pair
    // becomes the alpha.
    EXPECT_EQ(img.colour.a, 255);
    EXPECT_EQ(img.label, "title backdrop");
    EXPECT_EQ(img.line, 3);
    EXPECT_EQ(m.entries[1].colour.a, 0x18);
    EXPECT_EQ(m.entries[2].label, "fonts/x.png");  // no label: the name stands in
    EXPECT_EQ(m.entries[3].kind, Kind::Sound);
    EXPECT_EQ(m.entries[3].toneHz, 440);
    EXPECT_EQ(m.entries[4].kind, Kind::Music);
    EXPECT_EQ(m.entries[5].kind, Kind::BitmapFont);
    EXPECT_EQ(m.entries[5].width, 26);
    EXPECT_EQ(m.entries[5].height, 38);
    EXPECT_EQ(m.entries[6].kind, Kind::TrueType);
    // An svg line comes from the drawing of its own name, or the one its style names.
    EXPECT_EQ(m.entries[7].kind, Kind::Svg);
    EXPECT_EQ(m.entries[7].svg, "g_z_05.svg");
    EXPECT_EQ(m.entries[7].state, "");
    EXPECT_EQ(m.entries[7].height, 156);
    EXPECT_EQ(m.entries[8].svg, "objects/box.svg");
    EXPECT_EQ(m.entries[8].state, "open");
}

TEST(Manifest, RejectsBadLinesOneMessageEachAndKeepsTheRest) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // The sizes cover a missing height, a zero and a number that is too large, and the tones a
    // missing unit and a pitch out of range. The reason is only a part of the message, so the rest
    // of the wording may change.
    const Case cases[] = {
        {"a.png image 640x #112233 x", "bad size"},
        {"a.png image 0x10 #112233 x", "bad size"},
        {"a.png image 99999x10 #112233 x", "bad size"},
        {"a.png image 10x10 #11223 x", "bad colour"},
        {"a.png image 10x10 red x", "bad colour"},
        {"a.jpg image 10x10 #112233 x", "must be a .png"},
        {"a.png picture 10x10 #112233 x", "unknown kind"},
        {"a.png image 10x10", "expected: name kind size style label"},
        {"../a.png image 10x10 #112233 x", "unsafe file name"},
        {"/tmp/a.png image 10x10 #112233 x", "unsafe file name"},
        {"a//b.png image 10x10 #112233 x", "unsafe file name"},
        {"a.mp3 sound 10x10 440Hz x", "takes '-'"},
        {"a.mp3 sound - 440 x", "bad tone"},
        {"a.mp3 music - 5Hz x", "bad tone"},
        {"f.fnt bmfont 26 #ffffff x", "bad font size"},
        {"f.png bmfont 26x38 #ffffff x", "must be a .fnt"},
        {"f.ttf ttf 10x10 - x", "takes '-'"},
        {"ok.png image 10x10 #112233 again", "duplicate name"},
        {"a.png svg 10 - x", "bad size"},
        {"a.svg svg 10x10 - x", "must be a .png"},
        {"a.png svg 10x10 a.png x", "bad drawing"},
        {"a.png svg 10x10 ../a.svg x", "bad drawing"},
        {"a.png svg 10x10 a.svg# x", "empty state"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("ok.png image 10x10 #112233 fine\n") + c.line + "\nlast.png image 4x4 #000000 x\n";
        auto m = parseManifest(text, "m.txt");
        // Exactly one message is expected, so a line that has failed one check must not be
        // reported again by a later one.
        ASSERT_EQ(m.errors.size(), 1u) << c.line;
        EXPECT_NE(m.errors[0].find("m.txt:2: "), std::string::npos) << m.errors[0];
        EXPECT_NE(m.errors[0].find(c.reason), std::string::npos) << c.line << " -> " << m.errors[0];
        ASSERT_EQ(m.entries.size(), 2u) << c.line;
        EXPECT_EQ(m.entries[1].name, "last.png");
    }
}

TEST(Manifest, MissingFileIsOneError) {
    // An unreadable manifest is reported through the same list as a bad line, so callers have one
    // place to look.
    auto m = loadManifest("/nonexistent/manifest.txt");
    EXPECT_TRUE(m.entries.empty());
    ASSERT_EQ(m.errors.size(), 1u);
}

TEST(Utf8, DecodesValidTextAndSkipsMalformedBytes) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> chars;
        int bad;
    };
    // The bad count is in bytes, not sequences: the surrogate ED A0 80 counts 3. The literals are
    // split before b, c and e because a hex escape takes in every hex digit that follows, so \xaf
    // and b written together would be read as one escape.
    const Case cases[] = {
        {"A\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80", {U'A', U'\u00e9', U'\u3042', U'\U0001F600'}, 0},
        {"\xc0\xaf" "b", {U'b'}, 2},                 // overlong '/'
        {"\xed\xa0\x80" "c", {U'c'}, 3},             // surrogate
        {"d\xe3\x81", {U'd'}, 2},                    // cut short
        {"\xff" "e", {U'e'}, 1},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that a decoder that never writes the count fails even where 0 is
        // expected.
        int bad = -1;
        EXPECT_EQ(decodeUtf8(c.bytes, &bad), c.chars);
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(BitmapFontText, RoundTripsAndRejectsBrokenFiles) {
    FontFile f;
    f.face = "Face";
    f.size = 26;
    f.lineHeight = 38;
    f.base = 30;
    f.scaleW = f.scaleH = 256;
    f.pages = 1;
    f.pageFiles[0] = "f_0.png";
    // The values are positional; the first is the id and the eighth, 26, is the advance that is
    // checked after the round trip.
    f.chars.push_back({0x3042, 1, 2, 20, 31, 0, 3, 26, 0});
    f.kernings.push_back({65, 86, -2});
    FontFile back;
    std::string err;
    ASSERT_TRUE(parseFontText(writeFontText(f), back, err)) << err;
    EXPECT_EQ(back.lineHeight, 38);
    EXPECT_EQ(back.pageFiles.at(0), "f_0.png");
    ASSERT_EQ(back.chars.size(), 1u);
    EXPECT_EQ(back.chars[0].id, 0x3042u);
    EXPECT_EQ(back.chars[0].xadvance, 26);
    ASSERT_EQ(back.kernings.size(), 1u);
    EXPECT_EQ(back.kernings[0].first, 65u);
    EXPECT_EQ(back.kernings[0].second, 86u);
    EXPECT_EQ(back.kernings[0].amount, -2);

    std::string good = writeFontText(f);
    // Each text after the first damages one thing in a good file. The lengths given to replace
    // match the text searched for, such as 13 for "chars count=1". Should the writer stop
    // producing one of these texts, find returns npos and replace or substr throws, so no case can
    // quietly test an undamaged file.
    const std::string broken[] = {
        "",
        good.substr(good.find("common")),                                  // no info line
        std::string(good).replace(good.find("chars count=1"), 13, "chars count=2"),
        std::string(good).replace(good.find("lineHeight=38"), 13, "lineHeight=x"),
        std::string(good).replace(good.find("kernings count=1"), 16, "kernings count=3"),
        std::string(good).replace(good.find("amount=-2"), 9, "amount=-"),
    };
    for (const auto& text : broken) EXPECT_FALSE(parseFontText(text, back, err)) << text;
}

// ------------------------------------------------------- picture labels

// Size 0 draws characters 10 wide and lines 20 high, size 1 5 wide and 10 high.
TEST(LabelFit, LargestSizeWholeOrBrokenAtBlanks) {
    // Stands in for a real font with plain arithmetic, so the expected result of each case can be
    // worked out by hand.
    const MeasureLine measure = [](std::size_t size, const std::string& line, int& w, int& h) {
        w = static_cast<int>(line.size()) * (size == 0 ? 10 : 5);
        h = size == 0 ? 20 : 10;
    };
    struct Case {
        std::vector<std::string> label;
        int maxW, maxH;
        std::vector<std::string> lines;
        std::size_t size;
        bool fits;
    };
    // In the second case "abc def" is 70 wide at size 0, over the limit of 50, but broken it makes
    // three lines of 20, and 60 fits in 70. The third allows only 50 in height, so size 1 is
    // taken, where the whole text is 35 wide.
    const Case cases[] = {
        {{"name", "ab"}, 50, 50, {"name", "ab"}, 0, true},              // whole at the largest size
        {{"name", "abc def"}, 50, 70, {"name", "abc", "def"}, 0, true},  // broken rather than smaller
        {{"name", "abc def"}, 50, 50, {"name", "abc def"}, 1, true},     // too tall broken: smaller, whole
        {{"ab", "a  b c d e"}, 36, 70, {"ab", "a b c d", "e"}, 1, true},  // blanks run together
        {{"abcdefghijklmno"}, 50, 50, {"abcdefghijklmno"}, 1, false},   // no blank to break at
    };
    // The fourth case needs four lines at size 0, 80 against 70. At size 1 "a b c d" is 35 wide
    // and fits in 36, while adding " e" makes 45. In the last case 15 characters are still 75 wide
    // at the smallest size, so the label comes back unbroken with fits false.
    for (const auto& c : cases) {
        FittedLabel f = fitLabel(c.label, c.maxW, c.maxH, 2, measure);
        EXPECT_EQ(f.lines, c.lines) << c.label.back();
        EXPECT_EQ(f.size, c.size) << c.label.back();
        EXPECT_EQ(f.fits, c.fits) << c.label.back();
    }
}

// ------------------------------------------------------- generating a tree

class GenerateTree : public ::testing::Test {
protected:
    // Builds a new source tree for each test. The font is checked first, so that a machine without
    // it gets one clear message and not a string of generator errors.
    void SetUp() override {
        font = setting("LUMBRAVA_CJK_FONT", LUMBRAVA_TEST_CJK_FONT);
        ASSERT_TRUE(fs::exists(font)) << "CJK font missing: " << font;
        // The test's name is part of the path, so different tests of this fixture running in
        // separate processes do not delete each other's files.
        root = fs::temp_directory_path() /
               ("assetgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short never reached TearDown, and its old output could satisfy the
        // checks for files that should be written now.
        fs::remove_all(root);
        src = root / "src";
        writeFile(src / "manifest.txt", "ignored: the generator is handed the parsed manifest\n");
        // The string holds U+3042 and U+968E, two characters outside ASCII that the generated
        // bitmap font has to pick up from the authored texts.
        writeFile(src / "Localize/CN/event_001.plist",
                  "<plist><array><dict><key>comment</key><string>\xe3\x81\x82\xe9\x9a\x8e</string></dict></array></plist>\n");
        // The bytes FF and FE cannot occur in UTF-8, so this file causes the one warning that the
        // first test expects.
        writeFile(src / "notes/bad.txt", "x\xff\xfey\n");
        // Not a PNG at all, so verify() has to complain about it once it has replaced the
        // generated placeholder.
        writeFile(src / "override.png", "authored");
        manifest = parseManifest(
            "wide.png     image  88x40   #406080    item slot\n"
            "faint.png    image  64x64   #ff000020  overlay\n"
            "override.png image  16x16   #000000    replaced\n"
            "sub/b.mp3    sound  -       440Hz      click\n"
            "loop.mp3     music  -       220Hz      tune\n"
            "Localize/CN/f.fnt bmfont 26x38 #ffffff font\n"
            "fonts/F.ttf  ttf    -       -          label font\n");
        ASSERT_TRUE(manifest.errors.empty());
    }
    void TearDown() override { fs::remove_all(root); }

    // Reads the manifest member at the time of the call, so a test that wants other entries
    // assigns to it first and then calls this.
    Report run(const fs::path& out, unsigned jobs = 0) {
        Options o;
        o.outDir = out;
        o.sourceDir = src;
        o.fontFile = font;
        o.jobs = jobs;
        return generate(manifest, o);
    }

    fs::path root, src, font;
    Manifest manifest;
};

TEST_F(GenerateTree, WritesEveryEntryAndCopiesTheAuthoredTree) {
    fs::path out = root / "out";
    Report r = run(out);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    // All seven lines count as written, override.png among them, since its placeholder is made
    // before the authored file goes over it.
    EXPECT_EQ(r.written, 7);
    // Only the authored file that replaced a placeholder differs from its line.
    auto problems = verify(manifest, out);
    ASSERT_EQ(problems.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(problems[0].rfind("override.png: ", 0), 0u) << problems[0];

    // The authored tree is copied over placeholders; the manifest is not copied.
    EXPECT_EQ(readFile(out / "override.png"), "authored");
    EXPECT_TRUE(fs::exists(out / "Localize/CN/event_001.plist"));
    EXPECT_FALSE(fs::exists(out / "manifest.txt"));
    // The three are the plist, the note with bad bytes and override.png.
    EXPECT_EQ(r.copied, 3);

    // A text file that is not UTF-8 is reported once and its good characters kept.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("bad.txt"), std::string::npos);
}

TEST_F(GenerateTree, PicturesHaveBorderGradientLabelAndAlpha) {
    fs::path out = root / "out";
    ASSERT_TRUE(run(out).errors.empty());
    Picture wide = loadRgba(out / "wide.png");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 88);
    EXPECT_EQ(wide->height, 40);
    // Blue is the largest channel of #406080. The point at x = 1 lies in the border, and the two
    // inner points share column 3, so only their height tells them apart.
    engine::Color4B edge = pixel(*wide, 1, 20), inner = pixel(*wide, 3, 3), low = pixel(*wide, 3, 36);
    EXPECT_LT(edge.b, inner.b);  // darker border
    EXPECT_LT(low.b, inner.b);   // gradient runs darker downwards
    EXPECT_EQ(inner.a, 255);
    int bright = 0;
    // The loops leave out a frame two pixels wide. The base colour has a red of 0x40 = 64, far
    // under 200, so the pixels counted are the ink of the label.
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 86; ++x)
            if (pixel(*wide, x, y).r > 200) ++bright;
    EXPECT_GT(bright, 20) << "label text not drawn";

    Picture faint = loadRgba(out / "faint.png");
    ASSERT_TRUE(faint);
    EXPECT_EQ(pixel(*faint, 32, 60).a, 0x20);  // see-through layer stays see-through
}

// A picture as wide as the window lies under everything else on its screen:
// its label goes to the top, clear of the middle where pieces and buttons
// stand; a button keeps its name in its middle.
TEST_F(GenerateTree, WindowWidePicturesCarryOnlyASmallCornerTag) {
    manifest = parseManifest(
        "cover.png  image  640x1136  #000000  black cover\n"
        "strip.png  image  640x420   #3b5a7a  parallax strip\n"
        "button.png image  120x90    #4a8a5a  title button\n");
    ASSERT_TRUE(manifest.errors.empty());
    fs::path out = root / "out";
    ASSERT_TRUE(run(out).errors.empty());
    // Pixels of a picture's rectangle holding label ink (bright pixels).
    auto ink = [](const engine::Image& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(p, x, y).r > 200) ++n;
        return n;
    };
    for (const char* wide : {"cover.png", "strip.png"}) {
        Picture p = loadRgba(out / wide);
        ASSERT_TRUE(p) << wide;
        // Together the three rectangles cover the picture inside a frame of two pixels: the tag's
        // corner, all that lies right of x = 120, and all that lies below y = 24 on the left. Ink
        // that strays anywhere else is therefore caught.
        EXPECT_GT(ink(*p, 2, 2, 120, 24), 4) << wide << ": a tag in the top-left corner";
        EXPECT_EQ(ink(*p, 120, 2, p->width - 2, p->height - 2), 0) << wide << ": nothing right of it";
        EXPECT_EQ(ink(*p, 2, 24, 120, p->height - 2), 0) << wide << ": nothing below it";
    }
    Picture button = loadRgba(out / "button.png");
    ASSERT_TRUE(button);
    // Rows 30 to 59 are the middle third of a button 90 high.
    EXPECT_GT(ink(*button, 2, 30, 118, 60), 20) << "name in the middle";
}

TEST_F(GenerateTree, SoundsAreShortTonesAndMusicIsALoop) {
    fs::path out = root / "out";
    ASSERT_TRUE(run(out).errors.empty());
    std::string sound = readFile(out / "sub/b.mp3"), music = readFile(out / "loop.mp3");
    // The header must be there in full before wavSeconds() indexes into it, as it does no checking
    // of its own.
    ASSERT_GT(sound.size(), 44u);
    ASSERT_GT(music.size(), 44u);
    EXPECT_EQ(sound.substr(0, 4), "RIFF");
    EXPECT_EQ(sound.substr(8, 4), "WAVE");
    double s = wavSeconds(sound), m = wavSeconds(music);
    EXPECT_GE(s, 0.1);
    EXPECT_LE(s, 0.3);
    EXPECT_NEAR(m, 2.0, 0.05);
    // The loop starts and ends silent so it repeats without a click.
    EXPECT_EQ(music.substr(44, 2), std::string(2, '\0'));
    // The zeros are built with a count because a literal of zero bytes would turn into an empty
    // string at the first of them.
    EXPECT_EQ(music.substr(music.size() - 2), std::string(2, '\0'));
}

TEST_F(GenerateTree, BitmapFontCoversTheAuthoredTextAndAscii) {
    fs::path out = root / "out";
    ASSERT_TRUE(run(out).errors.empty());
    FontFile f;
    std::string err;
    ASSERT_TRUE(parseFontText(readFile(out / "Localize/CN/f.fnt"), f, err)) << err;
    EXPECT_EQ(f.lineHeight, 38);
    EXPECT_EQ(f.size, 26);
    // Returns a pointer into f.chars, or null when the font has no such character, so it is valid
    // only while f stays unchanged.
    auto find = [&](char32_t c) -> const FontChar* {
        for (const auto& ch : f.chars)
            if (ch.id == static_cast<unsigned>(c)) return &ch;
        return nullptr;
    };
    // '~' is the last printable ASCII character, and a space needs an entry for its advance. The
    // kana and the ideograph come from the plist in the fixture.
    for (char32_t c : {U'A', U'~', U' ', U'x', U'y', U'\u3042', U'\u968e'}) EXPECT_NE(find(c), nullptr) << int(c);
    // The authored files contain line breaks, but a line break must not become a glyph.
    EXPECT_EQ(find(U'\n'), nullptr);

    // The glyph of 'A' is white ink on a clear page.
    const FontChar* a = find(U'A');
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->width, 0);
    EXPECT_GT(a->xadvance, 0);
    // The page name in the font file is relative to the folder of the font file, hence the join.
    // at() throws if the glyph names a page that is not listed.
    Picture page = loadRgba(out / "Localize/CN" / f.pageFiles.at(a->page));
    ASSERT_TRUE(page);
    int ink = 0;
    // Ink is counted by alpha, since it is the alpha that separates a glyph from the clear page
    // around it.
    for (int y = a->y; y < a->y + a->height; ++y)
        for (int x = a->x; x < a->x + a->width; ++x)
            if (pixel(*page, x, y).a > 128) ++ink;
    EXPECT_GT(ink, 10);
    EXPECT_EQ(pixel(*page, page->width - 1, page->height - 1).a, 0);

    // The font's own kerning: A and T, and P and a full stop close up; the
    // kana and the ideograph of the texts pair with nothing.
    auto kerning = [&](char32_t first, char32_t second) {
        for (const auto& k : f.kernings)
            if (k.first == unsigned(first) && k.second == unsigned(second)) return k.amount;
        return 0;
    };
    EXPECT_LT(kerning(U'A', U'T'), 0);
    EXPECT_LT(kerning(U'P', U'.'), 0);
    for (const auto& k : f.kernings) {
        // A pair with an amount of 0 would change nothing, so it must not be stored.
        EXPECT_NE(k.amount, 0);
        for (unsigned c : {k.first, k.second}) EXPECT_TRUE(c != 0x3042 && c != 0x968e) << c;
    }
}

// A character of the texts that the font cannot draw fails the build and is
// named, rather than going missing from every label that shows it.
TEST_F(GenerateTree, TextCharacterTheFontLacksFailsTheBitmapFont) {
    // The bytes F0 90 80 80 are U+10000. The fixture's plist is still there, so the font is asked
    // for characters it has as well as this one, and the message has to count just the one it
    // lacks.
    writeFile(src / "Localize/CN/event_002.plist",
              "<plist><array><dict><key>comment</key><string>a\xf0\x90\x80\x80" "b</string></dict></array></plist>\n");
    Report r = run(root / "out");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("Localize/CN/f.fnt: "), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("lacks 1 character the texts use: U+10000"), std::string::npos) << r.errors[0];
}

// Drawings under art/ are rasterised at their line's size; a line may pick one
// state of a drawing. The art folder is the generator's input, not the game's.
TEST_F(GenerateTree, DrawingsAreRasterisedAtTheirLineSizeAndStates) {
    writeFile(src / "art/flag.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 20'>"
              "<rect x='0' y='0' width='5' height='20' fill='#ff0000'/>"
              "<rect x='5' y='10' width='5' height='10' fill='#0000ff' fill-opacity='0.5'/></svg>");
    // The top bar belongs to both states. The class of the second group is "lit state", so a state
    // must be recognised by one word in the class, not by the whole attribute.
    writeFile(src / "art/objects/box.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 30'>"
              "<rect x='0' y='0' width='30' height='10' fill='#808080'/>"
              "<g id='closed' class='state'><rect x='0' y='10' width='30' height='20' fill='#00ff00'/></g>"
              "<g id='open' class='lit state'><rect x='0' y='10' width='30' height='20' fill='#ffff00'/></g></svg>");
    manifest = parseManifest(
        "flag.png   svg 20x40 -                  a flag\n"
        "shut.png   svg 30x30 objects/box.svg    the box as drawn first\n"
        "open.png   svg 60x60 objects/box.svg#open the box, open\n");
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors.front();
    fs::path out = root / "out";
    Report r = run(out);
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_TRUE(verify(manifest, out).empty());
    EXPECT_FALSE(fs::exists(out / "art")) << "the drawings are not game files";

    Picture flag = loadRgba(out / "flag.png");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->width, 20);
    EXPECT_EQ(flag->height, 40);
    // The drawing is 10 x 20 units and the picture 20 x 40, so everything is doubled: red fills x
    // under 10, blue starts at x = 10 and y = 20, and the area above the blue is empty.
    const engine::Color4B red = pixel(*flag, 4, 4), clear = pixel(*flag, 15, 4), blue = pixel(*flag, 15, 30);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.a, 255);
    EXPECT_EQ(clear.a, 0) << "what the drawing leaves empty stays see-through";
    // Full blue at half opacity means that the decoded colour is not multiplied by alpha;
    // otherwise it would be about 128.
    EXPECT_EQ(blue.b, 255);
    EXPECT_NEAR(blue.a, 128, 2);

    Picture shut = loadRgba(out / "shut.png"), open = loadRgba(out / "open.png");
    ASSERT_TRUE(shut && open);
    EXPECT_EQ(pixel(*shut, 15, 2).r, 0x80) << "shared parts stay";
    EXPECT_EQ(pixel(*shut, 15, 20).g, 255);
    EXPECT_EQ(pixel(*shut, 15, 20).r, 0) << "only the first state is drawn";
    EXPECT_EQ(open->width, 60);
    // At twice the size, pixel (30, 40) is the drawing's point (15, 20), inside the state's
    // rectangle. Red at 255 tells the yellow open state from the green closed one.
    EXPECT_EQ(pixel(*open, 30, 40).r, 255);
    EXPECT_EQ(pixel(*open, 30, 40).g, 255);
}

// A drawing may use parts of the other drawings under the art folder, which
// may use parts of their own and their own ids; a state keeps what it uses.
TEST_F(GenerateTree, DrawingsUsePartsOfOtherDrawings) {
    // Mixes both spellings of the link attribute. The second link goes up two folders from
    // art/screens/parts, so relative paths have to be resolved from the drawing that contains
    // them, not from the one that borrows it.
    writeFile(src / "art/screens/parts/people.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 10 10'>"
              "<defs><rect id='body' width='10' height='10' fill='#00ff00'/></defs>"
              "<g id='heroine'><use xlink:href='#body'/><use href='../../hats.svg#hat'/></g></svg>");
    // The hat is filled from a gradient with its own id, so borrowing the hat has to bring the
    // gradient along.
    writeFile(src / "art/hats.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
              "<linearGradient id='blue'><stop offset='0' stop-color='#0000ff'/></linearGradient>"
              "<rect id='hat' width='10' height='3' fill='url(#blue)'/></svg>");
    // Both states borrow the same figure, the second moved by 10 units, so whichever state is
    // picked must keep the parts it refers to.
    writeFile(src / "art/screens/scene.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
              "<g id='left' class='state'><use href='parts/people.svg#heroine'/></g>"
              "<g id='right' class='state'><use href='parts/people.svg#heroine' x='10'/></g></svg>");
    manifest = parseManifest(
        "left.png  svg 20x10 screens/scene.svg       she stands left\n"
        "right.png svg 20x10 screens/scene.svg#right she stands right\n");
    fs::path out = root / "out";
    Report r = run(out);
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    Picture left = loadRgba(out / "left.png"), right = loadRgba(out / "right.png");
    ASSERT_TRUE(left && right);
    // The picture has the size of the viewBox, so pixels are drawing units. The hat covers y under
    // 3 and the body shows below it, which is why y = 1 is blue and y = 6 is green.
    EXPECT_EQ(pixel(*left, 5, 6).g, 255) << "a part of a drawing below";
    EXPECT_EQ(pixel(*left, 5, 1).b, 255) << "a part that part uses";
    EXPECT_EQ(pixel(*left, 15, 6).a, 0);
    EXPECT_EQ(pixel(*right, 5, 6).a, 0);
    EXPECT_EQ(pixel(*right, 15, 6).g, 255);
}

// A missing or broken drawing fails the run with one message that names the
// picture and the drawing; the other pictures are still written.
TEST_F(GenerateTree, MissingOrBrokenDrawingsFailNamingThem) {
    writeFile(src / "art/good.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'/>");
    writeFile(src / "art/notxml.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>");
    writeFile(src / "art/states.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><g id='a' class='state'/></svg>");
    // Writes a drawing with one link to test and one sound reference, a gradient defined after the
    // shape that uses it. As each case expects a single message, the later definition must not be
    // taken for a missing one.
    auto using_ = [&](const char* name, const std::string& ref) {
        writeFile(src / "art" / name, "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><use href='" + ref +
                                          "'/><rect fill='url(#g)' width='1' height='1'/>"
                                          "<linearGradient id='g'/></svg>");
    };
    writeFile(src / "art/parts/p.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><g id='x'/></svg>");
    // The element x is present here, but another part of the same drawing has a broken link. The
    // nested case expects that to fail, so a borrowed drawing is checked beyond the element taken
    // from it.
    writeFile(src / "art/parts/q.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><g id='x'/><use href='gone.svg#y'/></svg>");
    writeFile(src / "art/parts/notxml.svg", "<svg");
    writeFile(src / "art/outside.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    using_("refmissing.svg", "parts/none.svg#x");
    using_("refnoid.svg", "parts/p.svg#z");
    using_("refnested.svg", "parts/q.svg#x");
    using_("refnotxml.svg", "parts/notxml.svg#x");
    // From art/parts this path climbs above the art folder, so it is refused for where it points;
    // the expected message is about the place and not about a missing file.
    using_("parts/refup.svg", "../../outside.svg");
    using_("refself.svg", "#nothere");
    // With no state named, the first one is kept and b is dropped along with inb, so the link from
    // a no longer has a target.
    writeFile(src / "art/refstate.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'>"
              "<g id='a' class='state'><use href='#inb'/></g><g id='b' class='state'><g id='inb'/></g></svg>");
    struct Case {
        const char* line;
        const char* drawing;
        const char* why;
    };
    const Case cases[] = {
        {"bad.png svg 8x8 missing.svg x", "art/missing.svg", "missing"},
        {"bad.png svg 8x8 notxml.svg x", "art/notxml.svg", ""},
        {"bad.png svg 8x8 states.svg#b x", "art/states.svg", "no state 'b' (its states: a)"},
        {"bad.png svg 8x8 good.svg#b x", "art/good.svg", "no state groups"},
        {"bad.png svg 8x8 refmissing.svg x", "art/refmissing.svg", "'parts/none.svg#x': parts/none.svg is missing"},
        {"bad.png svg 8x8 refnoid.svg x", "art/refnoid.svg", "parts/p.svg has no element 'z'"},
        {"bad.png svg 8x8 refnested.svg x", "art/refnested.svg",
         "parts/q.svg refers to 'gone.svg#y': parts/gone.svg is missing"},
        {"bad.png svg 8x8 refnotxml.svg x", "art/refnotxml.svg", "parts/notxml.svg is not XML"},
        {"bad.png svg 8x8 parts/refup.svg x", "art/parts/refup.svg", "only drawings under the art folder"},
        {"bad.png svg 8x8 refself.svg x", "art/refself.svg", "'#nothere': no element 'nothere'"},
        {"bad.png svg 8x8 refstate.svg x", "art/refstate.svg", "'#inb': no element 'inb'"},
    };
    for (const auto& c : cases) {
        // The good line comes first in every manifest, so each round also shows that one bad
        // drawing does not stop the other picture from being written.
        manifest = parseManifest(std::string("good.png svg 8x8 - fine\n") + c.line + "\n");
        ASSERT_TRUE(manifest.errors.empty()) << c.line;
        Report r = run(root / "out");
        ASSERT_EQ(r.errors.size(), 1u) << c.line;
        EXPECT_EQ(r.errors[0].rfind("bad.png: ", 0), 0u) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.drawing), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.why), std::string::npos) << r.errors[0];
        EXPECT_TRUE(fs::exists(root / "out/good.png")) << c.line;
    }
}

TEST_F(GenerateTree, OutputIsTheSameOnEveryRun) {
    // One run uses a single job and the other four, so output that depends on the order in which
    // jobs finish would show up as a difference.
    ASSERT_TRUE(run(root / "one", 1).errors.empty());
    ASSERT_TRUE(run(root / "two", 4).errors.empty());
    for (auto& e : fs::recursive_directory_iterator(root / "one")) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), root / "one");
        // A file absent from the second tree reads as empty text and so differs from any file with
        // content.
        EXPECT_EQ(readFile(e.path()), readFile(root / "two" / rel)) << rel;
    }
}

TEST_F(GenerateTree, MissingFontFailsWithoutWriting) {
    // The options are filled in by hand because run() passes the font that the fixture has already
    // found.
    Options o;
    o.outDir = root / "out";
    o.sourceDir = src;
    o.fontFile = root / "no-such-font.ttf";
    Report r = generate(manifest, o);
    // Seven entries need writing, yet one error and nothing written are expected, so the font has
    // to be checked before any entry is started.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.written, 0);
}

// ------------------------------------------------- the build's asset folder

class BuiltAssets : public ::testing::Test {
protected:
    // Nothing is generated here. Manifest errors are not checked at this point either; the test
    // that goes through the entries does that itself.
    void SetUp() override {
        dir = setting("LUMBRAVA_ASSETS", LUMBRAVA_TEST_ASSET_DIR);
        ASSERT_FALSE(dir.empty()) ;
        manifest = loadManifest(setting("LUMBRAVA_MANIFEST", LUMBRAVA_TEST_MANIFEST));
    }
    fs::path dir;
    Manifest manifest;
};

TEST_F(BuiltAssets, EveryManifestEntryIsThereWithItsSize) {
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors.front();
    // With no entries verify() would have nothing to report, and the test would pass without
    // checking a file.
    ASSERT_FALSE(manifest.entries.empty());
    auto problems = verify(manifest, dir);
    // These failures are not fatal, so one run lists every file that is wrong.
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST_F(BuiltAssets, NamedPicturesHaveTheSizesTheScreensUse) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The sizes are written out here and not taken from the manifest, so a wrong size in the
    // manifest is caught even though the files agree with it.
    const Case cases[] = {
        {"t_d1.png", 640, 1136}, {"t_d5.png", 640, 1136}, {"sc_1b.png", 640, 1136}, {"k.png", 640, 1136},
        {"i_d1.png", 640, 1136}, {"gc_1.png", 90, 90},    {"g_s1_1.png", 90, 90},   {"touch_img.png", 90, 90},
        {"game_D_01.png", 180, 90}, {"game_B_01.png", 90, 180}, {"g_z_34.png", 180, 90},
    };
    for (const auto& c : cases) {
        Picture s = loadRgba(dir / c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->width, c.w) << c.name;
        EXPECT_EQ(s->height, c.h) << c.name;
    }
    Picture slot = loadRgba(dir / "g_ib_1.png");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->width, 88);
    // Only the width of the strips is fixed; their height is free to change.
    for (const char* strip : {"t_d2.png", "t_d3.png", "t_d4.png"}) {
        Picture s = loadRgba(dir / strip);
        ASSERT_TRUE(s) << strip;
        EXPECT_EQ(s->width, 640) << strip;
    }
}

// The gallery's 24 cards (s_iN) and their enlargements (s_tN) are drawn
// scenes, each its own: no two cards of a size look alike, and each
// enlargement is the picture of its own card. Compared as 26 x 26 grids of
// mean colours (0 to 255 a channel).
TEST_F(BuiltAssets, GalleryCardsDifferFromEachOtherAndMatchTheirEnlargements) {
    constexpr int kGrid = 26;
    // The drawn scenes lie 11 or more apart; pictures of one colour that
    // differ only in a label lie under 1 apart.
    constexpr double kMinDistance = 6.0;
    using Grid = std::vector<double>;
    // Reduces a picture of any size to 26 * 26 * 3 = 2028 numbers, so that a card can be compared
    // with its larger version. One that does not load is recorded as a failure and gives a grid of
    // zeros, which keeps the lists complete and their indexes right.
    auto shrink = [&](const std::string& name) {
        Picture p = loadRgba(dir / name);
        Grid g(kGrid * kGrid * 3, 0.0);
        if (!p) {
            ADD_FAILURE() << name << " does not load";
            return g;
        }
        std::vector<int> count(kGrid * kGrid, 0);
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                // Multiplying before the integer division spreads the pixels evenly over the
                // cells. With a width of 90, x = 89 gives 89 * 26 / 90 = 25, the last column, so
                // the index stays in range.
                const int cell = (y * kGrid / p->height) * kGrid + x * kGrid / p->width;
                const engine::Color4B c = pixel(*p, x, y);
                // Colours are weighted by alpha, as if laid on black, so the hidden colour of a
                // clear pixel does not count.
                g[cell * 3] += c.r * c.a / 255.0;
                g[cell * 3 + 1] += c.g * c.a / 255.0;
                g[cell * 3 + 2] += c.b * c.a / 255.0;
                ++count[cell];
            }
        // The index i / 3 leads from a channel back to its cell. In a picture under 26 pixels wide
        // or high some cells receive no pixel, and max() keeps those from dividing by zero.
        for (int i = 0; i < kGrid * kGrid * 3; ++i) g[i] /= std::max(1, count[i / 3]);
        return g;
    };
    // The mean difference per channel, on the same 0 to 255 scale as the colours, which is what
    // kMinDistance is measured in. Both grids must have the same length.
    auto distance = [](const Grid& a, const Grid& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
        return sum / static_cast<double>(a.size());
    };
    std::vector<Grid> cards, enlarged;
    for (int n = 1; n <= 24; ++n) {
        cards.push_back(shrink("s_i" + std::to_string(n) + ".png"));
        enlarged.push_back(shrink("s_t" + std::to_string(n) + ".png"));
    }
    // Starting b after a visits each pair once, 24 * 23 / 2 = 276 pairs in each family, and never
    // compares a picture with itself.
    for (const auto* family : {&cards, &enlarged})
        for (std::size_t a = 0; a < 24; ++a)
            for (std::size_t b = a + 1; b < 24; ++b) {
                const double d = distance((*family)[a], (*family)[b]);
                EXPECT_GT(d, kMinDistance) << (family == &cards ? "s_i" : "s_t") << a + 1 << " and " << b + 1
                                           << " look alike";
            }
    for (std::size_t n = 0; n < 24; ++n) {
        // Searches all 24 cards for the closest one. The comparison is strict, so on a tie the
        // card with the lower number is kept.
        std::size_t nearest = 0;
        for (std::size_t m = 1; m < 24; ++m)
            if (distance(enlarged[n], cards[m]) < distance(enlarged[n], cards[nearest])) nearest = m;
        EXPECT_EQ(nearest, n) << "s_t" << n + 1 << " looks most like s_i" << nearest + 1;
    }
}

// The help pictures carry their captions, drawn by librsvg with the CJK
// font: the title on each card's dark head is written in light strokes
// (a missing font or a placeholder leaves the head one flat colour).
TEST_F(BuiltAssets, HelpPicturesCarryTheirTitlesOnTheCardsHead) {
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "help_" + std::to_string(n) + ".png";
        Picture p = loadRgba(dir / name);
        ASSERT_TRUE(p) << name;
        int light = 0, dark = 0;
        // The area holds 50 * 410 = 20500 pixels. No pixel can be both light and dark by the
        // limits below, so a head of one flat colour always misses one of the two counts.
        for (int y = 200; y < 250; ++y)
            for (int x = 60; x < 470; ++x) {
                const engine::Color4B c = pixel(*p, x, y);
                if (c.a == 255 && c.r > 230 && c.g > 215 && c.b > 180) ++light;
                if (c.a == 255 && c.r < 110 && c.g < 75 && c.b < 40) ++dark;
            }
        EXPECT_GT(light, 800) << name << ": no caption on the card's head";
        EXPECT_GT(dark, 8000) << name << ": no dark head under the caption";
    }
}

// The sounds hold WAV data whatever their extension. Effects open by path; music
// opens from a stream, where the mixer picks the decoder by content (opened by
// path, a ".mp3" name makes it try the MP3 decoder).
TEST_F(BuiltAssets, SoundFilesOpenWithTheMixerWhateverTheirExtension) {
    std::string error;
    // The mixer has to be open before the checks below can load anything, and it is closed again
    // at the end of the test.
    ASSERT_TRUE(engine::openMixerForChecks(22050, &error)) << error;
    for (const char* name : {"button.mp3", "decide2.wav", "Deep_Search.mp3"}) {
        engine::SoundFileCheck chunk = engine::checkEffectFile((dir / name).string());
        EXPECT_TRUE(chunk.opens) << name << ": " << chunk.error;
    }
    for (const char* name : {"Deep_Search.mp3", "yasashii_kimoti.mp3", "step03.wav"}) {
        engine::SoundFileCheck music = engine::checkMusicFile((dir / name).string());
        EXPECT_TRUE(music.opens) << name << ": " << music.error;
        // The other two results are looked at only for a file that opened, so one broken file is
        // not reported three times.
        if (music.opens) {
            EXPECT_TRUE(music.wav) << name;
            EXPECT_TRUE(music.plays) << music.error;
        }
    }
    engine::closeMixerForChecks();
}

// Drawn from the build's CJK font, with its kerning, and holding every
// character of the authored texts.
TEST_F(BuiltAssets, BitmapFontsAreInTheLanguageFolderAndTheRoot) {
    // The family name is read from the font itself, so the test follows whichever font the setting
    // selects; the size of 20 has no bearing on the name.
    const std::string face =
        engine::TtfFont(setting("LUMBRAVA_CJK_FONT", LUMBRAVA_TEST_CJK_FONT), 20).familyName();
    ASSERT_FALSE(face.empty());
    const std::vector<char32_t> used = collectFontCharacters(LUMBRAVA_TEST_SOURCE_ASSETS);
    // Guards the loop further down, which would pass without checking anything if the scan of the
    // source folder found no characters.
    ASSERT_GT(used.size(), 500u);
    for (const char* name : {"font001.fnt", "titleFont.fnt", "Localize/CN/font001.fnt", "Localize/CN/titleFont.fnt"}) {
        fs::path file = dir / name;
        FontFile f;
        std::string err;
        ASSERT_TRUE(parseFontText(readFile(file), f, err)) << name << ": " << err;
        EXPECT_EQ(f.face, face) << name;
        EXPECT_GT(f.lineHeight, 0) << name;
        EXPECT_FALSE(f.kernings.empty()) << name;
        std::set<char32_t> have;
        for (const auto& c : f.chars) have.insert(char32_t(c.id));
        for (char32_t c : used) EXPECT_TRUE(have.count(c)) << name << " lacks " << unsigned(c);
        // Page names are relative to the font file, so each folder needs its own copies of the
        // pages next to it.
        for (const auto& [id, page] : f.pageFiles) EXPECT_TRUE(fs::exists(file.parent_path() / page)) << page;
    }
    // Opens the label font under the name it has in the asset folder, and the kana shows that it
    // holds Japanese glyphs and not only Latin ones.
    engine::TtfFont ttf((dir / "fonts/FontopoNIHONGO.ttf").string(), 24);
    ASSERT_TRUE(ttf.ok()) << engine::sdlError();
    EXPECT_TRUE(ttf.hasGlyph(U'\u3042'));
}
