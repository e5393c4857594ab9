// The texture cache and the SDL2_image decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core_test_util.h"
#include "support/AssetRoot.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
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

// A 4 x 2 grey baseline JPEG.
const unsigned char kJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10, 0x0e, 0x0d, 0x0e, 0x12,
    0x11, 0x10, 0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1d, 0x28, 0x3a, 0x33, 0x3d,
    0x3c, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6d, 0x51,
    0x57, 0x5f, 0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d, 0x71, 0x79, 0x70, 0x64, 0x78, 0x5c, 0x65, 0x67, 0x63, 0xff,
    0xdb, 0x00, 0x43, 0x01, 0x11, 0x12, 0x12, 0x18, 0x15, 0x18, 0x2f, 0x1a, 0x1a, 0x2f, 0x63, 0x42, 0x38, 0x42,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,
    0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0xff, 0xc0, 0x00, 0x11,
    0x08, 0x00, 0x02, 0x00, 0x04, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
    0x1f, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x10, 0x00,
    0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7d, 0x01, 0x02, 0x03,
    0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81,
    0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a,
    0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86,
    0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6,
    0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6,
    0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5,
    0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xc4, 0x00,
    0x1f, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00, 0x01, 0x02,
    0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08,
    0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24,
    0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39,
    0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84,
    0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4,
    0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4,
    0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4,
    0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xda, 0x00,
    0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0xe9, 0x28, 0xa2, 0x8a, 0x00, 0xff, 0xd9};

std::string pngBytes() { return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng); }

std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out.push_back(char(b));
    return out;
}
std::string le16(unsigned v) { return bytes({int(v & 0xff), int((v >> 8) & 0xff)}); }
std::string le32(std::uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }
std::string be16(unsigned v) { return bytes({int((v >> 8) & 0xff), int(v & 0xff)}); }

// A PNG whose header claims w x h, with a few bytes of pixel data.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<std::uint8_t> ihdr;
    core_test::putBE32(ihdr, w);
    core_test::putBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    core_test::putChunk(png, "IHDR", ihdr);
    core_test::putChunk(png, "IDAT", {0x78, 0xda, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x0c, 0x77, 0x00, 0x00,
                                      0x00, 0x00, 0x01, 0x00});
    core_test::putChunk(png, "IEND", {});
    return std::string(png.begin(), png.end());
}

// A JPEG start: an APP0 segment, then a frame header claiming w x h.
std::string jpegClaiming(unsigned w, unsigned h) {
    return bytes({0xff, 0xd8, 0xff, 0xe0}) + be16(16) + "JFIF" + bytes({0, 1, 1, 0, 0, 1, 0, 1, 0, 0}) +
           bytes({0xff, 0xc0}) + be16(17) + bytes({8}) + be16(h) + be16(w) +
           bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}) + bytes({0xff, 0xd9});
}

// A GIF of a 1 x 1 screen whose one frame claims w x h.
std::string gifClaiming(unsigned w, unsigned h) {
    return "GIF89a" + le16(1) + le16(1) + bytes({0x80, 0, 0, 0, 0, 0, 255, 255, 255}) + bytes({0x2c}) + le16(0) +
           le16(0) + le16(w) + le16(h) + bytes({0, 2, 2, 0x44, 0x01, 0, 0x3b});
}

// A 24-bit BMP; a negative height stores rows top to bottom. Pixels are
// blue, green, red, padded to four bytes a row.
std::string bmp(std::int32_t w, std::int32_t h, const std::string& pixels) {
    const std::uint32_t offset = 14 + 40;
    return "BM" + le32(offset + std::uint32_t(pixels.size())) + le32(0) + le32(offset) + le32(40) +
           le32(std::uint32_t(w)) + le32(std::uint32_t(h)) + le16(1) + le16(24) + le32(0) +
           le32(std::uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0) + pixels;
}

// The smallest GIF: one white pixel.
std::string tinyGif() {
    return bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, 0x2c, 0, 0, 0, 0,
                  1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b});
}

