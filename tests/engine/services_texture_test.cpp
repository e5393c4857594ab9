// The texture cache and the SDL2_image decoder.
#include <gtest/gtest.h>

#include "support/AssetRoot.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/Texture.h"
#include "services_test_util.h"

using namespace engine;
using services_test::TempDir;

namespace {

// A 3 x 2 RGBA PNG; its pixels, row by row from the top, are kPixels.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00,
    0x1e, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x40, 0x14, 0x03,
    0x97, 0x88, 0x9c, 0x86, 0x91, 0x8d, 0x5b, 0x40, 0x54, 0x4a, 0x5e, 0x05, 0x00, 0x69, 0x00, 0x07, 0x89, 0x8d,
    0xeb, 0xe0, 0x4d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::uint8_t kPixels[] = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};

std::string pngBytes() { return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng); }

// Wraps the SDL decoder and counts decodes.
class CountingDecoder : public ImageDecoder {
public:
    bool decode(const std::string& fullPath, Image& out) override {
        ++calls;
        return sdl.decode(fullPath, out);
    }
    int calls = 0;
    SdlImageDecoder sdl;
};

// Claims success with pixels that do not match the size.
class LyingDecoder : public ImageDecoder {
public:
    bool decode(const std::string&, Image& out) override {
        out.width = 4;
        out.height = 4;
        out.rgba.assign(10, 0);
        return true;
    }
};

class ServicesTexture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("a.png", pngBytes());
        dir_.write("pics/b.png", pngBytes());
        dir_.write("broken.png", "not a picture");
        hadDecoder_ = cache().decoder() != nullptr;
        decoder_ = std::make_shared<CountingDecoder>();
        cache().setDecoder(decoder_);
        cache().removeAll();
        AutoreleasePool::instance().drain();
        baseline_ = Ref::liveCount();
    }
    void TearDown() override {
        cache().removeAll();
        AutoreleasePool::instance().drain();
        EXPECT_EQ(Ref::liveCount(), baseline_) << "textures leaked";
        // Leave the cache able to decode for whatever runs next.
        if (hadDecoder_) installSdlImageDecoder();
        else cache().setDecoder(nullptr);
    }
    static TextureCache& cache() { return TextureCache::instance(); }

    TempDir dir_;
    test_support::AssetRootOverride assetRoot_{dir_.path()};
    std::shared_ptr<CountingDecoder> decoder_;
    long baseline_ = 0;
    bool hadDecoder_ = false;
};

}  // namespace

TEST_F(ServicesTexture, SdlDecoderGivesRgbaRowsFromTheTop) {
    SdlImageDecoder decoder;
    Image image;
    ASSERT_TRUE(decoder.decode(dir_.file("a.png"), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgba, std::vector<std::uint8_t>(std::begin(kPixels), std::end(kPixels)));

    EXPECT_FALSE(decoder.decode(dir_.file("broken.png"), image));
    EXPECT_FALSE(decoder.decode(dir_.file("missing.png"), image));
    EXPECT_TRUE(image.rgba.empty());
}

TEST_F(ServicesTexture, LoadsAreSharedPerName) {
    Texture* a = cache().addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache().addImage("a.png"), a);
    EXPECT_EQ(cache().find("a.png"), a);
    EXPECT_EQ(decoder_->calls, 1);
    EXPECT_EQ(a->name(), "a.png");
    EXPECT_EQ(a->contentSize(), Size(3, 2));
    EXPECT_EQ(a->pixelWidth(), 3);

    Texture* b = cache().addImage("pics/b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(cache().size(), 2u);

    // Still shared after the frame's pool is drained: the cache holds it.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(cache().addImage("a.png"), a);
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(ServicesTexture, RemovingATextureInUseKeepsItForItsHolder) {
    Texture* t = cache().addImage("a.png");
    ASSERT_NE(t, nullptr);
    RefPtr<Texture> sprite(t);  // what a sprite showing it holds
    AutoreleasePool::instance().drain();
    {
        LogCapture log;
        cache().removeTextureForKey("a.png");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].priority, LogPriority::Debug);
        EXPECT_EQ(log.count("a.png"), 1u);
    }
    EXPECT_EQ(cache().find("a.png"), nullptr);
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    EXPECT_EQ(sprite->image().rgba.size(), 24u);
    EXPECT_EQ(sprite->image().rgba[4 * 5 + 2], 110);

    // A later load makes a new texture; the old one lives on with its holder.
    Texture* again = cache().addImage("a.png");
    EXPECT_NE(again, sprite.get());
    EXPECT_EQ(decoder_->calls, 2);

    const long before = Ref::liveCount();
    sprite.reset();
    EXPECT_EQ(Ref::liveCount(), before - 1);
}

