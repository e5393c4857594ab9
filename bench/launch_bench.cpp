// Launch to the first frame, headless: `lumbrava --headless --frames 1`
// against a bare SDL program that decodes and draws the splash picture
// (desktop/bare). Both run as child processes, taking turns; each the best
// of the runs. "program_over_bare" is the ratio of the two.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

Run spawnAndWait(std::vector<std::string> args) {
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
        r.maxRssKb = usage.ru_maxrss;
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    const std::string assets = LUMBRAVA_ASSETS_DIR;
    const std::string userDir = "/tmp/lumbrava_launch_bench_" + std::to_string(getpid());
    double program = 1e9, bare = 1e9;
    bool ok = true;
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i) {
            Run p = spawnAndWait({LUMBRAVA_EXE, "--headless", "--frames", "1", "--seed", "1", "--user-dir", userDir,
                                  "--assets", assets});
            Run b = spawnAndWait({BARE_SPLASH_EXE, assets + "/log5.png"});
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
