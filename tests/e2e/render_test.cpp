// Small engine scenes drawn through the SDL renderer into an offscreen frame:
// exact pixels where the geometry fixes them, and reference pictures for the
// whole frame (LUMBRAVA_UPDATE_REFERENCES=1 rewrites them).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/backend/sdl/RawSdlDraw.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/Action.h"
#include "engine/core/Harness.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Vec2;

// A 40 x 20 picture in four colours: red top-left, green top-right, blue
// bottom-left, white bottom-right. Any mirror or turn shows.
engine::Texture* quadrantTexture() {
    // The rows of an image run from the top down, unlike the design's y, which runs up: rows 0 to
    // 9 are the red and green half. Each pixel takes four bytes in the order red, green, blue,
    // alpha.
    Image img;
    img.width = 40;
    img.height = 20;
    img.rgba.resize(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool top = y < 10, left = x < 20;
            Color4B c = top ? (left ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255})
                            : (left ? Color4B{0, 0, 255, 255} : Color4B{255, 255, 255, 255});
            std::uint8_t* p = &img.rgba[std::size_t(y * 40 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    // Every call makes a texture of its own, even though the name and the pixels are the same.
    // Tests of batching and of changed textures rely on that.
    return engine::Texture::createFromImage("test:quadrants", std::move(img));
}

// Each test gets an engine with one empty running scene, drawn into an offscreen picture. A test
// adds nodes to scene_, lets frames pass and reads the pixels back. A test that gives the director
// another renderer has to hand offscreen_ back before its own one goes out of scope, since the
// director holds a plain pointer.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(offscreen_.ok());
        engine::installSdlImageDecoder();
        text_ = std::make_shared<engine::SdlTextBackend>();
        engine::Label::setTextBackend(text_);
        h_.director().setRenderer(&offscreen_.renderer());
        scene_ = engine::Scene::create();
        h_.director().runWithScene(scene_);
    }
    // Members are destroyed in reverse order, so offscreen_ goes before h_. Without this line the
    // director would outlive its renderer and hold a dangling pointer. The text backend is shared
    // by all labels of the process and has to be taken out for the next test.
    void TearDown() override {
        h_.director().setRenderer(nullptr);
        engine::Label::setTextBackend(nullptr);
    }

    // With the default anchor of (0, 0), `pos` is the bottom-left corner of the 40 x 20 picture,
    // which makes the pixels it covers easy to work out: at (100, 100) it fills x 100 to 139 and y
    // 100 to 119.
    engine::Sprite* addSprite(Vec2 pos, Vec2 anchor = Vec2(0, 0)) {
        engine::Sprite* s = engine::Sprite::createWithTexture(quadrantTexture());
        s->setAnchorPoint(anchor);
        s->setPosition(pos);
        scene_->addChild(s);
        return s;
    }

    // This moves time on by one tick as well, so running actions and transitions take a step with
    // every call.
    Image frame() {
        h_.advanceFrames(1);
        Image img;
        EXPECT_TRUE(offscreen_.renderer().readPixels(img));
        return img;
    }

    // Whether the frame `window` holds is the one drawn afresh into `fresh`.
    ::testing::AssertionResult sameAsDrawnAfresh(engine::OffscreenRenderer& window, engine::OffscreenRenderer& fresh) {
        // The window's frame is read first; then the scene is drawn as it stands, with no tick
        // between, so both pictures show the same moment. The comparison is byte for byte, with no
        // tolerance.
        Image got, want;
        if (!window.renderer().readPixels(got)) return ::testing::AssertionFailure() << "the frame cannot be read";
        h_.director().drawScene(fresh.renderer());
        if (!fresh.renderer().readPixels(want)) return ::testing::AssertionFailure() << "the fresh frame cannot be read";
        if (got.rgba != want.rgba) return ::testing::AssertionFailure() << "the frames differ";
        return ::testing::AssertionSuccess();
    }

    // The pixel holding design point p (origin bottom-left).
    static Color4B at(const Image& img, Vec2 p) {
        // Image rows count from the top: the point (105, 115) of a frame 1136 high lies in row
        // 1136 - 1 - 115 = 1020. Fractions are cut off, so (100.5, 7) gives column 100. There is
        // no range check; the point has to lie within the picture.
        const int x = int(p.x), y = img.height - 1 - int(p.y);
        const std::uint8_t* q = &img.rgba[std::size_t(y * img.width + x) * 4];
        return Color4B{q[0], q[1], q[2], q[3]};
    }

    engine::Harness h_;
    engine::OffscreenRenderer offscreen_;
    std::shared_ptr<engine::SdlTextBackend> text_;
    engine::Scene* scene_ = nullptr;
};

// Alpha is left out of the comparison, so the fourth value of an expected colour is there for the
// reader only.
void expectNear(Color4B got, Color4B want, int tol, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

// --- exact pixels ------------------------------------------------------------------

TEST_F(RenderTest, SpritesLandWhereTheDesignSaysWithFlipTintAndOpacity) {
    addSprite(Vec2(100, 100));
    addSprite(Vec2(200, 100))->setFlippedX(true);
    addSprite(Vec2(300, 100))->setColor(Color3B{255, 0, 0});
    addSprite(Vec2(400, 100))->setOpacity(128);
    // Scaled 2 x 3, the 40 x 20 picture is 80 x 60 points. About its centre at (500, 900) it
    // covers x 460 to 540 and y 870 to 930, which puts the probe at x 455 just outside.
    engine::Sprite* big = addSprite(Vec2(500, 900), Vec2(0.5f, 0.5f));
    big->setScale(2, 3);
    const Image img = frame();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 1136);

    // The two probes at 119 and 120 stand on either side of the seam between the colours: texture
    // column 19 is still red and column 20 already green, so a shift by one pixel shows. Tints
    // multiply: white times red is red, while blue times red leaves black. Opacity 128 over the
    // black clear colour turns white into 128.
    struct Probe {
        Vec2 p;
        Color4B want;
        const char* what;
    } probes[] = {
        {{105, 115}, {255, 0, 0, 255}, "plain: red top-left (y up)"},
        {{135, 115}, {0, 255, 0, 255}, "plain: green top-right"},
        {{105, 105}, {0, 0, 255, 255}, "plain: blue bottom-left"},
        {{135, 105}, {255, 255, 255, 255}, "plain: white bottom-right"},
        {{119, 115}, {255, 0, 0, 255}, "plain: texture column 19 on pixel column 119"},
        {{120, 115}, {0, 255, 0, 255}, "plain: texture column 20 on pixel column 120"},
        {{99, 105}, {0, 0, 0, 255}, "left of the plain sprite: clear colour"},
        {{140, 105}, {0, 0, 0, 255}, "right of the plain sprite: clear colour"},
        {{105, 125}, {0, 0, 0, 255}, "above the plain sprite: clear colour"},
        {{205, 115}, {0, 255, 0, 255}, "flipped: green now top-left"},
        {{235, 105}, {0, 0, 255, 255}, "flipped: blue now bottom-right"},
        {{335, 105}, {255, 0, 0, 255}, "tinted red: white becomes red"},
        {{305, 105}, {0, 0, 0, 255}, "tinted red: blue becomes black"},
        {{435, 105}, {128, 128, 128, 255}, "half opacity: white over black"},
        {{465, 925}, {255, 0, 0, 255}, "scaled 2 x 3 about its centre: red top-left"},
        {{535, 875}, {255, 255, 255, 255}, "scaled: white bottom-right"},
        {{455, 900}, {0, 0, 0, 255}, "scaled: left of its 80 points"},
    };
    for (const Probe& pr : probes) expectNear(at(img, pr.p), pr.want, 3, pr.what);
}

