#pragma once
// Timers and per-frame updates of nodes.
//
// Targets are plain pointers: a node unschedules everything on clean-up
// and in its destructor. During a call the target is retained, so a
// callback may remove its own node.
//
// Each target's timers and update are indexed, so scheduling, looking up
// and removing cost the same however many nodes there are. Removed entries
// leave the lists in batches; their callbacks are freed as soon as no
// frame phase is running.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

    Scheduler();
    void pauseTarget(Node* target) { setPaused(target, true); }
    void resumeTarget(Node* target) { setPaused(target, false); }
    bool isTargetPaused(const Node* target) const;

    // The two phases of a frame: timers first, then per-frame updates.
    void tickTimers(float dt);
    void tickUpdates(float dt);
    // Between these two calls a frame is under way: a timer made (or
    // remade) then first counts on the next frame, wherever it was made.
    void openFrame();
    void closeFrame() { frameOpen_ = false; }

    void clear();
    std::size_t timerCount() const { return timers_.size() - deadTimers_; }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);
    struct Timer {
        Node* target;
        std::string key;
        // On the heap, so that a running callback stays put while the list
        // grows or the timer is replaced.
        std::unique_ptr<Callback> cb;
        double interval;
        double delay;
        unsigned repeat;
        unsigned executed = 0;
        double elapsed = 0;
        bool delayDone = false;
        bool removed = false;
        bool paused = false;  // mirrors its target's pause
        std::uint64_t madeIn = 0;  // frame under way when made (0: between frames)
    };
    struct Update {
        Node* target;
        bool removed = false;
        bool paused = false;
    };
    // Each target holds the indexes of its live entries (Node::timerSlots_,
    // Node::updateSlot_), so lookups never search the lists.
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    std::vector<std::unique_ptr<Callback>> dead_;  // freed once no phase runs
    std::vector<std::unique_ptr<Callback>> deadSpare_;  // an emptied list, kept for its room
    std::size_t deadTimers_ = 0, deadUpdates_ = 0;
    int dispatching_ = 0;
    bool frameOpen_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t era_;  // a target is paused while its era is this one

    bool isFresh(const Timer& t) const { return t.madeIn != 0 && t.madeIn == frame_; }
    std::size_t findTimer(const Node* target, const std::string& key) const;
    void setPaused(Node* target, bool paused);
    void removeTimer(std::size_t index);
    void removeUpdate(std::size_t index);
    void compact(bool force = false);
};

}  // namespace engine
