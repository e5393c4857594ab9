// One frame in software rendering: through the engine's node tree and
// SdlRenderer, and the same sprites drawn straight with SDL calls.
// "engine_over_raw" is the ratio of the two frame times: for 300 made-up
// sprites, and for the room that draws the most area, "engine_over_budget"
// its engine frame against the 16.7 ms frame budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/backend/sdl/RawSdlDraw.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "room_bench_support.h"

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
    // Drawn every frame, equal or not: the rasterising is what is measured.
    engine::OffscreenRenderer out{640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame};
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
            engine::RawSprite r;
            r.texture = tex;
            r.rect = engine::Rect(x, y, 64, 64);
            r.tint = tint;
            raw.push_back(r);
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

// Every room opened as a door opens it, after its opening moves; the one
// that draws the most area is drawn both ways, frame by frame ("screens" is
// that area over the window's).
void BM_HeaviestRoomEngineOverRaw(benchmark::State& state) {
    room_bench::GameEnv env;
    engine::Harness& h = env.harness();
    engine::OffscreenRenderer out(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
    using Clock = std::chrono::steady_clock;
    constexpr unsigned kSettle = 120;
    int heaviest = -1;
    double mostArea = 0, engineS = 0, rawS = 0, pixelsOff = 0;
    engine::RawFrameRecorder recorder;
    room_bench::Load load;
    int frames = 0;
    for (auto _ : state) {
        for (int room = 0; room < play::kRoomCount; ++room) {
            if (!play::roomInfo(room) || !room_bench::openRoom(h, room, kSettle)) continue;
            h.director().drawScene(recorder);
            if (recorder.area() > mostArea) {
                mostArea = recorder.area();
                heaviest = room;
            }
        }
        if (heaviest < 0 || !room_bench::openRoom(h, heaviest, kSettle)) {
            state.SkipWithError("no room opened");
            break;
        }
        h.director().drawScene(out.renderer());
        h.director().drawScene(recorder);
        load = room_bench::measureLoad(h.director());
        // How far the raw frame is from the engine's: the share of pixels
        // off by more than a little in some channel.
        engine::Image a, b;
        out.renderer().readPixels(a);
        engine::drawRawFrame(out.renderer(), recorder.sprites(), engine::Color4B{0, 0, 0, 255});
        out.renderer().readPixels(b);
        std::size_t off = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size() && a.rgba.size() == b.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
                    ++off;
                    break;
                }
        pixelsOff = a.rgba.empty() ? 1 : double(off) / double(a.rgba.size() / 4);
        for (frames = 0; frames < 300; ++frames) {
            const auto t0 = Clock::now();
            h.director().drawScene(out.renderer());
            const auto t1 = Clock::now();
            engine::drawRawFrame(out.renderer(), recorder.sprites(), engine::Color4B{0, 0, 0, 255});
            const auto t2 = Clock::now();
            engineS += std::chrono::duration<double>(t1 - t0).count();
            rawS += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    const double n = frames ? double(frames) : 1;
    state.counters["heaviest_room"] = heaviest;
    state.counters["quads"] = double(load.quads);
    state.counters["screens"] = mostArea / (640.0 * 1136.0);
    state.counters["raw_pixels_off"] = pixelsOff;
    state.counters["geometry_calls"] = double(out.renderer().geometryCalls());
    state.counters["engine_ms"] = engineS / n * 1e3;
    state.counters["raw_ms"] = rawS / n * 1e3;
    state.counters["engine_over_raw"] = rawS > 0 ? engineS / rawS : 0;
    state.counters["engine_over_budget"] = engineS / n * 1e3 / room_bench::kFrameBudgetMs;
}
BENCHMARK(BM_HeaviestRoomEngineOverRaw)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A full-screen half-transparent colour over the frame, as a fade draws it.
void BM_FullScreenFadeOverlay(benchmark::State& state) {
    engine::OffscreenRenderer out(640, 1136, 1, 1, engine::SdlRenderer::Rasterise::EveryFrame);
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
