#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-6;
// Removed entries wait in the lists until they are this many and at least
// half of them: each frame then pays for a removal once.
constexpr std::size_t kCompactAt = 32;
}  // namespace

std::size_t Scheduler::findTimer(const Node* target, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return kNone;
    for (std::size_t i : it->second.timers)
        if (timers_[i].key == key) return i;
    return kNone;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, double interval, unsigned repeat,
                         double delay, bool paused) {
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
    byTarget_[target].timers.push_back(timers_.size() - 1);
    if (paused) paused_.insert(target);
}

void Scheduler::removeTimer(std::size_t index) {
    Timer& t = timers_[index];
    if (t.removed) return;
    t.removed = true;
    ++deadTimers_;
    dead_.push_back(std::move(t.cb));
    auto it = byTarget_.find(t.target);
    if (it == byTarget_.end()) return;
    auto& list = it->second.timers;
    list.erase(std::find(list.begin(), list.end(), index));
    dropSlotsIfEmpty(t.target);
}

void Scheduler::removeUpdate(std::size_t index) {
    Update& u = updates_[index];
    if (u.removed) return;
    u.removed = true;
    ++deadUpdates_;
    auto it = byTarget_.find(u.target);
    if (it == byTarget_.end()) return;
    it->second.update = kNone;
    dropSlotsIfEmpty(u.target);
}

void Scheduler::dropSlotsIfEmpty(const Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end() && it->second.timers.empty() && it->second.update == kNone) byTarget_.erase(it);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (std::size_t i = findTimer(target, key); i != kNone) removeTimer(i);
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return findTimer(target, key) != kNone;
}

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    Slots& s = byTarget_[target];
    if (s.update != kNone) return;
    updates_.push_back(Update{target});
    s.update = updates_.size() - 1;
    if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end() && it->second.update != kNone) removeUpdate(it->second.update);
    compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    auto it = byTarget_.find(target);
    return it != byTarget_.end() && it->second.update != kNone;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        Slots slots = std::move(it->second);
        byTarget_.erase(it);
        for (std::size_t i : slots.timers) {
            Timer& t = timers_[i];
            t.removed = true;
            ++deadTimers_;
            dead_.push_back(std::move(t.cb));
        }
        if (slots.update != kNone) {
            updates_[slots.update].removed = true;
            ++deadUpdates_;
        }
    }
    if (!paused_.empty()) paused_.erase(target);
    compact();
}

void Scheduler::pauseTarget(Node* target) { paused_.insert(target); }

void Scheduler::resumeTarget(Node* target) {
    if (!paused_.empty()) paused_.erase(target);
}

void Scheduler::tickTimers(float dt) {
    ++dispatching_;
    // Timers made during this frame wait for the next one.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (timers_[i].removed || isFresh(timers_[i]) || isTargetPaused(timers_[i].target)) continue;
        timers_[i].elapsed += dt;
        // A long frame may owe several calls; a timer fires at most once per
        // interval crossed.
        for (;;) {
            Timer& t = timers_[i];
            if (t.removed || isFresh(t)) break;  // remade by its own call
            double due = t.delayDone ? t.interval : t.delay;
            if (t.elapsed + kEpsilon < due) break;
            t.elapsed -= due;
            if (t.elapsed < 0) t.elapsed = 0;
            t.delayDone = true;
            ++t.executed;
            bool last = t.repeat != kRepeatForever && t.executed > t.repeat;
            Node* target = t.target;
            // Stays alive until the phase ends, even if replaced or removed.
            Callback* cb = t.cb.get();
            if (last) removeTimer(i);
            target->retain();
            (*cb)(float(due));
            target->release();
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
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (updates_[i].removed || isTargetPaused(updates_[i].target)) continue;
        Node* target = updates_[i].target;
        target->retain();
        target->update(dt);
        target->release();
    }
    --dispatching_;
    compact();
}

void Scheduler::compact(bool force) {
    if (dispatching_) return;
    bool moved = false;
    if (deadTimers_ && (force || (deadTimers_ >= kCompactAt && deadTimers_ * 2 >= timers_.size()))) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                      timers_.end());
        deadTimers_ = 0;
        moved = true;
    }
    if (deadUpdates_ && (force || (deadUpdates_ >= kCompactAt && deadUpdates_ * 2 >= updates_.size()))) {
        updates_.erase(
            std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.removed; }),
            updates_.end());
        deadUpdates_ = 0;
        moved = true;
    }
    if (moved) {
        for (auto& [target, slots] : byTarget_) {
            slots.timers.clear();
            slots.update = kNone;
        }
        // A list left uncompacted still holds removed entries, perhaps of a
        // node that is gone and whose address a new node now has: only live
        // entries go back into the index.
        for (std::size_t i = 0; i < timers_.size(); ++i)
            if (!timers_[i].removed) byTarget_[timers_[i].target].timers.push_back(i);
        for (std::size_t i = 0; i < updates_.size(); ++i)
            if (!updates_[i].removed) byTarget_[updates_[i].target].update = i;
    }
    // A callback may hold the last reference to a node whose destructor
    // unschedules again: free the callbacks only once the lists are settled.
    while (!dead_.empty()) {
        std::vector<std::unique_ptr<Callback>> dead;
        dead.swap(deadSpare_);
        dead.swap(dead_);
        dead.clear();
        if (dead.capacity() > deadSpare_.capacity()) deadSpare_.swap(dead);
    }
}

void Scheduler::clear() {
    for (Timer& t : timers_)
        if (!t.removed) {
            t.removed = true;
            dead_.push_back(std::move(t.cb));
        }
    for (Update& u : updates_) u.removed = true;
    deadTimers_ = timers_.size();
    deadUpdates_ = updates_.size();
    byTarget_.clear();
    paused_.clear();
    compact(true);
}

}  // namespace engine
