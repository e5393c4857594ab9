// The whole game from a fresh install, as the playthrough test plays it
// (tests/e2e/playthrough: every stage's walkthrough strung together with
// what lies between, both endings, the gallery): `lumbrava --headless` as a
// child process, twice. Reported: the best time and the peak resident
// memory of the program.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/PlaythroughPlan.h"

namespace fs = std::filesystem;

namespace {

bench_support::Run play(const fs::path& script, const fs::path& user) {
    return bench_support::runQuiet({LUMBRAVA_EXE, "--headless", "--seed", "7", "--assets", LUMBRAVA_ASSETS_DIR,
                                     "--user-dir", user.string(), "--script", script.string()});
}

void BM_Playthrough(benchmark::State& state) {
    test_support::Plan plan;
    if (!plan.load(LUMBRAVA_PLAYTHROUGH_PLAN, LUMBRAVA_WALKTHROUGHS)) {
        state.SkipWithError(plan.error().c_str());
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("lumbrava_playthrough_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "playthrough.txt";
    std::ofstream(script) << test_support::withOut(plan.whole(), dir.string());
    double best = 1e9;
    long peak = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            fs::remove_all(dir / "user");
            const bench_support::Run r = play(script, dir / "user");
            ok = ok && r.ok;
            best = std::min(best, r.seconds);
            peak = std::max(peak, r.peakKiB);
        }
    }
    fs::remove_all(dir);
    if (!ok) state.SkipWithError("the playthrough failed");
    state.counters["playthrough_s"] = best;
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_Playthrough)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
