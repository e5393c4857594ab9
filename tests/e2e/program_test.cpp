// The program `lumbrava` run headless with a script: exit status, messages,
// screenshots and the store in the user folder.

#include <gtest/gtest.h>

#include "support/ScriptText.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/StringUtils.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process through the shell and judges it from outside: by its
// exit status, by what it printed and by the files it leaves. A test hands script text to run(),
// which writes it to script.txt and keeps the program's output in output_ for the checks that
// follow. Each run() overwrites script.txt and out.txt but leaves the user folder alone, so a
// second run in one test starts from the progress of the first. The tests expect status 0 for a
// run that ended well, 1 for a failed check or an unwritable screenshot, and 2 for a script or
// option refused before the game starts.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process: the same test may run at once in another build.
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("lumbrava_e2e_") + info->name() + "_" + std::to_string(getpid()));
        // A process id comes round again, so the folder of an earlier failed run may still be
        // here. Its store.sqlite would start the game with old progress.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // A failed test keeps its folder, with the script, the output and the pictures of the run,
        // for a look afterwards.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Runs the program headless with this script; returns its exit status.
    int run(const std::string& script, const std::string& extra = "") {
        // The program's messages name the script by this file name, and tests look for texts such
        // as "script.txt:2:", so renaming it here breaks them.
        const fs::path file = dir_ / "script.txt";
        std::ofstream(file) << script;
        // The seed is fixed so that runs repeat. Paths stand in single quotes because they may
        // hold spaces; `extra` goes in as it is, so callers quote their own values. It comes last
        // on purpose: cases that pass a second --script or --seed count on the later one being
        // looked at. The "2>&1" has to follow the redirection to the file, or the error output
        // would miss it.
        const std::string cmd = std::string("'") + LUMBRAVA_EXE + "' --headless --seed 7 --user-dir '" +
                                (dir_ / "user").string() + "' --script '" + file.string() + "' " + extra +
                                " > '" + (dir_ / "out.txt").string() + "' 2>&1";
        const int st = std::system(cmd.c_str());
        std::ifstream in(dir_ / "out.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        // A crash comes out as -1 or, where the shell reports it, as 128 plus the signal number.
        // Neither is a status that a test expects, so a crash cannot pass for a refusal or a
        // failed check.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    fs::path dir_;
    std::string output_;
};

TEST_F(ProgramTest, SplashThenTitleAndTheQuitRequestAnsweredStay) {
    const std::string shot = (dir_ / "title.png").string();
    const int status = run("# splash, fade, title\n"
                           "frames 1          # the first scene runs from the first frame\n"
                           "expect-scene SplashScene\n"
                           "expect-picture log5.png\n"
                           "wait 4.5\n"
                           "expect-scene TitleScene\n"
                           "back              # asks the host to quit\n"
                           "host stay\n"
                           "wait 1\n"
                           "expect-scene TitleScene\n"
                           "expect-no-tag 7000\n"
                           "screenshot " + shot + "\n");
    ASSERT_EQ(status, 0) << output_;
    EXPECT_NE(output_.find("endGame(1): the script answers stay"), std::string::npos) << output_;
    engine::Image img;
    // Decoding the file shows that a whole picture was written, not just that a file exists. 640 x
    // 1136 is the size of the design.
    ASSERT_TRUE(engine::SdlImageDecoder().decode(shot, img));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 1136);
    EXPECT_TRUE(fs::exists(dir_ / "user" / "store.sqlite")) << "progress goes to the user folder";
}

// The counterpart of the test above: the same request, answered quit instead of stay. There no
// node with tag 7000 appears, here it must, since that tag marks the game's own dialog.
TEST_F(ProgramTest, QuitAnsweredQuitOpensTheGamesOwnQuestion) {
    const int status = run("wait 4.5\nexpect-scene TitleScene\nback\nhost quit\nwait 1\nexpect-tag 7000\n");
    EXPECT_EQ(status, 0) << output_;
}

