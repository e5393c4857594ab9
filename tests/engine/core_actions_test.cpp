// Actions stepped at a fixed 1/60 s: values at given frames, composition
// timing, frame animations, tags, and calls that remove their own nodes.
#include <cmath>

#include "core_test_util.h"

using namespace engine;
using core_test::CoreFixture;

namespace {

// Sets a flag when destroyed.
class FlagNode : public Node {
public:
    // The flag is written through this pointer when the node dies, so the bool must outlive the
    // node. Autorelease gives up the creator's reference, which lets removal from the parent free
    // the node and raise the flag.
    static FlagNode* create(bool* destroyed) {
        auto* n = new FlagNode();
        n->destroyed_ = destroyed;
        n->init();
        n->autorelease();
        return n;
    }
    ~FlagNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

// One row of the tween table. The action comes from a factory, so it is built when its row runs
// and not when the table is filled. prepare runs before the action starts, because the start value
// affects the path. Frames in values must ascend, since the clock is only stepped forward.
struct TweenCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<float(Node*)> read;
    unsigned lastFrame;                               // the frame the action ends on
    std::vector<std::pair<unsigned, float>> values;  // frame -> value after it
};

}  // namespace

// Adds nodes and sprites to the fixture's scene. Frame numbers in these tests count from the last
// mark(), so a loop over cases calls mark() first and can then use the same small numbers for each
// row. log lasts for the whole test and needs its own clear().
class CoreActions : public CoreFixture {
protected:
    Node* addNode() {
        Node* n = Node::create();
        scene_->addChild(n);
        return n;
    }
    // The default picture, base.png, is 8 by 8. The animation tests rely on that size differing
    // from the sizes of f1.png, f2.png and f3.png to see that a restore brings back both name and
    // size.
    Sprite* addSprite(const std::string& file = "base.png") {
        Sprite* s = Sprite::create(file);
        EXPECT_NE(s, nullptr);
        scene_->addChild(s);
        return s;
    }
};

