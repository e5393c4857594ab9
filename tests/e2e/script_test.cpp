// Script replay: reading scripts, frame-exact input, checks, and the
// desktop's answers to the host methods.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <string>
#include <vector>

#include "desktop/Audio.h"
#include "desktop/DesktopHost.h"
#include "desktop/Script.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/core/Event.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"

namespace {

using desktop::Script;
using desktop::ScriptRunner;
using desktop::ScriptStep;
using K = ScriptStep::Kind;

// Parses each command alone and asks the script how many frames it takes. Seconds become frames at
// 60 a second, rounded to the nearest: 0.0083 gives 0.498 and so 0 frames, 0.0084 gives 0.504 and
// so 1. A tap is two frames, began and ended. A drag adds its count of moves between those two, so
// 3 moves take 5 frames and 0 moves still take 2. Checks, screenshots and host answers take none.
TEST(ScriptParse, EachCommandIsOneStepOfExactFrames) {
    struct Case {
        const char* line;
        K kind;
        std::uint64_t frames;  // frames the command takes
    } cases[] = {
        {"wait 0.5", K::Frames, 30},
        {"wait 0.0083", K::Frames, 0},  // rounds to whole frames
        {"wait 0.0084", K::Frames, 1},
        {"wait .5", K::Frames, 30},
        {"wait 3.", K::Frames, 180},
        {"wait 0", K::Frames, 0},
        {"wait 10000000", K::Frames, 600000000},
        {"frames 7", K::Frames, 7},
        {"frames 1099511627776", K::Frames, 1099511627776u},
        {"tap 320 568", K::Tap, 2},
        {"tap -5 -0.5", K::Tap, 2},
        {"tap 1000000 -1000000", K::Tap, 2},
        {"drag 0 0 30 60 3", K::Drag, 5},
        {"drag 0 0 30 60 0", K::Drag, 2},
        {"drag 0 0 30 60 3600", K::Drag, 3602},
        {"back", K::Back, 1},
        {"host quit", K::HostAnswer, 0},
        {"  host stay   # trailing comment", K::HostAnswer, 0},
        {"screenshot out dir/a b.png", K::Screenshot, 0},
        {"expect-tag 500", K::ExpectTag, 0},
        {"expect-no-tag -1", K::ExpectNoTag, 0},
        {"expect-tag -2147483648", K::ExpectTag, 0},
        {"expect-tag 2147483647", K::ExpectTag, 0},
        {"expect-scene TitleScene", K::ExpectScene, 0},
        {"expect-picture t_log.png", K::ExpectPicture, 0},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        ASSERT_TRUE(Script::parse(c.line, "t.txt", s, error)) << c.line << ": " << error;
        // This stops the test instead of carrying on, because the checks below read steps[0],
        // which an empty script does not have.
        ASSERT_EQ(s.steps.size(), 1u) << c.line;
        EXPECT_EQ(s.steps[0].kind, c.kind) << c.line;
        EXPECT_EQ(s.frames(s.steps[0]), c.frames) << c.line;
    }
    Script s;
    std::string error;
    ASSERT_TRUE(Script::parse("\n\ndrag 0 0 30 60 3\nscreenshot out dir/a b.png  # shot", "t.txt", s, error));
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].line, 3u);
    EXPECT_EQ(s.command(s.steps[0]), "drag 0 0 30 60 3");
    EXPECT_EQ(s.command(s.steps[1]), "screenshot out dir/a b.png");
    EXPECT_EQ(s.argument(s.steps[1]), "out dir/a b.png");
    EXPECT_EQ(s.steps[1].line, 4u);
}

