#pragma once
// What the benchmarks that run programs as child processes share: starting
// one with its output thrown away, running one to its end (wall time, peak
// memory, exit), and a virtual X server (Xvfb) to open windows on.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench_support {

// Starts `args` (the program first; looked for on PATH when `search`) with
// its output and errors thrown away, in `env` (this process's environment
// when empty); -1 when it cannot start.
inline pid_t spawnQuiet(std::vector<std::string> args, std::vector<std::string> env = {}, bool search = false) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* const* environment = env.empty() ? environ : envp.data();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment)
                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

struct Run {
    double seconds = 0;  // from start to end
    long peakKiB = 0;    // the child's peak resident memory
    bool ok = false;     // ended with status 0
};

// Runs `args` to its end.
inline Run runQuiet(std::vector<std::string> args) {
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = spawnQuiet(std::move(args));
    if (pid <= 0) return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakKiB = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// A virtual X server on the first free display from `first` on.
struct Xvfb {
    std::string display;
    pid_t pid = -1;
    bool start(int first) {
        namespace fs = std::filesystem;
        for (int n = first; n < first + 300; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            display = ":" + std::to_string(n);
            pid = spawnQuiet({"Xvfb", display, "-screen", "0", "1280x1400x24", "-nolisten", "tcp"}, {}, true);
            if (pid <= 0) return false;
            for (int i = 0; i < 100; ++i) {
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
            return false;
        }
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
};

}  // namespace bench_support