TEST_F(CoreActions, TweensHaveExactValuesAtEachFrame) {
    auto x = [](Node* n) { return n->getPositionX(); };
    auto y = [](Node* n) { return n->getPositionY(); };
    auto none = [](Node*) {};
    // At 60 frames a second, 0.5 s is 30 frames, so MoveTo to x 300 gains 10 a frame and stays at
    // 300 on frame 31. FadeTo from 255 to 75 loses 3 a frame: 252, then 195 at frame 20. A jump's
    // height is 4 * h * f * (1 - f), so a third of the way through a jump of 30 it is 26.6667.
    // EaseOut with rate 2 takes the square root of the elapsed fraction: a quarter of the time
    // gives half the distance.
    const TweenCase cases[] = {
        {"MoveTo x", none, [] { return MoveTo::create(0.5, Vec2(300, -60)); }, x, 30,
         {{1, 10}, {15, 150}, {29, 290}, {30, 300}, {31, 300}}},
        {"MoveTo y", none, [] { return MoveTo::create(0.5, Vec2(300, -60)); }, y, 30,
         {{1, -2}, {15, -30}, {30, -60}}},
        {"MoveTo from elsewhere", [](Node* n) { n->setPosition(100, 100); },
         [] { return MoveTo::create(1.0, Vec2(160, 40)); }, x, 60, {{30, 130}, {60, 160}}},
        {"MoveBy", [](Node* n) { n->setPosition(5, 5); }, [] { return MoveBy::create(0.25, Vec2(30, 0)); }, x, 15,
         {{5, 15}, {15, 35}}},
        {"ScaleTo x", none, [] { return ScaleTo::create(0.5, 3.0f, 0.5f); }, [](Node* n) { return n->getScaleX(); },
         30, {{15, 2.0f}, {30, 3.0f}}},
        {"ScaleTo y", none, [] { return ScaleTo::create(0.5, 3.0f, 0.5f); }, [](Node* n) { return n->getScaleY(); },
         30, {{15, 0.75f}, {30, 0.5f}}},
        {"FadeTo", none, [] { return FadeTo::create(1.0, 75); }, [](Node* n) { return float(n->getOpacity()); }, 60,
         {{1, 252}, {20, 195}, {30, 165}, {60, 75}}},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.5); },
         [](Node* n) { return float(n->getOpacity()); }, 30, {{6, 51}, {30, 255}}},
        {"FadeOut", none, [] { return FadeOut::create(0.5); }, [](Node* n) { return float(n->getOpacity()); }, 30,
         {{6, 204}, {30, 0}}},
        {"RotateTo", none, [] { return RotateTo::create(0.5, 90); }, [](Node* n) { return n->getRotation(); }, 30,
         {{15, 45}, {30, 90}}},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(0.5, 10); },
         [](Node* n) { return std::fmod(n->getRotation() + 360.0f, 360.0f); }, 30, {{15, 0}, {30, 10}}},
        {"JumpBy x", none, [] { return JumpBy::create(0.3, Vec2(30, 0), 30, 1); }, x, 18,
         {{6, 10}, {9, 15}, {18, 30}}},
        {"JumpBy y", none, [] { return JumpBy::create(0.3, Vec2(30, 0), 30, 1); }, y, 18,
         {{6, 26.6667f}, {9, 30}, {12, 26.6667f}, {18, 0}}},
        {"EaseOut rate 2", none, [] { return EaseOut::create(MoveBy::create(1.0, Vec2(100, 0)), 2.0f); }, x, 60,
         {{15, 50}, {30, 70.7107f}, {60, 100}}},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        Node* n = addNode();
        c.prepare(n);
        n->runAction(c.make());
        for (const auto& [frame, value] : c.values) {
            runTo(frame);
            // fmod wraps a value just under 360 to the top.
            float got = c.read(n);
            // Turning from 350 to 10 the short way adds 20 degrees and passes 360 at frame 15. A
            // result such as 359.9999 would be far from the expected 0, so it is shifted to
            // -0.0001, inside the tolerance. The other rows are compared as read.
            if (std::string(c.name) == "RotateTo the short way" && got > 359.9f) got -= 360.0f;
            EXPECT_NEAR(got, value, 2e-3f) << "frame " << frame;
            // Pins the end to one exact frame: the action still counts as running on the frame
            // before lastFrame and is gone once lastFrame has been stepped.
            EXPECT_EQ(n->getNumberOfRunningActions(), frame < c.lastFrame ? 1u : 0u) << "frame " << frame;
        }
        n->removeFromParent();
    }
}

