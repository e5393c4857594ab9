// Timers and per-frame updates: the frames they fire on, repeat counts,
// order inside one frame, and a stopped frame loop.
#include "core_test_util.h"
#include "engine/core/Scheduler.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/host/InProcessHostBridge.h"

#include <thread>

using namespace engine;
using core_test::CoreFixture;

namespace {

// Logs its per-frame updates.
class UpdatingNode : public Node {
public:
    // The callback must not be empty: update calls it unchecked, and an empty std::function
    // throws. Nothing calls it until the node's update is scheduled.
    static UpdatingNode* create(std::function<void(float)> onUpdate) {
        auto* n = new UpdatingNode();
        n->onUpdate_ = std::move(onUpdate);
        n->init();
        n->autorelease();
        return n;
    }
    void update(float dt) override { onUpdate_(dt); }

private:
    std::function<void(float)> onUpdate_;
};

}  // namespace

class CoreScheduler : public CoreFixture {
protected:
    // The returned pointer is borrowed. The scene holds the node, so it stays valid across frames
    // until it is removed from the scene.
    Node* addNode() {
        Node* n = Node::create();
        scene_->addChild(n);
        return n;
    }
    // Fits the fixture's logger to the timer signature by ignoring dt. The logger is captured by
    // value because the local f is gone when the timer fires.
    std::function<void(float)> timerLogger(const std::string& name) {
        auto f = logger(name);
        return [f](float) { f(); };
    }
};