TEST(ScriptParse, ByteOrderMarkAtTheStartIsSkipped) {
    Script s;
    std::string error;
    ASSERT_TRUE(Script::parse("\xEF\xBB\xBF" "frames 1\nexpect-scene SplashScene\n", "bom.txt", s, error)) << error;
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].kind, K::Frames);
    EXPECT_EQ(s.steps[0].line, 1u);
    ASSERT_TRUE(Script::parse("\xEF\xBB\xBF# only a comment\n", "bom.txt", s, error)) << error;
    // The same Script held two steps from the parse above, so this also shows that a new parse
    // replaces the old steps instead of adding to them.
    EXPECT_TRUE(s.steps.empty());
    // Only at the start: anywhere else it is part of a word.
    EXPECT_FALSE(Script::parse("frames 1\n\xEF\xBB\xBF" "frames 1\n", "bom.txt", s, error));
    // rfind with position 0 matches only at the very start, so this tests a prefix. The tests here
    // use it wherever the message must begin with the file name and line.
    EXPECT_EQ(error.rfind("bom.txt:2: unknown command", 0), 0u) << error;
}

TEST(ScriptParse, LongDragsStaySmallSteps) {
    // 1000 drags of the most moves: 3.6 million frames of input in 24 KB.
    std::string text;
    // One line is 23 bytes, so the whole script is 23,000 bytes of text.
    for (int i = 0; i < 1000; ++i) text += "drag 0 0 640 1136 3600\n";
    Script s;
    std::string error;
    ASSERT_TRUE(Script::parse(text, "long.txt", s, error)) << error;
    EXPECT_EQ(s.steps.size(), 1000u);
    // One gesture is kept per drag, whatever its number of moves. Storing each move on its own
    // would turn this short text into millions of entries.
    EXPECT_EQ(s.gestures.size(), 1000u);
    // With at most 24 bytes for a step and 24 for a gesture, the 1000 drags need no more than
    // 48,000 bytes of these entries. A field added to either struct may break this bound.
    EXPECT_LE(sizeof(ScriptStep), 24u);
    EXPECT_LE(sizeof(desktop::ScriptGesture), 24u);
    EXPECT_LE(s.commands.size(), text.size());
    std::uint64_t frames = 0;
    for (const ScriptStep& step : s.steps) frames += s.frames(step);
    // Each drag is 3600 moves plus the began and ended frames, 3602 in all, which makes 3,602,000
    // frames.
    EXPECT_EQ(frames, 1000u * 3602u);

    EXPECT_FALSE(Script::parse("drag 0 0 640 1136 3600\ndrag 0 0 640 1136 3601\n", "long.txt", s, error));
    EXPECT_EQ(error.rfind("long.txt:2: drag needs", 0), 0u) << error;
}