// Wraps the SDL decoder and counts decodes.
class CountingDecoder : public ImageDecoder {
public:
    bool decode(const std::string& fullPath, Image& out) override {
        ++calls;
        return sdl.decode(fullPath, out);
    }
    std::string failureReason() const override { return sdl.failureReason(); }
    int calls = 0;
    SdlImageDecoder sdl;
};

// The SDL decoder, able to work off the engine's thread: decodes on this
// side and on the worker's are counted apart.
class WorkerDecoder : public ImageDecoder {
public:
    WorkerDecoder() = default;
    explicit WorkerDecoder(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {}
    bool decode(const std::string& fullPath, Image& out) override {
        ++*count_;
        return sdl_.decode(fullPath, out);
    }
    std::string failureReason() const override { return sdl_.failureReason(); }
    std::unique_ptr<ImageDecoder> newForWorker() const override { return std::make_unique<WorkerDecoder>(onWorker); }
    int calls() const { return *count_; }

    std::shared_ptr<std::atomic<int>> onWorker = std::make_shared<std::atomic<int>>(0);

private:
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
    SdlImageDecoder sdl_;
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

// A header claiming a huge picture is refused before any pixels are
// decoded: one log line giving the size, and the sprite stays blank.
TEST_F(ServicesTexture, PicturesOverTheSizeLimitAreRefusedFromTheirHeader) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"huge.png", pngClaiming(100000, 100000), "100000 x 100000"},
        {"square.png", pngClaiming(30000, 30000), "30000 x 30000"},
        {"max.png", pngClaiming(0xffffffffu, 0xffffffffu), "4294967295 x 4294967295"},
        {"area.png", pngClaiming(4097, 4097), "4097 x 4097"},
        // Real pixel data, one pixel wider than a side may be.
        {"wide.png", core_test::makePng(int(kMaxPictureSide) + 1, 1), "8193 x 1"},
        {"huge.jpg", jpegClaiming(60000, 60000), "60000 x 60000"},
        {"huge.gif", gifClaiming(65535, 65535), "65535 x 65535"},
        {"huge.bmp", bmp(50000, -50000, ""), "50000 x 50000"},
        {"zero.png", pngClaiming(0, 10), "0 x 10"},
        {"header only.png", pngBytes().substr(0, 20), "damaged header"},
        {"pic.webp", "RIFF" + le32(4) + "WEBPVP8 ", "not a PNG, JPEG, GIF or BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir_.write(c.file, c.bytes);
        decoder_->calls = 0;
        LogCapture log;
        EXPECT_EQ(cache().addImage(c.file), nullptr);
        EXPECT_EQ(decoder_->calls, 1);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(c.file), 1u);
        EXPECT_EQ(log.count(c.logged), 1u) << log.lines()[0].text;
    }

    // Through the sprite: no picture, one line, and a blank sprite keeps its place.
    LogCapture log;
    EXPECT_EQ(Sprite::create("huge.png"), nullptr);
    Sprite* blank = Sprite::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->setTexture("square.png"));
    EXPECT_EQ(blank->getTexture(), nullptr);
    EXPECT_EQ(blank->getContentSize(), Size(0, 0));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("huge.png"), 1u);
    EXPECT_EQ(log.count("square.png"), 1u);
}

