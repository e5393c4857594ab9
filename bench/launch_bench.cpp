// Launch to the first frame, headless: `lumbrava --headless --frames 1`
// against a bare SDL program that decodes and draws the splash picture
// (desktop/bare). Both run as child processes, taking turns; each the best
// of the runs. "program_over_bare" is the ratio of the two.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

void BM_LaunchToFirstFrame(benchmark::State& state) {
    const std::string assets = LUMBRAVA_ASSETS_DIR;
    const std::string userDir = "/tmp/lumbrava_launch_bench_" + std::to_string(getpid());
    double program = 1e9, bare = 1e9;
    bool ok = true;
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i) {
            const bench_support::Run p = bench_support::runQuiet({LUMBRAVA_EXE, "--headless", "--frames", "1", "--seed", "1", "--user-dir", userDir,
                                  "--assets", assets});
            const bench_support::Run b = bench_support::runQuiet({BARE_SPLASH_EXE, assets + "/log5.png"});
            ok = ok && p.ok && b.ok;
            program = std::min(program, p.seconds);
            bare = std::min(bare, b.seconds);
        }
    }
    if (!ok) state.SkipWithError("a launch failed");
    std::string rm = "rm -rf '" + userDir + "'";
    benchmark::DoNotOptimize(std::system(rm.c_str()));
    state.counters["program_ms"] = program * 1e3;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["program_over_bare"] = program / bare;
}
BENCHMARK(BM_LaunchToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