TEST_F(ServicesTexture, PicturesLeaveOnceTheirLastSceneIsReleased) {
    int sceneA = 0, sceneB = 0;  // stand-ins for scenes
    Texture* a = cache().addImage("a.png");
    Texture* b = cache().addImage("pics/b.png");
    ASSERT_TRUE(a && b);
    AutoreleasePool::instance().drain();
    cache().noteUser(a, &sceneA);
    cache().noteUser(b, &sceneA);
    cache().noteUser(b, &sceneB);
    cache().noteUser(b, &sceneB);
    cache().noteUser(nullptr, &sceneA);
    cache().noteUser(a, nullptr);

    cache().releaseUser(&sceneA);
    cache().dropReleased();
    EXPECT_EQ(cache().find("a.png"), nullptr);
    EXPECT_EQ(cache().find("pics/b.png"), b) << "scene B still shows it";

    {
        RefPtr<Texture> held(b);  // a sprite outside any scene
        cache().releaseUser(&sceneB);
        cache().dropReleased();
        EXPECT_EQ(cache().find("pics/b.png"), b);
    }
    cache().dropReleased();
    EXPECT_EQ(cache().find("pics/b.png"), nullptr);

    // Asked for again after its scene went (loading ahead): it stays.
    a = cache().addImage("a.png");
    cache().noteUser(a, &sceneA);
    cache().releaseUser(&sceneA);
    EXPECT_EQ(cache().addImage("a.png"), a);
    AutoreleasePool::instance().drain();
    cache().dropReleased();
    EXPECT_EQ(cache().find("a.png"), a);
    // Never shown by a scene: untouched.
    b = cache().addImage("pics/b.png");
    AutoreleasePool::instance().drain();
    cache().releaseUser(&sceneB);
    cache().dropReleased();
    EXPECT_EQ(cache().find("pics/b.png"), b);
    EXPECT_EQ(decoder_->calls, 4);
}

TEST_F(ServicesTexture, RemovingAnAbsentNameDoesNothing) {
    ASSERT_NE(cache().addImage("a.png"), nullptr);
    LogCapture log;
    cache().removeTextureForKey("never-loaded.png");
    cache().removeTextureForKey("");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(cache().size(), 1u);
}

TEST_F(ServicesTexture, MissingOrUnreadablePicturesGiveNullAndOneLine) {
    for (const char* name : {"missing.png", "broken.png", "../a.png", "pics"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(cache().addImage(name), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(name), 1u);
        EXPECT_EQ(cache().find(name), nullptr);
    }
    EXPECT_EQ(cache().size(), 0u);

    cache().setDecoder(std::make_shared<LyingDecoder>());
    LogCapture log;
    EXPECT_EQ(cache().addImage("a.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ServicesTexture, InstalledSdlDecoderServesTheCache) {
    installSdlImageDecoder();
    ASSERT_NE(dynamic_cast<SdlImageDecoder*>(cache().decoder()), nullptr);
    Texture* t = cache().addImage("pics/b.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->image().rgba[3], 255);
}
