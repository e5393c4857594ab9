// Director: scene changes with and without fades, life-cycle hooks, resting
// scenes under a pushed one, input blocked during transitions.
#include "core_test_util.h"
#include "engine/core/Event.h"
#include "engine/core/Transition.h"

using namespace engine;
using core_test::CoreFixture;

namespace {

// Logs its life-cycle hooks as "<name>.<hook>" and sets a flag when freed.
template <class Base>
class Hooked : public Base {
public:
    // The name, log and flag are set before init() because init() already logs through them. A
    // failed init() deletes the object and gives null; otherwise the object is autoreleased, so a
    // caller that runs frames before handing it to a parent or the director must hold it in a
    // RefPtr. The log and the flag are kept as plain pointers and must outlive the object.
    static Hooked* create(const std::string& name, std::vector<std::string>* log, bool* destroyed = nullptr) {
        auto* n = new Hooked();
        n->name_ = name;
        n->log_ = log;
        n->destroyed_ = destroyed;
        if (!n->init()) {
            delete n;
            return nullptr;
        }
        n->autorelease();
        return n;
    }
    ~Hooked() override {
        if (destroyed_) *destroyed_ = true;
    }
    bool init() override {
        add("init");
        return Base::init();
    }
    void onEnter() override {
        // Logging before the base call puts a parent's entry ahead of its children's, since the
        // base call is what passes the hook down: A.enter, then a1.enter. The exit hooks keep the
        // same order.
        add("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        add("enterDone");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        add("exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        add("exit");
        Base::onExit();
    }

private:
    void add(const std::string& hook) {
        if (log_) log_->push_back(name_ + "." + hook);
    }
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
    bool* destroyed_ = nullptr;
};
using HookedScene = Hooked<Scene>;
using HookedNode = Hooked<Node>;

}  // namespace

// Frame numbers in these tests count from the latest mark(): runTo(n) runs up to frame n after it,
// and logger() appends that frame to its entry. At 60 frames a second a 1 s fade therefore ends on
// frame 60.
class CoreDirector : public CoreFixture {
protected:
    // Outlives the scenes: the fixture's reset still runs their exit hooks.
    std::vector<std::string> hooks;
    // A full-window listener that claims every touch and logs "<name>:<phase>@frame".
    void listen(Node* node, const std::string& name) {
        // There is no cancelled handler, so a claim that is taken back shows up just as a missing
        // "ended" entry.
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            logger(name + ":began")();
            return true;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { logger(name + ":ended")(); };
        h.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [this, name](KeyCode, Event*) { logger(name + ":key")(); };
        h.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, node);
    }
    // Replaces the running scene at once and runs the frame that enters it.
    template <class S>
    S* enterPlain(S* s) {
        h.director().replaceScene(s);
        h.advanceFrames(1);
        return s;
    }
};

TEST_F(CoreDirector, LifeCycleHooksInOrder) {
    auto* a = HookedScene::create("A", &hooks);
    a->addChild(HookedNode::create("a1", &hooks));
    EXPECT_EQ(hooks, (std::vector<std::string>{"A.init", "a1.init"}));
    enterPlain(a);
    // The whole tree gets enter before the first enterDone: the hooks go down the tree in two
    // passes, not node by node.
    EXPECT_EQ(hooks, (std::vector<std::string>{"A.init", "a1.init", "A.enter", "a1.enter", "A.enterDone",
                                               "a1.enterDone"}));

    // A child added to a running node enters at once.
    hooks.clear();
    a->addChild(HookedNode::create("a2", &hooks));
    EXPECT_EQ(hooks, (std::vector<std::string>{"a2.init", "a2.enter", "a2.enterDone"}));

    // A fade: the new scene's set-up runs when it is made.
    hooks.clear();
    auto* b = HookedScene::create("B", &hooks);
    EXPECT_EQ(hooks, (std::vector<std::string>{"B.init"}));
    h.director().replaceScene(TransitionFade::create(1.0f, b));
    // On frame 1 the old tree is told that its exit starts and B enters, while A.exit waits for
    // the end: both scenes run side by side for the length of the fade.
    mark();
    runTo(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"B.init", "A.exitStart", "a1.exitStart", "a2.exitStart", "B.enter"}));
    hooks.clear();
    // Frames 2 to 59 bring no hooks; frame 60 ends the 1 s fade, with the old tree's exit ahead of
    // B.enterDone.
    runTo(59);
    EXPECT_TRUE(hooks.empty());
    runTo(60);
    EXPECT_EQ(hooks, (std::vector<std::string>{"A.exit", "a1.exit", "a2.exit", "B.enterDone"}));
    EXPECT_EQ(h.director().getRunningScene(), b);

    // A plain replace.
    hooks.clear();
    enterPlain(HookedScene::create("C", &hooks));
    EXPECT_EQ(hooks, (std::vector<std::string>{"C.init", "B.exitStart", "B.exit", "C.enter", "C.enterDone"}));
}