// At 60 frames a second an interval of 0.5 s is 30 frames. The row with 2 repeats fires three
// times: first after the 1 s delay on frame 60, then on 90 and 120.
TEST_F(CoreScheduler, TimersFireOnExactFrames) {
    struct Case {
        const char* name;
        std::function<void(Node*, std::function<void(float)>)> schedule;
        // Lies beyond the last expected firing where a timer should have ended, so an extra one
        // would show: the repeating row runs to 200, past a wrong fourth firing on 150.
        unsigned until;
        std::vector<unsigned> frames;
    };
    const Case cases[] = {
        {"every 0.5 s", [](Node* n, auto cb) { n->schedule(cb, 0.5f, "k"); }, 100, {30, 60, 90}},
        {"every 0.5 s, 2 repeats, 1 s delay", [](Node* n, auto cb) { n->schedule(cb, 0.5f, 2, 1.0f, "k"); }, 200,
         {60, 90, 120}},
        {"once after 1 s", [](Node* n, auto cb) { n->scheduleOnce(cb, 1.0f, "k"); }, 200, {60}},
        {"once after 3 s", [](Node* n, auto cb) { n->scheduleOnce(cb, 3.0f, "k"); }, 400, {180}},
        {"once after 6 s", [](Node* n, auto cb) { n->scheduleOnce(cb, 6.0f, "k"); }, 400, {360}},
        {"every frame", [](Node* n, auto cb) { n->schedule(cb, 0.0f, "k"); }, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the count, so each row's frames are relative to its own scheduling.
        mark();
        std::vector<unsigned> fired;
        Node* n = addNode();
        c.schedule(n, [&](float) { fired.push_back(current()); });
        runTo(c.until);
        EXPECT_EQ(fired, c.frames);
        // The repeating timers would otherwise go on into the next row and write to this row's
        // fired, which no longer exists.
        n->removeFromParent();
    }
}

// The action calls back on frame 10, and the interval counts from there: 10 + 30 = 40, then 70 and
// 100.
TEST_F(CoreScheduler, TimerScheduledDuringAFrameFiresOneIntervalLater) {
    Node* n = addNode();
    std::vector<unsigned> fired;
    n->runAction(Sequence::create(DelayTime::create(10.0 / 60.0), CallFunc::create([&, n] {
                                      n->schedule([&](float) { fired.push_back(current()); }, 0.5f, "late");
                                  })));
    runTo(100);
    EXPECT_EQ(fired, (std::vector<unsigned>{40, 70, 100}));
}

// Frame S starts timers and actions from one phase; each lands a whole
// number of frames after S whatever the phase.
TEST_F(CoreScheduler, StepsLandTheSameFramesAfterTheirStartWhicheverPhaseStartedThem) {
    // With S = 10, steps of zero length are expected on frame 11 and steps of 0.5 s on frame 40.
    constexpr unsigned S = 10;
    // One way of getting `start` called on frame S. Each must have called it by the time
    // runStartOn returns, because the loop below checks startedOn straight away.
    struct Phase {
        const char* name;
        bool betweenFrames;  // `start` runs just after frame S, not during it
        // Arranges for `start` to run on frame S and runs to S.
        std::function<void(std::function<void()>)> runStartOn;
    };
    const Phase phases[] = {
        {"between frames (set-up code)", true,
         [this](auto start) {
             runTo(S);
             start();
         }},
        {"input delivery", false,
         [this](auto start) {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [start](Touch*, Event*) {
                 start();
                 return true;
             };
             h.director().getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
             // Once S - 1 frames have ended, current() reads S, so the touch callback starts
             // things on that frame.
             runTo(S - 1);
             h.touchDown(Vec2(320, 568));
             // Registered by priority and not tied to a node, so removing the scene's children at
             // the end of the round would leave it in place for later phases.
             h.director().getEventDispatcher()->removeEventListener(l);
         }},
        {"a timer", false,
         [this](auto start) {
             Node* n = addNode();
             // An interval of 0 fires every frame; the test for equality lets start run on S
             // alone.
             n->schedule(
                 [this, start](float) {
                     if (current() == S) start();
                 },
                 0.0f, "go");
             runTo(S);
         }},
        {"a per-frame update", false,
         [this](auto start) {
             auto* u = UpdatingNode::create([this, start](float) {
                 if (current() == S) start();
             });
             scene_->addChild(u);
             u->scheduleUpdate();
             runTo(S);
         }},
        {"an action step", false,
         [this](auto start) {
             // The delay is used up on frame S and the sequence goes on to the CallFunc within
             // that same step.
             addNode()->runAction(
                 Sequence::create(DelayTime::create(S / 60.0), CallFunc::create([start] { start(); })));
             runTo(S);
         }},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        mark();
        log.clear();
        Node* n = addNode();
        Node* mover = addNode();
        unsigned startedOn = 0;
        p.runStartOn([&] {
            // Between frames h.frame() already includes S, so current() reads 11 for S = 10 and
            // one is taken off. Inside a frame it reads S directly.
            startedOn = p.betweenFrames ? current() - 1 : current();
            n->scheduleOnce(timerLogger("timer 0.5 s"), 0.5f, "t");
            n->scheduleOnce(timerLogger("timer 0 s"), 0.0f, "t0");
            n->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("action 0.5 s"))));
            n->runAction(CallFunc::create(logger("instant action")));
            mover->runAction(MoveBy::create(0.5, Vec2(30, 0)));
        });
        // startedOn stays 0 if the phase never called start, so this catches that as well as a
        // wrong frame.
        ASSERT_EQ(startedOn, S);
        // Nothing may move on frame S itself, even if start came from a timer or update, which run
        // before that frame's actions.
        EXPECT_EQ(mover->getPositionX(), 0);
        runTo(S + 1);
        // 30 units over 30 frames is 1 unit a frame, so frame S + 1 has made exactly one step.
        EXPECT_NEAR(mover->getPositionX(), 1, 1e-4f) << "first move step";
        runTo(S + 29);
        // After 29 of 30 steps the move is still running; a step counted early would have ended it
        // here.
        EXPECT_EQ(mover->getNumberOfRunningActions(), 1u);
        runTo(S + 40);
        EXPECT_EQ(mover->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(mover->getPositionX(), 30);
        const std::string a = std::to_string(S + 1), b = std::to_string(S + 30);
        // On each of the two frames the timer comes before the action, because a frame runs its
        // timers first.
        EXPECT_EQ(log, (std::vector<std::string>{"timer 0 s@" + a, "instant action@" + a, "timer 0.5 s@" + b,
                                                 "action 0.5 s@" + b}));
        scene_->removeAllChildren();  // the phase's own starter too
    }
}

