// The whole game from a fresh install, as the playthrough test plays it
// (tests/e2e/playthrough: every stage's walkthrough strung together with
// what lies between, both endings, the gallery): `lumbrava --headless` as a
// child process, twice. Reported: the best time and the peak resident
// memory of the program.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/PlaythroughPlan.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

Run play(const fs::path& script, const fs::path& user) {
    std::vector<std::string> args = {LUMBRAVA_EXE, "--headless", "--seed", "7", "--assets", LUMBRAVA_ASSETS_DIR,
                                     "--user-dir", user.string(), "--script", script.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.peakKiB = usage.ru_maxrss;
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return r;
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
            const Run r = play(script, dir / "user");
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
