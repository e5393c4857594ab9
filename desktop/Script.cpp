#include "desktop/Script.h"

#include "desktop/Numbers.h"

#include <cxxabi.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"
#include "engine/services/FileUtils.h"
#include "engine/services/StringUtils.h"

namespace desktop {

namespace {

// Points further out than this are a typing slip, not a place on the screen.
constexpr double kMaxCoordinate = 1e6;
// The longest wait, in seconds (about 116 days).
constexpr double kMaxWaitSeconds = 1e7;
// The longest `frames` count.
constexpr std::uint64_t kMaxFrames = std::uint64_t(1) << 40;

bool toCoordinate(const std::string& s, float& out) {
    double v = 0;
    if (!parseDecimal(s, true, kMaxCoordinate, v)) return false;
    out = float(v);
    return true;
}

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The words of a line, split at any white space.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    const char* blanks = " \t\r\v\f";
    for (auto b = line.find_first_not_of(blanks); b != std::string_view::npos; b = line.find_first_not_of(blanks, b)) {
        const auto e = line.find_first_of(blanks, b);
        out.emplace_back(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
        if (e == std::string_view::npos) break;
        b = e;
    }
    return out;
}

// The node the checks look at: a fade's incoming scene, else the scene.
engine::Node* subject(engine::Node* scene) {
    if (auto* t = dynamic_cast<engine::TransitionScene*>(scene)) return t->getInScene();
    return scene;
}

template <class F>
bool anyNode(engine::Node* n, F&& pred) {
    if (!n) return false;
    if (pred(n)) return true;
    for (engine::Node* c : n->getChildren())
        if (anyNode(c, pred)) return true;
    return false;
}

bool shown(const engine::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

std::string className(const engine::Node* node) {
    if (!node) return {};
    const char* raw = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(raw);
}

bool sceneHasTag(engine::Node* scene, int tag) {
    return anyNode(subject(scene), [tag](engine::Node* n) { return n->getTag() == tag; });
}

bool sceneHasClass(engine::Node* scene, const std::string& namePart) {
    return anyNode(subject(scene), [&](engine::Node* n) {
        if (!dynamic_cast<engine::Layer*>(n) && !dynamic_cast<engine::Scene*>(n)) return false;
        return className(n).find(namePart) != std::string::npos;
    });
}

bool sceneShowsPicture(engine::Node* scene, const std::string& file) {
    return anyNode(subject(scene), [&](engine::Node* n) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        return s && s->getFileName() == file && shown(s);
    });
}

std::string quoteStart(std::string_view text) { return engine::textStart(text, Script::kQuotedChars); }

// --- parsing -------------------------------------------------------------------------

std::string_view Script::command(const ScriptStep& step) const {
    std::string_view all(commands);
    if (step.text >= all.size()) return {};
    const std::string_view rest = all.substr(step.text);
    return rest.substr(0, rest.find('\n'));
}

std::string_view Script::argument(const ScriptStep& step) const {
    std::string_view c = command(step);
    const auto blank = c.find_first_of(" \t");
    if (blank == std::string_view::npos) return {};
    c.remove_prefix(blank);
    return c.substr(c.find_first_not_of(" \t"));
}

std::string_view Script::firstWord(const ScriptStep& step) const {
    const std::string_view a = argument(step);
    return a.substr(0, a.find_first_of(" \t"));
}

std::uint64_t Script::frames(const ScriptStep& step) const {
    using K = ScriptStep::Kind;
    switch (step.kind) {
    case K::Frames: return std::uint64_t(step.value);
    case K::Tap: return 2;
    case K::Drag: return std::uint64_t(gestures[std::size_t(step.value)].moves) + 2;
    case K::Back: return 1;
    default: return 0;
    }
}

bool Script::parse(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out = Script();
    out.name = name;
    const std::string_view bom = "\xEF\xBB\xBF";
    std::string_view rest(text);
    if (rest.substr(0, bom.size()) == bom) rest.remove_prefix(bom.size());
    std::uint32_t lineNo = 0;
    using K = ScriptStep::Kind;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view raw = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        ++lineNo;
        const std::string_view line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        const std::vector<std::string> w = words(line);
        const std::string& cmd = w[0];
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(lineNo) + ": " + why + " (\"" + quoteStart(line) + "\")";
            return false;
        };
        if (out.commands.size() > UINT32_MAX - line.size() - 1) return fail("the script is too long");
        auto add = [&](K kind, std::int64_t value = 0) {
            ScriptStep step;
            step.kind = kind;
            step.line = lineNo;
            step.text = std::uint32_t(out.commands.size());
            step.value = value;
            out.steps.push_back(step);
            out.commands += line;
            out.commands += '\n';
        };
        auto gesture = [&](K kind, ScriptGesture g) {
            add(kind, std::int64_t(out.gestures.size()));
            out.gestures.push_back(g);
        };
        auto point = [&](std::size_t i, engine::Vec2& p) {
            return toCoordinate(w[i], p.x) && toCoordinate(w[i + 1], p.y);
        };

