// Every authored line, laid out as its screen lays it out (the engine's label
// layout, the bitmap fonts and the label font of the build's asset folder, the
// font, size, anchor and position of the screen's label), stays inside the
// picture it is written on and inside the window; the pictures around the
// texts (text box, speaker plates, gallery cards) stand inside the window and
// keep their own names inside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/DialogueLines.h"
#include "common/SceneSupport.h"
#include "engine/backend/sdl/SdlFont.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlLibraries.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Label.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Texture.h"
#include "platform/LocAssets.h"

namespace fs = std::filesystem;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kWindowW = 640, kWindowH = 1136;
// Text keeps this far from the edges of its picture and of the window.
constexpr float kMargin = 10;

const Rect kWindow(0, 0, kWindowW, kWindowH);

std::string assetDir() {
    const char* v = std::getenv("LUMBRAVA_ASSETS");
    return v && *v ? v : LUMBRAVA_TEST_ASSET_DIR;
}

class Engine : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine::startFontAndImageLibraries(&error)) << error;
        engine::FileUtils::instance().setAssetRoot(assetDir());
        engine::installSdlImageDecoder();
        engine::Label::setTextBackend(std::make_shared<engine::SdlTextBackend>());
    }
    void TearDown() override {
        engine::AutoreleasePool::instance().drain();
        engine::Label::setTextBackend(nullptr);
        engine::TextureCache::instance().removeAll();
        engine::stopFontAndImageLibraries();
    }
};
const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new Engine);

std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < len && i + std::size_t(k) < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3f);
        out.push_back(c);
        i += std::size_t(len);
    }
    return out;
}

std::string hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

// The rectangle of a picture as its screen places it (centred).
Rect pictureRect(const std::string& file, Vec2 position) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (!s) return Rect();
    s->setPosition(position);
    return s->getBoundingBox();
}

Rect inset(const Rect& r, float by) {
    return Rect(r.minX() + by, r.minY() + by, r.size.width - 2 * by, r.size.height - 2 * by);
}

std::string describe(const Rect& r) {
    std::ostringstream os;
    os << "x " << r.minX() << " to " << r.maxX() << ", y " << r.minY() << " to " << r.maxY();
    return os.str();
}

// How a screen shows its text: a bitmap font (file, line height, 0 for the
// font's own) or the label font at a size and line height, anchored at a
// point, written on a picture centred at a point (none: on the window).
struct Placement {
    const char* what;
    const char* bitmapFont = nullptr;
    float ttfSize = 0;
    float lineHeight = 0;
    Vec2 anchor{};
    Vec2 position{};
    const char* picture = nullptr;
    Vec2 picturePosition{};
};

// The label the screen makes for `text`; null when its font is missing.
engine::Label* makeLabel(const Placement& p, const std::string& text) {
    engine::Label* l = nullptr;
    if (p.bitmapFont)
        l = engine::Label::createWithBMFont(LocAssets::getInstance()->GetMappedLocalizedPath(p.bitmapFont), text);
    else
        l = scenes::makeTextLabel(text, p.ttfSize);
    if (!l) return nullptr;
    if (p.lineHeight > 0) l->setLineHeight(p.lineHeight);
    l->setAnchorPoint(p.anchor);
    l->setPosition(p.position);
    return l;
}