TEST_F(RenderTest, HalfFadedColourLayerBlendsOverWhatIsBelow) {
    // This layer covers only the lower half of the 1136 points, and the second one, made without a
    // size, the whole frame. White under black at 128 of 255 keeps 255 - 128 = 127; the black
    // upper half stays black.
    scene_->addChild(engine::LayerColor::create(Color4B{255, 255, 255, 255}, 640, 568));
    scene_->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 128}));
    const Image img = frame();
    expectNear(at(img, Vec2(320, 200)), Color4B{127, 127, 127, 255}, 2, "white under half black");
    expectNear(at(img, Vec2(320, 900)), Color4B{0, 0, 0, 255}, 1, "black under half black");
}

TEST_F(RenderTest, FadeShowsTheOutgoingThenTheIncomingSceneUnderItsColour) {
    scene_->addChild(engine::LayerColor::create(Color4B{255, 255, 255, 255}));
    // The outgoing scene is shown once before the fade, so that the fade's first tick is the first
    // entry below and not part of this frame.
    frame();
    engine::Scene* next = engine::Scene::create();
    next->addChild(engine::LayerColor::create(Color4B{0, 0, 255, 255}));
    h_.director().replaceScene(engine::TransitionFade::create(1.0f, next));
    // The fade's first frame already counts one tick of its second.
    struct Probe {
        unsigned frames;  // run before looking
        Color4B want;
        const char* what;
    } probes[] = {
        {1, {246, 246, 246, 255}, "first frame: the outgoing scene, barely darkened"},
        {14, {128, 128, 128, 255}, "a quarter in: the outgoing scene half under black"},
        {15, {0, 0, 0, 255}, "half way: all black"},
        {15, {0, 0, 128, 255}, "three quarters: the incoming scene half under black"},
        {15, {0, 0, 255, 255}, "over: the incoming scene alone"},
    };
    for (const Probe& p : probes) {
        // The call to frame() runs the last of the step's frames itself, hence one less here.
        h_.advanceFrames(p.frames - 1);
        const Image img = frame();
        expectNear(at(img, Vec2(320, 568)), p.want, 6, p.what);
        expectNear(at(img, Vec2(5, 5)), p.want, 6, p.what);
    }

    // A white fade.
    engine::Scene* white = engine::Scene::create();
    // The incoming scene is black and the outgoing one blue, so white in the middle of the frame
    // can only come from the fade's own colour. 29 frames and the one in frame() reach half way.
    white->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 255}));
    h_.director().replaceScene(engine::TransitionFade::create(1.0f, white, Color3B{255, 255, 255}));
    h_.advanceFrames(29);
    const Image halfWhite = frame();
    expectNear(at(halfWhite, Vec2(320, 568)), Color4B{255, 255, 255, 255}, 6, "half way through a white fade");
}

// --- drawing work ---------------------------------------------------------------------

// The benchmarks' yardstick: the frame recorded from the engine's quads and
// drawn straight with SDL calls shows the same picture, mirrors and turns
// included.
TEST_F(RenderTest, RawSdlDrawingOfTheRecordedQuadsShowsTheEngineFrame) {
    addSprite(Vec2(100, 100));
    addSprite(Vec2(200, 100))->setFlippedX(true);
    addSprite(Vec2(300, 100))->setColor(Color3B{255, 128, 0});
    addSprite(Vec2(400, 100))->setOpacity(128);
    addSprite(Vec2(150, 300), Vec2(0.5f, 0.5f))->setScaleX(-1);
    addSprite(Vec2(300, 300), Vec2(0.5f, 0.5f))->setRotation(90);
    engine::Sprite* turnedBack = addSprite(Vec2(450, 300), Vec2(0.5f, 0.5f));
    turnedBack->setRotation(-90);
    turnedBack->setFlippedX(true);
    engine::Sprite* big = addSprite(Vec2(300, 700), Vec2(0.5f, 0.5f));
    big->setScale(2, 3);
    big->setRotation(180);
    scene_->addChild(engine::LayerColor::create(Color4B{0, 0, 255, 96}, 640, 200));
    // This has to be read before the raw drawing below, which goes into the same offscreen
    // renderer and replaces the picture.
    const Image engineFrame = frame();

    engine::RawFrameRecorder recorder;
    // The recorder stands in for a renderer and keeps the quads. No tick passes since the frame
    // above, so it sees the same scene.
    h_.director().drawScene(recorder);
    ASSERT_EQ(recorder.sprites().size(), 9u);
    // Seven sprites of 40 x 20 are 800 points each, the one scaled 2 x 3 is six times that, and
    // the layer adds 640 x 200. Turns and mirrors leave the area as it is.
    EXPECT_NEAR(recorder.area(), 7 * 800.0 + 6 * 800.0 + 640 * 200.0, 1.0);
    engine::drawRawFrame(offscreen_.renderer(), recorder.sprites(), Color4B{0, 0, 0, 255});
    Image raw;
    ASSERT_TRUE(offscreen_.renderer().readPixels(raw));
    ASSERT_EQ(raw.rgba.size(), engineFrame.rgba.size());
    std::vector<Vec2> off;
    for (int y = 0; y < raw.height; ++y)
        for (int x = 0; x < raw.width; ++x) {
            // The row is turned into a design point because at() takes one; at() turns it back, so
            // both colours come from column x and row y.
            const Vec2 p(float(x), float(raw.height - 1 - y));
            const Color4B a = at(engineFrame, p), b = at(raw, p);
            if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) off.push_back(p);
        }
    // Nearest-texel sampling may split a colour seam of a mirrored or turned
    // sprite on the other pixel: at most one line each way per sprite. A
    // wrong turn or mirror puts whole quarters in the wrong place.
    auto near = [](const engine::Rect& r, Vec2 p) {
        // A recorded rectangle is the sprite before its turn. A square about the centre, reaching
        // half the longer side and one pixel more, holds it both upright and turned by a quarter:
        // 21 points each way for 40 x 20, which also takes in the 20 x 40 shape.
        const float cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
        const float m = std::max(r.size.width, r.size.height) / 2 + 1;
        return std::fabs(p.x - cx) <= m && std::fabs(p.y - cy) <= m;
    };
    for (std::size_t i = 0; i < recorder.sprites().size(); ++i) {
        const engine::Rect& r = recorder.sprites()[i].rect;
        const auto inside = std::count_if(off.begin(), off.end(), [&](Vec2 p) { return near(r, p); });
        // For a 40 x 20 sprite this allows 60 pixels, one line across and one down. A mirror or
        // turn gone wrong would put hundreds off.
        EXPECT_LE(inside, r.size.width + r.size.height) << "sprite " << i << " at " << r.origin.x << ", " << r.origin.y;
    }
    // The counts above look only near the sprites, so this loop catches pixels that differ
    // anywhere else in the frame.
    for (const Vec2& p : off)
        EXPECT_TRUE(std::any_of(recorder.sprites().begin(), recorder.sprites().end(),
                                [&](const engine::RawSprite& s) { return near(s.rect, p); }))
            << "pixel " << p.x << ", " << p.y << " is off away from every sprite";
}

TEST_F(RenderTest, QuadsOfOneTextureGoOutInOneCallAndUploadOnce) {
    engine::Texture* shared = quadrantTexture();
    for (int i = 0; i < 300; ++i) {
        engine::Sprite* s = engine::Sprite::createWithTexture(shared);
        // Fifteen to a row, twenty rows. `i / 15 * 50` is whole-number arithmetic and gives 0, 50,
        // 100 and so on, with the same height for all sprites of a row.
        s->setPosition(float(20 + i % 15 * 40), float(20 + i / 15 * 50));
        scene_->addChild(s);
    }
    // The layer has no picture, so it cannot join the sprites' batch and makes up the second of
    // the two calls expected below.
    scene_->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 64}));
    frame();
    EXPECT_EQ(offscreen_.renderer().geometryCalls(), 2u) << "one batch of sprites, one solid quad";
    EXPECT_EQ(offscreen_.renderer().uploads(), 1u);
    frame();
    frame();
    EXPECT_EQ(offscreen_.renderer().uploads(), 1u) << "a texture is uploaded once, not per frame";

    // New pixels (a new generation) are uploaded again, once.
    Image img = shared->image();
    // Only the colours go to 0 and alpha stays 255. Clearing alpha as well would make the sprites
    // vanish, and the black seen at the end would prove nothing about the new pixels.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 0;
    shared->replaceImage(img);
    const Image after = frame();
    EXPECT_EQ(offscreen_.renderer().uploads(), 2u);
    expectNear(at(after, Vec2(25, 25)), Color4B{0, 0, 0, 255}, 2, "the new, black pixels show");
}