TEST_F(ServicesTexture, PicturesWithinTheLimitStillLoad) {
    // Stored bottom row first: blue, white; then red, green on top.
    const std::string bottomUp = bmp(2, 2, bytes({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}));
    struct Case {
        const char* file;
        std::string bytes;
        int width, height;
    };
    const Case cases[] = {
        {"edge.png", core_test::makePng(int(kMaxPictureSide), 1), int(kMaxPictureSide), 1},
        {"tall.png", core_test::makePng(1, int(kMaxPictureSide)), 1, int(kMaxPictureSide)},
        {"grey.jpg", std::string(reinterpret_cast<const char*>(kJpeg), sizeof kJpeg), 4, 2},
        {"tiny.gif", tinyGif(), 1, 1},
        {"small.bmp", bottomUp, 2, 2},
        // Content, not the name, picks the format.
        {"png-named.jpg", pngBytes(), 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir_.write(c.file, c.bytes);
        LogCapture log;
        Texture* t = cache().addImage(c.file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelWidth(), c.width);
        EXPECT_EQ(t->pixelHeight(), c.height);
        EXPECT_TRUE(log.lines().empty());
    }
    const std::vector<std::uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(cache().find("small.bmp")->image().rgba, want);

    Sprite* s = Sprite::create("edge.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(float(kMaxPictureSide), 1));
}

// Pictures decoded ahead on the worker come out of addImage exactly as the
// ones it decodes itself, failures and their log lines included.
TEST_F(ServicesTexture, PreloadedPicturesMatchTheOnesDecodedHere) {
    const std::vector<std::string> names = {"a.png", "pics/b.png", "broken.png", "missing.png"};
    std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::string>>> direct;
    for (const std::string& n : names) {
        LogCapture log;
        Texture* t = cache().addImage(n);
        std::vector<std::string> lines;
        for (const auto& l : log.lines()) lines.push_back(l.text);
        direct.emplace_back(t ? t->image().rgba : std::vector<std::uint8_t>(), lines);
    }
    cache().removeAll();

    auto worker = std::make_shared<WorkerDecoder>();
    cache().setDecoder(worker);
    cache().preload(names);
    cache().preload(names);  // asked for again: passed over
    cache().finishPreloads();
    EXPECT_EQ(cache().preloadCount(), 3u) << "the missing one is passed over";
    EXPECT_EQ(*worker->onWorker, 3);
    EXPECT_EQ(cache().size(), 0u) << "nothing is cached before it is asked for";
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        LogCapture log;
        Texture* t = cache().addImage(names[i]);
        std::vector<std::string> lines;
        for (const auto& l : log.lines()) lines.push_back(l.text);
        EXPECT_EQ(t ? t->image().rgba : std::vector<std::uint8_t>(), direct[i].first);
        EXPECT_EQ(lines, direct[i].second);
    }
    EXPECT_EQ(worker->calls(), 0) << "nothing decoded twice";
    EXPECT_EQ(cache().preloadCount(), 0u);
    // Cached already: not decoded ahead again.
    cache().preload({"a.png"});
    EXPECT_EQ(cache().preloadCount(), 0u);
}

// A picture asked for before the worker reached it, one dropped while
// waiting, a cache emptied with work queued, and ones let go of by name.
TEST_F(ServicesTexture, PreloadsGiveWayToRemovalAndToAnEarlyAsk) {
    auto worker = std::make_shared<WorkerDecoder>();
    cache().setDecoder(worker);
    cache().preload({"a.png", "pics/b.png"});
    cache().removeTextureForKey("a.png");
    cache().finishPreloads();
    EXPECT_EQ(cache().preloadCount(), 1u);
    Texture* a = cache().addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->image().rgba, std::vector<std::uint8_t>(std::begin(kPixels), std::end(kPixels)));
    EXPECT_EQ(worker->calls(), 1) << "dropped ahead, so decoded here";
    EXPECT_NE(cache().addImage("pics/b.png"), nullptr);
    EXPECT_EQ(worker->calls(), 1);

    cache().removeAll();
    cache().preload({"a.png", "pics/b.png"});
    cache().removeAll();
    EXPECT_EQ(cache().preloadCount(), 0u);
    EXPECT_NE(cache().addImage("pics/b.png"), nullptr);

    // Only the named ones are kept ahead; the other is decoded when asked for.
    cache().removeAll();
    cache().preload({"a.png", "pics/b.png"});
    cache().keepPreloadsOnly({"pics/b.png", "unrelated.png"});
    EXPECT_EQ(cache().preloadCount(), 1u);
    cache().finishPreloads();
    const int before = worker->calls();
    EXPECT_NE(cache().addImage("pics/b.png"), nullptr);
    EXPECT_EQ(worker->calls(), before);
    EXPECT_NE(cache().addImage("a.png"), nullptr);
    EXPECT_EQ(worker->calls(), before + 1) << "let go of ahead, so decoded here";

    // A decoder bound to the engine's thread: nothing is decoded ahead.
    cache().setDecoder(decoder_);
    cache().removeAll();
    cache().preload({"a.png"});
    EXPECT_EQ(cache().preloadCount(), 0u);
}