// Left alone, the old timer would fire on frame 30. Replaced on frame 20, the count starts anew
// and the new one fires on 20 + 30 = 50.
TEST_F(CoreScheduler, SchedulingAKeyStillCountingDownReplacesItAndRestartsItsCount) {
    struct Case {
        const char* name;
        // Arranges for `again` to run during frame 20; none: just after it.
        std::function<void(Node*, std::function<void()>)> arrange;
    };
    const Case cases[] = {
        {"between frames", nullptr},
        // Made before the timer it remakes, so that one is later in the list.
        {"from an earlier timer",
         [](Node* n, auto again) { n->scheduleOnce([again](float) { again(); }, 20 / 60.0f, "earlier"); }},
        {"from an action step",
         [](Node* n, auto again) {
             n->runAction(Sequence::create(DelayTime::create(20 / 60.0), CallFunc::create(again)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        log.clear();
        Node* n = addNode();
        // Same node and same key "k" as the old timer; that pair is what makes this a replacement
        // and not a second timer.
        auto again = [this, n] { n->scheduleOnce(timerLogger("new"), 0.5f, "k"); };
        if (c.arrange) c.arrange(n, again);
        n->scheduleOnce(timerLogger("old"), 0.5f, "k");
        runTo(20);
        // Frame 20 has ended here, so the first frame counted is 21 and the result is frame 50, as
        // in the other rows.
        if (!c.arrange) again();
        EXPECT_TRUE(n->isScheduled("k"));
        runTo(100);
        // The single entry proves two things: the old callback never ran, and the new one did not
        // inherit the 20 frames already counted.
        EXPECT_EQ(log, (std::vector<std::string>{"new@50"}));
        EXPECT_FALSE(n->isScheduled("k"));
        n->removeFromParent();
    }
}

// A timer is passed its interval of 0.5 s, not the 1/60 s of the frame it fires on.
TEST_F(CoreScheduler, TimerGetsItsIntervalAsDt) {
    Node* n = addNode();
    std::vector<float> dts;
    n->schedule([&](float dt) { dts.push_back(dt); }, 0.5f, "k");
    runTo(60);
    // Firings on frames 30 and 60. An ASSERT, because the next line indexes the vector.
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_FLOAT_EQ(dts[0], 0.5f);
}

TEST_F(CoreScheduler, UnscheduleInsideItsOwnCallback) {
    Node* n = addNode();
    std::vector<unsigned> fired;
    n->schedule(
        [&, n](float) {
            fired.push_back(current());
            // Removes the timer whose callback is running. The "other" timer, due on the same
            // frame, must not lose its turn through that.
            n->unschedule("self");
        },
        0.5f, "self");
    n->schedule(timerLogger("other"), 0.5f, "other");
    runTo(120);
    EXPECT_EQ(fired, (std::vector<unsigned>{30}));
    EXPECT_FALSE(n->isScheduled("self"));
    EXPECT_TRUE(n->isScheduled("other"));
    // The other timer on frames 30, 60, 90 and 120.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(CoreScheduler, RescheduleInsideItsOwnCallback) {
    Node* n = addNode();
    std::vector<unsigned> fired;
    // The closure refers to itself by reference, so cb has to outlive the chain; the size check
    // ends it after the third call.
    std::function<void(float)> cb = [&](float) {
        fired.push_back(current());
        // The key is scheduled again while its one-shot is still firing. Clearing away the
        // finished timer must not take the new one with it, or the list would stop at 15.
        if (fired.size() < 3) n->scheduleOnce(cb, 0.25f, "again");
    };
    n->scheduleOnce(cb, 0.25f, "again");
    runTo(100);
    EXPECT_EQ(fired, (std::vector<unsigned>{15, 30, 45}));
}

TEST_F(CoreScheduler, UnscheduleAllStopsEveryTimer) {
    Node* n = addNode();
    n->schedule(timerLogger("a"), 0.5f, "a");
    n->scheduleOnce(timerLogger("b"), 0.75f, "b");
    runTo(40);
    // By frame 40 "a" has fired once. Its next firing on 60 and the only one of "b" on 45 are both
    // cancelled.
    n->unscheduleAllCallbacks();
    runTo(120);
    EXPECT_EQ(log, (std::vector<std::string>{"a@30"}));
}

TEST_F(CoreScheduler, TimersSurviveStopAllActions) {
    Node* n = addNode();
    n->schedule(timerLogger("timer"), 0.5f, "t");
    n->runAction(Sequence::create(DelayTime::create(0.75), CallFunc::create(logger("action"))));
    runTo(10);
    // The action was due on frame 45. Timers are kept apart from actions, so the count towards
    // frame 30 goes on undisturbed.
    n->stopAllActions();
    runTo(60);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@30", "timer@60"}));
}

TEST_F(CoreScheduler, OneFrameRunsTimersThenUpdatesThenActions) {
    // Made in the reverse order, so that order of creation cannot explain it.
    Node* actor = addNode();
    actor->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("action"))));
    auto* updater = UpdatingNode::create([this](float) {
        // Logs only the frame that all three share; otherwise the 29 earlier updates would fill
        // the log.
        if (current() == 30) log.push_back("update@30");
    });
    scene_->addChild(updater);
    updater->scheduleUpdate();
    Node* timed = addNode();
    timed->scheduleOnce(timerLogger("timer"), 0.5f, "t");
    runTo(30);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@30", "update@30", "action@30"}));
}

TEST_F(CoreScheduler, UpdateRunsEveryFrameWithDtUntilUnscheduled) {
    std::vector<float> dts;
    auto* n = UpdatingNode::create([&](float dt) { dts.push_back(dt); });
    scene_->addChild(n);
    n->scheduleUpdate();
    n->scheduleUpdate();  // twice: still once a frame
    EXPECT_TRUE(n->isUpdateScheduled());
    runTo(10);
    ASSERT_EQ(dts.size(), 10u);
    // Unlike a timer, a per-frame update receives the length of the frame.
    EXPECT_FLOAT_EQ(dts[0], 1.0f / 60.0f);
    n->unscheduleUpdate();
    runTo(20);
    EXPECT_EQ(dts.size(), 10u);
}

TEST_F(CoreScheduler, NothingRunsWhileTheFrameLoopIsStopped) {
    std::vector<unsigned> updates;
    auto* n = UpdatingNode::create([&](float) { updates.push_back(current()); });
    scene_->addChild(n);
    n->scheduleUpdate();
    n->schedule(timerLogger("timer"), 0.5f, "t");
    n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    runTo(10);
    std::uint64_t frames = h.frame();
    h.director().stopAnimation();
    EXPECT_FALSE(h.director().isAnimating());
    // While stopped, these calls neither run a frame nor move the frame count.
    h.advanceFrames(100);
    EXPECT_EQ(h.frame(), frames);
    EXPECT_EQ(updates.size(), 10u);
    EXPECT_TRUE(log.empty());
    // 60 units in 1 s is 1 unit a frame, so the node stands where frame 10 left it.
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3f);
    h.director().startAnimation();
    // Counts from the restart. The timer had used 10 of its 30 frames before the stop, so it fires
    // 20 frames from here, and the move reaches 10 + 20 = 30.
    mark();
    h.advanceFrames(20);
    EXPECT_EQ(h.frame(), frames + 20);
    EXPECT_EQ(updates.size(), 30u);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@20"}));
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3f);
}