        if (cmd == "wait") {
            double seconds = 0;
            if (w.size() != 2 || !parseDecimal(w[1], false, kMaxWaitSeconds, seconds))
                return fail("wait needs SECONDS, a decimal from 0 to 10000000");
            add(K::Frames, std::int64_t(std::llround(seconds * 60.0)));
        } else if (cmd == "frames") {
            std::uint64_t n = 0;
            if (w.size() != 2 || !parseCount(w[1], kMaxFrames, n))
                return fail("frames needs a whole count from 0 to " + std::to_string(kMaxFrames));
            add(K::Frames, std::int64_t(n));
        } else if (cmd == "tap") {
            ScriptGesture g;
            if (w.size() != 3 || !point(1, g.from)) return fail("tap needs X Y (decimals)");
            g.to = g.from;
            gesture(K::Tap, g);
        } else if (cmd == "drag") {
            ScriptGesture g;
            std::uint64_t n = 0;
            if (w.size() != 6 || !point(1, g.from) || !point(3, g.to) || !parseCount(w[5], kMaxDragMoves, n))
                return fail("drag needs X1 Y1 X2 Y2 N (decimals, then 0 to " + std::to_string(kMaxDragMoves) +
                            " moves)");
            g.moves = std::uint32_t(n);
            gesture(K::Drag, g);
        } else if (cmd == "back") {
            if (w.size() != 1) return fail("back takes no argument");
            add(K::Back);
        } else if (cmd == "host") {
            if (w.size() != 2 || (w[1] != "quit" && w[1] != "stay")) return fail("host needs quit or stay");
            add(K::HostAnswer, w[1] == "quit" ? 1 : 0);
        } else if (cmd == "screenshot" || cmd == "expect-scene" || cmd == "expect-picture") {
            if (w.size() < 2) return fail(cmd + " needs " + (cmd == "expect-scene" ? "NAME" : "FILE"));
            add(cmd == "screenshot" ? K::Screenshot : cmd == "expect-scene" ? K::ExpectScene : K::ExpectPicture);
        } else if (cmd == "expect-tag" || cmd == "expect-no-tag") {
            std::int64_t t = 0;
            if (w.size() != 2 || !parseInteger(w[1], INT32_MIN, INT32_MAX, t))
                return fail(cmd + " needs an integer TAG");
            add(cmd == "expect-tag" ? K::ExpectTag : K::ExpectNoTag, t);
        } else if (cmd == "set-key" || cmd == "expect-key") {
            std::int64_t v = 0;
            if (w.size() != 3 || !parseInteger(w[2], INT32_MIN, INT32_MAX, v))
                return fail(cmd + " needs KEY and an integer VALUE");
            add(cmd == "set-key" ? K::SetKey : K::ExpectKey, v);
        } else if (cmd == "open-room" || cmd == "expect-room") {
            std::int64_t room = 0;
            if (w.size() != 2 || !parseInteger(w[1], 0, 45, room)) return fail(cmd + " needs a room N from 0 to 45");
            add(cmd == "open-room" ? K::OpenRoom : K::ExpectRoom, room);
        } else if (cmd == "open-event") {
            std::int64_t event = 0;
            if (w.size() != 2 || !parseInteger(w[1], 0, 4, event)) return fail("open-event needs an event N from 0 to 4");
            add(K::OpenEvent, event);
        } else if (cmd == "open-true-ending") {
            if (w.size() != 1) return fail("open-true-ending takes no argument");
            add(K::OpenTrueEnding);
        } else if (cmd == "kill") {
            if (w.size() != 1) return fail("kill takes no argument");
            add(K::Kill);
        } else {
            return fail("unknown command \"" + quoteStart(cmd) + "\"");
        }
    }
    return true;
}

bool Script::load(const std::string& path, Script& out, std::string& error) {
    std::string text;
    std::uint64_t size = 0;
    using Read = engine::FileUtils::Read;
    switch (engine::FileUtils::readFileAtMost(path, kMaxBytes, text, &size)) {
    case Read::Ok: return parse(text, path, out, error);
    case Read::NotARegularFile: {
        std::error_code ec;
        error = "the script \"" + path + "\" is " +
                (std::filesystem::is_directory(path, ec) ? "a folder" : "not a regular file (a device, pipe or socket)");
        return false;
    }
    case Read::TooLarge:
        error = "the script \"" + path + "\" is " + std::to_string(size) + " bytes, over the limit of " +
                std::to_string(kMaxBytes);
        return false;
    case Read::Missing:
    case Read::Failed: break;
    }
    error = "cannot read script \"" + path + "\"";
    return false;
}