// A picture still cached when a coming screen asks for it ahead outlives its
// last scene until that screen asks for it; let go of, it goes as usual.
TEST_F(ServicesTexture, ACachedPictureAskedForAheadOutlivesItsLastScene) {
    auto worker = std::make_shared<WorkerDecoder>();
    cache().setDecoder(worker);
    int shown = 0, next = 0;
    Texture* a = cache().addImage("a.png");
    Texture* b = cache().addImage("pics/b.png");
    ASSERT_TRUE(a && b);
    AutoreleasePool::instance().drain();
    cache().noteUser(a, &shown);
    cache().noteUser(b, &shown);
    cache().preload({"a.png", "pics/b.png"});
    EXPECT_EQ(cache().preloadCount(), 0u) << "cached: nothing to decode";
    cache().keepPreloadsOnly({"a.png"});
    cache().releaseUser(&shown);
    cache().dropReleased();
    EXPECT_EQ(cache().find("a.png"), a) << "the coming screen shows it";
    EXPECT_EQ(cache().find("pics/b.png"), nullptr) << "let go of";

    EXPECT_EQ(cache().addImage("a.png"), a);
    cache().noteUser(a, &next);
    cache().releaseUser(&next);
    cache().dropReleased();
    EXPECT_EQ(cache().find("a.png"), nullptr) << "taken, then its last scene went";
    EXPECT_EQ(worker->calls() + *worker->onWorker, 2) << "nothing decoded again";
}

