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

using test_support::readText;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The program's output without its debug and info lines, for a failure message.
std::string notices(const fs::path& out) {
    std::string s;
    for (const std::string& line : linesOf(readText(out)))
        if (line.rfind("D/", 0) != 0 && line.rfind("I/", 0) != 0) s += line + "\n";
    return s;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One stretch of the plan between kill points, already expanded.
struct Piece {
    std::vector<std::string> lines;   // up to the kill point
    std::vector<std::string> resume;  // how the next program picks up after a kill here
    std::vector<std::string> onward;  // the same stretch without the kill
};

class Plan {
public:
    bool load(const fs::path& file, const fs::path& walkthroughs) {
        walkthroughs_ = walkthroughs;
        std::vector<std::string> raw = linesOf(readText(file));
        if (raw.empty()) return fail("the plan " + file.string() + " is empty or missing");
        pieces_.emplace_back();
        std::vector<std::string>* into = &pieces_.back().lines;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::vector<std::string> w = wordsOf(raw[i]);
            const std::string at = "plan line " + std::to_string(i + 1) + ": ";
            if (w.empty() || w[0][0] == '#') {
                into->push_back(raw[i]);
            } else if (w[0] == "repeat") {
                std::size_t end = i + 1;
                while (end < raw.size() && wordsOf(raw[end]) != std::vector<std::string>{"end-repeat"}) ++end;
                if (w.size() != 2 || end == raw.size()) return fail(at + "repeat N needs an end-repeat");
                const int n = std::stoi(w[1]);
                for (int k = 0; k < n; ++k)
                    for (std::size_t j = i + 1; j < end; ++j) into->push_back(raw[j]);
                i = end;
            } else if (w[0] == "walkthrough") {
                if (!walkthrough(w, *into)) return fail(at + error_);
            } else if (w[0] == "kill-point") {
                if (into != &pieces_.back().lines) return fail(at + "kill-point inside a kill point");
                into = &pieces_.back().resume;
            } else if (w[0] == "resume") {
                if (into != &pieces_.back().resume) return fail(at + "resume outside a kill point");
            } else if (w[0] == "continue") {
                if (into != &pieces_.back().resume) return fail(at + "continue outside a kill point");
                into = &pieces_.back().onward;
            } else if (w[0] == "end-kill-point") {
                if (into != &pieces_.back().onward) return fail(at + "end-kill-point without continue");
                pieces_.emplace_back();
                into = &pieces_.back().lines;
            } else {
                into->push_back(raw[i]);
            }
        }
        if (into != &pieces_.back().lines) return fail("the plan ends inside a kill point");
        return true;
    }

    // The run without kills.
    std::string whole() const {
        std::string s;
        for (const Piece& p : pieces_) {
            append(s, p.lines);
            append(s, p.onward);
        }
        return s;
    }

    // One script per program of the killed run: each but the last ends in a kill.
    std::vector<std::string> killed() const {
        std::vector<std::string> out;
        std::string s;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            append(s, pieces_[i].lines);
            if (i + 1 == pieces_.size()) break;
            s += "kill\n";
            out.push_back(s);
            s.clear();
            append(s, pieces_[i].resume);
        }
        out.push_back(s);
        return out;
    }

    const std::string& error() const { return error_; }

private:
    static void append(std::string& s, const std::vector<std::string>& lines) {
        for (const std::string& l : lines) s += l + "\n";
    }

    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // What follows the walkthrough's first tap after it reached the stair.
    bool walkthrough(const std::vector<std::string>& w, std::vector<std::string>& into) {
        int taps = 0;
        if (w.size() == 4 && w[2] == "tutorial") taps = std::stoi(w[3]);
        else if (w.size() != 2) return fail("walkthrough NAME [tutorial K]");
        const fs::path file = walkthroughs_ / ("walkthrough_" + w[1] + ".txt");
        const std::vector<std::string> lines = linesOf(readText(file));
        std::size_t start = 0;
        bool atStair = false;
        for (; start < lines.size(); ++start) {
            if (lines[start] == "expect-scene StageSelect") atStair = true;
            else if (atStair && lines[start].rfind("tap ", 0) == 0) break;
        }
        if (start == lines.size()) return fail(file.string() + " never taps a step of the stair");
        bool marked = false;
        for (std::size_t i = start + 1; i < lines.size(); ++i) {
            if (lines[i] == "# tutorial") {
                marked = true;
                // The tutorial opens as the intro ends, which after a loading
                // screen comes later than from the stair; then each tap shows
                // the next page after its 0.5 s fade.
                if (taps > 0) into.push_back("wait 3");
                for (int k = 0; k < taps; ++k) {
                    into.push_back("tap 320 568");
                    into.push_back("wait 0.7");
                }
                continue;
            }
            into.push_back(lines[i]);
        }
        if (taps > 0 && !marked) return fail(file.string() + " has no \"# tutorial\" line");
        return true;
    }

    fs::path walkthroughs_;
    std::vector<Piece> pieces_;
    std::string error_;
};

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