// As in the window: the back key's request is answered at once, the game's own
// dialog is the one question, the game runs on under it and takes the taps
// made meanwhile, and its Yes ends the program.
TEST_F(ProgramTest, TheBackKeyAsksOnceThroughTheGamesOwnDialog) {
    const int status = run("wait 4.5\n"
                           "expect-scene TitleScene\n"
                           "expect-picture t_b_c1.png   # the sound switch, on\n"
                           "back\n"
                           "wait 1\n"
                           "expect-tag 7000\n"
                           "tap 70 678                  # the sound switch, under the dialog\n"
                           "drag 320 300 320 800 10\n"
                           "wait 0.5\n"
                           "tap 370 678                 # No\n"
                           "wait 0.5\n"
                           "expect-no-tag 7000\n"
                           "expect-picture t_b_c1.png   # nothing of it was carried out after No\n"
                           "back\n"
                           "frames 1\n"
                           "host stay                   # too late: the desktop has answered\n");
    // Status 1 is wanted here, because the script's last line is meant to fail. That line is
    // number 16, so a message naming it also shows that the fifteen lines before it passed, among
    // them the checks after No.
    EXPECT_EQ(status, 1) << output_;
    EXPECT_NE(output_.find("script.txt:16: host stay: no quit request is pending"), std::string::npos) << output_;
    EXPECT_NE(output_.find("endGame(1): answered quit"), std::string::npos) << output_;
    EXPECT_EQ(output_.find("cannot ask"), std::string::npos) << output_;

    // Yes ends the program there: the check after it never runs.
    EXPECT_EQ(run("wait 4.5\nback\nwait 1\nexpect-tag 7000\ntap 220 678\nframes 60\nexpect-tag 424242\n"), 0)
        << output_;
}

TEST_F(ProgramTest, FailedCheckEndsTheRunWithItsLine) {
    EXPECT_EQ(run("frames 2\nexpect-tag 424242\nframes 600\n"), 1);
    EXPECT_NE(output_.find("script.txt:2: expect-tag 424242: no node with this tag in the running scene (frame 2)"),
              std::string::npos)
        << output_;
}

// The first line of the bad script is a good one. The script is therefore read to its end before
// anything runs: if lines were carried out as they are read, the game would have started for "wait
// 1".
TEST_F(ProgramTest, BadScriptOrOptionIsRefusedBeforeTheGameStarts) {
    EXPECT_EQ(run("wait 1\nfly away\n"), 2);
    EXPECT_NE(output_.find("script.txt:2: unknown command \"fly\""), std::string::npos) << output_;
    EXPECT_EQ(output_.find("lumbrava_native_init"), std::string::npos) << "nothing started";
    EXPECT_EQ(run("frames 1\n", "--frames ten"), 2);
    EXPECT_NE(output_.find("--frames needs a whole number"), std::string::npos) << output_;
}