// Let go while a scene still shows it: asked for again by that scene (an
// animation frame during the fade out) it is the same texture, not a second
// decode; once the scene is gone the file is decoded anew.
TEST_F(ServicesTexture, ReleasedPicturesStayForTheSceneThatShowsThem) {
    int leaving = 0;
    Texture* a = cache().addImage("a.png");
    Texture* b = cache().addImage("pics/b.png");
    ASSERT_TRUE(a && b);
    AutoreleasePool::instance().drain();
    cache().noteUser(a, &leaving);
    cache().releaseTexture("a.png");
    cache().releaseTexture("pics/b.png");  // shown by no scene: gone at once
    EXPECT_EQ(cache().find("a.png"), nullptr);
    EXPECT_EQ(cache().find("pics/b.png"), nullptr);
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(cache().addImage("a.png"), a);
    cache().dropReleased();
    EXPECT_EQ(cache().addImage("a.png"), a);
    EXPECT_EQ(decoder_->calls, 2);
    EXPECT_NE(cache().addImage("pics/b.png"), nullptr);
    EXPECT_EQ(decoder_->calls, 3);

    cache().releaseUser(&leaving);
    cache().dropReleased();
    AutoreleasePool::instance().drain();
    Texture* again = cache().addImage("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(decoder_->calls, 4);
    EXPECT_EQ(cache().find("a.png"), again);
}

// The worker decodes in order; a picture asked for before it got there goes
// next, and the engine's thread waits for it instead of decoding it too
// (whenever the worker comes free: the outcome is the same).
TEST_F(ServicesTexture, APictureAskedForBeforeTheWorkerGotThereIsDecodedThereNext) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false, entered = false;
        std::vector<std::string> order;  // the worker's decodes
    };
    class GatedDecoder : public ImageDecoder {
    public:
        explicit GatedDecoder(std::shared_ptr<Gate> gate, bool worker) : gate_(std::move(gate)), worker_(worker) {}
        bool decode(const std::string& fullPath, Image& out) override {
            if (worker_) {
                std::unique_lock<std::mutex> lock(gate_->mutex);
                gate_->entered = true;
                gate_->opened.notify_all();
                gate_->opened.wait(lock, [this] { return gate_->open; });
                gate_->order.push_back(fullPath.substr(fullPath.find_last_of('/') + 1));
            }
            return sdl_.decode(fullPath, out);
        }
        std::unique_ptr<ImageDecoder> newForWorker() const override {
            return std::make_unique<GatedDecoder>(gate_, true);
        }

    private:
        std::shared_ptr<Gate> gate_;
        bool worker_;
        SdlImageDecoder sdl_;
    };
    for (const char* n : {"c.png", "d.png", "e.png"}) dir_.write(n, pngBytes());
    auto gate = std::make_shared<Gate>();
    cache().setDecoder(std::make_shared<GatedDecoder>(gate, false));
    TextureCache::Trace trace;
    cache().setTrace(&trace);
    cache().preload({"a.png", "c.png", "d.png", "e.png"});
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->entered; });  // held on a.png
    }
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = true;
        gate->opened.notify_all();
    });
    Texture* e = cache().addImage("e.png");
    opener.join();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->image().rgba, std::vector<std::uint8_t>(std::begin(kPixels), std::end(kPixels)));
    cache().finishPreloads();
    EXPECT_TRUE(trace.decodedHere.empty()) << "decoded on the engine's thread too";
    std::vector<std::string> order = gate->order;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png"})) << "each decoded once";
    EXPECT_EQ(trace.queued, (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png"}));
    EXPECT_EQ(trace.asked, std::vector<std::string>{"e.png"});
    EXPECT_EQ(trace.waitedFor, std::vector<std::string>{"e.png"});
    cache().setTrace(nullptr);
}

// Decoded ahead, a picture comes with whether it is opaque, worked out on
// the worker: asking later needs no pixels (let go of after upload).
TEST_F(ServicesTexture, WhetherAPictureIsOpaqueComesWithItsDecodeAhead) {
    Image solid{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
    ASSERT_TRUE(savePng(solid, dir_.path() + "/solid.png"));
    auto worker = std::make_shared<WorkerDecoder>();
    cache().setDecoder(worker);
    cache().preload({"solid.png", "a.png"});
    cache().finishPreloads();
    Texture* s = cache().addImage("solid.png");
    Texture* a = cache().addImage("a.png");
    ASSERT_TRUE(s && a);
    s->uploaded();
    a->uploaded();
    EXPECT_TRUE(s->opaque());
    EXPECT_FALSE(a->opaque()) << "kPixels has alpha below 255";
    EXPECT_EQ(worker->calls(), 0) << "nothing decoded again to tell";
}

// Let go of while a fading scene still shows it, then asked for ahead by the
// screen after: kept as it is for that screen (not cached meanwhile), not
// decoded a second time, even once the fading scene is gone; let go of
// ahead, it goes.
TEST_F(ServicesTexture, APictureLetGoOfButStillShownIsKeptWhenAskedForAhead) {
    auto worker = std::make_shared<WorkerDecoder>();
    cache().setDecoder(worker);
    int leaving = 0;
    Texture* a = cache().addImage("a.png");
    Texture* b = cache().addImage("pics/b.png");
    ASSERT_TRUE(a && b);
    AutoreleasePool::instance().drain();
    cache().noteUser(a, &leaving);
    cache().noteUser(b, &leaving);
    cache().releaseTexture("a.png");
    cache().releaseTexture("pics/b.png");
    cache().preload({"a.png", "pics/b.png"});
    EXPECT_EQ(cache().preloadCount(), 0u) << "nothing to decode";
    EXPECT_EQ(cache().find("a.png"), nullptr) << "let go of all the same";
    cache().keepPreloadsOnly({"a.png"});
    cache().releaseUser(&leaving);
    cache().dropReleased();
    AutoreleasePool::instance().drain();
    EXPECT_EQ(cache().addImage("a.png"), a) << "kept for the screen that asked for it";
    EXPECT_EQ(cache().find("a.png"), a);
    EXPECT_EQ(worker->calls() + *worker->onWorker, 2);
    EXPECT_NE(cache().addImage("pics/b.png"), nullptr);
    EXPECT_EQ(worker->calls() + *worker->onWorker, 3) << "let go of ahead: decoded again";
}