TEST_F(CoreDirector, FadeStartsTheNewSceneAndReleasesTheOldOneAfterwards) {
    bool aGone = false;
    auto* a = enterPlain(HookedScene::create("A", nullptr, &aGone));
    Node* mover = Node::create();
    a->addChild(mover);
    // 120 points in 2 s is one point a frame, so the position tells how many frames the old scene
    // has run.
    mover->runAction(MoveBy::create(2.0, Vec2(120, 0)));
    // Due after 90 frames of A. Ten pass before the fade and the fade takes 60, so A is gone at 70
    // and the step must never fire.
    mover->runAction(Sequence::create(DelayTime::create(1.5), CallFunc::create(logger("old pending"))));

    // Set-up at creation: actions and timers wait for the fade.
    auto* b = HookedScene::create("B", nullptr);
    // B is autoreleased and ten frames pass before a transition takes it, so this reference keeps
    // it alive until then.
    RefPtr<Scene> keepB(b);  // made ahead of its fade, as a loading screen does
    Node* newcomer = Node::create();
    b->addChild(newcomer);
    newcomer->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    // 0.5 s is 30 frames, counted from B's entry on the fade's first frame and not from this call;
    // hence "new timer@30" in spite of the ten frames in between.
    newcomer->scheduleOnce([this](float) { logger("new timer")(); }, 0.5f, "t");
    h.advanceFrames(10);
    EXPECT_FLOAT_EQ(newcomer->getPositionX(), 0);
    EXPECT_NEAR(mover->getPositionX(), 10, 1e-3f);

    h.director().replaceScene(TransitionFade::create(1.0f, b));
    mark();
    runTo(1);
    EXPECT_TRUE(h.director().isInTransition());
    EXPECT_NEAR(newcomer->getPositionX(), 1, 1e-3f);
    EXPECT_NEAR(mover->getPositionX(), 11, 1e-3f);  // the old scene keeps running
    runTo(30);
    EXPECT_EQ(log, (std::vector<std::string>{"new timer@30"}));
    EXPECT_NEAR(mover->getPositionX(), 40, 1e-3f);
    runTo(59);
    EXPECT_FALSE(aGone);
    EXPECT_TRUE(h.director().isInTransition());
    runTo(60);
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(h.director().isInTransition());
    EXPECT_EQ(h.director().getRunningScene(), b);
    runTo(200);
    EXPECT_EQ(log, (std::vector<std::string>{"new timer@30"}));  // the old pending step never ran
    EXPECT_FLOAT_EQ(newcomer->getPositionX(), 60);
}

TEST_F(CoreDirector, FadeDurationsInFrames) {
    const float durations[] = {0.5f, 1.0f, 2.0f, 5.5f, 7.0f};
    bool flags[5] = {};
    for (std::size_t i = 0; i < 5; ++i) {
        const float seconds = durations[i];
        SCOPED_TRACE(seconds);
        bool& gone = flags[i];
        enterPlain(HookedScene::create("old", nullptr, &gone));
        Scene* next = Scene::create();
        h.director().replaceScene(TransitionFade::create(seconds, next, colors::white));
        mark();
        // Rounding keeps a product that lands just under a whole number from losing a frame. 5.5 s
        // gives 330 frames.
        unsigned frames = unsigned(std::lround(seconds * 60));
        runTo(frames - 1);
        EXPECT_FALSE(gone);
        EXPECT_TRUE(h.director().isInTransition());
        runTo(frames);
        EXPECT_TRUE(gone);
        EXPECT_EQ(h.director().getRunningScene(), next);
    }
}

