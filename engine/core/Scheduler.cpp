/*
 * Runs node timers and per-frame updates from two flat lists, while each node keeps the indexes of
 * its own live entries. Removal only marks an entry and parks its callback in dead_; compact()
 * later closes the gaps, corrects the nodes' indexes and frees the callbacks. The tick functions
 * raise dispatching_ while they loop, which holds compact() off, so indexes and running callbacks
 * stay valid whatever a callback schedules or removes. Any new path that removes entries must keep
 * the flags, the dead counts and the nodes' indexes in step.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-6;
// Removed entries wait in the lists until they are this many and at least
// half of them: each frame then pays for a removal once.
constexpr std::size_t kCompactAt = 32;

std::uint64_t nextPauseEra() {
    static std::uint64_t era = 0;
    // Eras start at 1, so a node whose timersPausedIn_ is 0 matches no scheduler. The counter is
    // shared, so two schedulers never have the same era.
    return ++era;
}

}  // namespace

Scheduler::Scheduler() : era_(nextPauseEra()) {}

std::size_t Scheduler::findTimer(const Node* target, const std::string& key) const {
    for (std::size_t i : target->timerSlots_)
        if (timers_[i].key == key) return i;
    return kNone;
}

bool Scheduler::isTargetPaused(const Node* target) const { return target->timersPausedIn_ == era_; }

void Scheduler::setPaused(Node* target, bool paused) {
    // The node remembers the pause itself, so it holds even with nothing scheduled; entries added
    // later copy it.
    target->timersPausedIn_ = paused ? era_ : 0;
    for (std::size_t i : target->timerSlots_) timers_[i].paused = paused;
    if (target->updateSlot_ != kNone) updates_[target->updateSlot_].paused = paused;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, double interval, unsigned repeat,
                         double delay, bool paused) {
    // 0 means made between frames, which isFresh() never treats as new, so such a timer counts
    // from the very next tick.
    const std::uint64_t madeIn = frameOpen_ ? frame_ : 0;
    // Re-scheduling an existing key replaces its settings and restarts it.
    if (std::size_t i = findTimer(target, key); i != kNone) {
        Timer& t = timers_[i];
        dead_.push_back(std::move(t.cb));  // it may be running right now
        t.cb = std::make_unique<Callback>(std::move(cb));
        t.interval = interval;
        t.repeat = repeat;
        t.delay = delay;
        t.executed = 0;
        t.elapsed = 0;
        t.delayDone = false;
        t.madeIn = madeIn;
        compact();
        return;
    }
    timers_.push_back(Timer{target, key, std::make_unique<Callback>(std::move(cb)), interval, delay, repeat});
    timers_.back().madeIn = madeIn;
    timers_.back().paused = isTargetPaused(target);
    target->timerSlots_.push_back(timers_.size() - 1);
    // Pauses the whole target, including its older timers and its update, not just this timer.
    if (paused) pauseTarget(target);
}

void Scheduler::removeTimer(std::size_t index) {
    Timer& t = timers_[index];
    if (t.removed) return;
    t.removed = true;
    ++deadTimers_;
    // Parked rather than freed, because this may be the callback now running.
    dead_.push_back(std::move(t.cb));
    auto& list = t.target->timerSlots_;
    list.erase(std::find(list.begin(), list.end(), index));
}

void Scheduler::removeUpdate(std::size_t index) {
    Update& u = updates_[index];
    if (u.removed) return;
    u.removed = true;
    ++deadUpdates_;
    u.target->updateSlot_ = kNone;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (std::size_t i = findTimer(target, key); i != kNone) removeTimer(i);
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return findTimer(target, key) != kNone;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (target->updateSlot_ != kNone) return;
    updates_.push_back(Update{target});
    updates_.back().paused = isTargetPaused(target);
    target->updateSlot_ = updates_.size() - 1;
    if (paused) pauseTarget(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (target->updateSlot_ != kNone) removeUpdate(target->updateSlot_);
    compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const { return target->updateSlot_ != kNone; }

void Scheduler::unscheduleAllForTarget(Node* target) {
    // Marks entries directly instead of calling removeTimer(), which would erase from the very
    // list this loop walks.
    for (std::size_t i : target->timerSlots_) {
        Timer& t = timers_[i];
        t.removed = true;
        ++deadTimers_;
        dead_.push_back(std::move(t.cb));
    }
    target->timerSlots_.clear();
    if (target->updateSlot_ != kNone) {
        updates_[target->updateSlot_].removed = true;
        ++deadUpdates_;
        target->updateSlot_ = kNone;
    }
    // Forgets the pause too, so whatever is scheduled on this node later starts out running.
    target->timersPausedIn_ = 0;
    compact();
}

void Scheduler::tickTimers(float dt) {
    ++dispatching_;
    // Timers made during this frame wait for the next one.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (timers_[i].removed || timers_[i].paused || isFresh(timers_[i])) continue;
        timers_[i].elapsed += dt;
        // A long frame may owe several calls; a timer fires at most once per
        // interval crossed.
        for (;;) {
            Timer& t = timers_[i];
            if (t.removed || isFresh(t)) break;  // remade by its own call
            double due = t.delayDone ? t.interval : t.delay;
            // The tolerance absorbs rounding in the summed frame times: 0.0999995 already counts
            // as 0.1.
            if (t.elapsed + kEpsilon < due) break;
            // Keeps the remainder so the rhythm does not drift. With no delay pending, an interval
            // of 0.1 and 0.35 elapsed, the loop fires three times and leaves about 0.05.
            t.elapsed -= due;
            if (t.elapsed < 0) t.elapsed = 0;
            t.delayDone = true;
            ++t.executed;
            // repeat counts the extra calls, so repeat = 2 makes the third call the last (3 > 2).
            bool last = t.repeat != kRepeatForever && t.executed > t.repeat;
            Node* target = t.target;
            // Stays alive until the phase ends, even if replaced or removed.
            Callback* cb = t.cb.get();
            // Removed before the call, so the callback can schedule the same key again and get a
            // new timer. The callback object survives in dead_, and cb still points to it.
            if (last) removeTimer(i);
            // The callback may drop the last other reference to the node; t itself may dangle once
            // the list grows, hence the local copies.
            target->retain();
            (*cb)(float(due));
            target->release();
            // A zero interval would stay due for ever, so it fires once per tick. A zero delay
            // likewise ends this tick after the first call.
            if (last || due <= 0) break;
        }
    }
    --dispatching_;
    compact();
}

void Scheduler::openFrame() {
    ++frame_;
    frameOpen_ = true;
}

void Scheduler::tickUpdates(float dt) {
    ++dispatching_;
    // Updates added by an update() land beyond count and first run in the next tick.
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (updates_[i].removed || updates_[i].paused) continue;
        Node* target = updates_[i].target;
        target->retain();
        target->update(dt);
        target->release();
    }
    --dispatching_;
    compact();
}

void Scheduler::compact(bool force) {
    // Moving entries now would shift them under a running loop; that loop calls compact() itself
    // when it ends.
    if (dispatching_) return;
    // Live entries move down in order; each target's indexes follow them.
    if (deadTimers_ && (force || (deadTimers_ >= kCompactAt && deadTimers_ * 2 >= timers_.size()))) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < timers_.size(); ++r) {
            if (timers_[r].removed) continue;
            if (w != r) {
                // The node's slot must be rewritten before the move, while timers_[r] still names
                // its target.
                auto& slots = timers_[r].target->timerSlots_;
                *std::find(slots.begin(), slots.end(), r) = w;
                timers_[w] = std::move(timers_[r]);
            }
            ++w;
        }
        timers_.erase(timers_.begin() + static_cast<long>(w), timers_.end());
        deadTimers_ = 0;
    }
    if (deadUpdates_ && (force || (deadUpdates_ >= kCompactAt && deadUpdates_ * 2 >= updates_.size()))) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < updates_.size(); ++r) {
            if (updates_[r].removed) continue;
            if (w != r) {
                updates_[r].target->updateSlot_ = w;
                updates_[w] = updates_[r];
            }
            ++w;
        }
        updates_.erase(updates_.begin() + static_cast<long>(w), updates_.end());
        deadUpdates_ = 0;
    }
    // A callback may hold the last reference to a node whose destructor
    // unschedules again: free the callbacks only once the lists are settled.
    while (!dead_.empty()) {
        std::vector<std::unique_ptr<Callback>> dead;
        dead.swap(deadSpare_);
        dead.swap(dead_);
        // Destroying callbacks can re-enter compact(). The batch is a local, so the nested call
        // sees only newly parked ones, and the outer loop repeats until none are left.
        dead.clear();
        if (dead.capacity() > deadSpare_.capacity()) deadSpare_.swap(dead);
    }
}

void Scheduler::clear() {
    for (Timer& t : timers_)
        if (!t.removed) {
            t.removed = true;
            t.target->timerSlots_.clear();
            dead_.push_back(std::move(t.cb));
        }
    for (Update& u : updates_)
        if (!u.removed) {
            u.removed = true;
            u.target->updateSlot_ = kNone;
        }
    // Every entry is marked by now, including those removed earlier, so the counts are set
    // outright rather than added to.
    deadTimers_ = timers_.size();
    deadUpdates_ = updates_.size();
    era_ = nextPauseEra();  // nothing stays paused
    compact(true);
}

}  // namespace engine