// --- running -------------------------------------------------------------------------

bool ScriptRunner::run(const ScriptStep& step) {
    engine::Director* d = engine::Director::getInstance();
    using K = ScriptStep::Kind;
    auto fail = [&](const std::string& why) {
        failure_ = script_.name + ":" + std::to_string(step.line) + ": " + quoteStart(script_.command(step)) +
                   ": " + why + " (frame " + std::to_string(d->getTotalFrames()) + ")";
        return false;
    };
    const std::string text(script_.argument(step));
    engine::Node* scene = d->getRunningScene();
    switch (step.kind) {
    case K::HostAnswer:
        return host_.answerQuit(step.value != 0) || fail("no quit request is pending");
    case K::Screenshot:
        return host_.screenshot(text) || fail("cannot write the screenshot");
    case K::ExpectTag:
        return sceneHasTag(scene, int(step.value)) || fail("no node with this tag in the running scene");
    case K::ExpectNoTag:
        return !sceneHasTag(scene, int(step.value)) || fail("a node with this tag is in the running scene");
    case K::ExpectScene:
        return sceneHasClass(scene, text) ||
               fail("the running scene holds no such layer (scene: " + className(subject(scene)) + ")");
    case K::ExpectPicture:
        return sceneShowsPicture(scene, text) || fail("no sprite in the running scene shows this picture");
    case K::SetKey:
        return host_.setKey(std::string(script_.firstWord(step)), int(step.value)) || fail("no store to write");
    case K::ExpectKey: {
        int stored = 0;
        if (!host_.storedKey(std::string(script_.firstWord(step)), stored)) return fail("no store to read");
        return stored == step.value || fail("the stored value is " + std::to_string(stored));
    }
    case K::OpenRoom:
        return host_.openRoom(int(step.value)) || fail("the room cannot be opened");
    case K::OpenEvent:
        return host_.openEvent(int(step.value)) || fail("the event cannot be opened");
    case K::OpenTrueEnding:
        return host_.openTrueEnding() || fail("the true ending cannot be opened");
    case K::Kill:
        // As the system would end it: no clean-up, no store close.
        std::raise(SIGKILL);
        return fail("still running after SIGKILL");
    case K::ExpectRoom: {
        const int room = host_.currentRoom();
        return room == step.value ||
               fail(room < 0 ? "no play scene is running" : "the play scene shows room " + std::to_string(room));
    }
    case K::Frames:
    case K::Tap:
    case K::Drag:
    case K::Back:
        break;
    }
    return true;
}

// The input of the step's frame `frame` (from 0).
void ScriptRunner::queueInput(const ScriptStep& step, std::uint64_t frame) {
    engine::Director* d = engine::Director::getInstance();
    using K = ScriptStep::Kind;
    using Phase = engine::EventDispatcher::TouchPhase;
    switch (step.kind) {
    case K::Tap: {
        const ScriptGesture& g = script_.gestures[std::size_t(step.value)];
        d->queueTouch(frame == 0 ? Phase::Began : Phase::Ended, 0, g.from);
        break;
    }
    case K::Drag: {
        const ScriptGesture& g = script_.gestures[std::size_t(step.value)];
        if (frame == 0) d->queueTouch(Phase::Began, 0, g.from);
        else if (frame > g.moves) d->queueTouch(Phase::Ended, 0, g.to);
        else d->queueTouch(Phase::Moved, 0, g.from + (g.to - g.from) * (float(frame) / float(g.moves)));
        break;
    }
    case K::Back:
        d->queueKey(engine::KeyCode::Back, true);
        d->queueKey(engine::KeyCode::Back, false);
        break;
    default:
        break;
    }
}

ScriptRunner::Step ScriptRunner::beforeFrame() {
    if (!failure_.empty()) return Step::Failed;
    while (next_ < script_.steps.size()) {
        const ScriptStep& step = script_.steps[next_];
        const std::uint64_t total = script_.frames(step);
        if (frame_ < total) {
            queueInput(step, frame_++);
            return Step::Frame;
        }
        if (total == 0 && !run(step)) return Step::Failed;
        frame_ = 0;
        ++next_;
    }
    return Step::Done;
}

}  // namespace desktop
