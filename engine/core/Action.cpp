/*
 * Moves nodes through timed changes. ActionManager::update steps each due entry; an interval adds
 * dt to its elapsed time and passes it to updateTime, which in leaves becomes a fraction for
 * update and in composites becomes local seconds for their members. startWithTarget must come
 * before any step, and stop clears target_, so composites test target_ after calling into a member
 * to learn whether they were stopped meanwhile. The manager's entries keep start order, nodes hold
 * indexes into them, and both removal and release of actions wait until no update is running.
 */
#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Sprite.h"

namespace engine {

namespace {
// Slack for sums of frame times, which may land just short of a duration; without it an action
// could end one frame late. It is in seconds, except in Animate, where it is added to a frame
// count.
constexpr double kEps = 1e-6;

// The create functions hand out their objects through here. Composites and the manager take their
// own hold on what they keep, through RefVector, RefPtr or retain.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

// --- base --------------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Zeroing the clock lets RepeatForever start the same inner action again for each loop.
    elapsed_ = 0;
}

// Same test as in step, so an interval is done exactly when its last step showed the end.
bool ActionInterval::isDone() const { return elapsed_ + kEps >= duration_; }

void ActionInterval::step(float dt) {
    // elapsed_ may run past duration_: RepeatForever reads the excess as overshoot. Only the local
    // time below is capped.
    elapsed_ += dt;
    double time = std::min(elapsed_, duration_);
    // Snaps a near end to the exact one, so leaves see t == 1 on their last update. With duration
    // 1 and 0.9999995 elapsed, time becomes 1.
    if (elapsed_ + kEps >= duration_) time = duration_;
    updateTime(time);
}

void ActionInterval::updateTime(double time) {
    // A zero duration counts as finished, which also avoids dividing by zero.
    float t = duration_ > 0 ? float(std::min(1.0, time / duration_)) : 1.0f;
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Runs only when the instant is stepped directly; a Sequence, Spawn or Repeat calls update(1)
// itself and does not look at done_.
void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// --- sequence ------------------------------------------------------------------

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    double t = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // Nulls are skipped in both lists, so starts_[i] stays the start time of actions_[i].
        // Durations 1, 0.5 and 2 give starts 0, 1 and 1.5 and a total of 3.5.
        s->actions_.pushBack(a);
        s->starts_.push_back(t);
        t += a->getDuration();
    }
    s->setDuration(t);
    return autoreleased(s);
}

// No member starts here. Each starts when its time comes, so a MoveTo in second place reads the
// position the first member left.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the member under way needs a stop: finished ones had theirs in updateTime, later ones
    // never started.
    if (current_ < actions_.size() && currentStarted_) {
        FiniteTimeAction* a = actions_[current_];
        currentStarted_ = false;
        a->stop();
    }
    ActionInterval::stop();
}

// One call may finish several members. With durations 0.1, 0 and 0.5 and time 0.25, the first two
// get update(1) and stop, and the third starts and is shown at 0.15.
void Sequence::updateTime(double time) {
    // Code run by a member may let go of this sequence; the hold keeps its fields readable until
    // the loop ends.
    RefPtr<Sequence> keep(this);
    // At the end every remaining member is finished, even if rounding leaves the last one's local
    // time short of its duration.
    const bool atEnd = time + kEps >= duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        double local = time - starts_[current_];
        if (!currentStarted_) {
            if (local + kEps < 0 && !atEnd) break;
            // Set before the start, so that a stop coming from inside startWithTarget reaches this
            // member too.
            currentStarted_ = true;
            a->startWithTarget(target_);
            if (!target_) return;
        }
        double d = a->getDuration();
        if (atEnd || local + kEps >= d) {
            a->update(1);
            // The member may have been a callback or a RemoveSelf that stopped this sequence;
            // Sequence::stop has then already stopped the member.
            if (!target_) return;
            // The sequence moves on before the member's stop, so a nested Sequence::stop cannot
            // stop the same member twice.
            currentStarted_ = false;
            ++current_;
            a->stop();  // frame animations restore their first picture here
            continue;
        }
        a->updateAt(local);
        break;
    }
}

