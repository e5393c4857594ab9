// One frame of 300 sprites in software rendering: through the engine's node
// tree and SdlRenderer, and the same sprites drawn straight with SDL calls.
// "engine_over_raw" is the ratio of the two frame times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/backend/sdl/RawSdlDraw.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

namespace {

constexpr int kSprites = 300;
constexpr int kTextures = 10;

engine::Texture* makeTexture(int seed) {
    engine::Image img;
    img.width = img.height = 64;
    img.rgba.resize(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
        img.rgba[std::size_t(i) * 4 + 0] = std::uint8_t(seed * 25);
        img.rgba[std::size_t(i) * 4 + 1] = std::uint8_t(i % 64 * 4);
        img.rgba[std::size_t(i) * 4 + 2] = std::uint8_t(i / 64 * 4);
        img.rgba[std::size_t(i) * 4 + 3] = i % 7 ? 255 : 128;
    }
    return engine::Texture::createFromImage("bench" + std::to_string(seed), std::move(img));
}

// 300 sprites in runs of 30 per texture, some tinted or half transparent.
struct Frame {
    engine::Harness harness;
    engine::OffscreenRenderer out;
    std::vector<engine::RefPtr<engine::Texture>> textures;
    std::vector<engine::RawSprite> raw;

    Frame() {
        engine::Scene* scene = engine::Scene::create();
        for (int t = 0; t < kTextures; ++t) textures.emplace_back(makeTexture(t));
        for (int i = 0; i < kSprites; ++i) {
            engine::Texture* tex = textures[std::size_t(i * kTextures / kSprites)].get();
            engine::Sprite* s = engine::Sprite::createWithTexture(tex);
            s->setAnchorPoint(engine::Vec2(0, 0));
            const float x = float(i * 37 % 576), y = float(i * 53 % 1072);
            s->setPosition(x, y);
            engine::Color4B tint{255, 255, 255, 255};
            if (i % 5 == 0) {
                s->setColor(engine::Color3B{255, 128, 64});
                tint = {255, 128, 64, 255};
            }
            if (i % 9 == 0) {
                s->setOpacity(128);
                tint.a = 128;
            }
            scene->addChild(s);
            raw.push_back({tex, engine::Rect(x, y, 64, 64), tint, false});
        }
        harness.director().runWithScene(scene);
        harness.advanceFrames(1);  // the scene runs; no renderer yet
        harness.director().drawScene(out.renderer());  // uploads once
    }
    void engineFrame() { harness.director().drawScene(out.renderer()); }
    void rawFrame() { engine::drawRawFrame(out.renderer(), raw, engine::Color4B{0, 0, 0, 255}); }
};

void BM_EngineFrame300Sprites(benchmark::State& state) {
    Frame f;
    for (auto _ : state) f.engineFrame();
    state.counters["geometry_calls"] = double(f.out.renderer().geometryCalls());
}
BENCHMARK(BM_EngineFrame300Sprites)->Unit(benchmark::kMillisecond);

void BM_RawSdlFrame300Sprites(benchmark::State& state) {
    Frame f;
    for (auto _ : state) f.rawFrame();
}
BENCHMARK(BM_RawSdlFrame300Sprites)->Unit(benchmark::kMillisecond);

// Both, frame by frame, so that the ratio compares like with like.
void BM_EngineOverRaw300Sprites(benchmark::State& state) {
    Frame f;
    using Clock = std::chrono::steady_clock;
    double engineS = 0, rawS = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        f.engineFrame();
        auto t1 = Clock::now();
        f.rawFrame();
        auto t2 = Clock::now();
        engineS += std::chrono::duration<double>(t1 - t0).count();
        rawS += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineS / n * 1e3;
    state.counters["raw_ms"] = rawS / n * 1e3;
    state.counters["engine_over_raw"] = rawS > 0 ? engineS / rawS : 0;
}
BENCHMARK(BM_EngineOverRaw300Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A full-screen half-transparent colour over the frame, as a fade draws it.
void BM_FullScreenFadeOverlay(benchmark::State& state) {
    engine::OffscreenRenderer out;
    engine::SdlRenderer& r = out.renderer();
    engine::Quad q;
    q.corners[0] = engine::Vec2(0, 0);
    q.corners[1] = engine::Vec2(640, 0);
    q.corners[2] = engine::Vec2(640, 1136);
    q.corners[3] = engine::Vec2(0, 1136);
    for (auto _ : state) {
        r.beginFrame(engine::Color4B{0, 0, 0, 255});
        r.drawSolid(q, engine::Color4B{255, 255, 255, 128});
        r.endFrame();
    }
}
BENCHMARK(BM_FullScreenFadeOverlay)->Unit(benchmark::kMillisecond);

}  // namespace