TEST(ScriptParse, BadLinesNameTheirLine) {
    // Many entries sit just past a limit whose last good value is accepted in the first test:
    // 10000000.1 seconds, 1099511627777 frames, 1000000.5 as a coordinate, 2147483648 as a tag.
    // Others are forms that common number parsers take but scripts do not, such as "1e3", "0x10",
    // "inf" and a leading plus.
    const char* bad[] = {
        "jump 1",          "wait",          "wait -1",       "wait soon",    "frames 1.5", "frames -2",
        "tap 1",           "tap 1 2 3",     "tap x 2",       "drag 1 2 3 4", "drag 1 2 3 4 -1",
        "back now",        "host",          "host maybe",    "screenshot",   "expect-tag", "expect-tag five",
        "expect-tag 99999999999", "expect-scene", "expect-picture", "wait nan",
        // Signs where none belong, other notations, non-finite and overflowing values.
        "wait +1", "wait -0", "wait 1e3", "wait 0x10", "wait inf", "wait infinity", "wait .", "wait 1.5.3",
        "wait 10000000.1", "wait 99999999999999999999999999999",
        "frames +5", "frames 0x10", "frames 1e3", "frames 1099511627777", "frames 99999999999999999999999",
        "frames nan",
        "tap +1 2", "tap 1 2e1", "tap inf 0", "tap 0 -inf", "tap nan nan", "tap 1e40 2", "tap 1000000.5 0",
        "tap - 1", "tap 1..2 3", "tap 0x1 2",
        "drag 0 0 1 1 3601", "drag 0 0 1 1 +3", "drag 0 0 1 1 1.0", "drag 0 0 1 1 99999999999999999999",
        "drag 0 0 nan 1 3", "drag 0 0 1 1e39 3",
        "expect-tag +5", "expect-tag 2147483648", "expect-tag -2147483649", "expect-tag 0x10", "expect-tag 1.0",
        "expect-no-tag --1", "expect-no-tag -",
        // Game commands.
        "set-key", "set-key latestStage", "set-key latestStage 1.5", "set-key latestStage 2147483648",
        "set-key a b c", "expect-key op", "expect-key op +1", "open-room", "open-room 46", "open-room -1",
        "open-room 3 4", "expect-room x", "expect-room 1e1", "open-event 5", "open-event", "open-true-ending 1",
    };
    for (const char* line : bad) {
        Script s;
        std::string error;
        // A comment, a blank line and a good command come first, so the bad line is the fourth.
        // This shows that lines without a step are counted and that a good start does not save the
        // script.
        EXPECT_FALSE(Script::parse(std::string("# header\n\nwait 1\n") + line, "bad.txt", s, error)) << line;
        EXPECT_EQ(error.rfind("bad.txt:4: ", 0), 0u) << line << " -> " << error;
    }
    Script s;
    std::string error;
    // A script that cannot be read must fail with its path in the message, so the user can see
    // which file was meant.
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", s, error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
    EXPECT_FALSE(Script::load(::testing::TempDir(), s, error)) << "a folder is not an empty script";
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(ScriptParse, MessagesQuoteOnlyTheStartOfALongLine) {
    const std::string start(Script::kQuotedChars, 'x');
    // A long bad line, a long unknown command, and a cut that falls inside
    // a three-byte character.
    const std::string words = "tap 1 2 3 " + std::string(1000000, '7');
    const std::string command = std::string(2000000, 'q');
    // "fly " and the letters fill kQuotedChars - 1 bytes, so the first three-byte character begins
    // on the last byte within the limit. A plain cut there would leave a third of a character.
    const std::string wide = "fly " + std::string(Script::kQuotedChars - 5, 'a') + "\xE4\xB8\x80\xE4\xB8\x80tail";
    struct Case {
        std::string line;
        std::string quoted;  // what the message quotes of the line
    };
    // The wide case expects kQuotedChars - 1 + 3 bytes: the cut moves on to the end of the
    // character it falls in. The last case is shorter than the limit and is quoted whole, without
    // dots.
    const Case cases[] = {
        {words, words.substr(0, Script::kQuotedChars) + "..."},
        {command, command.substr(0, Script::kQuotedChars) + "..."},
        {wide, wide.substr(0, Script::kQuotedChars - 1 + 3) + "..."},
        {"fly away", "fly away"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(Script::parse("frames 1\n" + c.line + "\n", "long.txt", s, error));
        EXPECT_EQ(error.rfind("long.txt:2: ", 0), 0u) << error.substr(0, 200);
        // The bound hangs on the quote limit alone, so lines of one and two million characters
        // must give a short message as well.
        EXPECT_LE(error.size(), 2 * Script::kQuotedChars + 100) << error.substr(0, 200);
        // The closing quote mark is part of what is looked for, so a message that went on quoting
        // past the cut would not match.
        EXPECT_NE(error.find("\"" + c.quoted + "\""), std::string::npos) << error.substr(0, 300);
    }
}

TEST(ScriptLoad, OnlyRegularFilesUpToTheLimitAreRead) {
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("lumbrava_script_load_" + std::to_string(getpid()));
    // Anything left under this name is cleared first; mkfifo fails when its path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait for ever
    auto write = [&](const char* name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned and loaded.
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        return (dir / name).string();
    };
    // Comment lines, filled to the limit and one byte past it.
    auto comments = [](std::size_t size) {
        std::string text = "frames 1\n";
        // Fills up to exactly `size` bytes: 9 for the command line, size - 10 of '#', and the last
        // newline. For a size of 20 that is 9 + 10 + 1. The size must be at least 10, or the
        // subtraction wraps round.
        text += std::string(size - text.size() - 1, '#') + "\n";
        return text;
    };
    const std::string atLimit = write("at_limit.txt", comments(Script::kMaxBytes));
    const std::string overLimit = write("over_limit.txt", comments(Script::kMaxBytes + 1));
    const std::string limit = std::to_string(Script::kMaxBytes);
    struct Case {
        std::string path;
        const char* message;  // empty: read
    };
    // The devices and the pipe have to be told by their file type before reading: /dev/zero never
    // ends, /dev/null would pass for an empty script, and the pipe would block.
    const Case cases[] = {
        {atLimit, ""},
        {overLimit, "bytes, over the limit of "},
        {"/dev/zero", "is not a regular file"},
        {"/dev/null", "is not a regular file"},
        {fifo, "is not a regular file"},
        {dir.string(), "is a folder"},
        {(dir / "missing.txt").string(), "cannot read script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Script s;
        std::string error;
        const bool read = Script::load(c.path, s, error);
        // An empty message marks the one case that loads, so `!*c.message` is the expected result
        // of the load.
        EXPECT_EQ(read, !*c.message) << error;
        if (read) {
            // The filling is one long comment, which leaves the single "frames 1" step.
            EXPECT_EQ(s.steps.size(), 1u);
            continue;
        }
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        if (c.path == overLimit) {
            EXPECT_NE(error.find(limit), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

// Stands in for the game behind the runner: it keeps what each command asked for and gives answers
// the tests can set. One instance serves all the runs of a test, so keys and rooms carry over from
// one script to the next.
class RecordingScriptHost : public desktop::ScriptHost {
public:
    bool screenshot(const std::string& file) override {
        shots.push_back(file);
        return true;
    }
    bool answerQuit(bool quit) override {
        answers.push_back(quit);
        // The answer is recorded even when `pending` is false. That return value tells the runner
        // there was no quit request, which makes "host quit" fail.
        return pending;
    }
    bool setKey(const std::string& key, int value) override {
        keys[key] = value;
        return true;
    }
    bool storedKey(const std::string& key, int& value) override {
        auto it = keys.find(key);
        // A key that was never set reads as 0 and still counts as read, which is why "expect-key
        // op 0" passes without a set-key.
        value = it == keys.end() ? 0 : it->second;
        return true;
    }
    bool openRoom(int room) override {
        opened.push_back(room);
        current = room;
        // Room 40 is the one this host refuses, to bring out the failure of open-room. It is
        // within the range the parser takes, so the refusal comes from the host and not from
        // parsing.
        return room != 40;
    }
    int currentRoom() override { return current; }
    std::vector<std::string> shots;
    std::vector<bool> answers;
    bool pending = true;
    std::map<std::string, int> keys;
    std::vector<int> opened;
    // -1 stands for no play scene, and differs from room 0, which is a valid number to expect.
    int current = -1;
};

// A scene with a touch and key listener that logs what arrives at which frame.
class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        auto* touch = engine::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) { note("began", t); return true; };
        touch->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("moved", t); };
        touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) { note("ended", t); };
        h_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene_);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
            log_.push_back(std::to_string(h_.frame()) + " key " + std::to_string(int(k)));
        };
        h_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene_);
        h_.director().runWithScene(scene_);
        // This frame makes the count 1 before any script runs, so every frame number expected in
        // these tests is one more than the frames the script has used.
        h_.advanceFrames(1);
    }
    void note(const char* what, engine::Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%llu %s %.0f,%.0f", (unsigned long long)h_.frame(), what,
                      double(t->getLocation().x), double(t->getLocation().y));
        log_.emplace_back(buf);
    }
    // Runs a script to its end the way the program does; returns the last step.
    ScriptRunner::Step run(const std::string& text, std::string* failure = nullptr) {
        Script s;
        std::string error;
        EXPECT_TRUE(Script::parse(text, "s.txt", s, error)) << error;
        // The runner takes the script over, but works on the fixture's host. The harness is shared
        // as well, so frame counts go on from one run to the next within a test.
        ScriptRunner runner(std::move(s), host_);
        // The runner is asked before each frame, so input it sends is delivered in the frame that
        // follows. The loop ends on Done or Failed without running another frame.
        ScriptRunner::Step step;
        while ((step = runner.beforeFrame()) == ScriptRunner::Step::Frame) h_.advanceFrames(1);
        if (failure) *failure = runner.failure();
        return step;
    }

    engine::Harness h_;
    engine::Scene* scene_ = nullptr;
    RecordingScriptHost host_;
    std::vector<std::string> log_;
};