// --- spawn -----------------------------------------------------------------------

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    double d = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        s->actions_.pushBack(a);
        d = std::max(d, a->getDuration());
    }
    s->setDuration(d);
    return autoreleased(s);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Filled before the first start: if a member's start stops the spawn, stop() goes by these
    // flags.
    finished_.assign(actions_.size(), 0);
    for (FiniteTimeAction* a : actions_) {
        a->startWithTarget(target);
        if (!target_) return;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // finished_ is empty until the first start, so stopping a spawn that never ran touches no
        // member.
        if (i < finished_.size() && !finished_[i]) {
            // Marked before the call, so a stop that comes back here skips this member.
            finished_[i] = 1;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::updateTime(double time) {
    RefPtr<Spawn> keep(this);
    const bool atEnd = time + kEps >= duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        // Members end on their own time. In a spawn of 1 and 2 seconds, time 1.5 finishes the
        // first and shows the second at 1.5.
        if (atEnd || time + kEps >= d) {
            a->update(1);
            if (!target_) return;
            finished_[i] = 1;
            a->stop();
        } else {
            a->updateAt(time);
        }
    }
}

// --- repeat ----------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->setDuration(action->getDuration() * double(times));
    return autoreleased(r);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    loopsDone_ = 0;
    // With zero times the inner action is never started, and isDone holds from the beginning.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last loop updateTime has already stopped the inner action and not restarted it, so
    // it must not be stopped again.
    if (target_ && loopsDone_ < double(times_)) inner_->stop();
    ActionInterval::stop();
}

// Counts loops, not time, so the action is done only after the last loop had its update(1) and
// stop.
bool Repeat::isDone() const { return loopsDone_ >= double(times_); }

void Repeat::updateTime(double time) {
    RefPtr<Repeat> keep(this);
    const double di = inner_->getDuration();
    const double times = double(times_);
    // A member that takes no time runs all its loops at once.
    double target = di > 0 ? std::floor((time + kEps) / di) : times;
    if (target > times) target = times;
    // With an inner duration of 0.5, 3 times and time 1.2, target is 2: two loops are finished,
    // the third is started, and 1.2 - 1.0 = 0.2 goes to updateAt.
    while (target_ && loopsDone_ < target) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        loopsDone_ += 1;
        if (loopsDone_ < times) {
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
    }
    if (!target_ || loopsDone_ >= times || di <= 0) return;
    double local = time - loopsDone_ * di;
    // The slack can count a loop as finished slightly early: time 0.4999995 with an inner duration
    // of 0.5 gives one loop and a local time just below zero.
    if (local < 0) local = 0;
    inner_->updateAt(local);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    // The duration stays 0, so a Sequence or Spawn ends this action at once. It loops only when
    // stepped itself, as the manager does.
    auto* r = new RepeatForever();
    r->inner_ = action;
    return autoreleased(r);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    inner_->step(dt);
    // Carry the overshoot into the next loop, stepping the new loop on the
    // frame the old one ended (as Repeat does), so a frame animation shows
    // its first frame there and never the restored picture. At most one
    // restart per inner duration, none for an empty inner action.
    int guard = 0;
    // The cap bounds the work of one step for a very short inner action; time left over stays in
    // the inner elapsed time for the next step.
    while (target_ && inner_->isDone() && guard++ < 1000) {
        // An inner action of 0.5 seconds that reached 0.51 leaves 0.01, which the new loop is
        // stepped by.
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        if (!target_ || inner_->getDuration() <= 0) break;
        // The inner action can be done slightly before its full duration, which would make the
        // overshoot negative.
        inner_->step(float(std::max(over, 0.0)));
    }
}

// --- easing ------------------------------------------------------------------------

EaseRate* EaseRate::create(Kind kind, ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseRate();
    e->inner_ = action;
    e->kind_ = kind;
    e->rate_ = rate;
    e->setDuration(action->getDuration());
    return autoreleased(e);
}

void EaseRate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseRate::stop() {
    // A null target_ means not started or already stopped, so the inner action is not stopped
    // twice.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void EaseRate::update(float t) {
    float r = rate_;
    float v = t;
    switch (kind_) {
        case Kind::In: v = std::pow(t, r); break;
        case Kind::Out: v = std::pow(t, 1.0f / r); break;
        case Kind::InOut:
            v = t * 2 < 1 ? 0.5f * std::pow(t * 2, r) : 1.0f - 0.5f * std::pow(2 - t * 2, r);
            break;
    }
    inner_->update(v);
}

// --- intervals -----------------------------------------------------------------------

DelayTime* DelayTime::create(double d) {
    auto* a = new DelayTime();
    a->setDuration(d);
    return autoreleased(a);
}

MoveBy* MoveBy::create(double d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->setDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ is the position this move last left the node at; any difference found later came
    // from elsewhere.
    start_ = previous_ = target->getPosition();
    shift_ = Vec2();
}

