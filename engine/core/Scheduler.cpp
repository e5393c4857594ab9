#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-6;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, double interval, unsigned repeat,
                         double delay, bool paused) {
    // Re-scheduling an existing key replaces its settings and restarts it.
    for (Timer& t : timers_) {
        if (!t.removed && t.target == target && t.key == key) {
            Callback old = std::move(t.cb);  // freed after the timer is set
            t.cb = std::move(cb);
            t.interval = interval;
            t.repeat = repeat;
            t.delay = delay;
            t.executed = 0;
            t.elapsed = 0;
            t.delayDone = false;
            t.fresh = frameOpen_;
            return;
        }
    }
    timers_.push_back(Timer{target, key, std::move(cb), interval, delay, repeat});
    timers_.back().fresh = frameOpen_;
    if (paused) paused_.insert(target);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (t.target == target && t.key == key) t.removed = true;
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Timer& t : timers_)
        if (!t.removed && t.target == target && t.key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    for (Update& u : updates_)
        if (!u.removed && u.target == target) return;
    updates_.push_back(Update{target});
    if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (Update& u : updates_)
        if (u.target == target) u.removed = true;
    compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    for (const Update& u : updates_)
        if (!u.removed && u.target == target) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.removed = true;
    for (Update& u : updates_)
        if (u.target == target) u.removed = true;
    paused_.erase(target);
    compact();
}

void Scheduler::pauseTarget(Node* target) { paused_.insert(target); }

void Scheduler::resumeTarget(Node* target) { paused_.erase(target); }

void Scheduler::tickTimers(float dt) {
    ++dispatching_;
    // Timers made during this frame wait for the next one.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (timers_[i].removed || timers_[i].fresh || paused_.count(timers_[i].target)) continue;
        timers_[i].elapsed += dt;
        // A long frame may owe several calls; a timer fires at most once per
        // interval crossed.
        for (;;) {
            Timer& t = timers_[i];
            if (t.removed || t.fresh) break;  // remade by its own call
            double due = t.delayDone ? t.interval : t.delay;
            if (t.elapsed + kEpsilon < due) break;
            t.elapsed -= due;
            if (t.elapsed < 0) t.elapsed = 0;
            t.delayDone = true;
            ++t.executed;
            bool last = t.repeat != kRepeatForever && t.executed > t.repeat;
            Node* target = t.target;
            Callback cb = t.cb;  // the timer may be replaced by its own call
            if (last) t.removed = true;
            target->retain();
            cb(float(due));
            target->release();
            if (last || due <= 0) break;
        }
    }
    --dispatching_;
    compact();
}

void Scheduler::openFrame() {
    for (Timer& t : timers_) t.fresh = false;
    frameOpen_ = true;
}

void Scheduler::tickUpdates(float dt) {
    ++dispatching_;
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (updates_[i].removed || paused_.count(updates_[i].target)) continue;
        Node* target = updates_[i].target;
        target->retain();
        target->update(dt);
        target->release();
    }
    --dispatching_;
    compact();
}

void Scheduler::compact() {
    if (dispatching_) return;
    // A callback may hold the last reference to a node whose destructor
    // unschedules again: free the callbacks only once the list is settled.
    std::vector<Timer> dead;
    for (Timer& t : timers_)
        if (t.removed) dead.push_back(std::move(t));
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.removed; }),
                   updates_.end());
}

void Scheduler::clear() {
    for (Timer& t : timers_) t.removed = true;
    for (Update& u : updates_) u.removed = true;
    paused_.clear();
    compact();
}

std::size_t Scheduler::timerCount() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; });
}

}  // namespace engine