TEST_F(ProgramTest, BadOptionValuesAreRefusedWithTheOptionNamed) {
    const std::string file = (dir_ / "plain.txt").string();
    std::ofstream(file) << "not a folder\n";
    const std::string fifo = (dir_ / "pipe").string();
    // Opening a pipe for reading waits until someone writes to it. The program has to look at the
    // file's type before it opens it, or this case would hang the whole test; /dev/zero, which has
    // no end, asks for the same order.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer
    const std::string big = (dir_ / "big.txt").string();
    // 4 MiB of '#' and a newline make 4194305 bytes, one more than the limit of 4194304 named in
    // the message. The text is one long comment, so its size is the only reason to refuse it.
    std::ofstream(big) << std::string(4 * 1024 * 1024, '#') << "\n";
    // `args` is pasted into a shell command, so the inner quotes are the shell's: ' -1' reaches
    // the program as one argument with a leading space. The usual C conversions skip such blanks,
    // take a sign and turn -1 into a huge number; these cases hold the options to digits alone.
    // 18446744073709551616 is 2^64 and 4294967296 is 2^32, each one past the largest value its
    // option takes.
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"--frames ' -1'", "--frames needs a whole number"},
        {"--frames -1", "--frames needs a whole number"},
        {"--frames +5", "--frames needs a whole number"},
        {"--frames ' 5'", "--frames needs a whole number"},
        {"--frames '5 '", "--frames needs a whole number"},
        {"--frames 18446744073709551616", "--frames needs a whole number"},
        {"--frames 99999999999999999999999", "--frames needs a whole number"},
        {"--frames nan", "--frames needs a whole number"},
        {"--frames inf", "--frames needs a whole number"},
        {"--frames 1e3", "--frames needs a whole number"},
        {"--frames 0x10", "--frames needs a whole number"},
        {"--frames ''", "--frames needs a value"},
        {"--seed 4294967296", "--seed needs a whole number"},
        {"--seed -1", "--seed needs a whole number"},
        {"--seed ' 1'", "--seed needs a whole number"},
        {"--seed 1.5", "--seed needs a whole number"},
        {"--seed nan", "--seed needs a whole number"},
        {"--user-dir ''", "--user-dir needs a value"},
        {"--screenshot ''", "--screenshot needs a value"},
        {"--script ''", "--script needs a value"},
        {"--assets ''", "--assets needs a value"},
        {"--script '" + dir_.string() + "'", "is a folder"},
        {"--script /dev/zero", "the script \"/dev/zero\" is not a regular file"},
        {"--script '" + fifo + "'", "is not a regular file"},
        {"--script '" + big + "'", "over the limit of 4194304"},
        {"--assets '" + (dir_ / "missing").string() + "'", "--assets needs a folder"},
        {"--assets '" + file + "'", "is not a folder"},
    };
    // The script is a good one in every case, so only the option can be the reason for status 2.
    for (const Case& c : cases) {
        EXPECT_EQ(run("frames 1\n", c.args), 2) << c.args << "\n" << output_;
        EXPECT_NE(output_.find(c.message), std::string::npos) << c.args << "\n" << output_;
        EXPECT_EQ(output_.find("lumbrava_native_init"), std::string::npos) << c.args << ": nothing started";
    }
}

// The other side of the limits: 2^64 - 1 and 2^32 - 1 are each one below a value refused in the
// test above. The init line must show up here, which is what gives its absence in the refused runs
// a meaning.
TEST_F(ProgramTest, GoodOptionValuesAtTheirLimitsStillRun) {
    for (const char* args : {"--frames 0", "--frames 18446744073709551615", "--seed 0", "--seed 4294967295"}) {
        EXPECT_EQ(run("frames 2\nexpect-scene SplashScene\n", args), 0) << args << "\n" << output_;
        EXPECT_NE(output_.find("lumbrava_native_init"), std::string::npos) << args;
    }
}

TEST_F(ProgramTest, ScreenshotThatCannotBeWrittenFailsTheRun) {
    const std::string missing = (dir_ / "no such folder" / "shot.png").string();
    // Two ways to fail: /dev/full opens but refuses the bytes written to it, while a file in a
    // missing folder cannot even be opened. Both are tried through the option and then through the
    // script command.
    for (const std::string& target : {std::string("/dev/full"), missing}) {
        EXPECT_EQ(run("frames 2\n", "--screenshot '" + target + "'"), 1) << target << "\n" << output_;
        EXPECT_NE(output_.find("cannot write the screenshot \"" + target + "\""), std::string::npos) << output_;

        // The second target holds spaces and stands in the script without quotes, so the command
        // has to take the rest of its line as the path.
        EXPECT_EQ(run("frames 2\nscreenshot " + target + "\nframes 600\n"), 1) << target << "\n" << output_;
        // The message quotes the command's start.
        const std::string command = engine::textStart("screenshot " + target, 80);
        // The test folder can make the command longer than 80, so the expected text is cut with
        // textStart rather than spelled out whole.
        EXPECT_NE(output_.find("script.txt:2: " + command + ": cannot write the screenshot (frame 2)"),
                  std::string::npos)
            << output_;
    }
}