TEST_F(RenderTest, AlternatingTexturesBreakTheBatch) {
    // Two textures with equal pixels are still two textures. Quads are drawn in scene order and
    // not sorted by texture, so a, b, a, b, a, b makes six calls where one texture would need a
    // single one.
    engine::Texture* a = quadrantTexture();
    engine::Texture* b = quadrantTexture();
    for (int i = 0; i < 6; ++i) {
        engine::Sprite* s = engine::Sprite::createWithTexture(i % 2 ? b : a);
        s->setPosition(float(50 * i), 50);
        scene_->addChild(s);
    }
    frame();
    EXPECT_EQ(offscreen_.renderer().geometryCalls(), 6u);
}

TEST_F(RenderTest, TextureOutlivingItsRendererIsDrawnAgainByTheNextOne) {
    // The reference kept here makes sure that the texture outlives the first renderer whatever the
    // sprite does.
    engine::RefPtr<engine::Texture> kept(quadrantTexture());
    engine::Sprite* s = engine::Sprite::createWithTexture(kept.get());
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 10);
    scene_->addChild(s);
    {
        engine::OffscreenRenderer first;
        h_.director().setRenderer(&first.renderer());
        h_.advanceFrames(1);
        Image drawn;
        EXPECT_TRUE(first.renderer().readPixels(drawn));  // headless, a frame is drawn when read
        EXPECT_EQ(first.renderer().uploads(), 1u);
        // The director gets its usual renderer back while `first` still exists; a line later it
        // would hold a pointer to a destroyed one.
        h_.director().setRenderer(&offscreen_.renderer());
    }  // its SDL textures are gone; the engine texture still holds their data
    const Image img = frame();
    // This renderer has not drawn the texture before, so it has to upload it itself once: the
    // upload made by the first one is of no use to it.
    EXPECT_EQ(offscreen_.renderer().uploads(), 1u);
    expectNear(at(img, Vec2(15, 25)), Color4B{255, 0, 0, 255}, 3, "drawn by the second renderer");
}

// A picture from a file lets its pixels go once uploaded (its size stays);
// they are decoded again only when asked for, by code or by a renderer that
// never had them.
TEST_F(RenderTest, PictureFromAFileDropsItsPixelsOnceUploadedAndDecodesThemAgainWhenAsked) {
    // Passes each request on to the real decoder and counts it, so the test can tell pixels that
    // were kept from pixels that were read again.
    struct Counting : engine::ImageDecoder {
        bool decode(const std::string& path, Image& out) override {
            ++calls;
            return sdl.decode(path, out);
        }
        int calls = 0;
        engine::SdlImageDecoder sdl;
    };
    auto counting = std::make_shared<Counting>();
    engine::TextureCache::instance().setDecoder(counting);
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("lumbrava_pixels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Image want = quadrantTexture()->image();
    ASSERT_TRUE(engine::savePng(want, (dir / "quadrants.png").string()));
    engine::FileUtils& files = engine::FileUtils::instance();
    // The asset root and the cache's decoder belong to the whole process. Both are put back at the
    // end, or later tests would look for their pictures in a folder that is gone and go on using
    // the counting decoder.
    const std::string root = files.assetRoot();
    files.setAssetRoot(dir.string());

    engine::Sprite* s = engine::Sprite::create("quadrants.png");
    ASSERT_NE(s, nullptr);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 10);
    scene_->addChild(s);
    expectNear(at(frame(), Vec2(15, 25)), Color4B{255, 0, 0, 255}, 3, "drawn from the file");
    EXPECT_EQ(counting->calls, 1) << "the upload decodes nothing more";
    // The size is asked before the pixels, and the count of 2 after the next lines shows that it
    // needs no decoding: the only new decode is the one made for image().
    EXPECT_EQ(s->getTexture()->pixelWidth(), 40);
    EXPECT_EQ(s->getTexture()->pixelHeight(), 20);
    EXPECT_EQ(s->getTexture()->image().rgba, want.rgba);
    EXPECT_EQ(counting->calls, 2) << "decoded again when asked for";
    {
        engine::OffscreenRenderer second;
        h_.director().setRenderer(&second.renderer());
        h_.advanceFrames(1);
        Image img;
        EXPECT_TRUE(second.renderer().readPixels(img));
        expectNear(at(img, Vec2(15, 25)), Color4B{255, 0, 0, 255}, 3, "drawn by a second renderer");
        h_.director().setRenderer(&offscreen_.renderer());
    }
    // The pixels decoded for image() above were still there when the second renderer uploaded
    // them, so it needed no third decoding.
    EXPECT_EQ(counting->calls, 2);

    files.setAssetRoot(root);
    engine::installSdlImageDecoder();
    fs::remove_all(dir);
}

// --- drawing only what changed ----------------------------------------------------------

