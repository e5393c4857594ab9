#pragma once
// Shared by the engine core tests: small real PNG files in a temporary asset
// root, a harness with one running scene, and frame counting relative to a
// start mark.

#include "support/AssetRoot.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Texture.h"

namespace core_test {

// --- PNG writing (uncompressed deflate; enough for the decoder) -------------

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

inline void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    putBE32(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBE32(out, crc32(body.data(), body.size()));
}

// A w x h RGBA picture of one colour.
inline std::string makePng(int w, int h, std::array<std::uint8_t, 4> rgba = {200, 100, 50, 255}) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) raw.insert(raw.end(), rgba.begin(), rgba.end());
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    do {
        std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(std::uint8_t(len & 0xff));
        z.push_back(std::uint8_t(len >> 8));
        z.push_back(std::uint8_t(~len & 0xff));
        z.push_back(std::uint8_t((~len >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + len));
        pos += len;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBE32(z, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<std::uint8_t> ihdr;
    putBE32(ihdr, std::uint32_t(w));
    putBE32(ihdr, std::uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    return std::string(png.begin(), png.end());
}

using test_support::TempDir;

// --- fixture ----------------------------------------------------------------

// Pictures (name: width x height): base 8x8, f1 10x10, f2 20x10, f3 30x10,
// item 100x50, item_sel 100x50, big 200x100.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::installSdlImageDecoder();
        dir_.write("base.png", makePng(8, 8));
        dir_.write("f1.png", makePng(10, 10));
        dir_.write("f2.png", makePng(20, 10));
        dir_.write("f3.png", makePng(30, 10));
        dir_.write("item.png", makePng(100, 50));
        dir_.write("item_sel.png", makePng(100, 50, {0, 0, 255, 255}));
        dir_.write("big.png", makePng(200, 100));
        scene_ = engine::Scene::create();
        h.director().runWithScene(scene_);
        h.advanceFrames(1);
        mark();
    }
    void TearDown() override {
        // Stopped animations restore their pictures: tear down while the
        // pictures can still be found.
        h.director().reset();
        engine::TextureCache::instance().removeAll();
    }

    // Frames are counted from the last mark: the first frame after it is 1.
    void mark() { start_ = h.frame(); }
    // Inside a frame (in a callback): the frame now running.
    unsigned current() const { return unsigned(h.frame() - start_) + 1; }
    // Runs frames until `k` frames have run since the mark.
    void runTo(unsigned k) {
        unsigned done = unsigned(h.frame() - start_);
        ASSERT_LE(done, k) << "table rows must go forward";
        h.advanceFrames(k - done);
    }
    // Records "name@frame" (frame relative to the mark).
    std::function<void()> logger(const std::string& name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(current())); };
    }

    engine::Harness h;  // first: reset before anything is made
    TempDir dir_;
    test_support::AssetRootOverride assetRoot_{dir_.path()};
    engine::Scene* scene_ = nullptr;
    std::uint64_t start_ = 0;
    std::vector<std::string> log;
};

}  // namespace core_test
