#pragma once
// Input replay: a plain text script, one command per line, '#' starts a
// comment. Every command runs at an exact frame, so a replay is exact:
//
//   wait SECONDS              advance round(SECONDS * 60) frames
//   frames N                  advance N frames
//   tap X Y                   touch down, one frame, touch up, one frame
//   drag X1 Y1 X2 Y2 N        down, N evenly spaced moves, up: one frame each
//   back                      back key released, one frame
//   host quit | host stay     answer the pending quit request (no frame)
//   screenshot FILE           PNG of the last frame (no frame)
//   expect-tag TAG            checks on the running scene (no frame); a
//   expect-no-tag TAG         failed check ends the run with an error
//   expect-scene NAME
//   expect-picture FILE
//
// Points are design points, origin bottom-left. During a fade the checks
// look at the scene coming in.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Node;
}

namespace desktop {

struct ScriptOp {
    enum class Kind {
        Frames, TouchDown, TouchMove, TouchUp, Back, HostAnswer, Screenshot,
        ExpectTag, ExpectNoTag, ExpectScene, ExpectPicture,
    };
    Kind kind = Kind::Frames;
    int line = 0;
    std::string command;  // the command as written, for messages
    std::uint64_t frames = 0;
    engine::Vec2 point;
    bool quit = false;
    int tag = 0;
    std::string text;  // file or name
};

struct Script {
    std::string name;
    std::vector<ScriptOp> ops;

    // False with `error` ("NAME:LINE: why") when a line cannot be read.
    static bool parse(const std::string& text, const std::string& name, Script& out, std::string& error);
    static bool load(const std::string& path, Script& out, std::string& error);
};

// What the runner needs from the program.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual bool screenshot(const std::string& file) = 0;
    // False when no quit request is pending.
    virtual bool answerQuit(bool quit) = 0;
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
    bool run(const ScriptOp& op);
    Script script_;
    ScriptHost& host_;
    std::size_t next_ = 0;
    std::uint64_t framesLeft_ = 0;  // of the current Frames op
    bool inFrames_ = false;
    std::string failure_;
};

// Checks on a scene and everything it holds (a fade's incoming scene too).
bool sceneHasTag(engine::Node* scene, int tag);
bool sceneHasClass(engine::Node* scene, const std::string& namePart);
bool sceneShowsPicture(engine::Node* scene, const std::string& file);
// Readable class name of a node ("StageSelect", "engine::Sprite").
std::string className(const engine::Node* node);

}  // namespace desktop