TEST_F(CoreActions, MovesAddTheirChangeToWhereverTheNodeIs) {
    struct Case {
        const char* name;
        Vec2 from;
        std::function<Action*()> make;
        unsigned meddleFrame;  // after this frame the node is put at `meddleTo` (0: never)
        Vec2 meddleTo;
        unsigned lastFrame;
        std::vector<std::pair<unsigned, Vec2>> rows;  // frame -> position after it
    };
    // Moves apply a change per frame instead of writing an absolute position. In the MoveBy row
    // the node is at x 30 after frame 30, is put at 100, and goes on by 1 a frame to 101 and
    // finally 130. A MoveTo displaced midway likewise misses its target by the displacement. In
    // the sequence row the displacement comes before the MoveTo starts, so that move begins from
    // (30, -10) and still ends on (60, 0).
    const Case cases[] = {
        {"two moves at once sum", Vec2(0, 0),
         [] { return Spawn::create(MoveBy::create(1.0, Vec2(60, 0)), MoveBy::create(1.0, Vec2(0, 60))); }, 0, {}, 60,
         {{1, {1, 1}}, {30, {30, 30}}, {60, {60, 60}}}},
        {"moves of different lengths sum", Vec2(10, 10),
         [] { return Spawn::create(MoveBy::create(0.5, Vec2(30, 0)), MoveTo::create(1.0, Vec2(10, 70))); }, 0, {},
         60, {{30, {40, 40}}, {45, {40, 55}}, {60, {40, 70}}}},
        {"a jump and a move sum", Vec2(0, 0),
         [] { return Spawn::create(JumpTo::create(0.3, Vec2(30, 0), 30, 1), MoveBy::create(0.3, Vec2(0, 60))); }, 0,
         {}, 18, {{9, {15, 60}}, {18, {30, 60}}}},
        {"a position set during a MoveBy is kept", Vec2(0, 0), [] { return MoveBy::create(1.0, Vec2(60, 0)); }, 30,
         {100, 50}, 60, {{30, {30, 0}}, {31, {101, 50}}, {60, {130, 50}}}},
        {"a position set during a MoveTo is kept", Vec2(0, 0), [] { return MoveTo::create(1.0, Vec2(60, 0)); }, 30,
         {40, 20}, 60, {{31, {41, 20}}, {60, {70, 20}}}},
        {"a position set during a move in a sequence is kept", Vec2(0, 0),
         [] {
             return Sequence::create(MoveBy::create(0.5, Vec2(30, 0)), MoveTo::create(0.5, Vec2(60, 0)));
         },
         15, {15, -10}, 60, {{30, {30, -10}}, {60, {60, 0}}}},
        {"a position set during a jump is kept", Vec2(0, 0), [] { return JumpBy::create(0.3, Vec2(30, 0), 30, 1); },
         9, {15, 130}, 18, {{12, {20, 126.6667f}}, {18, {30, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        Node* n = addNode();
        n->setPosition(c.from);
        n->runAction(c.make());
        bool meddled = false;
        for (const auto& [frame, want] : c.rows) {
            // The node is moved just before the first row beyond meddleFrame, so a row for
            // meddleFrame itself still sees the undisturbed position. The flag keeps later rows
            // from moving it again.
            if (c.meddleFrame && frame > c.meddleFrame && !meddled) {
                runTo(c.meddleFrame);
                n->setPosition(c.meddleTo);
                meddled = true;
            }
            runTo(frame);
            EXPECT_NEAR(n->getPositionX(), want.x, 2e-3f) << "frame " << frame;
            EXPECT_NEAR(n->getPositionY(), want.y, 2e-3f) << "frame " << frame;
        }
        // current() is one past the last stepped frame here, so this checks that the final row of
        // the case really is its lastFrame. The next check then shows that the action has ended by
        // that frame.
        EXPECT_EQ(current() - 1, c.lastFrame);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(CoreActions, MovesToAPointEndExactlyOnIt) {
    // Start + (end - start) misses these in float.
    const Vec2 from(100.7f, 17.1f), to(-3.3f, 4.9f);
    // All three last 0.5 s, the sequence as 0.1 plus 0.4, so a single runTo(30) finishes any of
    // them.
    const std::pair<const char*, std::function<Action*()>> cases[] = {
        {"MoveTo", [to] { return MoveTo::create(0.5, to); }},
        {"JumpTo", [to] { return JumpTo::create(0.5, to, 40, 2); }},
        {"MoveTo in a sequence", [to] { return Sequence::create(DelayTime::create(0.1), MoveTo::create(0.4, to)); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        mark();
        Node* n = addNode();
        n->setPosition(from);
        n->runAction(make());
        runTo(30);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // Compared with plain equality on purpose: a tolerance would hide the rounding error this
        // test is about.
        EXPECT_EQ(n->getPositionX(), to.x);
        EXPECT_EQ(n->getPositionY(), to.y);
        n->removeFromParent();
    }
}

TEST_F(CoreActions, RepeatRunsAnInstantMemberAllItsTimesAtOnce) {
    struct Case {
        const char* name;
        std::function<Action*(std::function<void()>)> make;  // given a logger of "r"
        std::vector<std::string> want;
    };
    // Log entries read name@frame. An instant has no duration, so its repeats all happen within
    // one step: frame 1 when nothing precedes them, frame 6 after a delay of 0.1 s. Repeating a
    // sequence of instants keeps the inner order, r s r s and not r r s s. A count of zero logs
    // nothing and still finishes.
    const Case cases[] = {
        {"on its own", [](auto r) { return Repeat::create(CallFunc::create(r), 3); }, {"r@1", "r@1", "r@1"}},
        {"in a sequence",
         [this](auto r) {
             return Sequence::create(CallFunc::create(logger("a")), Repeat::create(CallFunc::create(r), 3),
                                     CallFunc::create(logger("b")));
         },
         {"a@1", "r@1", "r@1", "r@1", "b@1"}},
        {"in a sequence after a delay",
         [](auto r) { return Sequence::create(DelayTime::create(0.1), Repeat::create(CallFunc::create(r), 3)); },
         {"r@6", "r@6", "r@6"}},
        {"in a spawn",
         [](auto r) { return Spawn::create(Repeat::create(CallFunc::create(r), 2), MoveBy::create(0.1, Vec2(6, 0))); },
         {"r@1", "r@1"}},
        {"of a sequence of instants",
         [this](auto r) {
             return Repeat::create(Sequence::create(CallFunc::create(r), CallFunc::create(logger("s"))), 2);
         },
         {"r@1", "s@1", "r@1", "s@1"}},
        {"no times", [](auto r) { return Repeat::create(CallFunc::create(r), 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        log.clear();
        Node* n = addNode();
        n->runAction(c.make(logger("r")));
        // Ten frames go past the longest case, which ends on frame 6, so a late extra call would
        // show up in the log.
        runTo(10);
        EXPECT_EQ(log, c.want);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(CoreActions, SequenceRunsInstantsAtStartMiddleAndEnd) {
    Node* n = addNode();
    n->runAction(Sequence::create(CallFunc::create(logger("start")), MoveBy::create(0.5, Vec2(30, 0)),
                                  CallFunc::create(logger("middle")), DelayTime::create(0.25),
                                  CallFunc::create(logger("end"))));
    // The move ends on frame 30 and the delay on frame 45 (0.75 s). Stopping one frame short of
    // both shows that the calls after them are not early, and the next step shows that an instant
    // runs on the very frame its predecessor ends, not one later.
    runTo(29);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1"}));
    runTo(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "middle@30"}));
    runTo(44);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    runTo(45);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "middle@30", "end@45"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreActions, SpawnLastsAsLongAsItsLongestMember) {
    Node* n = addNode();
    n->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.5, Vec2(60, 0)), CallFunc::create(logger("instant")),
                      ScaleTo::create(1.0, 2.0f)),
        CallFunc::create(logger("after"))));
    runTo(1);
    EXPECT_EQ(log, (std::vector<std::string>{"instant@1"}));
    runTo(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
    EXPECT_NEAR(n->getScale(), 1.5f, 1e-4f);
    // The move finished at frame 30, halfway through the scaling. It must hold x at 60 while the
    // spawn waits for its longest member, and "after" must not be logged until frame 60.
    runTo(45);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
    runTo(59);
    EXPECT_EQ(log.size(), 1u);
    runTo(60);
    EXPECT_FLOAT_EQ(n->getScale(), 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"instant@1", "after@60"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreActions, DelayThenCallFiresOnTheExactFrame) {
    // Values such as 0.1 and 0.3 have no exact binary form, and neither has a step of 1/60 s. The
    // longer delays add up to 360 steps, where accumulated rounding could move the call by a
    // frame.
    const std::pair<double, unsigned> cases[] = {{0.1, 6}, {0.3, 18}, {0.5, 30}, {1.0, 60}, {3.0, 180}, {6.0, 360}};
    for (auto [delay, frame] : cases) {
        SCOPED_TRACE(delay);
        mark();
        log.clear();
        Node* n = addNode();
        n->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(logger("call"))));
        runTo(frame - 1);
        EXPECT_TRUE(log.empty());
        // Five frames beyond the due one, so that a call one frame late or a second call would
        // also break the comparison.
        runTo(frame + 5);
        EXPECT_EQ(log, (std::vector<std::string>{"call@" + std::to_string(frame)}));
    }
}

TEST_F(CoreActions, BlinkTogglesAndRestoresVisibility) {
    for (bool startVisible : {true, false}) {
        SCOPED_TRACE(startVisible);
        mark();
        Node* n = addNode();
        n->setVisible(startVisible);
        n->runAction(Blink::create(1.0, 2));
        // Two blinks in 60 frames make 30 frames per blink, hidden in the first half and shown in
        // the second. Frame 40 is 10 frames into the second blink, so the node is hidden. The
        // phases don't depend on the starting state, but the final frame does: a node that began
        // hidden is hidden again.
        const std::pair<unsigned, bool> rows[] = {{10, false}, {20, true}, {40, false}, {50, true}, {60, startVisible}};
        for (auto [frame, visible] : rows) {
            runTo(frame);
            EXPECT_EQ(n->isVisible(), visible) << "frame " << frame;
        }
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(CoreActions, RepeatWithTheLargestCountNeitherOverflowsNorEnds) {
    Node* n = addNode();
    auto* r = Repeat::create(Sequence::create(MoveBy::create(0.1, Vec2(6, 0)), MoveBy::create(0.1, Vec2(-6, 0))),
                             4294967295u);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getTimes(), 4294967295u);
    // The total is about 859 million seconds. The sum is done in double, and one second of slack
    // is allowed on it.
    EXPECT_NEAR(r->getDuration(), 0.2 * 4294967295.0, 1.0);
    n->runAction(r);
    // One loop is 12 frames, out to x 6 and back to 0. Frame 603 is 50 loops and 3 frames, so x is
    // 3 again, and frame 1200 completes loop 100. Drift between loops would show in the late rows.
    const std::pair<unsigned, float> rows[] = {{3, 3}, {6, 6}, {9, 3}, {12, 0}, {603, 3}, {606, 6}, {1200, 0}};
    for (auto [frame, x] : rows) {
        runTo(frame);
        EXPECT_NEAR(n->getPositionX(), x, 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_DOUBLE_EQ(r->completedLoops(), 100.0);
}

TEST_F(CoreActions, RepeatCountsLoopsAndEnds) {
    Node* n = addNode();
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1), CallFunc::create(logger("loop"))), 3));
    // Three loops of 6 frames end at frame 18. Running on to 30 leaves room for a fourth and fifth
    // loop to be logged if the count were not respected.
    runTo(30);
    EXPECT_EQ(log, (std::vector<std::string>{"loop@6", "loop@12", "loop@18"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreActions, RepeatForeverKeepsItsRhythm) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.1, Vec2(6, 0)), MoveBy::create(0.1, Vec2(-6, 0)))));
    Node* m = addNode();
    m->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("tick")))));
    // 3600 frames are a full minute: 300 loops of the 12-frame move and 120 ticks of 30 frames.
    // The last tick must fall exactly on frame 3600, so a remainder lost at each restart would
    // show up here.
    const std::pair<unsigned, float> rows[] = {{6, 6}, {12, 0}, {603, 3}, {3600, 0}};
    for (auto [frame, x] : rows) {
        runTo(frame);
        EXPECT_NEAR(n->getPositionX(), x, 1e-3f) << "frame " << frame;
    }
    ASSERT_EQ(log.size(), 120u);
    EXPECT_EQ(log.front(), "tick@30");
    EXPECT_EQ(log[1], "tick@60");
    EXPECT_EQ(log.back(), "tick@3600");
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(CoreActions, RemoveSelfRemovesAndFreesTheNodeOnItsFrame) {
    bool destroyed = false;
    Node* n = FlagNode::create(&destroyed);
    scene_->addChild(n);
    // Removing the node ends its sequence on the spot, so the call that follows in the same step
    // is dropped. n dangles once frame 30 has run, which is why the later checks look at the flag
    // and the scene instead.
    n->runAction(Sequence::create(DelayTime::create(0.5), RemoveSelf::create(), CallFunc::create(logger("after"))));
    runTo(29);
    EXPECT_EQ(n->getParent(), scene_);
    runTo(30);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    runTo(40);
    EXPECT_TRUE(log.empty());
}

// --- frame animations ---------------------------------------------------------

namespace {
// delay is the time per picture in seconds, so the whole animation lasts frames * delay * loops.
// Three pictures with the defaults take 0.3 s, or 18 frames.
Animation anim(std::vector<std::string> frames, double delay = 0.1, unsigned loops = 1) {
    Animation a;
    a.frames = std::move(frames);
    a.delayPerUnit = delay;
    a.loops = loops;
    return a;
}
}  // namespace

TEST_F(CoreActions, AnimateShowsEachFrameAndRestoresTheFirstPicture) {
    struct Case {
        const char* name;
        Animation animation;
        unsigned endFrame;
        std::vector<std::pair<unsigned, std::string>> pictures;
    };
    // At 0.1 s a picture lasts 6 frames, and the switch falls on the multiple of 6 itself: frame 5
    // still shows f1 and frame 6 shows f2. With 200 loops of 18 frames, frame 1811 is 100 loops
    // and 11 frames, the last frame of f2; 1812 starts f3 and 1818 starts the next loop.
    const Case cases[] = {
        {"three frames", anim({"f1.png", "f2.png", "f3.png"}), 18,
         {{1, "f1.png"}, {5, "f1.png"}, {6, "f2.png"}, {11, "f2.png"}, {12, "f3.png"}, {17, "f3.png"},
          {18, "base.png"}, {30, "base.png"}}},
        {"same file twice", anim({"f1.png", "f2.png", "f1.png"}), 18,
         {{1, "f1.png"}, {6, "f2.png"}, {12, "f1.png"}, {17, "f1.png"}, {18, "base.png"}}},
        {"two loops", anim({"f1.png", "f2.png"}, 0.1, 2), 24,
         {{1, "f1.png"}, {6, "f2.png"}, {12, "f1.png"}, {18, "f2.png"}, {23, "f2.png"}, {24, "base.png"}}},
        {"slow frames", anim({"f2.png", "f3.png"}, 0.3), 36,
         {{1, "f2.png"}, {17, "f2.png"}, {18, "f3.png"}, {35, "f3.png"}, {36, "base.png"}}},
        // Long enough for a float fraction of the whole to land a frame late.
        {"many loops", anim({"f1.png", "f2.png", "f3.png"}, 0.1, 200), 3600,
         {{1811, "f2.png"}, {1812, "f3.png"}, {1817, "f3.png"}, {1818, "f1.png"}, {3599, "f3.png"},
          {3600, "base.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        Sprite* s = addSprite();
        s->setOpacity(0);  // animations keep running on an invisible sprite
        s->runAction(Animate::create(c.animation));
        for (const auto& [frame, picture] : c.pictures) {
            runTo(frame);
            EXPECT_EQ(s->getFileName(), picture) << "frame " << frame;
            EXPECT_EQ(s->getNumberOfRunningActions(), frame < c.endFrame ? 1u : 0u) << "frame " << frame;
        }
        // The picture's size comes back with it.
        EXPECT_EQ(s->getContentSize(), Size(8, 8));
        s->removeFromParent();
    }
}

TEST_F(CoreActions, AnimateAdoptsEachPicturesSize) {
    Sprite* s = addSprite();
    s->runAction(Animate::create(anim({"f1.png", "f2.png", "f3.png"})));
    // Read after a single step because the first picture, with its size, is put on the sprite when
    // the action is first stepped.
    runTo(1);
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    runTo(6);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    runTo(12);
    EXPECT_EQ(s->getContentSize(), Size(30, 10));
}

TEST_F(CoreActions, StoppedAnimationRestoresTheFirstPicture) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> stop;
    };
    // Four ways to cut an animation short. The last one stops a sequence that holds the animation,
    // so the stop has to reach the member that is running and let it put the picture back.
    const Case cases[] = {
        {"by tag", [](Sprite* s) { s->stopActionByTag(500); }},
        {"stop all", [](Sprite* s) { s->stopAllActions(); }},
        {"by pointer", [](Sprite* s) { s->stopAction(s->getActionByTag(500)); }},
        {"tagged sequence", [](Sprite* s) { s->stopActionByTag(600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        Sprite* s = addSprite();
        Action* a = Animate::create(anim({"f1.png", "f2.png", "f3.png"}));
        if (std::string(c.name) == "tagged sequence") {
            // The animation is wrapped here, and the tag goes on the sequence because tag lookup
            // doesn't see inside it. The delay takes 3 frames, so by frame 8 the animation is 5
            // frames in and shows f1, while the unwrapped cases already show f2. Either way the
            // sprite no longer shows base.png when it is stopped.
            a = Sequence::create(DelayTime::create(0.05), static_cast<FiniteTimeAction*>(a));
            a->setTag(600);
        } else {
            a->setTag(500);
        }
        s->runAction(a);
        runTo(8);
        EXPECT_NE(s->getFileName(), "base.png");
        c.stop(s);
        EXPECT_EQ(s->getFileName(), "base.png");
        EXPECT_EQ(s->getContentSize(), Size(8, 8));
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        // Goes past the animation's natural end to show that nothing left over changes the picture
        // after the stop.
        runTo(30);
        EXPECT_EQ(s->getFileName(), "base.png");
        s->removeFromParent();
    }
}

TEST_F(CoreActions, AnimationInsideASequenceRestoresBeforeTheNextStep) {
    Sprite* s = addSprite();
    std::string seen;
    // The call records what it sees in the middle of the step. The animation ends on frame 12 and
    // the call runs on that same frame, so base.png in the record proves that the restore comes
    // before the next member and not at the end of the sequence. seen and s are captured by
    // reference and outlive the steps below.
    s->runAction(Sequence::create(Animate::create(anim({"f1.png", "f2.png"})),
                                  CallFunc::create([&] { seen = s->getFileName() + "@" + std::to_string(current()); }),
                                  MoveBy::create(0.1, Vec2(10, 0))));
    runTo(11);
    EXPECT_EQ(s->getFileName(), "f2.png");
    runTo(12);
    EXPECT_EQ(seen, "base.png@12");
    EXPECT_EQ(s->getFileName(), "base.png");
}

TEST_F(CoreActions, StopByTagReachesOnlyTopLevelActions) {
    Sprite* s = addSprite();
    Action* inner = Animate::create(anim({"f1.png", "f2.png", "f3.png"}, 0.1, 3));
    inner->setTag(500);
    s->runAction(Sequence::create(DelayTime::create(0.05), static_cast<FiniteTimeAction*>(inner)));
    runTo(10);
    // The tag belongs to a member of the sequence, so this finds no match and stops nothing. The
    // animation began 3 frames in: at frame 10 it has run 7 frames and shows f2, at frame 16 it
    // has run 13 and shows f3.
    s->stopActionByTag(500);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s->getActionByTag(500), nullptr);
    std::string before = s->getFileName();
    EXPECT_NE(before, "base.png");
    runTo(16);
    EXPECT_NE(s->getFileName(), before);  // still animating
}

TEST_F(CoreActions, StopByTagStopsOnlyTheFirstMatch) {
    Node* n = addNode();
    Action* a = MoveBy::create(1.0, Vec2(60, 0));
    Action* b = ScaleTo::create(1.0, 2.0f);
    a->setTag(700);
    b->setTag(700);
    n->runAction(a);
    n->runAction(b);
    // Both actions carry tag 700, and the one started first is taken. No frame has been stepped
    // yet, so the stopped move leaves x at exactly 0 while the scaling goes on to 1.5.
    n->stopActionByTag(700);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(700), b);
    n->stopActionByTag(12345);  // absent: nothing
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    runTo(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    EXPECT_NEAR(n->getScale(), 1.5f, 1e-4f);
    // Puts a second action with tag 700 beside the scaling that is still running, so that
    // stopAllActionsByTag has two matches to clear.
    n->runAction(MoveBy::create(1.0, Vec2(1, 0)))->setTag(700);
    n->stopAllActionsByTag(700);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// --- calls that remove nodes -------------------------------------------------------

TEST_F(CoreActions, CallThatRemovesItsOwnNode) {
    bool destroyed = false;
    Node* n = FlagNode::create(&destroyed);
    scene_->addChild(n);
    // The node is removed from inside its own action, while that action is being stepped. The rest
    // of this sequence must be dropped, and so must the second action, due on frame 12, six frames
    // after the node was freed.
    n->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([n] { n->removeFromParent(); }),
                                  CallFunc::create(logger("never"))));
    n->runAction(Sequence::create(DelayTime::create(0.2), CallFunc::create(logger("never either"))));
    runTo(6);
    EXPECT_TRUE(destroyed);
    runTo(30);
    EXPECT_TRUE(log.empty());
}

TEST_F(CoreActions, CallThatRemovesItsNodesParent) {
    bool parentGone = false, childGone = false, siblingGone = false;
    Node* parent = FlagNode::create(&parentGone);
    Node* child = FlagNode::create(&childGone);
    Node* sibling = FlagNode::create(&siblingGone);
    scene_->addChild(parent);
    parent->addChild(child);
    parent->addChild(sibling);
    // Removing the parent frees the running child and its sibling too, all during the child's
    // step. The sibling's action was added to the same frame's work, so the stepping has to cope
    // with a target that vanished before its turn.
    child->runAction(Sequence::create(DelayTime::create(0.1),
                                      CallFunc::create([parent] { parent->removeFromParent(); }),
                                      CallFunc::create(logger("child after"))));
    // Due on the same frame, scheduled later: its node is gone by then.
    sibling->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create(logger("sibling"))));
    runTo(6);
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(siblingGone);
    runTo(20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(CoreActions, CallsDueOnTheSameFrameRunInSchedulingOrder) {
    Node* a = addNode();
    Node* b = addNode();
    Node* c = addNode();
    // Started in the order c, a, b, which differs from the order in which the nodes were added, so
    // the log tells scheduling order from child order.
    c->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("c"))));
    a->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("a"))));
    b->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("b"))));
    // Started later with a shorter delay, due on the same frame: goes last.
    runTo(15);
    a->runAction(Sequence::create(DelayTime::create(0.25), CallFunc::create(logger("a2"))));
    runTo(30);
    EXPECT_EQ(log, (std::vector<std::string>{"c@30", "a@30", "b@30", "a2@30"}));
}