// Headless, frames are built and compared every frame but drawn only when
// their pixels are read; what is read is exactly what a renderer drawing
// every frame shows.
TEST_F(RenderTest, HeadlessFramesAreDrawnOnlyWhenReadAndShowWhatEveryFrameDrawingShows) {
    // This renderer draws whatever it is given at once and serves as the yardstick: it spares
    // nothing, so its picture is what each frame has to look like.
    engine::OffscreenRenderer everyFrame(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    engine::Sprite* moving = addSprite(Vec2(20, 40));
    moving->runAction(engine::MoveBy::create(1.0f, Vec2(300, 500)));
    engine::Sprite* fading = addSprite(Vec2(400, 700));
    fading->runAction(engine::FadeOut::create(0.5f));
    engine::Label* label = engine::Label::createWithSystemFont("0", "Verdana-Bold", 30);
    label->setPosition(320, 1000);
    scene_->addChild(label);
    engine::SdlRenderer& r = offscreen_.renderer();
    const std::uint64_t before = r.rasterised();
    // The reads fall on frames 1, 2, 22, 67, 68, 98 and 99. The fade is over after 30 frames and
    // the move after 60; later only the label changes, once in ten frames. So frame 68 equals 67
    // and 99 equals 98, the two steps marked as unchanged.
    struct Step {
        unsigned frames;  // run, then read
        bool changed;     // since the last read
    } steps[] = {{1, true}, {1, true}, {20, true}, {45, true}, {1, false}, {30, true}, {1, false}};
    std::uint64_t reads = 0;
    for (const Step& s : steps) {
        for (unsigned i = 0; i < s.frames; ++i) {
            h_.advanceFrames(1);
            // This runs after the frame is built, so a new number shows one frame later. No read
            // falls on a multiple of ten; there the label would already differ from the frame just
            // built, and the yardstick drawn below would show another number.
            label->setString(std::to_string(h_.frame() / 10));
        }
        EXPECT_EQ(r.rasterised(), before + reads) << "nothing is drawn before it is read";
        EXPECT_GT(r.commandCount(), 0u) << "the frame is built all the same";
        Image got, want;
        ASSERT_TRUE(r.readPixels(got));
        // A read of an unchanged frame hands out the picture drawn before, so only the steps
        // marked as changed add to the number of drawings.
        reads += s.changed;
        EXPECT_EQ(r.rasterised(), before + reads) << "read at frame " << h_.frame();
        h_.director().drawScene(everyFrame.renderer());
        ASSERT_TRUE(everyFrame.renderer().readPixels(want));
        EXPECT_TRUE(got.rgba == want.rgba) << "frame " << h_.frame();
    }
}

// In a window an unchanged frame is neither drawn nor presented; an exposed
// or resized window is presented again without drawing. Each change below
// alone makes the frame differ.
TEST_F(RenderTest, AFrameIsDrawnAndPresentedOnlyWhenItsCommandsChange) {
    engine::OffscreenRenderer window(640, 1136, 64, 114, engine::SdlRenderer::Rasterise::OnChange);
    engine::SdlRenderer& r = window.renderer();
    h_.director().setRenderer(&r);
    engine::Sprite* a = addSprite(Vec2(100, 100));
    engine::Sprite* b = addSprite(Vec2(300, 300));
    engine::LayerColor* veil = engine::LayerColor::create(Color4B{0, 0, 0, 0});
    scene_->addChild(veil);
    h_.advanceFrames(1);
    EXPECT_TRUE(r.present());
    std::uint64_t drawn = r.rasterised();

    // The changes pile up: each entry starts from what the ones before it left. What counts is the
    // list of drawing commands and not the look of the result, so the swapped order of two sprites
    // that do not overlap, and another texture with equal pixels, both count as a difference.
    struct Change {
        const char* what;
        std::function<void()> make;
        bool differs;
    } changes[] = {
        {"nothing", [] {}, false},
        {"the same position again", [&] { a->setPosition(100, 100); }, false},
        {"half a point", [&] { a->setPosition(100.5f, 100); }, true},
        {"a tint", [&] { b->setColor(Color3B{255, 0, 0}); }, true},
        {"opacity", [&] { b->setOpacity(200); }, true},
        {"a mirror", [&] { a->setFlippedX(true); }, true},
        {"the order", [&] { b->setLocalZOrder(-1); }, true},
        {"the veil shows", [&] { veil->setOpacity(10); }, true},
        {"new pixels, same texture", [&] {
             Image img = a->getTexture()->image();
             // Flips the red of a single texel, the smallest change of pixels that has to be
             // noticed although the texture object stays the same.
             img.rgba[0] ^= 0xff;
             a->getTexture()->replaceImage(img);
         }, true},
        {"another texture of the same pixels", [&] { a->setTexture(quadrantTexture()); }, true},
        {"hidden", [&] { b->setVisible(false); }, true},
    };
    for (const Change& c : changes) {
        c.make();
        h_.advanceFrames(1);
        drawn += c.differs;
        // Drawing and presenting are checked apart: an unchanged frame must leave the count where
        // it was, and present() must say that nothing was shown.
        EXPECT_EQ(r.rasterised(), drawn) << c.what;
        EXPECT_EQ(r.present(), c.differs) << c.what;
    }
    r.repaint();  // exposed or resized
    EXPECT_TRUE(r.present());
    // One repaint() asks for one presentation. The second call finds nothing left to show.
    EXPECT_FALSE(r.present());
    EXPECT_EQ(r.rasterised(), drawn) << "shown again without drawing";
    h_.director().setRenderer(&offscreen_.renderer());
}

// On a GPU a picture drawn one texel to one pixel and moved by less than it
// can tell draws the same pixels, those of the whole pixel whose centre its
// corner reaches (a centre on the corner counts): such frames are not drawn
// again, and the frames drawn show the picture on that pixel. Turned or
// scaled, every move counts. (Drawn here by the software renderer with the
// GPU's rule.)
TEST_F(RenderTest, APictureMovedByLessThanAPixelIsNotDrawnAgain) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    // Switches on the rule that places an unscaled picture on whole pixels. The test above leaves
    // it off, and there half a point makes a difference.
    window.renderer().setSnap(engine::SdlRenderer::Snap::PixelCentres);
    engine::OffscreenRenderer everyFrame(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    engine::Sprite* s = addSprite(Vec2(-3, 40));
    engine::Sprite* big = addSprite(Vec2(300, 300));
    big->setScale(2);
    h_.director().setRenderer(&window.renderer());
    struct Case {
        const char* what;
        engine::Sprite* moved;
        float dx, dy;
        int frames;
        bool everyMove;  // drawn on every frame (else: when the pixel it lands on changes)
    } cases[] = {
        {"a quarter of a pixel a frame, across and down: every other corner on a centre", s, 0.25f, -0.25f, 40, false},
        {"a twentieth of a pixel a frame, across and up", s, 0.05f, 0.05f, 120, false},
        {"a third of a pixel a frame, back", s, -1.0f / 3, -1.0f / 3, 30, false},
        {"scaled: every move", big, 0.05f, 0, 20, true},
    };
    // The pixel whose centre the top-left corner reaches first.
    auto pixel = [](Vec2 p) {
        // Pixel k has its centre at k + 0.5, so the first centre at or past x is ceil(x - 0.5). A
        // corner at -2.5 lies on the centre of pixel -3 and still belongs to it, while -2.25 goes
        // to pixel -2. The height is measured from the top of the frame to the picture's upper
        // edge, 20 points above its position.
        return std::make_pair(std::ceil(p.x - 0.5f), std::ceil(1136 - (p.y + 20) - 0.5f));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Draws whatever the previous case left over, so that only this case's moves are counted.
        h_.advanceFrames(1);
        const std::uint64_t before = window.renderer().rasterised();
        int crossings = 0;
        for (int i = 0; i < c.frames; ++i) {
            const auto was = pixel(c.moved->getPosition());
            c.moved->setPosition(c.moved->getPosition() + Vec2(c.dx, c.dy));
            const auto now = pixel(c.moved->getPosition());
            // A step that enters a new pixel across and down at once counts once, as it costs one
            // drawing. At a quarter of a pixel a frame both ways this happens at steps 3, 7, 11
            // and so on, 10 times in 40 frames.
            crossings += now != was;
            h_.advanceFrames(1);
            if (c.everyMove) continue;
            // What the picture on that whole pixel looks like.
            const Vec2 at = c.moved->getPosition();
            // The sprite is put on its whole pixel for the yardstick alone; the second value turns
            // pixel()'s row back into a height, so row 1076 gives 40. It then returns to its true
            // position before the next tick, or the window would see a move that the case does not
            // make.
            c.moved->setPosition(now.first, 1136 - 20 - now.second);
            h_.director().drawScene(everyFrame.renderer());
            c.moved->setPosition(at);
            Image got, want;
            ASSERT_TRUE(window.renderer().readPixels(got));
            ASSERT_TRUE(everyFrame.renderer().readPixels(want));
            ASSERT_TRUE(got.rgba == want.rgba) << "frame " << i;
        }
        EXPECT_EQ(window.renderer().rasterised() - before, std::uint64_t(c.everyMove ? c.frames : crossings));
        if (!c.everyMove) {
            // Makes sure that the case saves something: with a new pixel on most frames, the
            // equality above could hold without any frame being spared.
            EXPECT_LT(crossings, c.frames / 2);
        }
    }
    h_.director().setRenderer(&offscreen_.renderer());
}

// A frame that differs from the last in a few quads is drawn again only
// where they were and are: the same pixels as drawing it whole, with what
// lies under and over the moved ones.
TEST_F(RenderTest, AFrameChangedInAFewQuadsIsDrawnAgainOnlyThereWithTheSamePixels) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    // Partial redraw is off unless asked for here. The yardstick does without it and draws the
    // whole frame each time.
    window.renderer().setPartialRedraw(true);
    engine::OffscreenRenderer everyFrame(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    scene_->addChild(engine::LayerColor::create(Color4B{40, 90, 200, 255}));
    engine::Sprite* under = addSprite(Vec2(90, 90));
    engine::Sprite* moving = addSprite(Vec2(100, 100));
    engine::Sprite* over = addSprite(Vec2(110, 105));
    // The sprite that moves lies between an opaque one and a half-faded one, all under a veil.
    // Redrawing its old and new place has to bring back all of these layers, in order and each
    // blended just once, or the pixels come out different.
    over->setOpacity(128);
    engine::LayerColor* veil = engine::LayerColor::create(Color4B{0, 0, 0, 60}, 640, 300);
    scene_->addChild(veil);
    addSprite(Vec2(400, 900));  // far away: never drawn again
    (void)under;
    h_.director().setRenderer(&window.renderer());
    h_.advanceFrames(1);
    const std::uint64_t before = window.renderer().partialRedraws();
    for (int i = 0; i < 40; ++i) {
        // The height goes +2, -1, -1 and so ends where it began after three steps, while x grows
        // by 3 each time. The sprite thus leaves the others behind and uncovers parts they share.
        moving->setPosition(moving->getPosition() + Vec2(3, i % 3 == 0 ? 2 : -1));
        // From here on two frames change a second quad as well: at 20 the sprite above, at 30 the
        // veil, whose 640 x 300 points must still count as a part of the frame.
        if (i == 20) over->setColor(Color3B{255, 0, 0});
        if (i == 30) veil->setOpacity(90);
        h_.advanceFrames(1);
        ASSERT_TRUE(sameAsDrawnAfresh(window, everyFrame)) << "frame " << i;
    }
    // None of the 40 frames may fall back to drawing the whole picture, even though the pixels
    // would be right.
    EXPECT_EQ(window.renderer().partialRedraws() - before, 40u);
    h_.director().setRenderer(&offscreen_.renderer());
}

// A window-sized picture that is transparent but for a small patch (the
// title's figures, strips and the like), drawn in a window on a GPU: moved,
// only round the patch is drawn again, with the same pixels, mirrored or
// not; a wholly transparent one draws nothing at all.
TEST_F(RenderTest, AMostlyTransparentPictureIsDrawnOnlyWhereItShows) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    window.renderer().setSnap(engine::SdlRenderer::Snap::PixelCentres);
    window.renderer().setPartialRedraw(true);
    engine::OffscreenRenderer everyFrame(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    auto sheet = [](const char* name, bool patch) {
        Image img{640, 1136, std::vector<std::uint8_t>(640 * 1136 * 4, 0)};
        const Image q = quadrantTexture()->image();
        // With `patch` false the loop does not run and the picture stays wholly transparent.
        // Otherwise the 40 x 20 picture goes into rows 700 to 719, columns 300 to 339. Mirrored in
        // a width of 640 these columns become 339 to 300, the same ones.
        for (int y = 0; patch && y < q.height; ++y)
            std::copy_n(&q.rgba[std::size_t(y * q.width) * 4], q.width * 4,
                        &img.rgba[(std::size_t(700 + y) * 640 + 300) * 4]);
        return engine::Texture::createFromImage(name, std::move(img));
    };
    scene_->addChild(engine::LayerColor::create(Color4B{40, 90, 200, 255}));
    engine::Sprite* plain = engine::Sprite::createWithTexture(sheet("test:sheet", true));
    engine::Sprite* mirrored = engine::Sprite::createWithTexture(sheet("test:sheet2", true));
    mirrored->setFlippedX(true);
    engine::Sprite* empty = engine::Sprite::createWithTexture(sheet("test:empty", false));
    for (engine::Sprite* s : {plain, mirrored, empty}) {
        s->setAnchorPoint(Vec2(0, 0));
        scene_->addChild(s);
    }
    // Unmoved, both patches would lie on the same pixels, at heights 416 to 436. 300 points lower,
    // the mirrored one stands clear of the other, so each case changes one patch only.
    mirrored->setPosition(0, -300);
    h_.director().setRenderer(&window.renderer());
    h_.advanceFrames(1);
    struct Case {
        const char* what;
        engine::Sprite* moved;
        bool drawnAgain;
    } cases[] = {{"the patch", plain, true}, {"the mirrored patch", mirrored, true}, {"nothing", empty, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t drawn = window.renderer().rasterised(), partly = window.renderer().partialRedraws();
        for (int i = 0; i < 6; ++i) {
            c.moved->setPosition(c.moved->getPosition() + Vec2(i % 2 ? -7 : 5, 3));
            h_.advanceFrames(1);
            ASSERT_TRUE(sameAsDrawnAfresh(window, everyFrame)) << "frame " << i;
        }
        // Six moves, six partial drawings for a patch that shows. The empty picture moves just as
        // much but has no pixel to show, so neither count may change.
        const std::uint64_t n = c.drawnAgain ? 6 : 0;
        EXPECT_EQ(window.renderer().rasterised() - drawn, n);
        EXPECT_EQ(window.renderer().partialRedraws() - partly, n);
    }
    h_.director().setRenderer(&offscreen_.renderer());
}

// What an opaque picture covers wholly is not drawn at all, in the whole
// frame or in the part drawn again, nor what lies wholly outside the part
// drawn again: the same pixels, fewer draws. A picture with a see-through
// pixel, or faded, or not covering it all, hides nothing.
TEST_F(RenderTest, WhatAnOpaquePictureCoversIsNotDrawn) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    window.renderer().setPartialRedraw(true);
    engine::OffscreenRenderer everyFrame(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    auto sheet = [](const char* name, int w, int h, std::uint8_t alpha) {
        // Everything is 200 at first, then every alpha becomes 255, and last the alpha of the
        // single top-left texel is set. With 254 there, one texel in the whole picture decides
        // that it hides nothing.
        Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 200)};
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        img.rgba[3] = alpha;  // the top-left texel
        return engine::Texture::createFromImage(name, std::move(img));
    };
    addSprite(Vec2(10, 10));  // under everything
    engine::Sprite* cover = engine::Sprite::createWithTexture(sheet("test:cover", 640, 1136, 255));
    cover->setAnchorPoint(Vec2(0, 0));
    scene_->addChild(cover);
    engine::Sprite* moving = addSprite(Vec2(100, 100));
    engine::Sprite* patch = engine::Sprite::createWithTexture(sheet("test:patch", 200, 200, 255));
    patch->setAnchorPoint(Vec2(0, 0));
    patch->setPosition(50, 50);
    scene_->addChild(patch);
    addSprite(Vec2(120, 120));  // over the patch
    addSprite(Vec2(500, 1000));  // far off: drawn only with the whole frame
    h_.director().setRenderer(&window.renderer());
    // The changes add up from case to case. Each quad has a texture of its own, so calls equal
    // quads drawn. First the sprite under the cover is left out of six: 5. Then the moved sprite's
    // area lies wholly under the patch, leaving the patch and the sprite over it: 2. A faded patch
    // lets the cover and the moved sprite through: 4. With a see-through cover nothing is hidden:
    // 6.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::uint64_t calls;  // geometry calls of the frame drawn
    } cases[] = {
        {"the whole frame: from the cover on", [] {}, 5},
        {"in part, under the patch: from the patch on", [&] { moving->setPosition(101, 100); }, 2},
        {"the patch faded: from the cover on", [&] { patch->setOpacity(254); }, 4},
        {"the cover with a see-through texel", [&] { cover->setTexture(sheet("test:cover2", 640, 1136, 254)); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        h_.advanceFrames(1);
        EXPECT_TRUE(sameAsDrawnAfresh(window, everyFrame));
        EXPECT_EQ(window.renderer().geometryCalls(), c.calls);
    }
    h_.director().setRenderer(&offscreen_.renderer());
}

// A quad that changes wholly off the frame (the far copy of a drifting
// strip) draws nothing: the frame is neither drawn again nor presented.
TEST_F(RenderTest, AChangeWhollyOffTheFrameDrawsNothing) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    window.renderer().setPartialRedraw(true);
    // The frame is 640 wide, so a sprite that starts at 700 and moves to the right stays outside
    // it all through the loop.
    engine::Sprite* beyond = addSprite(Vec2(700, 100));
    engine::Sprite* shown = addSprite(Vec2(100, 100));
    h_.director().setRenderer(&window.renderer());
    h_.advanceFrames(1);
    const std::uint64_t drawn = window.renderer().rasterised();
    for (int i = 0; i < 5; ++i) {
        beyond->setPosition(beyond->getPosition() + Vec2(7, 3));
        h_.advanceFrames(1);
    }
    EXPECT_EQ(window.renderer().rasterised(), drawn);
    // The cross-check: a change inside the frame is drawn, so the count above did not stand still
    // merely because drawing had stopped.
    shown->setPosition(101, 100);
    h_.advanceFrames(1);
    EXPECT_EQ(window.renderer().rasterised(), drawn + 1);
    h_.director().setRenderer(&offscreen_.renderer());
}

