/*
 * Drives the shared director from a script: input is queued on it, then its main loop is run by
 * hand with a fixed step, so a run does not depend on the clock. Taps and drags are built from the
 * single touch calls, which each end in advanceFrames(). The director is one object for the
 * process, so two harnesses alive at once would share and reset the same state. The dump and the
 * tag search only read the node tree.
 */
#include "engine/core/Harness.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

Harness::Harness() { Director::getInstance()->reset(); }

Harness::~Harness() { Director::getInstance()->reset(); }

void Harness::advanceFrames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) Director::getInstance()->mainLoop(Director::kFrameDt);
}

void Harness::advanceSeconds(double seconds) {
    // 0.5 s gives 30 frames; 0.008 s is 0.48 of a frame and runs none.
    advanceFrames(static_cast<unsigned>(std::llround(seconds * 60.0)));
}

void Harness::touchDown(Vec2 p, int id) {
    director().queueTouch(EventDispatcher::TouchPhase::Began, id, p);
    advanceFrames(1);
}

void Harness::touchMove(Vec2 p, int id) {
    director().queueTouch(EventDispatcher::TouchPhase::Moved, id, p);
    advanceFrames(1);
}

void Harness::touchUp(Vec2 p, int id) {
    director().queueTouch(EventDispatcher::TouchPhase::Ended, id, p);
    advanceFrames(1);
}

void Harness::touchCancel(Vec2 p, int id) {
    director().queueTouch(EventDispatcher::TouchPhase::Cancelled, id, p);
    advanceFrames(1);
}

void Harness::tap(Vec2 p, int id) {
    touchDown(p, id);
    touchUp(p, id);
}

void Harness::drag(Vec2 from, Vec2 to, unsigned frames, int id) {
    touchDown(from, id);
    for (unsigned i = 1; i <= frames; ++i) {
        // With 4 frames t is 0.25, 0.5, 0.75 and 1, so the last move is already at `to` and the
        // drag takes 6 frames in all. With 0 frames the up follows the down directly.
        float t = float(i) / float(frames ? frames : 1);
        touchMove(from + (to - from) * t, id);
    }
    touchUp(to, id);
}

void Harness::pressBack() {
    // Press and release are queued together, so both belong to the same frame.
    director().queueKey(KeyCode::Back, true);
    director().queueKey(KeyCode::Back, false);
    advanceFrames(1);
}

namespace {
void dumpNode(const Node* n, int depth, std::string& out) {
    const char* cls = typeid(*n).name();
    char buf[512];
    // The empty string padded to depth * 2 makes the indent. snprintf cuts at the buffer's end;
    // the picture and the actions are appended outside it.
    std::snprintf(buf, sizeof buf, "%*s%s tag=%d z=%d pos=(%.1f,%.1f) op=%u%s", depth * 2, "", cls, n->getTag(),
                  n->getLocalZOrder(), double(n->getPositionX()), double(n->getPositionY()),
                  unsigned(n->getOpacity()), n->isVisible() ? "" : " hidden");
    out += buf;
    std::string pic = n->describePicture();
    if (!pic.empty()) out += " pic=" + pic;
    if (n->isFlippedForDump()) out += " flipX";
    auto tags = Director::getInstance()->getActionManager()->tagsOf(n);
    if (!tags.empty()) {
        out += " actions=[";
        for (std::size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + std::to_string(tags[i]);
        out += "]";
    }
    out += "\n";
    for (const Node* c : n->getChildren()) dumpNode(c, depth + 1, out);
}
}  // namespace

std::string Harness::dumpTree(const Node* root) {
    std::string out;
    if (root) dumpNode(root, 0, out);
    return out;
}

std::string Harness::dumpRunningScene() const { return dumpTree(Director::getInstance()->getRunningScene()); }

Node* Harness::findByTag(Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (Node* c : root->getChildren())
        if (Node* f = findByTag(c, tag)) return f;
    return nullptr;
}

}  // namespace engine