TEST_F(ScriptRunTest, InputArrivesAtExactFrames) {
    // The scene ran one frame (frame count 1); events are delivered in the
    // input phase of the frame that follows their command.
    ASSERT_EQ(run("wait 0.5\ntap 100 200\nframes 2\ndrag 0 0 30 60 3\nback\nscreenshot a.png\nhost stay\n"),
              ScriptRunner::Step::Done);
    // Each number is the count of frames finished before the event. The wait ends at 31, the tap
    // uses 31 and 32, "frames 2" uses 33 and 34, and the drag runs from 35 to 39. Its three moves
    // divide the way evenly: 10,20 then 20,40 then 30,60.
    const std::vector<std::string> want = {
        "31 began 100,200", "32 ended 100,200",                    // wait 0.5 = 30 frames
        "35 began 0,0",     "36 moved 10,20", "37 moved 20,40", "38 moved 30,60", "39 ended 30,60",
        "40 key 6",
    };
    EXPECT_EQ(log_, want);
    // 30 + 2 + 2 + 5 + 1 frames on top of the first one. The screenshot and the host answer add
    // nothing.
    EXPECT_EQ(h_.frame(), 41u);
    EXPECT_EQ(host_.shots, std::vector<std::string>{"a.png"});
    EXPECT_EQ(host_.answers, std::vector<bool>{false});
}