// A texture freed and another made in its place (at the same address, as a
// rule) with other pixels: the frame differs.
TEST_F(RenderTest, ATextureMadeWhereAFreedOneWasIsNotTakenForIt) {
    engine::OffscreenRenderer window(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::OnChange);
    engine::SdlRenderer& r = window.renderer();
    h_.director().setRenderer(&r);
    engine::Sprite* s = engine::Sprite::create();
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 10);
    scene_->addChild(s);
    std::uint64_t drawn = r.rasterised();
    for (std::uint8_t shade : {0, 255, 60}) {
        Image img{40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 255)};
        // Red and green take the shade while blue and alpha stay 255, so the three pictures are
        // blue, white and a darker blue. Name and size are equal throughout; only the pixels tell
        // them apart.
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = shade;
        s->setTexture(engine::Texture::createFromImage("test:shade", std::move(img)));
        // Freeing the old texture makes room for the next one to be created at the same address,
        // where a renderer that knew textures by address alone would take it for the old one. The
        // second of the two frames is unchanged, so both together add one drawing.
        h_.advanceFrames(2);  // the old texture is freed after the first
        EXPECT_EQ(r.rasterised(), ++drawn);
        Image got;
        ASSERT_TRUE(r.readPixels(got));
        expectNear(at(got, Vec2(15, 15)), Color4B{shade, shade, 255, 255}, 1, "the new picture");
    }
    h_.director().setRenderer(&offscreen_.renderer());
}

