// One frame of the engine core: input, timers, updates, actions, drawing
// into the null renderer, deferred release.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace {

// Nodes each running a back-and-forth move forever and a 0.5 s timer.
void BM_FrameTick(benchmark::State& state) {
    engine::Harness h;
    engine::NullRenderer renderer;
    engine::Director& d = h.director();
    engine::Scene* scene = engine::Scene::create();
    d.runWithScene(scene);
    h.advanceFrames(1);
    long calls = 0;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Node* n = engine::Node::create();
        n->setPosition(float(i % 640), float(i % 1136));
        scene->addChild(n, i % 7);
        n->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.5, engine::Vec2(10, 0)), engine::MoveBy::create(0.5, engine::Vec2(-10, 0)))));
        n->schedule([&calls](float) { ++calls; }, 0.5f, "tick");
    }
    d.setRenderer(&renderer);
    for (auto _ : state) {
        d.mainLoop();
    }
    d.setRenderer(nullptr);
    benchmark::DoNotOptimize(calls);
    state.counters["nodes"] = double(count);
    state.counters["timer_calls_per_frame"] = benchmark::Counter(double(calls) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameTick)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Per-node costs of one size: building a layer of moving nodes with timers
// into the running scene, one frame of it, and tearing it down (removal,
// clean-up, destruction). Each the best of `rounds`.
struct PerNode {
    double build = 1e9, tick = 1e9, teardown = 1e9;
};

PerNode measureNodes(engine::Director& d, engine::Scene* scene, int count, int rounds, int frames) {
    PerNode best;
    long calls = 0;
    for (int r = 0; r < rounds; ++r) {
        engine::RefPtr<engine::Node> layer(engine::Node::create());
        scene->addChild(layer.get());
        auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) {
            engine::Node* n = engine::Node::create();
            n->setPosition(float(i % 640), float(i % 1136));
            layer->addChild(n, i % 7);
            n->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveBy::create(0.5, engine::Vec2(10, 0)), engine::MoveBy::create(0.5, engine::Vec2(-10, 0)))));
            n->schedule([&calls](float) { ++calls; }, 0.5f, "tick");
        }
        engine::AutoreleasePool::instance().drain();
        auto t1 = Clock::now();
        best.build = std::min(best.build, seconds(t0, t1) / count);
        d.mainLoop();  // the first frame sorts the children
        for (int f = 0; f < frames; ++f) {
            auto a = Clock::now();
            d.mainLoop();
            auto b = Clock::now();
            best.tick = std::min(best.tick, seconds(a, b) / count);
        }
        auto t2 = Clock::now();
        layer->removeFromParent();
        layer.reset();
        engine::AutoreleasePool::instance().drain();
        auto t3 = Clock::now();
        best.teardown = std::min(best.teardown, seconds(t2, t3) / count);
    }
    benchmark::DoNotOptimize(calls);
    return best;
}

// Whether the per-node costs stay flat from 1,000 to 50,000 nodes: the
// *_50k_over_1k counters are the time per node at 50,000 over that at
// 1,000.
// 1,000 nodes fit in one core's cache and 50,000 do not, so the 200,000
// point shows how much of that ratio is the memory and how much the work:
// *_200k_over_50k stays near 1 when the work per node is the same.
void BM_NodeScaling(benchmark::State& state) {
    engine::Harness h;
    engine::NullRenderer renderer;
    engine::Director& d = h.director();
    engine::Scene* scene = engine::Scene::create();
    d.runWithScene(scene);
    h.advanceFrames(1);
    d.setRenderer(&renderer);
    PerNode small, large, huge;
    for (auto _ : state) {
        small = measureNodes(d, scene, 1000, 20, 50);
        large = measureNodes(d, scene, 50000, 2, 5);
        huge = measureNodes(d, scene, 200000, 2, 5);
    }
    d.setRenderer(nullptr);
    auto report = [&state](const char* what, double PerNode::*cost, const PerNode& a, const PerNode& b,
                           const PerNode& c) {
        const std::string w(what);
        state.counters[w + "_ns_1k"] = a.*cost * 1e9;
        state.counters[w + "_ns_50k"] = b.*cost * 1e9;
        state.counters[w + "_ns_200k"] = c.*cost * 1e9;
        state.counters[w + "_50k_over_1k"] = b.*cost / a.*cost;
        state.counters[w + "_200k_over_50k"] = c.*cost / b.*cost;
    };
    report("build", &PerNode::build, small, large, huge);
    report("tick", &PerNode::tick, small, large, huge);
    report("teardown", &PerNode::teardown, small, large, huge);
}
BENCHMARK(BM_NodeScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