// Example: start x 100, delta 50. At t = 0.5 the node is set to 125; other code moves it to 135.
// At t = 1 the difference of 10 joins shift_, and the node ends at 100 + 10 + 50 = 160.
void MoveBy::place(const Vec2& offset, bool atEnd) {
    if (!target_) return;
    shift_ = shift_ + (target_->getPosition() - previous_);
    // The end uses end_ itself, because start_ + (end_ - start_) can miss it by float rounding.
    target_->setPosition(atEnd && toPoint_ ? end_ + shift_ : start_ + shift_ + offset);
    // What the node really holds: a node may adjust what it is given.
    previous_ = target_->getPosition();
}

void MoveBy::update(float t) { place(delta_ * t, t >= 1.0f); }

MoveTo* MoveTo::create(double d, const Vec2& end) {
    auto* a = new MoveTo();
    a->setDuration(d);
    a->end_ = end;
    a->toPoint_ = true;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The change depends on where the node stands, so it is worked out anew at each start.
    delta_ = end_ - start_;
}

JumpBy* JumpBy::create(double d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->setDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    // At least one jump, so update always has an arc to follow.
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

void JumpBy::update(float t) {
    // frac runs from 0 to 1 within each jump, and 4 * frac * (1 - frac) peaks at 1 halfway. With 2
    // jumps, t = 0.25 gives frac 0.5, the full height_.
    float frac = std::fmod(t * float(jumps_), 1.0f);
    if (t >= 1.0f) frac = 0;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    place(Vec2(x, y), t >= 1.0f);
}

JumpTo* JumpTo::create(double d, const Vec2& end, float height, int jumps) {
    auto* a = new JumpTo();
    a->setDuration(d);
    a->end_ = end;
    a->toPoint_ = true;
    a->height_ = height;
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

ScaleTo* ScaleTo::create(double d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->setDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    // Sets an absolute scale from the start values, so unlike a move it overwrites scale changes
    // made from elsewhere meanwhile.
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(double d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->setDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The factors apply to the scale at this start, so repeats compound: by 1.5 from scale 2 gives
    // 3, then 4.5.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateTo* RotateTo::create(double d, float degrees) {
    auto* a = new RotateTo();
    a->setDuration(d);
    a->end_ = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    // From 350 to 10 the difference is -340, which the loops below turn into +20: the node turns
    // through 360 to 370 instead of back.
    diff_ = end_ - start_;
    // Shortest way round.
    while (diff_ > 180) diff_ -= 360;
    while (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    // The last update sets end_ itself, since start_ + diff_ may be a full turn away from it, such
    // as 370 for 10.
    if (target_) target_->setRotation(t >= 1.0f ? end_ : start_ + diff_ * t);
}

FadeTo* FadeTo::create(double d, std::uint8_t opacity) {
    auto* a = new FadeTo();
    a->setDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Worked in float so that fading down gives a negative difference. From 255 to 0, t = 0.5
    // gives 127.5, rounded to 128.
    float v = float(from_) + (float(to_) - float(from_)) * t;
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

Blink* Blink::create(double d, int times) {
    auto* a = new Blink();
    a->setDuration(d);
    a->times_ = times > 0 ? times : 1;
    return autoreleased(a);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Puts back the visibility found at the start, whichever half of a blink was showing last.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    // Each blink is hidden for its first half and shown for its second: with 2 times, t up to 0.25
    // hides the node and t from there to just below 0.5 shows it.
    float slice = 1.0f / float(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

Animate* Animate::create(const Animation& animation) {
    if (animation.frames.empty()) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    if (a->animation_.loops == 0) a->animation_.loops = 1;
    // Covers all loops: 4 frames of 0.1 seconds played twice last 0.8 seconds.
    a->setDuration(animation.delayPerUnit * double(animation.frames.size()) * double(a->animation_.loops));
    return autoreleased(a);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step equals -1, so the first update always sets a picture.
    lastFrame_ = -1;
    // Null for a target that is not a sprite; time then passes without any picture being set.
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = sprite_ ? sprite_->getFileName() : std::string();
}

void Animate::stop() {
    if (target_ && animation_.restoreOriginalFrame && !original_.empty()) {
        if (sprite_) sprite_->setTexture(original_);
    }
    ActionInterval::stop();
}

void Animate::updateTime(double time) {
    Sprite* sprite = target_ ? sprite_ : nullptr;
    if (!sprite) return;
    const double n = double(animation_.frames.size());
    const double total = n * double(animation_.loops);
    // idx counts frames over all loops. With 3 frames of 0.1 seconds and 2 loops, time 0.45 gives
    // idx 4, which is frame 1 of the second loop. A delay of zero goes straight to the last frame.
    double idx = animation_.delayPerUnit > 0 ? std::floor(time / animation_.delayPerUnit + kEps) : total - 1;
    // At the full duration idx would be one past the end; this holds the last frame.
    if (idx > total - 1) idx = total - 1;
    if (idx < 0) idx = 0;
    long frame = long(std::fmod(idx, n));
    long step = long(idx);
    if (step == lastFrame_) return;
    lastFrame_ = step;
    sprite->setTexture(animation_.frames[std::size_t(frame)]);
}

// --- instants ------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFunc::update(float) {
    if (!target_ || !fn_) return;
    // Keep the node alive: the call may remove it or its parent.
    RefPtr<Node> keep(target_);
    // The call may free this action and fn_ with it, so a copy is run.
    auto fn = fn_;
    fn();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->p_ = p;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(p_);
}

// --- manager -----------------------------------------------------------------------

namespace {
// Removed entries wait in the list until they are this many and at least
// half of it: each frame then pays for a removal once.
constexpr std::size_t kCompactAt = 32;
constexpr std::size_t kLookAhead = 8;

inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// One counter serves all managers, so a pause set by one is not taken for another's. Eras start at
// 1, which leaves 0 to mean not paused.
std::uint64_t nextPauseEra() {
    static std::uint64_t era = 0;
    return ++era;
}

}  // namespace

ActionManager::ActionManager() : era_(nextPauseEra()) {}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    ++action->liveEntries_;
    action->liveTarget_ = target;
    entries_.push_back(Entry{action, target});
    // Starting during an open frame marks the entry with that frame, and update skips it until
    // openFrame moves frame_ on.
    entries_.back().madeIn = frameOpen_ ? frame_ : 0;
    // A new action on a paused target starts out paused as well.
    entries_.back().paused = isPaused(target);
    target->actionSlots_.push_back(entries_.size() - 1);
    // Pauses the whole target, including its actions already running; passing false does not
    // resume it.
    if (paused) pauseTarget(target);
    // Comes last, once the entry is linked, because starting may add or remove actions, and then
    // references into entries_ may no longer hold.
    action->startWithTarget(target);
}

const SlotList* ActionManager::slotsOf(const Node* target) const {
    return target->actionSlots_.empty() ? nullptr : &target->actionSlots_;
}

void ActionManager::setPaused(Node* target, bool paused) {
    // The mark on the node serves actions added later; the flags on the entries serve the update
    // loop.
    target->actionsPausedIn_ = paused ? era_ : 0;
    for (std::size_t i : target->actionSlots_) entries_[i].paused = paused;
}

void ActionManager::letGo(Entry& e) {
    Action* a = e.action;
    --a->liveEntries_;
    // Other entries may still hold this action; removeAction then finds them by scanning instead
    // of through the target.
    if (a->liveTarget_ == e.target) a->liveTarget_ = nullptr;
    // The release is put off to compact, since it may run destructors that call back into the
    // manager.
    dead_.push_back(a);
    e.action = nullptr;
}

bool ActionManager::unlink(std::size_t index) {
    Entry& e = entries_[index];
    if (e.removed) return false;
    // The entry keeps its place in the list, so the indexes held by nodes and by a running update
    // stay right until compact.
    e.removed = true;
    ++removedCount_;
    letGo(e);
    auto& list = e.target->actionSlots_;
    list.erase(std::find(list.begin(), list.end(), index));
    return true;
}

void ActionManager::markRemoved(std::size_t index) {
    // Read first, because unlink clears the entry's action. stop runs after the unlinking, so code
    // it calls no longer finds this entry.
    Action* action = entries_[index].action;
    if (unlink(index)) action->stop();  // dead_ keeps it alive
}

void ActionManager::removeAction(Action* action) {
    if (!action || action->liveEntries_ == 0) {
        compact();
        return;
    }
    // The first entry of the action on its own target goes; failing that,
    // every entry of it. Only the target of a live entry is looked at.
    const Node* target = action->getTarget();
    std::size_t found = entries_.size();
    // Only a target known from a live entry is read through; the action's own pointer may be to a
    // node that is gone.
    if (target && target == action->liveTarget_) {
        for (std::size_t i : target->actionSlots_)
            if (entries_[i].action == action) {
                found = i;
                break;
            }
    } else if (target) {
        // Here the target is only compared, never read through.
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].action == action && entries_[i].target == target) {
                found = i;
                break;
            }
    }
    if (found != entries_.size()) {
        markRemoved(found);
        compact();
        return;
    }
    // Reached, for example, when the action was already stopped and has no target of its own.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action == action) markRemoved(i);
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // A stop may start or end other actions of the target: look again each time.
    while (const auto* slots = slotsOf(target)) markRemoved(slots->front());
    compact();
}

// No stop is called, so no picture or visibility is restored on the node, and the actions keep
// their old target_ pointer.
void ActionManager::forgetTarget(Node* target) {
    for (std::size_t i : target->actionSlots_) {
        Entry& e = entries_[i];
        e.removed = true;
        ++removedCount_;
        letGo(e);
        e.target = nullptr;
    }
    target->actionSlots_.clear();
    target->actionsPausedIn_ = 0;
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (const auto* slots = slotsOf(target)) {
        for (std::size_t i : *slots)
            if (entries_[i].action->getTag() == tag) {
                markRemoved(i);
                // Must leave the loop now: markRemoved has changed the list being walked.
                break;
            }
    }
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (;;) {
        // Looked up afresh on each pass, because the stop in markRemoved may change the target's
        // list.
        const auto* slots = slotsOf(target);
        if (!slots) break;
        auto it = std::find_if(slots->begin(), slots->end(),
                               [this, tag](std::size_t i) { return entries_[i].action->getTag() == tag; });
        if (it == slots->end()) break;
        markRemoved(*it);
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const auto* slots = slotsOf(target))
        for (std::size_t i : *slots)
            if (entries_[i].action->getTag() == tag) return entries_[i].action;
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const auto* slots = slotsOf(target);
    return slots ? slots->size() : 0;
}

std::vector<int> ActionManager::tagsOf(const Node* target) const {
    std::vector<int> tags;
    if (const auto* slots = slotsOf(target))
        for (std::size_t i : *slots) tags.push_back(entries_[i].action->getTag());
    return tags;
}

void ActionManager::openFrame() {
    // The first frame is 1, so entries started between frames, marked 0, are never held back.
    ++frame_;
    frameOpen_ = true;
}

void ActionManager::update(float dt) {
    ++dispatching_;
    // Fixed before the loop, so actions added by a step are not visited in this pass. Entries are
    // reached by index each time, because adding may move the list in memory.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Actions and nodes are scattered on the heap: ask for the ones a
        // few steps ahead while this one runs.
        if (i + kLookAhead < count) {
            const Entry& ahead = entries_[i + kLookAhead];
            // A removed entry may hold null here; a prefetch is only a hint and does not fault on
            // it.
            prefetch(ahead.action);
            prefetch(ahead.target);
        }
        if (entries_[i].removed || entries_[i].paused || isFresh(entries_[i])) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        action->retain();
        target->retain();
        action->step(dt);
        // The step may have removed the entry itself, so the flag is read again before the action
        // is asked.
        if (!entries_[i].removed && action->isDone()) markRemoved(i);
        target->release();
        action->release();
    }
    --dispatching_;
    compact();
}

void ActionManager::compact(bool force) {
    // A running update relies on steady indexes and living actions; it calls here again once it
    // ends.
    if (dispatching_) return;
    // With 100 entries, 40 removed ones wait, since 80 is below 100, while 50 trigger the move.
    // force skips the threshold.
    if (removedCount_ && (force || (removedCount_ >= kCompactAt && removedCount_ * 2 >= entries_.size()))) {
        // Live entries move down in order; each target's indexes follow them.
        std::size_t w = 0;
        for (std::size_t r = 0; r < entries_.size(); ++r) {
            if (entries_[r].removed) continue;
            if (w != r) {
                // The node's index must change together with the entry's place. Since w is below r
                // and both only grow, each node's list stays in start order.
                auto& slots = entries_[r].target->actionSlots_;
                *std::find(slots.begin(), slots.end(), r) = w;
                entries_[w] = entries_[r];
            }
            ++w;
        }
        entries_.erase(entries_.begin() + static_cast<long>(w), entries_.end());
        removedCount_ = 0;
    }
    // A release may free a node whose destructor comes back here.
    // The lists trade places so that they keep their room.
    while (!dead_.empty()) {
        std::vector<Action*> dead;
        dead.swap(deadSpare_);
        // Taken out of dead_ before releasing, so a nested call works on a list of its own; the
        // outer loop picks up whatever is added meanwhile.
        dead.swap(dead_);
        for (Action* a : dead) a->release();
        dead.clear();
        if (dead.capacity() > deadSpare_.capacity()) deadSpare_.swap(dead);
    }
}

// Drops every action without calling stop, so pictures and visibility stay as they are. Called
// during an update, it only marks the entries, and compaction follows later.
void ActionManager::clear() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.removed) {
            e.removed = true;
            e.target->actionSlots_.clear();
            letGo(e);
        }
        e.target = nullptr;
    }
    removedCount_ = entries_.size();
    era_ = nextPauseEra();  // nothing stays paused
    compact(true);
}

}  // namespace engine
