#pragma once
// Timers and per-frame updates of nodes.
//
// Targets are plain pointers: a node unschedules everything on clean-up
// and in its destructor. During a call the target is retained, so a
// callback may remove its own node.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // repeat: extra calls after the first (kRepeatForever = no end).
    // Scheduling a key the target already has replaces that timer and
    // restarts its count from now (its place in the order stays).
    void schedule(Node* target, const std::string& key, Callback cb, double interval, unsigned repeat,
                  double delay, bool paused);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;
    void unscheduleAllForTarget(Node* target);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const { return paused_.count(target) != 0; }

    // The two phases of a frame: timers first, then per-frame updates.
    void tickTimers(float dt);
    void tickUpdates(float dt);
    // Between these two calls a frame is under way: a timer made (or
    // remade) then first counts on the next frame, wherever it was made.
    void openFrame();
    void closeFrame() { frameOpen_ = false; }

    void clear();
    std::size_t timerCount() const;

private:
    struct Timer {
        Node* target;
        std::string key;
        Callback cb;
        double interval;
        double delay;
        unsigned repeat;
        unsigned executed = 0;
        double elapsed = 0;
        bool delayDone = false;
        bool removed = false;
        bool fresh = false;  // made during the frame under way
    };
    struct Update {
        Node* target;
        bool removed = false;
    };
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    std::unordered_set<const Node*> paused_;
    int dispatching_ = 0;
    bool frameOpen_ = false;
    void compact();
};

}  // namespace engine