TEST_F(ProgramTest, AStoreLockedByAnotherProgramStillShowsItsProgress) {
    const std::string store = (dir_ / "user" / "store.sqlite").string();
    fs::create_directories(dir_ / "user");
    {
        // The value is on disk and the store closed again before the lock is taken below, so that
        // this process's own store does not stand in the way of it.
        engine::KeyValueStore s;
        s.setPath(store);
        s.setIntegerForKey("latestStage", 7);
        s.flush();
        s.close();
    }
    // This test holds the file for the whole run.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    // With this locking mode an open exclusive transaction keeps other processes out of the file
    // until the connection closes, which is after the run.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const int status = run("frames 1\nexpect-key latestStage 7\nset-key latestStage 8\nexpect-key latestStage 8\n");
    // Closing ends the open transaction without changing anything and gives up the lock, so the
    // store below can read the file.
    sqlite3_close(other);
    EXPECT_EQ(status, 0) << output_;
    EXPECT_NE(output_.find("its saved values are read, but this run's progress will not be saved"), std::string::npos)
        << output_;
    engine::KeyValueStore s;
    s.setPath(store);
    // The run saw 8 after its own set-key, but only in memory: the file must still say 7. The
    // default of 0 keeps a lost key from passing.
    EXPECT_EQ(s.getIntegerForKey("latestStage", 0), 7) << "the file is left as it was";
}

// The script asks for a hundred seconds, far more than 30 frames. A run cut short by --frames
// still ends with status 0, and the picture is taken after the last frame it ran.
TEST_F(ProgramTest, FramesOptionStopsTheRunAndTheLastFrameIsSaved) {
    const std::string shot = (dir_ / "last.png").string();
    EXPECT_EQ(run("wait 100\n", "--frames 30 --screenshot '" + shot + "'"), 0) << output_;
    engine::Image img;
    ASSERT_TRUE(engine::SdlImageDecoder().decode(shot, img));
    EXPECT_EQ(img.width, 640);
}

}  // namespace

namespace {

using test_support::readText;
using test_support::withOut;

// A picture with real content: not one flat colour.
::testing::AssertionResult hasContent(const fs::path& png) {
    // Every pixel from the second on is compared with the first one, leaving alpha out. A frame
    // has 640 x 1136 = 727040 pixels, so 1000 differing ones are about 0.14 percent: enough to
    // rule out a blank screen with a few stray dots. Returning an AssertionResult lets the
    // caller's failure message say which of the three conditions was not met.
    engine::Image img;
    if (!engine::SdlImageDecoder().decode(png.string(), img)) return ::testing::AssertionFailure() << "no " << png;
    if (img.width != 640 || img.height != 1136) return ::testing::AssertionFailure() << png << " has the wrong size";
    std::size_t differing = 0;
    for (std::size_t i = 4; i + 3 < img.rgba.size(); i += 4)
        if (img.rgba[i] != img.rgba[0] || img.rgba[i + 1] != img.rgba[1] || img.rgba[i + 2] != img.rgba[2]) ++differing;
    if (differing < 1000) return ::testing::AssertionFailure() << png << " is (almost) one flat colour";
    return ::testing::AssertionSuccess();
}

class FrontScreensScript : public ProgramTest {};

TEST_F(FrontScreensScript, LaunchTitleQuitExchangeAndOpeningSkipToTheStageSelect) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/front_screens.txt"), dir_.string());
    // An empty script would check nothing and could still end with status 0, so the test stops
    // here if no text was read.
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    for (const char* shot : {"title.png", "quit_dialog.png", "opening_intro.png", "stage_select.png"})
        EXPECT_TRUE(hasContent(dir_ / shot)) << shot;
}

TEST_F(FrontScreensScript, OpeningReadToItsLastPageLeadsToTheStageSelect) {
    std::string script =
        "frames 1\nwait 3.6\nexpect-scene TitleScene\n"
        "tap 220 678\nwait 1.6\nexpect-scene OpeningScene\n"
        "wait 22.5\nexpect-tag 500\nscreenshot @OUT@/dialogue.png\n";
    // Each tap completes the page being typed or turns it; page reactions hold
    // taps for up to 4.5 s, so tap every half second for long enough.
    for (int i = 0; i < 240; ++i) script += "tap 320 400\nwait 0.5\n";
    // The 240 rounds make two minutes of play. Taps left over once the story has ended land on the
    // stage select, which must still be the running scene after them.
    script += "expect-scene StageSelect\n";
    ASSERT_EQ(run(withOut(script, dir_.string())), 0) << output_;
    EXPECT_TRUE(hasContent(dir_ / "dialogue.png"));
}

TEST_F(FrontScreensScript, ARoomOpensFromAPrefilledStoreWithItsIntroAndBar) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/open_room.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    for (const char* shot : {"room_intro.png", "room_13.png"}) EXPECT_TRUE(hasContent(dir_ / shot)) << shot;
}