// Headless, pixels replaced after a frame and before it is read: the frame
// shows the pixels it was built with, the next one the new ones.
TEST_F(RenderTest, AFrameNotYetReadKeepsThePixelsItWasBuiltWith) {
    engine::Sprite* s = addSprite(Vec2(10, 10));
    engine::Texture* t = s->getTexture();
    // Headless, this builds the frame without drawing it. The replacement below thus falls between
    // building and drawing, the moment this test is about.
    h_.advanceFrames(1);
    Image black = t->image();
    for (std::size_t i = 0; i < black.rgba.size(); i += 4) black.rgba[i] = black.rgba[i + 1] = black.rgba[i + 2] = 0;
    t->replaceImage(black);
    Image img;
    ASSERT_TRUE(offscreen_.renderer().readPixels(img));
    expectNear(at(img, Vec2(15, 25)), Color4B{255, 0, 0, 255}, 3, "the frame as it was built");
    expectNear(at(frame(), Vec2(15, 25)), Color4B{0, 0, 0, 255}, 3, "the next frame");
}

// An opaque picture at full opacity is copied, not blended, with the same
// pixels: its twin, with transparent pixels outside the part drawn, is
// blended.
TEST_F(RenderTest, OpaquePicturesAreCopiedWithThePixelsBlendingGives) {
    auto picture = [](bool opaque) {
        Image img = quadrantTexture()->image();
        img.height = 40;
        // The 20 new rows are filled with 200 and get full alpha in the next line, so the picture
        // is opaque as a whole. The twin differs in the alpha of row 39 only, and the drawing
        // below uses rows 0 to 19, so the two show the same pixels.
        img.rgba.resize(40 * 40 * 4, 200);
        for (std::size_t i = 40 * 20 * 4 + 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
        if (!opaque)
            for (int x = 0; x < 40; ++x) img.rgba[std::size_t(39 * 40 + x) * 4 + 3] = 0;
        return engine::Texture::createFromImage(opaque ? "test:opaque" : "test:twin", std::move(img));
    };
    engine::RefPtr<engine::Texture> opaque(picture(true)), twin(picture(false));
    EXPECT_TRUE(opaque->opaque());
    EXPECT_FALSE(twin->opaque());
    // The upper half, 40 x 20: upright and scaled, turned, mirrored, tinted, faded.
    auto turned = [](Vec2 c, float w, float h, float degrees) {
        // Turns the corners about the centre c, counterclockwise since y runs up. They go
        // bottom-left, bottom-right, top-right, top-left, the order kept for every quad here.
        const float a = degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
        engine::Quad q;
        const Vec2 corner[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        for (int i = 0; i < 4; ++i)
            q.corners[i] = Vec2(c.x + corner[i].x * cs - corner[i].y * sn, c.y + corner[i].x * sn + corner[i].y * cs);
        return q;
    };
    struct Look {
        engine::Quad quad;
        Color4B tint;
        bool flip;
    } looks[] = {
        {turned({120, 110}, 40, 20, 0), {255, 255, 255, 255}, false},
        {turned({300, 130}, 100, 30, 0), {255, 255, 255, 255}, true},
        {turned({500, 200}, 40, 20, 0), {255, 128, 0, 255}, false},
        {turned({200, 500}, 120, 60, 30), {255, 255, 255, 255}, false},
        {turned({450, 600}, 80, 40, 90), {0, 200, 255, 255}, true},
        {turned({320, 900}, 160, 40, 0), {255, 255, 255, 128}, false},
    };
    engine::SdlRenderer& r = offscreen_.renderer();
    Image frames[2];
    for (int k = 0; k < 2; ++k) {
        r.beginFrame(Color4B{30, 60, 90, 255});
        // The quads go to the renderer directly, without director or scene, so the two frames
        // differ in nothing but the texture.
        for (const Look& l : looks)
            r.drawTexture(k ? twin.get() : opaque.get(), engine::PixelRect{0, 0, 40, 20}, l.quad, l.tint, l.flip);
        r.endFrame();
        ASSERT_TRUE(r.readPixels(frames[k]));
    }
    EXPECT_TRUE(frames[0].rgba == frames[1].rgba);
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    // Equal pixels alone would not show that two ways of drawing were used, so the blend mode that
    // SDL holds for each texture is asked as well.
    SDL_GetTextureBlendMode(r.uploaded(twin.get()), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    // The opaque one's last batch was at full opacity.
    r.beginFrame(Color4B{0, 0, 0, 255});
    // The last of the looks is half faded and needs blending even for an opaque picture, so the
    // opaque texture is drawn once more at full opacity before its mode is asked. Reading the
    // pixels comes first because a headless frame is not drawn until then.
    r.drawTexture(opaque.get(), engine::PixelRect{0, 0, 40, 20}, looks[0].quad, looks[0].tint, false);
    r.endFrame();
    ASSERT_TRUE(r.readPixels(frames[0]));
    SDL_GetTextureBlendMode(r.uploaded(opaque.get()), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
}

// --- text -----------------------------------------------------------------------------

std::size_t inkedPixels(const engine::Texture* t) {
    // Starts at byte 3, the alpha of the first pixel, and counts pixels more than half opaque, so
    // the faint edges of letters do not count as ink.
    std::size_t n = 0;
    for (std::size_t i = 3; i < t->image().rgba.size(); i += 4) n += t->image().rgba[i] > 128;
    return n;
}

TEST_F(RenderTest, TextMeasuresLinesWrapsAndHonoursTheGivenLineHeight) {
    engine::TextStyle style;
    style.kind = engine::TextStyle::Kind::System;
    style.font = "Verdana-Bold";
    style.size = 24;
    style.lineHeight = 38;
    // A width of 0 means no wrapping. An empty text still counts as one line and is as high as
    // one. The Japanese line has no spaces, so it can only fit within 100 by breaking between
    // characters.
    struct Case {
        const char* text;
        float maxLineWidth;
        std::size_t lines;
    } cases[] = {
        {"地下一階 123", 0, 1},
        {"一行目\n二行目\n三行目", 0, 3},
        {"", 0, 1},
        {"あいうえおかきくけこさしすせそ", 100, 4},  // no spaces: breaks between characters
        {"one two three four five six", 120, 3},
    };
    for (const Case& c : cases) {
        style.maxLineWidth = c.maxLineWidth;
        engine::SdlTextBackend::Layout l;
        ASSERT_TRUE(text_->layout(style, c.text, l)) << c.text;
        EXPECT_EQ(l.lines.size(), c.lines) << c.text;
        // The height comes from the line height that was set and not from the font: four lines of
        // 38 are 152, whatever the glyphs measure.
        EXPECT_FLOAT_EQ(text_->measure(style, c.text).height, 38.0f * float(c.lines)) << c.text;
        if (c.maxLineWidth > 0) {
            for (int w : l.widths) EXPECT_LE(w, int(c.maxLineWidth)) << c.text;
        }
    }
}

TEST_F(RenderTest, CjkTextAndDigitsHaveGlyphsInEveryFont) {
    // Every font path falls back to, or is, a font with Chinese, Japanese and
    // Latin digits: none of these may come out blank.
    for (auto kind : {engine::TextStyle::Kind::System, engine::TextStyle::Kind::TTF}) {
        engine::TextStyle style;
        style.kind = kind;
        style.font = kind == engine::TextStyle::Kind::TTF ? "fonts/FontopoNIHONGO.ttf" : "Verdana-Bold";
        style.size = 26;
        for (const char* text : {"地下", "階段", "123", "あア"}) {
            engine::RefPtr<engine::Texture> t(text_->render(style, text));
            ASSERT_TRUE(t) << text;
            // render() hands over a reference that the caller owns, and the RefPtr takes one of
            // its own. Giving up the first leaves the RefPtr as the only owner, so the picture is
            // freed at the end of each round.
            t->release();
            EXPECT_GT(inkedPixels(t.get()), 20u) << text << " in " << style.font;
        }
    }
}

TEST_F(RenderTest, UnreadableOrMissingFontFallsBackToTheSystemFontWithOneLogLine) {
    const std::string broken = ::testing::TempDir() + "e2e_not_a_font.ttf";
    { std::ofstream(broken) << "this is not a font"; }
    for (const std::string& font : {broken, std::string("fonts/none_such.ttf")}) {
        engine::LogCapture log;
        engine::TextStyle style;
        style.kind = engine::TextStyle::Kind::TTF;
        style.font = font;
        style.size = 24;
        for (int i = 0; i < 3; ++i) {
            engine::RefPtr<engine::Texture> t(text_->render(style, "地下 12"));
            ASSERT_TRUE(t) << font;
            t->release();
            EXPECT_GT(inkedPixels(t.get()), 20u) << font;
        }
        // Three renderings but one line: the renderer has to remember that this font failed, or a
        // label that changes often would fill the log. A new capture is made for each font, so
        // each one gets its own line.
        EXPECT_EQ(log.lines().size(), 1u) << font;
    }
}

TEST_F(RenderTest, LabelPicturesStayWithinTheirLimitWhateverTheTextAndStyle) {
    std::string longLine, manyLines;
    // At size 26 these 4000 characters would need roughly 100000 pixels in a row, many times the
    // limit of 2048.
    for (int i = 0; i < 4000; ++i) longLine += "\xe4\xb8\x80";  // 4000 wide characters on one line
    for (int i = 0; i < 4000; ++i) manyLines += "a\n";
    struct Case {
        const char* what;
        std::string text;
        void (*change)(engine::TextStyle&);
        bool cut;  // over the limit: one log line
    };
    // Values of 1e30 do not fit an int, and converting them gives no defined result, so they must
    // be limited while still floats. A value that is not a number fails every comparison and slips
    // past a plain "greater than the limit"; it needs handling of its own. The last member says
    // whether the picture had to be cut, which is logged.
    const Case cases[] = {
        {"plain", "地下 12", [](engine::TextStyle&) {}, false},
        {"a long line", longLine, [](engine::TextStyle&) {}, true},
        {"many lines", manyLines, [](engine::TextStyle&) {}, true},
        {"a long line wrapped", longLine, [](engine::TextStyle& s) { s.maxLineWidth = 600; }, true},
        {"huge line height", "a\nb", [](engine::TextStyle& s) { s.lineHeight = 1e30f; }, true},
        {"line height not a number", "a\nb", [](engine::TextStyle& s) { s.lineHeight = std::nanf(""); }, false},
        {"huge box", "a", [](engine::TextStyle& s) { s.dimensions = engine::Size(1e30f, 1e30f); }, true},
        {"box not a number", "a", [](engine::TextStyle& s) { s.dimensions = engine::Size(std::nanf(""), -5); }, false},
        {"wrap not a number", "a b c", [](engine::TextStyle& s) { s.maxLineWidth = std::nanf(""); }, false},
        {"huge wrap", "a b c", [](engine::TextStyle& s) { s.maxLineWidth = 1e30f; }, false},
        {"huge size", "a", [](engine::TextStyle& s) { s.size = 1e30f; }, false},
        {"size not a number", "a", [](engine::TextStyle& s) { s.size = std::nanf(""); }, false},
        {"huge shadow", "a", [](engine::TextStyle& s) {
             s.shadow = true;
             s.shadowOffset = Vec2(1e30f, -1e30f);
         }, false},
        {"shadow not a number", "a", [](engine::TextStyle& s) {
             s.shadow = true;
             s.shadowOffset = Vec2(std::nanf(""), std::nanf(""));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::TextStyle style;
        style.kind = engine::TextStyle::Kind::TTF;
        style.font = "fonts/FontopoNIHONGO.ttf";
        style.size = 26;
        c.change(style);
        engine::LogCapture log;
        engine::RefPtr<engine::Texture> t(text_->render(style, c.text));
        ASSERT_TRUE(t);
        t->release();
        EXPECT_GT(t->pixelWidth(), 0);
        // The sides may exceed the limit by up to 64 pixels, so the bound checked here is a little
        // wider than the number in the log line.
        EXPECT_LE(t->pixelWidth(), engine::kLabelMaxSide + 64);
        EXPECT_LE(t->pixelHeight(), engine::kLabelMaxSide + 64);
        EXPECT_EQ(log.count("cut to 2048 pixels on a side, the limit"), c.cut ? 1u : 0u);
        const engine::Size size = text_->measure(style, c.text);
        // measure() is a separate way into the same style values, so it is tried as well: a width
        // that is not a number would spread into every position worked out from it.
        EXPECT_FALSE(std::isnan(size.width));
    }
}

TEST_F(RenderTest, LabelPictureIsRenderedOncePerChangeNotPerFrame) {
    engine::Label* l = engine::Label::createWithSystemFont("1", "Verdana-Bold", 20);
    l->setPosition(100, 100);
    scene_->addChild(l);
    frame();
    // The first picture is made by the first frame that shows the label. All later checks are
    // relative to this count.
    const auto after1 = text_->renderCount();
    EXPECT_EQ(after1, 1u);
    frame();
    frame();
    EXPECT_EQ(text_->renderCount(), after1);
    l->setString("2");
    frame();
    frame();
    EXPECT_EQ(text_->renderCount(), after1 + 1);
    // Fades and tints change the drawing colour, not the picture.
    for (int i = 0; i < 10; ++i) {
        // The loop runs from fully transparent to nearly opaque, with another colour each time, so
        // each of its ten frames is drawn differently while the picture of the letters stays the
        // same.
        l->setOpacity(std::uint8_t(25 * i));
        l->setColor(Color3B{255, std::uint8_t(20 * i), 0});
        frame();
    }
    EXPECT_EQ(text_->renderCount(), after1 + 1);
}

// --- reference pictures -------------------------------------------------------------

bool updating() {
    const char* v = std::getenv("LUMBRAVA_UPDATE_REFERENCES");
    // Unset, empty and "0" all mean no; any other value turns the rewriting on.
    return v && *v && std::string(v) != "0";
}

// Compares the frame with reference/NAME.png: every channel within `tol`,
// at most `budget` pixels off.
void compareWithReference(const Image& got, const std::string& name, int tol = 16, int budget = 64) {
    const std::string ref = std::string(LUMBRAVA_E2E_REFERENCES) + "/" + name + ".png";
    // When updating, the frame is saved and nothing is compared, so such a run says nothing about
    // whether the pictures were right before.
    if (updating()) {
        ASSERT_TRUE(engine::savePng(got, ref)) << ref;
        std::printf("updated reference %s\n", ref.c_str());
        return;
    }
    Image want;
    engine::SdlImageDecoder dec;
    ASSERT_TRUE(dec.decode(ref, want)) << "no reference picture " << ref
                                       << " (make it with LUMBRAVA_UPDATE_REFERENCES=1)";
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    int off = 0, worst = 0;
    for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
        int d = 0;
        // A pixel is judged by its worst channel and counts once, however many of its channels are
        // off.
        for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(got.rgba[i + k]) - int(want.rgba[i + k])));
        worst = std::max(worst, d);
        off += d > tol;
    }
    // 64 pixels of 727040 may be off, which leaves room for slightly different edges. Past that,
    // the frame is saved to the temporary folder so that it can be laid beside the reference.
    if (off > budget) {
        const std::string actual = ::testing::TempDir() + "e2e_" + name + "_actual.png";
        engine::savePng(got, actual);
        ADD_FAILURE() << name << ": " << off << " pixels differ by more than " << tol << " (worst " << worst
                      << "); this frame: " << actual;
    }
}

TEST_F(RenderTest, ReferenceSprites) {
    addSprite(Vec2(100, 100));
    addSprite(Vec2(200, 100))->setFlippedX(true);
    engine::Sprite* turned = addSprite(Vec2(320, 600), Vec2(0.5f, 0.5f));
    turned->setScale(4, 2);
    turned->setRotation(30);
    engine::Sprite* faint = addSprite(Vec2(400, 300));
    faint->setColor(Color3B{255, 200, 0});
    faint->setOpacity(160);
    compareWithReference(frame(), "sprites");
}

TEST_F(RenderTest, ReferenceHalfFadedLayer) {
    scene_->addChild(engine::LayerColor::create(Color4B{40, 90, 200, 255}));
    for (int i = 0; i < 5; ++i) addSprite(Vec2(60 + 100 * float(i), 500 + 30 * float(i)));
    // The layer ends at height 700, above the topmost sprite, which reaches 640. The picture thus
    // holds all sprites under the veil and a strip of plain background over it.
    scene_->addChild(engine::LayerColor::create(Color4B{0, 0, 0, 128}, 640, 700));
    compareWithReference(frame(), "faded_layer");
}

TEST_F(RenderTest, ReferenceCjkLabels) {
    engine::Label* sys = engine::Label::createWithSystemFont("地下一階 123", "Verdana-Bold", 40);
    sys->setPosition(320, 900);
    scene_->addChild(sys);
    engine::Label* ttf = engine::Label::createWithTTF("地下一階 123\n二行目", "fonts/FontopoNIHONGO.ttf", 26);
    ASSERT_NE(ttf, nullptr);
    ttf->setAnchorPoint(Vec2(0, 1));
    ttf->setLineHeight(38);
    ttf->enableShadow(Color4B{0, 0, 0, 255}, Vec2(2, -2));
    ttf->setPosition(40, 700);
    engine::LayerColor* under = engine::LayerColor::create(Color4B{90, 90, 140, 255}, 640, 300);
    under->setPosition(0, 550);  // behind the shadowed label
    // The layer is added after the first label, so the order of -1 is what puts it behind. It
    // gives the black shadow a lighter ground, as it would not show on the black clear colour.
    scene_->addChild(under, -1);
    scene_->addChild(ttf);
    engine::Label* tinted = engine::Label::createWithSystemFont("地下一階 123", "Verdana-Bold", 30,
                                                                engine::Size(400, 0), engine::TextHAlignment::Right);
    tinted->setColor(Color3B{255, 220, 0});
    tinted->setPosition(320, 400);
    scene_->addChild(tinted);
    compareWithReference(frame(), "cjk_labels");
}

// A bitmap-font label that colours its letters one by one, as the dialogue
// label does.
class StripedLabel : public engine::Label {
public:
    static StripedLabel* create(const std::string& fnt, const std::string& text) {
        auto* l = new StripedLabel();
        l->init();
        // The label is not yet in the autorelease pool here, so a font that cannot be loaded is
        // answered by deleting it directly. On success the pool takes over, and the caller has to
        // add the label to a scene to keep it.
        if (!l->setBMFontFilePath(fnt)) {
            delete l;
            return nullptr;
        }
        l->setString(text);
        l->autorelease();
        return l;
    }

protected:
    void updateColor() override {
        static const Color4B stripes[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 0}};
        std::size_t i = 0;
        // Letters take the colours in turn by their index. The fourth stripe has alpha 0, so its
        // letter must leave no trace even though its yellow is bright.
        for (Letter& l : mutableLetters()) l.color = stripes[i++ % 4];
    }
};

TEST_F(RenderTest, BitmapFontLettersKeepTheirOwnColours) {
    if (!engine::FileUtils::instance().isFileExist("font001.fnt")) GTEST_SKIP() << "no font001.fnt in the assets";
    // "\u5730" (a Chinese character) comes from the generated font's CJK glyphs.
    StripedLabel* l = StripedLabel::create("font001.fnt", "\u5730\u5730\u5730\u5730");
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(100, 500);
    scene_->addChild(l);
    const Image img = frame();
    const auto& letters = l->letters();
    ASSERT_EQ(letters.size(), 4u);
    const Color4B want[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(i);
        // The most inked pixel of the letter's box shows its colour (the
        // fourth is transparent: nothing over the black clear colour).
        const engine::Rect& r = letters[i].dst;
        // The search starts at -1, so even a wholly black box yields a pixel: that is the expected
        // answer for the transparent fourth letter.
        Color4B best{0, 0, 0, 255};
        int bestSum = -1;
        for (int y = int(r.minY()) + 1; y < int(r.maxY()) - 1; ++y)
            for (int x = int(r.minX()) + 1; x < int(r.maxX()) - 1; ++x) {
                // A letter's box is given relative to the label. With the anchor at (0, 0) and the
                // label at (100, 500), adding these two values gives the point in the frame.
                const Color4B c = at(img, Vec2(float(100 + x), float(500 + y)));
                if (c.r + c.g + c.b > bestSum) bestSum = c.r + c.g + c.b, best = c;
            }
        expectNear(best, want[i], 40, "letter colour");
    }
    EXPECT_EQ(offscreen_.renderer().geometryCalls(), 1u) << "letters of one page share one batch";
}

TEST_F(RenderTest, ReferenceBitmapFontLabel) {
    // The font is one of the generated assets. Where it is missing, the test is skipped rather
    // than failed, as nothing can be said about the drawing.
    if (!engine::FileUtils::instance().isFileExist("font001.fnt")) GTEST_SKIP() << "no font001.fnt in the assets";
    engine::Label* l = engine::Label::createWithBMFont("font001.fnt", "Lumbrava 123\nROOM 45");
    ASSERT_NE(l, nullptr);
    l->setPosition(320, 568);
    scene_->addChild(l);
    engine::Label* red = engine::Label::createWithBMFont("font001.fnt", "0123456789");
    ASSERT_NE(red, nullptr);
    red->setColor(Color3B{255, 60, 60});
    red->setPosition(320, 300);
    scene_->addChild(red);
    compareWithReference(frame(), "bmfont_label");
}

}  // namespace