TEST_F(CoreScheduler, FrameCountMovesOncePerFrame) {
    std::uint64_t before = h.frame();
    h.advanceFrames(7);
    EXPECT_EQ(h.frame(), before + 7);
    // Half a second is 30 frames, which makes 7 + 30 = 37 since the start.
    h.advanceSeconds(0.5);
    EXPECT_EQ(h.frame(), before + 37);
}

TEST_F(CoreScheduler, AudioAndHostCallsAreLoggedWithTheFrameCount) {
    RecordingAudio audio;
    InProcessHostBridge host;
    host.registerVoid("quit", "()V", [] {});
    h.advanceFrames(5);
    const std::uint64_t now = h.frame();
    // A non-zero count, so an entry whose frame was left at 0 could not pass for a correct one.
    ASSERT_GT(now, 0u);
    audio.playEffect("se/door.mp3", false, 1, 0, 1);
    HostMethod m;
    ASSERT_TRUE(host.getStaticMethodInfo(m, "org/game/Activity", "quit", "()V"));
    h.advanceFrames(3);
    audio.stopBackgroundMusic();
    host.callStaticVoidMethod(m);
    ASSERT_EQ(audio.calls().size(), 2u);
    EXPECT_EQ(audio.calls()[0].frame, now);
    EXPECT_EQ(audio.calls()[1].frame, now + 3);
    // The method lookup is logged as well as the call, hence two entries three frames apart.
    ASSERT_EQ(host.calls().size(), 2u);
    EXPECT_EQ(host.calls()[0].frame, now);
    EXPECT_EQ(host.calls()[1].frame, now + 3);
    host.releaseClassRef(m);
}