TEST_F(FrontScreensScript, EveryRoomOpensHeadlessFreshAndThroughADoor) {
    // One program opens all 45 rooms twice, so each room also meets whatever the room before it
    // left behind. The key is set ahead of open-room because it says how the room is entered: 0
    // afresh, 1 through a door.
    std::string script = "frames 1\n";
    for (int room = 0; room <= 45; ++room) {
        if (room == 40) continue;
        for (int entry : {0, 1}) {
            const std::string n = std::to_string(room);
            script += "set-key stage_move_bool " + std::to_string(entry) + "\nopen-room " + n +
                      "\nframes 1\nexpect-room " + n + "\nexpect-scene GamePlayScene\nwait 0.3\n";
        }
    }
    script += "screenshot @OUT@/last_room.png\n";
    ASSERT_EQ(run(withOut(script, dir_.string())), 0) << output_;
    EXPECT_TRUE(hasContent(dir_ / "last_room.png"));
}

TEST_F(FrontScreensScript, AHintIsBoughtAndReadToTheEnd) {
    // The generated assets, with a three-page hint for room 6 beside them.
    const char* assets = std::getenv("LUMBRAVA_ASSETS");
    ASSERT_NE(assets, nullptr);
    const fs::path folder = dir_ / "assets";
    fs::create_directories(folder);
    // The hint file is left out of the links: the stream below would otherwise write through its
    // link and overwrite the generated asset itself. The file's number is one more than the
    // room's.
    for (const auto& entry : fs::directory_iterator(assets))
        if (entry.path().filename() != "hint_07_1.plist")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::string lines;
    for (const char* text : {"一枚目", "二枚目", "三枚目"})
        lines += std::string("<dict><key>chara_position</key><integer>2</integer><key>chara_effect</key>") +
                 "<integer>1</integer><key>comment</key><string>" + text + "</string></dict>";
    std::ofstream(folder / "hint_07_1.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                                              << lines << "</array></plist>\n";

    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/hint.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script, "--assets '" + folder.string() + "'"), 0) << output_;
    EXPECT_TRUE(hasContent(dir_ / "hint_page.png"));
    EXPECT_NE(output_.find("displayRewardAd(1)"), std::string::npos) << output_;
}

class StageSelectScript : public ProgramTest {};

TEST_F(StageSelectScript, TitleIntoTheStairScrolledIntoRoomZeroAndBack) {
    // The test writes the progress itself, into the folder the program will get as its user
    // folder. Flushing and closing come before run(), so that the program finds the values on disk
    // and the file free.
    auto& store = engine::KeyValueStore::instance();
    fs::create_directories(dir_ / "user");
    store.setPath((dir_ / "user" / "store.sqlite").string());
    store.setIntegerForKey("latestStage", 7);
    store.setIntegerForKey("op", 1);
    store.flush();
    store.close();

    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/stage_select.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    for (const char* shot : {"stair_top.png", "stair_bottom.png"}) EXPECT_TRUE(hasContent(dir_ / shot)) << shot;
}

TEST_F(FrontScreensScript, TheGalleryOpensOverTheStairAndGoesBack) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/gallery.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    EXPECT_TRUE(hasContent(dir_ / "gallery.png"));
}

}  // namespace

class StageFlowScript : public ProgramTest {};

TEST_F(StageFlowScript, RoomZeroFromTheStairClearedThroughTheLoadingScreenIntoRoomOne) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/clear_chain.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    for (const char* shot : {"loading.png", "room_1.png"}) EXPECT_TRUE(hasContent(dir_ / shot)) << shot;
}

class StoryScript : public ProgramTest {};

TEST_F(StoryScript, AnEventReadToItsEndAndAReplaySkipped) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/story_event.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    EXPECT_TRUE(fs::exists(dir_ / "event_0.png"));
}

TEST_F(StoryScript, TheTrueEndingFromItsLeadInToTheTitle) {
    const std::string script = withOut(readText(LUMBRAVA_E2E_SCRIPTS "/true_ending.txt"), dir_.string());
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(run(script), 0) << output_;
    EXPECT_TRUE(fs::exists(dir_ / "title_after_true_ending.png"));
}
