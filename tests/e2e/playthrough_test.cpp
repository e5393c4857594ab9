// The whole game in one go from a fresh install, as a player meets it: the
// plan under playthrough/ strings the stage walkthroughs together with what
// lies between them (the opening, tutorials, loading screens, story events,
// both endings, the gallery). A second run ends the program with SIGKILL at
// the plan's kill points and resumes from the stair each time: the stored
// progress must carry on unharmed.
//
// Plan lines are script lines, or:
//   walkthrough NAME [tutorial K]  the body of walkthroughs/walkthrough_NAME.txt
//                                  (what follows its tap on the stair); its
//                                  "# tutorial" line becomes K taps through
//                                  the tutorial
//   repeat N ... end-repeat        the lines between, N times
//   kill-point / resume / continue / end-kill-point
//                                  a kill point: the run without kills takes
//                                  the lines after "continue"; the killed run
//                                  ends its program here and the next program
//                                  starts with the lines after "resume"

#include <gtest/gtest.h>

#include "support/PlaythroughPlan.h"
#include "support/ScriptText.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using test_support::linesOf;
using test_support::Plan;
using test_support::readText;

// The program's output without its debug and info lines, for a failure message.
std::string notices(const fs::path& out) {
    std::string s;
    for (const std::string& line : linesOf(readText(out)))
        if (line.rfind("D/", 0) != 0 && line.rfind("I/", 0) != 0) s += line + "\n";
    return s;
}

struct Finished {
    int status = -1;
    long peakKiB = 0;
};

// The program with ARGS, its output into OUT.
Finished runProgram(const std::vector<std::string>& args, const fs::path& out) {
    Finished r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    struct rusage usage {};
    if (wait4(pid, &r.status, 0, &usage) == pid) r.peakKiB = usage.ru_maxrss;
    return r;
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = fs::path(LUMBRAVA_PLAYTHROUGH_OUT) / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(plan_.load(fs::path(LUMBRAVA_E2E_PLAYTHROUGH), LUMBRAVA_E2E_WALKTHROUGHS)) << plan_.error();
    }

    fs::path writeScript(const std::string& script, const std::string& name) {
        const fs::path file = dir_ / name;
        std::ofstream(file) << test_support::withOut(script, dir_.string());
        return file;
    }

    Finished play(const fs::path& script) {
        return runProgram({LUMBRAVA_EXE, "--headless", "--seed", "7", "--user-dir", (dir_ / "user").string(),
                           "--script", script.string()},
                          dir_ / "out.txt");
    }

    Plan plan_;
    fs::path dir_;
};

}  // namespace

TEST_F(Playthrough, FreshInstallToTheGallery) {
    const Finished r = play(writeScript(plan_.whole(), "playthrough.txt"));
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << notices(dir_ / "out.txt");
    std::printf("peak resident memory over the playthrough: %.1f MiB\n", double(r.peakKiB) / 1024.0);
    for (const char* shot : {"opening.png", "stair_first.png", "loading_1.png", "event_0.png", "event_4.png",
                             "normal_ending.png", "title_after_normal_ending.png", "true_ending.png",
                             "title_after_true_ending.png", "gallery.png"})
        EXPECT_GT(fs::exists(dir_ / shot) ? fs::file_size(dir_ / shot) : 0u, 0u) << shot;
}

TEST_F(Playthrough, KilledAtEveryKillPointResumesWithItsProgress) {
    const std::vector<std::string> scripts = plan_.killed();
    ASSERT_GE(scripts.size(), 2u);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE("program " + std::to_string(i + 1) + " of " + std::to_string(scripts.size()));
        const Finished r = play(writeScript(scripts[i], "part_" + std::to_string(i + 1) + ".txt"));
        if (i + 1 < scripts.size()) {
            ASSERT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL) << notices(dir_ / "out.txt");
        } else {
            EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << notices(dir_ / "out.txt");
        }
    }
}