TEST_F(CoreDirector, NoInputReachesEitherSceneDuringAFade) {
    auto* a = enterPlain(Scene::create());
    listen(a, "A");
    RefPtr<Scene> b = Scene::create();
    listen(b.get(), "B");
    mark();
    h.touchDown(Vec2(100, 100));  // A claims this touch before the fade
    h.director().replaceScene(TransitionFade::create(1.0f, b.get()));
    // A fresh mark: the frames named below count from the start of the fade, while "A:began@1" was
    // logged against the mark before.
    mark();
    h.touchUp(Vec2(100, 100));      // frame 1: the claim ends unheard
    h.tap(Vec2(200, 200));          // frames 2, 3
    h.pressBack();                  // frame 4
    h.touchDown(Vec2(300, 300), 1);  // frame 5: begins during the fade...
    runTo(60);
    EXPECT_FALSE(h.director().isInTransition());
    h.touchUp(Vec2(300, 300), 1);  // ...so its release is no one's
    EXPECT_EQ(log, (std::vector<std::string>{"A:began@1"}));
    log.clear();
    // A tap takes two frames, press and release, and the back key one, which gives @1, @2 and @3.
    // B's listeners were added before it ran and start to hear once the fade is over.
    mark();
    h.tap(Vec2(200, 200));
    h.pressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"B:began@1", "B:ended@2", "B:key@3"}));
}