TEST_F(ScriptRunTest, ChecksPassOrFailWithTheLineAndFrame) {
    engine::Sprite* s = engine::Sprite::createWithTexture(
        engine::Texture::createFromImage("pic.png", engine::Image{1, 1, {255, 255, 255, 255}}));
    s->setTag(500);
    scene_->addChild(s);
    auto* hidden = engine::Sprite::createWithTexture(
        engine::Texture::createFromImage("hidden.png", engine::Image{1, 1, {255, 255, 255, 255}}));
    // The sprite is in the scene with its picture, but invisible, so expect-picture must not find
    // it.
    hidden->setVisible(false);
    scene_->addChild(hidden);

    EXPECT_EQ(run("expect-tag 500\nexpect-no-tag 501\nexpect-scene Scene\nexpect-picture pic.png\n"),
              ScriptRunner::Step::Done);
    struct Case {
        const char* script;
        const char* message;
    } failing[] = {
        {"frames 3\nexpect-tag 501", "s.txt:2: expect-tag 501: no node with this tag in the running scene (frame 4)"},
        {"expect-no-tag 500", "s.txt:1: expect-no-tag 500: a node with this tag is in the running scene"},
        {"expect-scene TitleScene", "s.txt:1: expect-scene TitleScene: the running scene holds no such layer"},
        {"expect-picture other.png", "no sprite in the running scene shows this picture"},
        {"expect-picture hidden.png", "no sprite in the running scene shows this picture"},
    };
    // Only the first case runs frames: 3 after the fixture's one, hence "(frame 4)" in its
    // message. The checks take no frames of their own.
    for (const Case& c : failing) {
        std::string failure;
        EXPECT_EQ(run(c.script, &failure), ScriptRunner::Step::Failed) << c.script;
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    }
    // A long command is quoted by its start only.
    const std::string longCheck = "expect-scene " + std::string(100000, 'N');
    std::string failure;
    EXPECT_EQ(run(longCheck, &failure), ScriptRunner::Step::Failed);
    // Messages from a running check follow the same quoting limit as parse errors, with the reason
    // still readable after the dots.
    EXPECT_EQ(failure.rfind("s.txt:1: " + longCheck.substr(0, Script::kQuotedChars) + "...: the running scene", 0), 0u)
        << failure.substr(0, 300);
    EXPECT_LE(failure.size(), 300u);

    host_.pending = false;
    EXPECT_EQ(run("host quit\nframes 5", &failure), ScriptRunner::Step::Failed);
    EXPECT_NE(failure.find("no quit request is pending"), std::string::npos) << failure;
}

