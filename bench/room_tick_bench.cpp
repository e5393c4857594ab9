// One frame's logic of a room (input, timers, updates, actions, deferred
// release; nothing drawn) against the 16.7 ms frame budget. Every room is
// opened as a door opens it and timed after its opening moves; the room
// with the slowest mean frame is then timed again on its own, longer.
// "tick_over_budget" is its mean frame over the budget, "worst_over_budget"
// its slowest single frame over the budget; "opening_worst_over_budget" the
// same for its opening moves (the two seconds after the frame it starts in,
// "entry_frame_ms", which runs its entry).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "room_bench_support.h"

namespace {

using namespace room_bench;

struct Ticks {
    double meanMs = 0, worstMs = 0;
};

Ticks timeFrames(engine::Harness& h, unsigned frames) {
    Ticks t;
    double total = 0;
    for (unsigned i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        h.director().mainLoop(engine::Director::kFrameDt);
        const double ms = msSince(t0);
        total += ms;
        t.worstMs = std::max(t.worstMs, ms);
    }
    t.meanMs = frames ? total / frames : 0;
    return t;
}

constexpr unsigned kSettleFrames = 120;

void BM_HeaviestRoomTick(benchmark::State& state) {
    GameEnv env;
    engine::Harness& h = env.harness();
    int heaviest = -1, mostNodes = -1, mostParticles = -1;
    double heaviestMs = 0;
    std::size_t nodesMax = 0, particlesMax = 0;
    Ticks entry, opening, best;
    Load load;
    for (auto _ : state) {
        for (int room = 0; room < play::kRoomCount; ++room) {
            if (!play::roomInfo(room) || !openRoom(h, room, kSettleFrames)) continue;
            // The quietest of a few runs, so that other work on the machine counts less.
            double ms = 1e30;
            for (int run = 0; run < 8; ++run) ms = std::min(ms, timeFrames(h, 30).meanMs);
            const Load l = measureLoad(h.director());
            if (ms > heaviestMs) {
                heaviestMs = ms;
                heaviest = room;
            }
            if (l.nodes > nodesMax) {
                nodesMax = l.nodes;
                mostNodes = room;
            }
            if (l.particles > particlesMax) {
                particlesMax = l.particles;
                mostParticles = room;
            }
        }
        if (heaviest < 0 || !openRoom(h, heaviest, 0)) {
            state.SkipWithError("no room opened");
            break;
        }
        entry = timeFrames(h, 1);
        opening = timeFrames(h, kSettleFrames - 1);
        best = timeFrames(h, 1200);
        load = measureLoad(h.director());
    }
    state.counters["heaviest_room"] = heaviest;
    state.counters["nodes"] = double(load.nodes);
    state.counters["particles"] = double(load.particles);
    state.counters["actions"] = double(load.actions);
    state.counters["most_nodes_room"] = mostNodes;
    state.counters["most_particles_room"] = mostParticles;
    state.counters["tick_ms"] = best.meanMs;
    state.counters["worst_tick_ms"] = best.worstMs;
    state.counters["tick_over_budget"] = best.meanMs / kFrameBudgetMs;
    state.counters["worst_over_budget"] = best.worstMs / kFrameBudgetMs;
    state.counters["entry_frame_ms"] = entry.worstMs;
    state.counters["opening_worst_tick_ms"] = opening.worstMs;
    state.counters["opening_worst_over_budget"] = opening.worstMs / kFrameBudgetMs;
}
BENCHMARK(BM_HeaviestRoomTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
