// One frame of the engine core: input, timers, updates, actions, drawing
// into the null renderer, deferred release.
#include <benchmark/benchmark.h>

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
BENCHMARK(BM_FrameTick)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