TEST_F(ScriptRunTest, GameCommandsReachTheHostAndCheckItsAnswers) {
    std::string failure;
    EXPECT_EQ(run("set-key latestStage 7\nexpect-key latestStage 7\nexpect-key op 0\nexpect-room -0\n", &failure),
              ScriptRunner::Step::Failed);
    EXPECT_NE(failure.find("s.txt:4: expect-room"), std::string::npos) << failure;
    EXPECT_NE(failure.find("no play scene is running"), std::string::npos) << failure;
    EXPECT_EQ(host_.keys["latestStage"], 7);

    EXPECT_EQ(run("open-room 13\nexpect-room 13\nframes 2\n"), ScriptRunner::Step::Done);
    EXPECT_EQ(host_.opened, std::vector<int>{13});
    // The key set by the first run is still 7, as the host outlives each runner; the message must
    // give the stored value beside the expected one.
    EXPECT_EQ(run("expect-key latestStage 6\n", &failure), ScriptRunner::Step::Failed);
    EXPECT_NE(failure.find("the stored value is 7"), std::string::npos) << failure;
    EXPECT_EQ(run("expect-room 12\n", &failure), ScriptRunner::Step::Failed);
    EXPECT_NE(failure.find("the play scene shows room 13"), std::string::npos) << failure;
    EXPECT_EQ(run("open-room 40\n", &failure), ScriptRunner::Step::Failed);
    EXPECT_NE(failure.find("cannot be opened"), std::string::npos) << failure;
}

TEST_F(ScriptRunTest, ChecksLookAtTheIncomingSceneDuringAFade) {
    engine::Scene* next = engine::Scene::create();
    next->addChild(engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}), 0, 77);
    // The fade lasts one second, 60 frames. The first checks run after 10 frames, in the middle of
    // it, and must already see the new scene's layer with tag 77. The last runs after 70, when the
    // fade's time is over.
    h_.director().replaceScene(engine::TransitionFade::create(1.0f, next));
    EXPECT_EQ(run("frames 10\nexpect-tag 77\nexpect-scene LayerColor\nwait 1\nexpect-tag 77"),
              ScriptRunner::Step::Done);
}

// --- host answers ---------------------------------------------------------------------

struct HostFixture {
    // The four callbacks stand in for the game's side and write to the log, so a test reads in
    // order what the desktop sent back.
    HostFixture()
        : host({[this](int n) { log.push_back("reward " + std::to_string(n)); },
                [this] { log.push_back("intoStage"); },
                [this](int s) { log.push_back("endGame " + std::to_string(s)); },
                [this](int s) { log.push_back("endGameCannel " + std::to_string(s)); }}) {
        host.registerMethods(bridge);
    }
    // Calls a host method as the game would, by name and signature, and the signature picks the
    // form of the call. The ASSERT leaves only this helper when a method is missing; the test
    // itself goes on.
    void call(const char* name, const char* sig, int arg = 0) {
        engine::HostMethod m;
        ASSERT_TRUE(bridge.getStaticMethodInfo(m, "any/Activity", name, sig)) << name;
        if (std::string(sig) == "(I)V") bridge.callStaticVoidMethod(m, arg);
        else if (std::string(sig) == "()I") log.push_back(std::string(name) + " -> " +
                                                          std::to_string(bridge.callStaticIntMethod(m)));
        else bridge.callStaticVoidMethod(m);
        // Each lookup hands out a class reference that must be given back, or the outstanding
        // count checked in the test would not be 0.
        bridge.releaseClassRef(m);
    }
    std::vector<std::string> log;
    engine::InProcessHostBridge bridge;
    desktop::DesktopHost host;
};

