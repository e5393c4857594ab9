#pragma once
// Timed actions. Time moves forward only: every tick adds dt to an action's
// elapsed time. An action of duration d started during frame F is first
// stepped on F + 1 and ends on F + round(d * 60) (see Director.h for the
// frame order). Durations and counts are computed in double so that huge
// repeat counts neither overflow nor stall.

#include <functional>
#include <string>
#include <cstdint>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Sprite;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    // Ends the action; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const = 0;
    virtual void step(float dt) = 0;
    // t in [0, 1].
    virtual void update(float t) { (void)t; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;

private:
    friend class ActionManager;
    // Live manager entries holding this action, and the target of one of
    // them (null when unknown): a stopped action's own target may be gone.
    unsigned liveEntries_ = 0;
    Node* liveTarget_ = nullptr;
};

class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    // Shows the action `local` seconds in, before its end (composites step
    // their members through it).
    virtual void updateAt(double local) { update(float(local / duration_)); }

protected:
    double duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // Leaves override update(t); composites override updateTime and forward
    // update(t) to it (forwardUpdate), so neither default calls the other.
    void update(float t) override { (void)t; }
    // Time-based update; composites override it to keep double precision.
    virtual void updateTime(double time);
    void updateAt(double local) override { updateTime(local); }
    double getElapsed() const { return elapsed_; }

protected:
    void setDuration(double d) { duration_ = d > 0 ? d : 0; }
    void forwardUpdate(float t) { updateTime(double(t) * duration_); }
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    bool done_ = false;
};

// --- composition -----------------------------------------------------------

// Members of a sequence or a spawn, in order.
template <class... A>
std::vector<FiniteTimeAction*> actionList(A*... actions) {
    return std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...};
}

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(A*... actions) { return create(actionList(actions...)); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { forwardUpdate(t); }
    void updateTime(double time) override;

private:
    RefVector<FiniteTimeAction> actions_;
    std::vector<double> starts_;
    std::size_t current_ = 0;  // first child not yet finished
    bool currentStarted_ = false;
};

// Runs its members together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(A*... actions) { return create(actionList(actions...)); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { forwardUpdate(t); }
    void updateTime(double time) override;

private:
    RefVector<FiniteTimeAction> actions_;
    std::vector<char> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { forwardUpdate(t); }
    void updateTime(double time) override;
    bool isDone() const override;
    unsigned getTimes() const { return times_; }
    double completedLoops() const { return loopsDone_; }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    double loopsDone_ = 0;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> inner_;
};

// --- easing ----------------------------------------------------------------

class EaseRate : public ActionInterval {
public:
    enum class Kind { In, Out, InOut };
    static EaseRate* create(Kind kind, ActionInterval* action, float rate);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<ActionInterval> inner_;
    Kind kind_ = Kind::In;
    float rate_ = 1;
};

struct EaseIn {
    static EaseRate* create(ActionInterval* a, float rate) { return EaseRate::create(EaseRate::Kind::In, a, rate); }
};
struct EaseOut {
    static EaseRate* create(ActionInterval* a, float rate) { return EaseRate::create(EaseRate::Kind::Out, a, rate); }
};
struct EaseInOut {
    static EaseRate* create(ActionInterval* a, float rate) {
        return EaseRate::create(EaseRate::Kind::InOut, a, rate);
    }
};

// --- intervals -------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double d);
    // Only time passes.
    void update(float) override {}
};

// Moves add their change to wherever the node is now: two moves at once
// sum, and a position set from elsewhere during a move is kept (each step
// carries what moved the node since the move last set it). The "To" forms
// take their change at start and end exactly on their point when nothing
// else moved the node.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Sets start + (moves from elsewhere) + offset; at the end of a "To"
    // form, its point + (moves from elsewhere).
    void place(const Vec2& offset, bool atEnd);
    Vec2 delta_, start_, end_;
    bool toPoint_ = false;

private:
    Vec2 shift_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(double d, const Vec2& end);
    void startWithTarget(Node* target) override;
};

class JumpBy : public MoveBy {
public:
    static JumpBy* create(double d, const Vec2& delta, float height, int jumps);
    void update(float t) override;

protected:
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(double d, const Vec2& end, float height, int jumps);
    void startWithTarget(Node* target) override;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double d, float s) { return create(d, s, s); }
    static ScaleTo* create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(double d, float s) { return create(d, s, s); }
    static ScaleBy* create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, end_ = 0, diff_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double d, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t from_ = 0, to_ = 0;
};

struct FadeIn {
    static FadeTo* create(double d) { return FadeTo::create(d, 255); }
};
struct FadeOut {
    static FadeTo* create(double d) { return FadeTo::create(d, 0); }
};

class Blink : public ActionInterval {
public:
    static Blink* create(double d, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// Frame animation from single picture files.
struct Animation {
    std::vector<std::string> frames;  // the same file may repeat
    double delayPerUnit = 0.1;
    unsigned loops = 1;
    bool restoreOriginalFrame = true;
};

class Animate : public ActionInterval {
public:
    // Null when the animation has no frame.
    static Animate* create(const Animation& animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { forwardUpdate(t); }
    // Picks the frame from the time in double: a float fraction of a long
    // animation lands a frame one tick late.
    void updateTime(double time) override;

private:
    Animation animation_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    std::string original_;
    long lastFrame_ = -1;
};

// --- instants --------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    void update(float t) override;

private:
    Vec2 p_;
};

// --- manager ---------------------------------------------------------------

// Runs every action in the order actions were started. Targets and actions
// are retained while stepped, so a step may remove its own node. Each
// target's actions are indexed, so a node's actions are found and removed
// in the same time however many nodes there are.
class ActionManager {
public:
    ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // Stops (restoring first pictures) and removes every action of a target.
    void removeAllActionsFromTarget(Node* target);
    // Forgets a dying target's actions without calling back into it.
    void forgetTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target) { setPaused(target, true); }
    void resumeTarget(Node* target) { setPaused(target, false); }
    void update(float dt);
    // Between these two calls a frame is under way: an action started then
    // is first stepped on the next frame, wherever it was started.
    void openFrame();
    void closeFrame() { frameOpen_ = false; }
    void clear();
    std::size_t size() const { return entries_.size() - removedCount_; }
    // Top-level tags currently running on a target (for tree dumps).
    std::vector<int> tagsOf(const Node* target) const;

private:
    struct Entry {
        Action* action;  // retained; null once removed
        Node* target;    // not retained outside a step
        bool removed = false;
        bool paused = false;  // mirrors its target's pause
        std::uint64_t madeIn = 0;  // frame under way when started (0: between frames)
    };
    std::vector<Entry> entries_;
    // Each target holds the indexes of its live entries in start order
    // (Node::actionSlots_).
    std::vector<Action*> dead_;  // released once no step runs
    std::vector<Action*> deadSpare_;  // an emptied list, kept for its room
    std::size_t removedCount_ = 0;
    int dispatching_ = 0;
    bool frameOpen_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t era_;  // a target is paused while its era is this one
    bool isPaused(const Node* t) const { return t->actionsPausedIn_ == era_; }
    bool isFresh(const Entry& e) const { return e.madeIn != 0 && e.madeIn == frame_; }
    const SlotList* slotsOf(const Node* target) const;
    void setPaused(Node* target, bool paused);
    // Marks the entry removed and unlinks it from its target; true when it was live.
    bool unlink(std::size_t index);
    // The entry stops holding its action.
    void letGo(Entry& e);
    void markRemoved(std::size_t index);
    void compact(bool force = false);
};

}  // namespace engine
