// Every stage's walkthrough under walkthroughs/ replayed by the program run
// headless from a fresh user folder: the stage is proven clearable with real
// taps and drags. One test per file, named after it.

#include <gtest/gtest.h>

#include "support/ScriptText.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::readText;

// Gives each script its own scratch directory, named from the file stem and the process id, so
// test processes running at once don't share a user folder or an output file. A failed test keeps
// its directory, leaving script.txt and out.txt to look at.
class Walkthrough : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("lumbrava_walk_" + fs::path(GetParam()).stem().string() + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

}  // namespace

TEST_P(Walkthrough, ClearsItsStage) {
    std::string script = readText(fs::path(LUMBRAVA_E2E_WALKTHROUGHS) / GetParam());
    ASSERT_FALSE(script.empty());
    const fs::path file = dir_ / "script.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the script.
    std::ofstream(file) << test_support::withOut(script, dir_.string());
    const std::string cmd = std::string("'") + LUMBRAVA_EXE + "' --headless --seed 7 --user-dir '" +
                            (dir_ / "user").string() + "' --script '" + file.string() + "' > '" +
                            (dir_ / "out.txt").string() + "' 2>&1";
    // system returns a wait status, not an exit code. WIFEXITED comes first because WEXITSTATUS
    // means nothing for a process killed by a signal, which must also count as a failure.
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << readText(dir_ / "out.txt");
}

INSTANTIATE_TEST_SUITE_P(Stages, Walkthrough, ::testing::ValuesIn(test_support::scriptsIn(LUMBRAVA_E2E_WALKTHROUGHS)),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             return test_support::scriptTestName(i.param);
                         });
// Without this, GoogleTest reports a failure when the walkthrough directory yields no scripts.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Walkthrough);
