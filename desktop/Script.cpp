#include "desktop/Script.h"

#include <cxxabi.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Transition.h"

namespace desktop {

namespace {

bool toFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

bool toInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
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

// --- parsing -------------------------------------------------------------------------

bool Script::parse(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out = Script();
    out.name = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    using K = ScriptOp::Kind;
    while (std::getline(in, raw)) {
        ++lineNo;
        const auto hash = raw.find('#');
        const std::string line = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        const std::string& cmd = w[0];
        // The rest of the line after the command word (file names may hold blanks).
        const std::string rest = trim(line.substr(cmd.size()));
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(lineNo) + ": " + why + " (\"" + line + "\")";
            return false;
        };
        auto add = [&](ScriptOp op) {
            op.line = lineNo;
            op.command = line;
            out.ops.push_back(std::move(op));
        };
        auto frames = [&](std::uint64_t n) {
            ScriptOp op;
            op.kind = K::Frames;
            op.frames = n;
            add(op);
        };
        auto touch = [&](K kind, engine::Vec2 p) {
            ScriptOp op;
            op.kind = kind;
            op.point = p;
            add(op);
        };
        auto point = [&](std::size_t i, engine::Vec2& p) { return toFloat(w[i], p.x) && toFloat(w[i + 1], p.y); };

        if (cmd == "wait") {
            float s = 0;
            if (w.size() != 2 || !toFloat(w[1], s) || s < 0 || s > 1e7f) return fail("wait needs SECONDS >= 0");
            frames(std::uint64_t(std::llround(double(s) * 60.0)));
        } else if (cmd == "frames") {
            long long n = 0;
            if (w.size() != 2 || !toInt(w[1], 0, 1LL << 40, n)) return fail("frames needs a count >= 0");
            frames(std::uint64_t(n));
        } else if (cmd == "tap") {
            engine::Vec2 p;
            if (w.size() != 3 || !point(1, p)) return fail("tap needs X Y");
            touch(K::TouchDown, p);
            frames(1);
            touch(K::TouchUp, p);
            frames(1);
        } else if (cmd == "drag") {
            engine::Vec2 a, b;
            long long n = 0;
            if (w.size() != 6 || !point(1, a) || !point(3, b) || !toInt(w[5], 0, 100000, n))
                return fail("drag needs X1 Y1 X2 Y2 N (N >= 0 moves)");
            touch(K::TouchDown, a);
            frames(1);
            for (long long i = 1; i <= n; ++i) {
                touch(K::TouchMove, a + (b - a) * (float(i) / float(n)));
                frames(1);
            }
            touch(K::TouchUp, b);
            frames(1);
        } else if (cmd == "back") {
            if (w.size() != 1) return fail("back takes no argument");
            ScriptOp op;
            op.kind = K::Back;
            add(op);
            frames(1);
        } else if (cmd == "host") {
            if (w.size() != 2 || (w[1] != "quit" && w[1] != "stay")) return fail("host needs quit or stay");
            ScriptOp op;
            op.kind = K::HostAnswer;
            op.quit = w[1] == "quit";
            add(op);
        } else if (cmd == "screenshot" || cmd == "expect-scene" || cmd == "expect-picture") {
            if (rest.empty()) return fail(cmd + " needs " + (cmd == "expect-scene" ? "NAME" : "FILE"));
            ScriptOp op;
            op.kind = cmd == "screenshot" ? K::Screenshot : cmd == "expect-scene" ? K::ExpectScene : K::ExpectPicture;
            op.text = rest;
            add(op);
        } else if (cmd == "expect-tag" || cmd == "expect-no-tag") {
            long long t = 0;
            if (w.size() != 2 || !toInt(w[1], INT32_MIN, INT32_MAX, t)) return fail(cmd + " needs an integer TAG");
            ScriptOp op;
            op.kind = cmd == "expect-tag" ? K::ExpectTag : K::ExpectNoTag;
            op.tag = int(t);
            add(op);
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    return true;
}

bool Script::load(const std::string& path, Script& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read script \"" + path + "\"";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, out, error);
}

// --- running -------------------------------------------------------------------------

bool ScriptRunner::run(const ScriptOp& op) {
    engine::Director* d = engine::Director::getInstance();
    using K = ScriptOp::Kind;
    using Phase = engine::EventDispatcher::TouchPhase;
    auto fail = [&](const std::string& why) {
        failure_ = script_.name + ":" + std::to_string(op.line) + ": " + op.command + ": " + why + " (frame " +
                   std::to_string(d->getTotalFrames()) + ")";
        return false;
    };
    engine::Node* scene = d->getRunningScene();
    switch (op.kind) {
    case K::Frames:
        return true;
    case K::TouchDown: d->queueTouch(Phase::Began, 0, op.point); return true;
    case K::TouchMove: d->queueTouch(Phase::Moved, 0, op.point); return true;
    case K::TouchUp: d->queueTouch(Phase::Ended, 0, op.point); return true;
    case K::Back:
        d->queueKey(engine::KeyCode::Back, true);
        d->queueKey(engine::KeyCode::Back, false);
        return true;
    case K::HostAnswer:
        return host_.answerQuit(op.quit) || fail("no quit request is pending");
    case K::Screenshot:
        return host_.screenshot(op.text) || fail("cannot write the screenshot");
    case K::ExpectTag:
        return sceneHasTag(scene, op.tag) || fail("no node with this tag in the running scene");
    case K::ExpectNoTag:
        return !sceneHasTag(scene, op.tag) || fail("a node with this tag is in the running scene");
    case K::ExpectScene:
        return sceneHasClass(scene, op.text) ||
               fail("the running scene holds no such layer (scene: " + className(subject(scene)) + ")");
    case K::ExpectPicture:
        return sceneShowsPicture(scene, op.text) || fail("no sprite in the running scene shows this picture");
    }
    return true;
}

ScriptRunner::Step ScriptRunner::beforeFrame() {
    if (!failure_.empty()) return Step::Failed;
    while (true) {
        if (inFrames_) {
            if (framesLeft_ > 0) {
                --framesLeft_;
                return Step::Frame;
            }
            inFrames_ = false;
            ++next_;
            continue;
        }
        if (next_ >= script_.ops.size()) return Step::Done;
        const ScriptOp& op = script_.ops[next_];
        if (op.kind == ScriptOp::Kind::Frames) {
            inFrames_ = true;
            framesLeft_ = op.frames;
            continue;
        }
        if (!run(op)) return Step::Failed;
        ++next_;
    }
}

}  // namespace desktop
