#pragma once
// Headless driver for tests and scripted runs: a fixed 60 Hz tick, touches
// and the back key at design points, and a dump of the node tree.
//
// Every input call queues its event and runs exactly one frame, in whose
// input phase the event is delivered.

#include <cstdint>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Harness {
public:
    Harness();
    ~Harness();  // resets the director
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director& director() { return *Director::getInstance(); }

    void advanceFrames(unsigned n);
    // Rounds to whole frames at 60 Hz.
    void advanceSeconds(double seconds);
    std::uint64_t frame() const { return Director::getInstance()->getTotalFrames(); }

    void touchDown(Vec2 p, int id = 0);
    void touchMove(Vec2 p, int id = 0);
    void touchUp(Vec2 p, int id = 0);
    void touchCancel(Vec2 p, int id = 0);
    // Down and up on two consecutive frames.
    void tap(Vec2 p, int id = 0);
    // Down, `frames` evenly spaced moves, up.
    void drag(Vec2 from, Vec2 to, unsigned frames, int id = 0);
    // Back key released (code 6).
    void pressBack();

    // One line per node: depth, class, tag, z, position, opacity, picture,
    // flip, running action tags.
    static std::string dumpTree(const Node* root);
    std::string dumpRunningScene() const;
    // Finds the first node (depth first, child order) with this tag.
    static Node* findByTag(Node* root, int tag);
};

}  // namespace engine
