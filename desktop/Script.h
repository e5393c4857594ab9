#pragma once
// Input replay: a plain text script, one command per line, '#' starts a
// comment. Every command runs at an exact frame, so a replay is exact:
//
//   wait SECONDS              advance round(SECONDS * 60) frames
//   frames N                  advance N frames
//   tap X Y                   touch down, one frame, touch up, one frame
//   drag X1 Y1 X2 Y2 N        down, N evenly spaced moves, up: one frame each
//                             (N <= 3600)
//   back                      back key released, one frame
//   host quit | host stay     answer the quit request of the frame just run
//                             (no frame), before the desktop answers quit
//   screenshot FILE           PNG of the last frame (no frame)
//   expect-tag TAG            checks on the running scene (no frame); a
//   expect-no-tag TAG         failed check ends the run with an error
//   expect-scene NAME
//   expect-picture FILE
//   set-key KEY VALUE         game commands (no frame): write a stored
//   expect-key KEY VALUE      integer, check one, open room N as the stair
//   open-room N               does (the new room runs from the next frame),
//   expect-room N             check the running play scene's room
//   open-event N              open story event N (0 to 4) as the stair does
//   open-true-ending          open the true ending's lead-in (both from the
//                             next frame, without a fade)
//
// Points are design points, origin bottom-left. Numbers are plain decimals
// (coordinates and tags may be negative); a UTF-8 byte-order mark at the
// start is skipped. During a fade the checks look at the scene coming in.
// A script is a regular file of at most Script::kMaxBytes; messages quote
// at most the first Script::kQuotedChars characters of a line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Node;
}

namespace desktop {

// One command of a script. Steps stay small whatever their length in frames:
// a tap or drag is expanded frame by frame while it runs, and the command's
// text is kept once, in Script::commands.
struct ScriptStep {
    enum class Kind : std::uint8_t {
        Frames, Tap, Drag, Back, HostAnswer, Screenshot, ExpectTag, ExpectNoTag, ExpectScene, ExpectPicture,
        SetKey, ExpectKey, OpenRoom, ExpectRoom, OpenEvent, OpenTrueEnding, Kill,
    };
    Kind kind = Kind::Frames;
    std::uint32_t line = 0;  // in the file, from 1
    std::uint32_t text = 0;  // where the command starts in Script::commands
    // Frames: the count; Tap, Drag: the gesture's index; HostAnswer: 1 for
    // quit; ExpectTag, ExpectNoTag: the tag; SetKey, ExpectKey: the value;
    // OpenRoom, ExpectRoom: the room; OpenEvent: the story event.
    std::int64_t value = 0;
};

struct ScriptGesture {
    engine::Vec2 from, to;
    std::uint32_t moves = 0;  // of a drag
};

struct Script {
    // Most moves one drag may take (a minute at 60 Hz).
    static constexpr std::uint32_t kMaxDragMoves = 3600;
    // The largest script file: the longest replay in the tests is 6 KB, a
    // monkey's failure script of its default run about 400 KB.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
    // Characters of a line that a message quotes.
    static constexpr std::size_t kQuotedChars = 80;

    std::string name;
    std::vector<ScriptStep> steps;
    std::vector<ScriptGesture> gestures;
    std::string commands;  // each step's command as written, ended by '\n'

    // The command as written ("tap 10 20"), what follows its first word (a
    // file or a name), and its second word (a key).
    std::string_view command(const ScriptStep& step) const;
    std::string_view argument(const ScriptStep& step) const;
    std::string_view firstWord(const ScriptStep& step) const;
    // Frames the step takes.
    std::uint64_t frames(const ScriptStep& step) const;

    // False with `error` ("NAME:LINE: why") when a line cannot be read.
    static bool parse(const std::string& text, const std::string& name, Script& out, std::string& error);
    // False with `error` also when the file is missing, is not a regular
    // file (a folder, a device, a pipe) or is over kMaxBytes.
    static bool load(const std::string& path, Script& out, std::string& error);
};

// The first Script::kQuotedChars characters of `text` (whole UTF-8
// characters), with "..." when there is more.
std::string quoteStart(std::string_view text);

// What the runner needs from the program.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual bool screenshot(const std::string& file) = 0;
    // False when no quit request is pending (none was made in the frame just
    // run: the desktop answers each before the next frame).
    virtual bool answerQuit(bool quit) = 0;
    // The game's stored integers and rooms. A program without the game
    // answers false and -1.
    virtual bool setKey(const std::string& key, int value) { (void)key; (void)value; return false; }
    virtual bool storedKey(const std::string& key, int& value) { (void)key; (void)value; return false; }
    virtual bool openRoom(int room) { (void)room; return false; }
    virtual bool openEvent(int event) { (void)event; return false; }
    virtual bool openTrueEnding() { return false; }
    // The room the running play scene shows, -1 without one.
    virtual int currentRoom() { return -1; }
};

class ScriptRunner {
public:
    ScriptRunner(Script script, ScriptHost& host) : script_(std::move(script)), host_(host) {}

    enum class Step { Frame, Done, Failed };
    // Runs every command due before the next frame and queues that frame's
    // input with the director. Frame: run one frame and call again.
    Step beforeFrame();
    const std::string& failure() const { return failure_; }

private:
    bool run(const ScriptStep& step);
    void queueInput(const ScriptStep& step, std::uint64_t frame);
    Script script_;
    ScriptHost& host_;
    std::size_t next_ = 0;
    std::uint64_t frame_ = 0;  // frames of the current step already given
    std::string failure_;
};

// Checks on a scene and everything it holds (a fade's incoming scene too).
bool sceneHasTag(engine::Node* scene, int tag);
bool sceneHasClass(engine::Node* scene, const std::string& namePart);
bool sceneShowsPicture(engine::Node* scene, const std::string& file);
// Readable class name of a node ("StageSelect", "engine::Sprite").
std::string className(const engine::Node* node);

}  // namespace desktop