TEST_F(CoreScheduler, CallbackMayRemoveItsOwnNode) {
    Node* n = addNode();
    // On frame 30 the callback takes its node out of the scene while the node's second timer is
    // due and its child has an update scheduled.
    n->schedule([n](float) { n->removeFromParent(); }, 0.5f, "bye");
    n->schedule(timerLogger("after"), 0.5f, "after");
    auto* u = UpdatingNode::create([this](float) { log.push_back("update"); });
    u->scheduleUpdate();
    n->addChild(u);
    runTo(30);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // Drops what was logged up to the removal, such as the child's updates on earlier frames. The
    // check is that neither the timer nor the child runs afterwards.
    log.clear();
    runTo(90);
    EXPECT_TRUE(log.empty());
}

TEST_F(CoreScheduler, PostedWorkRunsOnTheNextFrameBeforeTimers) {
    Node* n = addNode();
    n->scheduleOnce(timerLogger("timer"), 1.0f / 60.0f, "t");
    // Posts from another thread. The join makes sure the work is queued before the next frame, and
    // the empty log shows that post does not run it on the spot.
    std::thread host([this] { h.director().post(logger("posted")); });
    host.join();
    EXPECT_TRUE(log.empty());
    runTo(1);
    EXPECT_EQ(log, (std::vector<std::string>{"posted@1", "timer@1"}));
    // Two more frames add no entry, so posted work runs once and is not kept.
    runTo(3);
    EXPECT_EQ(log.size(), 2u);
}