TEST_F(CoreDirector, PushedSceneRestsAndResumesOnPop) {
    struct Case {
        const char* name;
        std::function<void(Harness&, Scene*)> push;
        unsigned pushFrames;  // frames until the pushed scene is fully in
        // How often the scene underneath is updated before it rests: not at all for a plain push,
        // 60 times for a 1 s fade, including its last frame.
        unsigned updatesDuringPush;
        std::function<void(Harness&)> pop;
        unsigned popFrames;
    };
    const Case cases[] = {
        {"plain", [](Harness& h, Scene* s) { h.director().pushScene(s); }, 1, 0,
         [](Harness& h) { h.director().popScene(); }, 1},
        {"fades", [](Harness& h, Scene* s) { h.director().pushScene(TransitionFade::create(1.0f, s)); }, 60, 60,
         [](Harness& h) { h.director().popSceneWithTransition(1.0f); }, 60},
        {"fade in, 2 s fade out",
         [](Harness& h, Scene* s) { h.director().pushScene(TransitionFade::create(1.0f, s)); }, 60, 60,
         [](Harness& h) { h.director().popSceneWithTransition(2.0f, colors::white); }, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = enterPlain(Scene::create());
        listen(a, "A");
        unsigned updates = 0, timers = 0;
        struct Counter : Node {
            unsigned* n = nullptr;
            void update(float) override { ++*n; }
        };
        auto* counter = new Counter();
        counter->n = &updates;
        counter->init();
        counter->autorelease();
        a->addChild(counter);
        counter->scheduleUpdate();
        // An interval of 0 fires on each frame. With the update and the action this covers three
        // separate ways a node is driven, which have to stop and resume together.
        counter->schedule([&](float) { ++timers; }, 0.0f, "every frame");
        counter->runAction(MoveBy::create(100.0, Vec2(6000, 0)));  // one point a frame

        bool bGone = false;
        auto* b = HookedScene::create("B", nullptr, &bGone);
        mark();
        c.push(h, b);
        runTo(c.pushFrames);
        EXPECT_EQ(h.director().sceneStackSize(), 2u);
        EXPECT_EQ(h.director().getRunningScene(), b);
        EXPECT_FALSE(a->isRunning());
        // Snapshot of the resting scene. The 30 frames, the tap and the back key take 33 frames,
        // in which none of the three values may move.
        const unsigned u = updates, t = timers;
        const float x = counter->getPositionX();
        EXPECT_EQ(u, c.updatesDuringPush) << "the scene under runs until the push is done";
        h.advanceFrames(30);
        h.tap(Vec2(10, 10));
        h.pressBack();
        EXPECT_EQ(updates, u);
        EXPECT_EQ(timers, t);
        EXPECT_FLOAT_EQ(counter->getPositionX(), x);
        EXPECT_TRUE(log.empty());

        mark();
        c.pop(h);
        runTo(1);
        // The scene underneath runs from the first frame of the pop, during a fade out as well,
        // and its action carries on from x instead of starting again.
        EXPECT_EQ(updates, u + 1) << "resumes when the pop starts";
        EXPECT_NEAR(counter->getPositionX(), x + 1, 1e-2f);
        runTo(c.popFrames);
        EXPECT_TRUE(bGone);
        EXPECT_EQ(h.director().getRunningScene(), a);
        EXPECT_EQ(h.director().sceneStackSize(), 1u);
        EXPECT_EQ(timers, t + c.popFrames);
        mark();
        h.tap(Vec2(10, 10));
        EXPECT_EQ(log, (std::vector<std::string>{"A:began@1", "A:ended@2"}));
        log.clear();
    }
}

TEST_F(CoreDirector, ReplaceDuringARunningFadeIsSafe) {
    // Taken while the fixture's first scene is still alive. After the final reset() a scene or
    // transition left behind by an interrupted fade would raise the count.
    const long live = Ref::liveCount();
    struct Case {
        const char* name;
        bool secondIsFade;
        unsigned at;
    };
    // B's timer is due on frame 30, so the changes at 20 come before it and the one at 59 after
    // it, one frame short of the end of the first fade.
    const Case cases[] = {{"fade over fade", true, 20}, {"plain over fade", false, 20}, {"fade on its last frame", true, 59}};
    // Flags outlive the loop: a scene of one case is freed in the next.
    bool flags[3][3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        bool& aGone = flags[i][0];
        bool& bGone = flags[i][1];
        bool& cGone = flags[i][2];
        enterPlain(HookedScene::create("A", nullptr, &aGone));
        auto* b = HookedScene::create("B", nullptr, &bGone);
        b->scheduleOnce([this](float) { logger("B timer")(); }, 0.5f, "t");
        h.director().replaceScene(TransitionFade::create(1.0f, b));
        mark();
        runTo(c.at);
        auto* sc = HookedScene::create("C", nullptr, &cGone);
        if (c.secondIsFade) {
            h.director().replaceScene(TransitionFade::create(1.0f, sc));
        } else {
            h.director().replaceScene(sc);
        }
        // A second fade needs 60 frames from here; the other 30 are a margin, in which leftovers
        // of the first fade would show.
        runTo(c.at + 90);
        EXPECT_EQ(h.director().getRunningScene(), sc);
        EXPECT_FALSE(h.director().isInTransition());
        EXPECT_TRUE(aGone);
        EXPECT_TRUE(bGone);
        EXPECT_FALSE(cGone);
        // B had run 20 frames when it was replaced and must be stopped by then, otherwise its
        // timer would log on frame 30. At 59 the timer is already past, so the log is not checked.
        if (c.at < 30) {
            EXPECT_TRUE(log.empty());
        }
        log.clear();
        // Input works again.
        listen(sc, "C");
        mark();
        h.tap(Vec2(1, 1));
        EXPECT_EQ(log, (std::vector<std::string>{"C:began@1", "C:ended@2"}));
        log.clear();
    }
    h.director().reset();
    EXPECT_EQ(Ref::liveCount(), live - 1) << "only the fixture's first scene was freed";
}

TEST_F(CoreDirector, ChangingBackToTheRunningSceneLeavesItIntact) {
    struct Case {
        const char* name;
        std::function<void(Harness&, Scene* running)> change;
        unsigned frames;  // until input is open again
    };
    const Case cases[] = {
        {"push and pop in one frame",
         [](Harness& h, Scene*) {
             h.director().pushScene(Scene::create());
             h.director().popScene();
         },
         1},
        {"replace by itself", [](Harness& h, Scene* a) { h.director().replaceScene(a); }, 1},
        {"push, then pop with a fade in one frame",
         [](Harness& h, Scene*) {
             h.director().pushScene(Scene::create());
             h.director().popSceneWithTransition(0.5f);
         },
         30},
        {"fade onto itself",
         [](Harness& h, Scene* a) { h.director().replaceScene(TransitionFade::create(0.5f, a)); }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = enterPlain(HookedScene::create("A", &hooks));
        listen(a, "A");
        unsigned timers = 0;
        Node* n = Node::create();
        a->addChild(n);
        n->schedule([&](float) { ++timers; }, 0.0f, "every frame");
        n->runAction(MoveBy::create(100.0, Vec2(6000, 0)));  // one point a frame
        // One frame first, so the timer count starts at 1 and the action is under way before the
        // change.
        h.advanceFrames(1);
        const float x = n->getPositionX();
        hooks.clear();

        mark();
        c.change(h, a);
        runTo(c.frames + 5);
        EXPECT_EQ(h.director().getRunningScene(), a);
        EXPECT_EQ(h.director().sceneStackSize(), 1u);
        EXPECT_FALSE(h.director().isInTransition());
        EXPECT_TRUE(a->isRunning());
        EXPECT_TRUE(hooks.empty()) << "left or entered again";
        // One tick a frame with no gap and no double: 7 after a plain change, 36 after a fade of
        // 30 frames. A paused scene would give fewer, a scene scheduled twice more.
        EXPECT_EQ(timers, 1u + c.frames + 5);
        EXPECT_NEAR(n->getPositionX(), x + float(c.frames + 5), 1e-2f);
        mark();
        h.tap(Vec2(10, 10));
        EXPECT_EQ(log, (std::vector<std::string>{"A:began@1", "A:ended@2"}));
        log.clear();
    }
}

TEST_F(CoreDirector, PicturesOfAGoneSceneLeaveTheCache) {
    TextureCache& cache = TextureCache::instance();
    auto pictures = [](int room) {
        std::vector<std::string> names;
        for (int k = 1; k <= 3; ++k) names.push_back("r" + std::to_string(room) + "_" + std::to_string(k) + ".png");
        return names;
    };
    for (int room = 0; room <= 11; ++room)
        for (const std::string& name : pictures(room)) dir_.write(name, core_test::makePng(4, 4));
    // A room: a still picture every room shows and a figure looping over its own three.
    auto makeRoom = [&](int room) {
        Scene* s = Scene::create();
        s->addChild(Sprite::create("base.png"));
        Animation loop;
        loop.frames = pictures(room);
        loop.delayPerUnit = 0.1;
        Sprite* figure = Sprite::create(loop.frames[0]);
        s->addChild(figure);
        // Three pictures at 0.1 s each make a loop of 18 frames, so 30 or 60 frames show each of
        // them at least once.
        figure->runAction(RepeatForever::create(Animate::create(loop)));
        return s;
    };
    auto cached = [&](int room) {
        std::vector<bool> in;
        for (const std::string& name : pictures(room)) in.push_back(cache.find(name) != nullptr);
        return in;
    };
    const std::vector<bool> all(3, true), none(3, false);
    ASSERT_NE(cache.addImage("big.png"), nullptr);  // loaded ahead, shown by no scene

    enterPlain(makeRoom(0));
    h.advanceFrames(30);
    std::size_t afterOne = 0;
    for (int room = 0; room < 10; ++room) {
        SCOPED_TRACE(room);
        // The room's removal list runs, then a fade to the next one; the
        // figure keeps looping (and loading its pictures) during the fade.
        for (const std::string& name : pictures(room)) cache.removeTextureForKey(name);
        h.director().replaceScene(TransitionFade::create(1.0f, makeRoom(room + 1)));
        h.advanceFrames(60);
        EXPECT_FALSE(h.director().isInTransition());
        EXPECT_EQ(cached(room), none);
        EXPECT_EQ(cached(room + 1), all) << "the live room keeps what it shows";
        // The size after one change is the yardstick: nine more changes may not leave the cache
        // any larger.
        if (room == 0) afterOne = cache.size();
    }
    EXPECT_LE(cache.size(), afterOne);
    // base.png stays because the live room shows it, and big.png because it never belonged to a
    // scene that went.
    EXPECT_NE(cache.find("base.png"), nullptr);
    EXPECT_NE(cache.find("big.png"), nullptr);

    // A room resting under a pushed one is not gone.
    h.director().pushScene(TransitionFade::create(0.5f, makeRoom(11)));
    h.advanceFrames(60);
    EXPECT_EQ(cached(10), all);
    // A plain pop, so a single frame has to free room 11 and its pictures while room 10 comes back
    // with its own.
    h.director().popScene();
    h.advanceFrames(1);
    EXPECT_EQ(cached(11), none);
    EXPECT_EQ(cached(10), all);
}

TEST_F(CoreDirector, PopAndEnd) {
    Scene* under = h.director().getRunningScene();
    bool gone = false;
    h.director().pushScene(HookedScene::create("top", nullptr, &gone));
    h.advanceFrames(1);
    EXPECT_EQ(h.director().sceneStackSize(), 2u);
    h.director().popScene();
    h.advanceFrames(1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(h.director().getRunningScene(), under);
    EXPECT_FALSE(h.director().isEnded());
    h.director().end();
    EXPECT_TRUE(h.director().isEnded());
    h.director().reset();
    EXPECT_FALSE(h.director().isEnded());
    // Popping the last scene ends the program.
    h.director().runWithScene(Scene::create());
    h.advanceFrames(1);
    // Nothing lies under this scene, so the pop ends the program at once, with no frame in
    // between.
    h.director().popScene();
    EXPECT_TRUE(h.director().isEnded());
}

TEST_F(CoreDirector, DesignSpace) {
    EXPECT_EQ(h.director().getWinSize(), Size(640, 1136));
    EXPECT_EQ(h.director().getVisibleSize(), Size(640, 1136));
    EXPECT_EQ(h.director().getVisibleOrigin(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(h.director().getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(scene_->getContentSize(), Size(640, 1136));
}