TEST(DesktopHost, AdsAreLoggedRewardsGrantedAndTheEndAdClosesAtOnce) {
    HostFixture f;
    for (const char* n : {"hideAd", "showAd", "showAdRect", "hideAdRect", "displayEndFullVideoAd",
                          "displayInterstitial"})
        f.call(n, "()V");
    f.call("getInstAdCont", "()I");
    f.call("displayRewardAd", "(I)V", 3);
    f.call("displayEndNativeAd", "()V");
    // The six plain ad calls leave no entry, so none of them reaches a game callback. The
    // "getInstAdCont -> 0" entry is written by call() itself from the returned number; the other
    // two come from the game callbacks.
    EXPECT_EQ(f.log, (std::vector<std::string>{"getInstAdCont -> 0", "reward 3", "intoStage"}));
    EXPECT_EQ(f.bridge.outstandingClassRefs(), 0);
    for (const auto& c : f.bridge.calls()) EXPECT_TRUE(c.ok) << c.kind << " " << c.name;
}

TEST(DesktopHost, QuitRequestIsAnsweredQuitBeforeTheNextFrameUnlessTheScriptAnswersFirst) {
    HostFixture f;
    f.host.beforeFrame();
    EXPECT_FALSE(f.host.answerQuit(true)) << "nothing pending yet";
    EXPECT_TRUE(f.log.empty());

    // No question of the desktop's own: the next frame brings "quit", so the
    // game shows its dialog.
    f.call("endGame", "(I)V", 3);
    // The request is only held at this point. The game gets its answer from a later beforeFrame or
    // answerQuit, not from inside its own endGame call.
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.host.pendingQuit(), 3);
    f.host.beforeFrame();
    EXPECT_FALSE(f.host.pendingQuit());
    // A second frame must not repeat the answer. The final log shows this, with "endGame 3" in it
    // just once.
    f.host.beforeFrame();
    EXPECT_FALSE(f.host.answerQuit(false)) << "answered once only";

    // A script answers before that frame, either way.
    f.call("endGame", "(I)V", 1);
    EXPECT_TRUE(f.host.answerQuit(false));
    // The script's answer used up the request, so this frame adds no "quit" of its own after
    // "endGameCannel 1".
    f.host.beforeFrame();
    f.call("endGame", "(I)V", 2);
    EXPECT_TRUE(f.host.answerQuit(true));
    f.host.beforeFrame();
    EXPECT_EQ(f.log, (std::vector<std::string>{"endGame 3", "endGameCannel 1", "endGame 2"}));
}

}  // namespace

// Headless, sound calls are recorded and no mixer is opened, even where an
// audio device (the dummy driver) could be; with a window the mixer plays.
TEST(DesktopAudio, HeadlessRecordsTheCallsWithoutOpeningTheMixer) {
    // Set before the audio is installed, so that a device could be opened on a machine without
    // sound. Without it, the headless part could pass merely because no device was there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    desktop::installAudio(true);
    // The cast tells which backend was installed: it gives null for anything but the recording
    // one, and the ASSERT then stops before the pointer is used.
    auto* recording = dynamic_cast<engine::RecordingAudio*>(&engine::AudioEngine::get());
    ASSERT_NE(recording, nullptr);
    engine::AudioEngine::get().playBackgroundMusic("bgm.mp3", true);
    EXPECT_EQ(recording->musicFile(), "bgm.mp3");
    // Ends the recording backend before the other kind is installed; `recording` is not used after
    // this.
    engine::AudioEngine::end();

    desktop::installAudio(false);
    EXPECT_NE(dynamic_cast<engine::SdlAudio*>(&engine::AudioEngine::get()), nullptr);
    engine::AudioEngine::end();
}
