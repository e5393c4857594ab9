// The window standing idle, under a virtual X server (Xvfb, software GL):
// the CPU time `lumbrava` takes in 20 s on the title and in room 0 against
// a bare SDL program that presents one full-window picture at 60 Hz
// through the same renderer (desktop/bare/bare_present.cpp). All run as
// child processes taking turns, three rounds; each figure is the median
// round. "title_over_bare" and "room0_over_bare" are the ratios.
//
// The CPU time is read from /proc over the 20 s after the screen settled
// (the launch and the splash, or the room's fade, left out); it counts
// every thread of the process, the GL rasteriser's included.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

constexpr double kSettle = 7.0;    // seconds before the measured stretch
constexpr double kMeasure = 20.0;  // its length

// The environment with DISPLAY set and no video driver forced.
std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    return env;
}

// User and system CPU seconds of a running process, all its threads.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of the child over [kSettle, kSettle + kMeasure] of its life;
// negative when it ended before.
double measure(pid_t pid) {
    if (pid <= 0) return -1;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
    const double a = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasure));
    const double b = cpuSeconds(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return a >= 0 && b >= 0 ? b - a : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string writeScript(const fs::path& dir, const std::string& name, const std::string& text) {
    const fs::path file = dir / name;
    std::ofstream(file) << text;
    return file.string();
}

void BM_IdleWindow(benchmark::State& state) {
    bench_support::Xvfb x;
    if (!x.start(90 + int(getpid() % 200))) {
        state.SkipWithError("no virtual X server (Xvfb)");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("lumbrava_idle_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const double total = kSettle + kMeasure + 5;
    const std::string wait = "wait " + std::to_string(int(total)) + "\n";
    const std::string title = writeScript(dir, "title.txt", "frames 1\nwait 3.6\nexpect-scene TitleScene\n" + wait);
    // A returning player's entry: the room as it stands, no intro.
    const std::string room0 = writeScript(
        dir, "room0.txt", "frames 1\nwait 3.6\nset-key stage_move_bool 1\nopen-room 0\n" + wait);
    const std::vector<std::string> env = environmentFor(x.display);
    auto program = [&](const std::string& script, int round) {
        const std::string user = (dir / ("user" + std::to_string(round) + script.substr(script.size() - 9))).string();
        fs::remove_all(user);
        return measure(bench_support::spawnQuiet({LUMBRAVA_EXE, "--seed", "7", "--assets", LUMBRAVA_ASSETS_DIR, "--user-dir", user,
                              "--script", script},
                             env));
    };
    std::vector<double> bare, onTitle, inRoom0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            bare.push_back(measure(bench_support::spawnQuiet({BARE_PRESENT_EXE, std::string(LUMBRAVA_ASSETS_DIR) + "/sc_1b.png",
                                          std::to_string(int(total))},
                                         env)));
            onTitle.push_back(program(title, round));
            inRoom0.push_back(program(room0, round));
        }
    }
    x.stop();
    fs::remove_all(dir);
    const double b = median(bare), t = median(onTitle), r = median(inRoom0);
    if (b <= 0 || t < 0 || r < 0) state.SkipWithError("a run ended early");
    state.counters["bare_cpu_s"] = b;
    state.counters["title_cpu_s"] = t;
    state.counters["room0_cpu_s"] = r;
    state.counters["title_over_bare"] = b > 0 ? t / b : 0;
    state.counters["room0_over_bare"] = b > 0 ? r / b : 0;
}
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