// Removed timers and actions leave the lists in batches: after many nodes
// go, the others keep their order, their lookups and their replacements.
TEST_F(CoreScheduler, ManyNodesGoingLeaveTheOthersInOrderAndFindable) {
    std::vector<int> fired;
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        Node* n = addNode();
        // i is captured by value, so each callback reports its own node and fired shows the order
        // in the list.
        n->schedule([&fired, i](float) { fired.push_back(i); }, 0.5f, "k");
        n->runAction(MoveBy::create(10, Vec2(100, 0)));
        nodes.push_back(n);
    }
    Scheduler* scheduler = h.director().getScheduler();
    ActionManager* actions = h.director().getActionManager();
    for (int i = 1; i < 200; i += 2) nodes[std::size_t(i)]->removeFromParent();
    // No frame has run since the removals, so the counts must leave out removed entries at once,
    // whether or not these are still in the lists.
    EXPECT_EQ(scheduler->timerCount(), 100u);
    EXPECT_EQ(actions->size(), 100u);
    // Node 10 remade: it keeps its place; node 20 loses its timer.
    nodes[10]->schedule([&fired](float) { fired.push_back(1000); }, 0.5f, "k");
    nodes[20]->unschedule("k");
    nodes[30]->stopAllActions();
    runTo(40);
    // The even numbers in order of creation, with 1000 in the place of 10 and without 20. Node 30
    // stays in, since it lost its action and not its timer.
    std::vector<int> want;
    for (int i = 0; i < 200; i += 2)
        if (i != 20) want.push_back(i == 10 ? 1000 : i);
    EXPECT_EQ(fired, want);
    for (int i = 0; i < 200; i += 2) {
        EXPECT_EQ(nodes[std::size_t(i)]->isScheduled("k"), i != 20) << i;
        EXPECT_EQ(nodes[std::size_t(i)]->getNumberOfRunningActions(), i == 30 ? 0u : 1u) << i;
    }
    // 100 units in 10 s is 10 a second, so 40 frames give about 6.67.
    EXPECT_GT(nodes[0]->getPositionX(), 6.0f) << "the move goes on";
    EXPECT_LT(nodes[0]->getPositionX(), 7.0f);
    // Of the 100 timers left only node 20's has gone; replacing node 10's added none.
    EXPECT_EQ(scheduler->timerCount(), 99u);
}

// A timer unscheduled while the lists are long enough not to be compacted
// stays in place as a removed entry; when the updates are compacted and the
// index is rebuilt, that entry must not be found again: the node (or a new
// node at a freed node's address) scheduling the same key gets a live timer.
TEST_F(CoreScheduler, ARemovedTimerIsNotReusedAfterTheUpdatesAreCompacted) {
    std::vector<Node*> keep;
    // These live timers make the list long enough for the poller's removed entry to stay in it.
    for (int i = 0; i < 40; ++i) {
        Node* n = addNode();
        n->schedule([](float) {}, 0.5f, "other");
        keep.push_back(n);
    }
    Node* poller = addNode();
    poller->schedule([](float) {}, 0.5f, "poll");
    poller->unschedule("poll");
    // Enough per-frame updates going at once for their list to be compacted.
    std::vector<UpdatingNode*> updaters;
    for (int i = 0; i < 40; ++i) {
        UpdatingNode* u = UpdatingNode::create([](float) {});
        scene_->addChild(u);
        u->scheduleUpdate();
        updaters.push_back(u);
    }
    // Unscheduled all together, so that the removed updates pile up and their list is compacted
    // before the poller schedules its key again.
    for (UpdatingNode* u : updaters) u->unscheduleUpdate();
    int polls = 0;
    poller->schedule([&polls](float) { ++polls; }, 0.5f, "poll");
    runTo(61);
    // Firings on frames 30 and 60. Had the lookup come back with the removed entry, the new
    // callback would not have run.
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(poller->isScheduled("poll"));
}

// An action kept past its node (gone without clean-up) still names that
// node as its target: stopping it elsewhere must leave the dead node alone.
TEST_F(CoreScheduler, AnActionKeptPastItsNodeCanBeStoppedWithoutTouchingIt) {
    RefPtr<Action> held;
    Node* other = addNode();
    other->runAction(MoveBy::create(10, Vec2(1, 0)));
    {
        Node* gone = addNode();
        held = gone->runAction(MoveBy::create(10, Vec2(1, 0)));
        // Without clean-up the action is not stopped when the node leaves the scene, so it still
        // names the node after the pool's last reference goes.
        gone->removeFromParentAndCleanup(false);
    }
    h.advanceFrames(1);  // the pool lets the node go
    // Compares the pointer without following it, since the node it names has been freed by now.
    ASSERT_NE(held->getTarget(), nullptr);
    // Asked of a different node on purpose: the held action must go, while that node's own move
    // keeps running as the one action left.
    other->stopAction(held.get());
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(h.director().getActionManager()->size(), 1u);
}