// The area the label covers: its box and, for a bitmap font, every letter.
Rect covered(engine::Label& l) {
    Rect box = l.getBoundingBox();
    float x0 = box.minX(), y0 = box.minY(), x1 = box.maxX(), y1 = box.maxY();
    const engine::Affine t = l.nodeToParentTransform();
    for (const auto& letter : l.letters()) {
        for (Vec2 corner : {Vec2(letter.dst.minX(), letter.dst.minY()), Vec2(letter.dst.maxX(), letter.dst.maxY())}) {
            const Vec2 p = t.apply(corner);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Problems of one line of text: characters its font cannot draw, and the
// sides on which it leaves its picture or the window.
std::vector<std::string> check(const Placement& p, const std::string& text) {
    std::vector<std::string> problems;
    engine::Label* l = makeLabel(p, text);
    if (!l) return {std::string("its font does not load: ") + (p.bitmapFont ? p.bitmapFont : scenes::kTextFont)};

    std::set<char32_t> lacking;
    if (p.bitmapFont) {
        auto font = engine::BMFont::load(LocAssets::getInstance()->GetMappedLocalizedPath(p.bitmapFont));
        for (char32_t c : codePoints(text))
            if (c != U'\n' && font && !font->glyphs.count(c)) lacking.insert(c);
    } else {
        engine::TtfFont ttf((fs::path(assetDir()) / scenes::kTextFont).string(), int(p.ttfSize));
        for (char32_t c : codePoints(text))
            if (c != U'\n' && !ttf.hasGlyph(c)) lacking.insert(c);
    }
    for (char32_t c : lacking) problems.push_back("the font has no " + hex(c));

    const Rect got = covered(*l);
    auto within = [&](const Rect& area, const std::string& name) {
        const Rect in = inset(area, kMargin);
        std::ostringstream os;
        if (got.minX() < in.minX()) os << " left by " << in.minX() - got.minX();
        if (got.maxX() > in.maxX()) os << " right by " << got.maxX() - in.maxX();
        if (got.minY() < in.minY()) os << " below by " << in.minY() - got.minY();
        if (got.maxY() > in.maxY()) os << " above by " << got.maxY() - in.maxY();
        if (!os.str().empty())
            problems.push_back("leaves " + name + " (" + describe(in) + ") at" + os.str() + ": " + describe(got));
    };
    within(kWindow, "the window");
    if (p.picture) {
        const Rect area = pictureRect(p.picture, p.picturePosition);
        if (area.size.width <= 0) problems.push_back(std::string("its picture ") + p.picture + " does not load");
        else within(area, p.picture);
    }
    return problems;
}

struct Line {
    std::string source;  // file and entry, or label key
    std::string text;
};

// Each line's problems, one message per problem.
std::string report(const Placement& p, const std::vector<Line>& lines) {
    std::ostringstream os;
    for (const Line& line : lines) {
        for (const std::string& problem : check(p, line.text)) {
            std::string shown = line.text;
            std::replace(shown.begin(), shown.end(), '\n', '/');
            os << "\n  " << p.what << ": " << line.source << " \"" << shown << "\" " << problem;
        }
    }
    engine::AutoreleasePool::instance().drain();
    return os.str();
}

void expectFits(const Placement& p, const std::vector<Line>& lines) {
    const std::string problems = report(p, lines);
    if (!problems.empty()) ADD_FAILURE() << "lines that do not fit:" << problems;
}

// Files of the asset folder whose names start with `prefix` and end in
// ".plist", as the game opens them (the language folder's copy first).
std::vector<std::string> assetFiles(const std::string& prefix) {
    std::set<std::string> names;
    for (const fs::path& dir : {fs::path(assetDir()), fs::path(assetDir()) / LocAssets::getInstance()->languageFolder()}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".plist") names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

// Every page of a dialogue line file: one line of text per entry.
std::vector<Line> pagesOf(const std::string& file, std::size_t maxPages = 1000) {
    std::vector<Line> out;
    const scenes::DialogueLines lines = scenes::DialogueLines::readFile(file);
    for (std::size_t i = 0; i < lines.size() && i < maxPages; ++i)
        out.push_back({file + " entry " + std::to_string(i), lines[i].text});
    return out;
}

std::vector<Line> labelTexts(const std::vector<std::string>& keys) {
    std::vector<Line> out;
    for (const std::string& key : keys) out.push_back({key, LocAssets::getInstance()->GetLabelText(key, "")});
    return out;
}

// The label keys the screens ask for.
std::vector<std::string> tutorialKeys() {
    std::vector<std::string> keys;
    for (auto [stage, count] : {std::pair{1, 3}, {2, 6}, {3, 7}, {7, 6}, {8, 2}})
        for (int i = 0; i < count; ++i) keys.push_back("STAGE_0" + std::to_string(stage) + "_" + std::to_string(i));
    return keys;
}

// Screen placements, positions in the 640 x 1136 window.
const Placement kOpening{.what = "opening", .bitmapFont = "font001.fnt", .anchor = {0, 1}, .position = {210, 337},
                         .picture = "i_h1.png", .picturePosition = {390, 278}};
const Placement kEvent{.what = "story event", .bitmapFont = "font001.fnt", .lineHeight = 38, .anchor = {0, 1},
                       .position = {210, 328}, .picture = "i_h1.png", .picturePosition = {390, 278}};
const Placement kIntro{.what = "room intro", .bitmapFont = "titleFont.fnt", .anchor = {0.5f, 0.5f},
                       .position = {320, 643}};
// The hint window's text box is flipped, which leaves its rectangle as it is.
const Placement kHint{.what = "hint page", .ttfSize = 26, .anchor = {0, 1}, .position = {50, 328},
                      .picture = "i_h1.png", .picturePosition = {250, 278}};
const Placement kTutorial{.what = "tutorial", .ttfSize = 24, .anchor = {0, 1}, .position = {145, 544}};
const Placement kItem{.what = "item text", .ttfSize = 25, .lineHeight = 38, .anchor = {0, 1},
                      .position = {100, 563}, .picturePosition = {320, 668}};

// The description frame an item file's first entry picks.
const char* itemFrame(int speaker, int effect) {
    if (speaker == 2) return effect == 1 ? "s_d_s2.png" : "s_d_l2.png";
    return speaker == 1 && effect == 1 ? "s_d_s1.png" : "s_d_l1.png";
}

}  // namespace

TEST(TextFit, EveryLabelKeyTheScreensAskForIsInTheLabelTexts) {
    std::vector<std::string> keys = tutorialKeys();
    for (int i = 0; i < 7; ++i) keys.push_back("OPENING_" + std::to_string(i));
    keys.push_back("HINT_LABEL");
    // A key missing from the file would show its compiled-in default instead.
    const std::string absent = "\x01" "absent";
    for (const std::string& key : keys) EXPECT_NE(LocAssets::getInstance()->GetLabelText(key, absent), absent) << key;
}

TEST(TextFit, OpeningPagesFitTheTextBox) {
    const std::vector<Line> lines = pagesOf("opening_event.plist");
    ASSERT_FALSE(lines.empty());
    expectFits(kOpening, lines);
}

TEST(TextFit, StoryEventPagesFitTheTextBox) {
    for (int n = 1; n <= 5; ++n) {
        const std::vector<Line> lines = pagesOf("event_00" + std::to_string(n) + ".plist");
        ASSERT_FALSE(lines.empty()) << n;
        expectFits(kEvent, lines);
    }
}

TEST(TextFit, HintPagesAndThePromptFitTheHintWindowsTextBox) {
    const std::vector<std::string> files = assetFiles("hint_");
    ASSERT_GE(files.size(), 69u);
    for (const std::string& file : files) expectFits(kHint, pagesOf(file, 10));
    expectFits(kHint, labelTexts({"HINT_LABEL"}));
}

TEST(TextFit, ItemTextsFitTheirFrame) {
    const std::vector<std::string> files = assetFiles("item_");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const scenes::DialogueLines lines = scenes::DialogueLines::readFile(file);
        ASSERT_FALSE(lines.empty()) << file;
        Placement p = kItem;
        p.picture = itemFrame(lines.speaker(0), lines.effect(0));
        // The view shows the last entry's text.
        expectFits(p, {{file + " last entry", lines.lines().back().text}});
    }
}

TEST(TextFit, RoomIntrosFitTheWindow) {
    const std::vector<std::string> files = assetFiles("logo_");
    ASSERT_EQ(files.size(), 23u);
    for (const std::string& file : files) expectFits(kIntro, pagesOf(file));
}

TEST(TextFit, TutorialLinesFitTheWindow) { expectFits(kTutorial, labelTexts(tutorialKeys())); }

TEST(TextFit, OpeningIntroLinesFitTheWindow) {
    const float ys[7] = {918, 818, 718, 618, 518, 418, 318};
    for (int i = 0; i < 7; ++i) {
        const Placement p{.what = "opening intro", .ttfSize = 26, .anchor = {0.5f, 0.5f}, .position = {320, ys[i]}};
        expectFits(p, labelTexts({"OPENING_" + std::to_string(i)}));
    }
}

// A line that leaves its box is found: the check itself works.
TEST(TextFit, ALineTooLongOrTooTallIsReported) {
    const std::string wide(30, 'M'), tall = "a\nb\nc\nd\ne\nf\ng\nh";
    EXPECT_NE(report(kOpening, {{"wide", wide}}).find("right by"), std::string::npos);
    EXPECT_NE(report(kOpening, {{"tall", tall}}).find("below by"), std::string::npos);
    EXPECT_NE(report(kHint, {{"wide", wide}}).find("leaves i_h1.png"), std::string::npos);
    EXPECT_NE(report(kIntro, {{"wide", wide + wide}}).find("leaves the window"), std::string::npos);
    EXPECT_NE(report(kOpening, {{"lacking", "a\xf0\x90\x80\x80"}}).find("the font has no U+10000"), std::string::npos);
    expectFits(kOpening, {{"short", "はい。"}});
}

namespace {

engine::Image decoded(const std::string& file) {
    engine::Image img;
    engine::SdlImageDecoder().decode((fs::path(assetDir()) / file).string(), img);
    return img;
}

// A placeholder picture keeps its label inside it when its 2-point border is
// untouched: each border row is of one colour, and on every row the four
// border pixels at the two sides are alike. A label wider or taller than the
// picture is cut at its edge and leaves ink on the border.
// True when the manifest draws `name` (an svg or room line): only a
// placeholder carries a label that could spill.
bool drawn(const std::string& name) {
    std::ifstream in(LUMBRAVA_TEST_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string file, kind;
        if (words >> file >> kind && file == name) return kind == "svg" || kind == "room";
    }
    return false;
}

std::string labelSpill(const engine::Image& img) {
    if (img.width < 5 || img.height < 5) return "does not load";
    auto px = [&](int x, int y) {
        const std::uint8_t* p = img.rgba.data() + (std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4;
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    const int w = img.width, h = img.height;
    for (int y : {0, 1, h - 2, h - 1})
        for (int x = 1; x < w; ++x)
            if (px(x, y) != px(0, y)) return "ink on the border at " + std::to_string(x) + ", " + std::to_string(y);
    for (int y = 0; y < h; ++y)
        for (int x : {1, w - 2, w - 1})
            if (px(x, y) != px(0, y)) return "ink on the border at " + std::to_string(x) + ", " + std::to_string(y);
    return {};
}

void expectInsideWindow(const std::string& file, Vec2 position) {
    const Rect r = pictureRect(file, position);
    ASSERT_GT(r.size.width, 0) << file;
    EXPECT_TRUE(r.minX() >= 0 && r.maxX() <= kWindowW && r.minY() >= 0 && r.maxY() <= kWindowH)
        << file << " at " << position.x << ", " << position.y << " covers " << describe(r);
}

}  // namespace

// The text box and the speaker plates where the story scenes and the hint
// window place them; their own names stay on them.
TEST(TextFit, TextBoxAndSpeakerPlatesStandInsideTheWindow) {
    const std::vector<std::string> plates{"i_k_a1.png", "i_k_a2.png", "i_k_a3.png", "i_k_b1.png",
                                          "i_k_b2.png", "i_k_b3.png", "i_k_b4.png", "i_k_b5.png"};
    for (Vec2 place : {Vec2(390, 278), Vec2(250, 278)}) expectInsideWindow("i_h1.png", place);
    // The story scenes' place, and the hint window's once its plate has moved in.
    for (Vec2 place : {Vec2(83, 258), Vec2(557, 258)})
        for (const std::string& plate : plates) expectInsideWindow(plate, place);
    for (const std::string& plate : plates) {
        if (!drawn(plate)) { EXPECT_EQ(labelSpill(decoded(plate)), "") << plate; }
    }
    if (!drawn("i_h1.png")) { EXPECT_EQ(labelSpill(decoded("i_h1.png")), ""); }
}

TEST(TextFit, GalleryCardsKeepTheirCaptionsInside) {
    for (int k = 1; k <= 24; ++k) {
        for (const char* kind : {"s_i", "s_t"}) {
            const std::string card = kind + std::to_string(k) + ".png";
            if (!drawn(card)) { EXPECT_EQ(labelSpill(decoded(card)), "") << card; }
        }
    }
}