TEST_F(CoreActions, RemovedNodeStopsItsActionsAndTimers) {
    Node* n = addNode();
    // The extra reference keeps the node alive after its removal, so it can still be asked about
    // its actions and timers. The release at the end balances it.
    n->retain();
    n->runAction(Sequence::create(DelayTime::create(0.5), CallFunc::create(logger("action"))));
    n->schedule([this](float) { log.push_back("timer"); }, 0.25f, "t");
    // Frame 10 comes before the timer's first call at frame 15 and the action's call at frame 30,
    // so an empty log means that both were cancelled.
    runTo(10);
    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("t"));
    runTo(60);
    EXPECT_TRUE(log.empty());
    n->release();
}

TEST_F(CoreActions, LoopedAnimationNeverShowsTheRestoredPictureBetweenLoops) {
    // Two frames of 0.1 s: frame 1 on ticks 1-5, then 6 ticks per picture.
    const std::vector<std::string> want = {"f1", "f1", "f1", "f1", "f1", "f2", "f2", "f2", "f2", "f2", "f2",
                                           "f1", "f1", "f1", "f1", "f1", "f1", "f2", "f2", "f2", "f2", "f2",
                                           "f2", "f1", "f1", "f1"};
    struct Case {
        const char* name;
        std::function<Action*()> make;
    };
    const Case cases[] = {
        {"repeat forever", [] { return RepeatForever::create(Animate::create(anim({"f1.png", "f2.png"}))); }},
        {"repeat", [] { return Repeat::create(Animate::create(anim({"f1.png", "f2.png"})), 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        Sprite* s = addSprite();
        Action* a = c.make();
        a->setTag(610);
        s->runAction(a);
        // Checked on consecutive frames because a restore between loops could last a single one.
        // The loops join at frames 12 and 24, where base.png would appear if the animation put the
        // first picture back before restarting. Stopping afterwards must still restore it.
        for (unsigned k = 1; k <= want.size(); ++k) {
            runTo(k);
            EXPECT_EQ(s->getFileName(), want[k - 1] + ".png") << "frame " << k;
        }
        s->stopActionByTag(610);
        EXPECT_EQ(s->getFileName(), "base.png");
        s->removeFromParent();
    }
}
