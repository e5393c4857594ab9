// Reference counting: failed creation, the autorelease pool, RefVector, and
// every object freed exactly once.
#include "core_test_util.h"
#include "engine/core/Event.h"
#include "engine/core/Menu.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"

using namespace engine;
using core_test::CoreFixture;

namespace {

// Stands for a node whose init step reports failure. The object is already allocated when
// initFailing returns false, so createWith has to dispose of it before handing back null, and the
// live count in the first test shows whether it did.
class FailingNode : public Node {
public:
    static FailingNode* create() { return createWith(new FailingNode(), &FailingNode::initFailing); }
    bool initFailing() { return false; }
};

// Counts its destructions.
class Counted : public Node {
public:
    // Sets freed_ before init and autorelease, because the destructor writes through it with no
    // null check. The node comes back with one reference, owned by the pool, so a caller who wants
    // it past the next drain must retain it or hand it to an owner.
    static Counted* create(int* freed) {
        auto* n = new Counted();
        n->freed_ = freed;
        n->init();
        n->autorelease();
        return n;
    }
    // The counter is a local of the test, so a Counted must be destroyed before the test body
    // returns.
    ~Counted() override { ++*freed_; }

private:
    int* freed_ = nullptr;
};

}  // namespace

class CoreObjects : public CoreFixture {};

TEST_F(CoreObjects, FailedCreationGivesNullAndLeaksNothing) {
    // A baseline rather than zero, since the fixture's scene is already alive.
    const long live = Ref::liveCount();
    EXPECT_EQ(FailingNode::create(), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(MenuItemImage::create("missing.png", "item_sel.png"), nullptr);
    // From here on the arguments are at fault rather than a picture: no target scene, an animation
    // without frames, wrappers without an inner action.
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(Animate::create(Animation{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseOut::create(nullptr, 2.0f), nullptr);
    // No frame has run since the baseline, so the failed objects must be gone already, not waiting
    // in the pool for a drain.
    EXPECT_EQ(Ref::liveCount(), live);
}

TEST_F(CoreObjects, AutoreleasePoolDropsItsReferenceAtTheEndOfTheFrame) {
    int freed = 0;
    Counted* kept = Counted::create(&freed);
    Counted::create(&freed);  // nobody keeps this one
    kept->retain();
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    // The drain at the end of the frame takes kept from 2 to 1 and the other node from 1 to 0, so
    // just one destructor runs.
    h.advanceFrames(1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(freed, 2);

    // Objects pooled while the pool drains wait for the next drain.
    struct Plain : Ref {
        int* freed;
        explicit Plain(int* f) : freed(f) {}
        ~Plain() override { ++*freed; }
    };
    // Pools a new object from its destructor, which puts an entry into the pool in the middle of a
    // drain.
    struct Parent : Ref {
        int* freed;
        explicit Parent(int* f) : freed(f) {}
        ~Parent() override { (new Plain(freed))->autorelease(); }
    };
    int late = 0;
    (new Parent(&late))->autorelease();
    // This drain destroys the Parent, whose destructor pools a Plain. The drain must stop short of
    // that new entry, so late stays 0 and the pool is left with one object; the second drain frees
    // it.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(AutoreleasePool::instance().size(), 1u);
    AutoreleasePool::instance().drain();
    EXPECT_EQ(late, 1);
}

TEST_F(CoreObjects, RefVectorRetainsWhatItHolds) {
    int freed = 0;
    Counted* a = Counted::create(&freed);
    Counted* b = Counted::create(&freed);
    {
        RefVector<Node> v;
        v.pushBack(a);
        v.pushBack(b);
        // The vector now reads b, a, b. Each slot holds its own reference, so b has 1 from the
        // pool and 2 from the slots, and a has 1 and 1.
        v.insert(0, b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
        EXPECT_EQ(v.indexOf(b), 0);
        EXPECT_TRUE(v.contains(a));
        {
            // The copy retains once per slot, which adds 2 for b: 3 becomes 5. Leaving the block
            // gives both back.
            RefVector<Node> copy = v;
            EXPECT_EQ(b->getReferenceCount(), 5u);
            copy = copy;  // self-assignment keeps the counts
            EXPECT_EQ(b->getReferenceCount(), 5u);
        }
        EXPECT_EQ(b->getReferenceCount(), 3u);
        EXPECT_TRUE(v.eraseObject(b));  // the first one only
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(v.front(), a);
        EXPECT_FALSE(v.eraseObject(nullptr));
        // With the pool's references gone, the vector is the sole owner of a and of b, at one
        // reference each.
        h.advanceFrames(1);  // the pool lets go
        EXPECT_EQ(freed, 0);
        // Slot 0 is a, so it is destroyed inside this call. b goes when the vector leaves scope,
        // which brings the total to 2.
        v.erase(0);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);

    RefPtr<Node> p = Node::create();
    RefPtr<Node> q = p;
    // No frame has run since create, so the pool's reference counts beside those of p and q.
    EXPECT_EQ(p->getReferenceCount(), 3u);
    q.reset();
    EXPECT_FALSE(q);
    EXPECT_EQ(p->getReferenceCount(), 2u);
}

TEST_F(CoreObjects, ClosuresHoldingTheLastReferenceToANode) {
    // A timer, an action and a listener each hold the only reference to a
    // node; dropping them frees it exactly once, with no re-entry trouble.
    int freed = 0;
    Node* n = Node::create();
    scene_->addChild(n);
    {
        // These RefPtrs end with the block. After it the closures own the nodes, together with the
        // pool until the next drain and, for the self-held node, the scene.
        RefPtr<Node> timerHeld = Counted::create(&freed);
        RefPtr<Node> actionHeld = Counted::create(&freed);
        RefPtr<Node> listenerHeld = Counted::create(&freed);
        RefPtr<Node> selfHeld = Counted::create(&freed);
        scene_->addChild(selfHeld.get());
        n->schedule([timerHeld](float) {}, 0.5f, "t");
        n->runAction(Sequence::create(DelayTime::create(10.0), CallFunc::create([actionHeld] {})));
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [listenerHeld](Touch*, Event*) { return false; };
        h.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        // A node whose own timer keeps it alive, removed with clean-up.
        Node* self = selfHeld.get();
        self->schedule([selfHeld](float) {}, 0.5f, "self");
        self->schedule([](float) {}, 0.25f, "other");
    }
    // Two frames empty the pool but come well before the 0.25 s and 0.5 s timers are due, so it is
    // the stored closures that keep the nodes alive.
    h.advanceFrames(2);
    EXPECT_EQ(freed, 0);
    // Added after n, so it is the last child. Removal drops the scene's reference and its timers
    // with it, which breaks the loop from node to timer to closure and back.
    scene_->getChildren().back()->removeFromParent();  // the self-held node
    EXPECT_EQ(freed, 1);
    n->unschedule("t");
    // The closure must be dropped during unschedule itself, as no frame runs in between.
    EXPECT_EQ(freed, 2);
    n->removeFromParent();
    // Takes n's pending action and its listener along, each with the last reference to one node.
    EXPECT_EQ(freed, 4);
    h.advanceFrames(1);
    EXPECT_EQ(freed, 4);
}

TEST_F(CoreObjects, TimerCallbackDropsTheLastReferenceToAnotherTimersNode) {
    int freed = 0;
    Node* n = Node::create();
    scene_->addChild(n);
    RefPtr<Node> other = Counted::create(&freed);
    scene_->addChild(other.get());
    // Due on frame 30, like the "drop" timer below, so the scheduler has an entry for this node on
    // the very frame that destroys it.
    other->schedule([](float) {}, 0.5f, "o");
    // The closure owns the only reference once `other` leaves the scene.
    auto holder = std::make_shared<RefPtr<Node>>(other);
    other.reset();
    n->scheduleOnce(
        [holder](float) {
            (*holder)->removeFromParent();
            holder->reset();
        },
        0.5f, "drop");
    h.advanceFrames(40);
    EXPECT_EQ(freed, 1);
}

TEST_F(CoreObjects, EverythingIsFreedExactlyOnceByAReset) {
    // Clears the fixture's scene first so that the baseline excludes it; scene_ must not be used
    // after this.
    h.director().reset();
    const long live = Ref::liveCount();
    {
        Scene* s = Scene::create();
        h.director().runWithScene(s);
        h.advanceFrames(1);
        auto* item = MenuItemImage::create("item.png", "item_sel.png", [](Ref*) {});
        Menu* menu = Menu::create(item);
        s->addChild(menu, 2);
        Sprite* sprite = Sprite::create("base.png");
        s->addChild(sprite, 1, 500);
        Animation a;
        a.frames = {"f1.png", "f2.png"};
        a.loops = 1000;
        sprite->runAction(Animate::create(a));
        sprite->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.1, Vec2(1, 0)),
                                                                 MoveBy::create(0.1, Vec2(-1, 0)))));
        // The sprite's own timer holds the sprite, a cycle that dropping the scene alone would not
        // break; the timer has to be removed.
        RefPtr<Node> held(sprite);
        sprite->schedule([held](float) {}, 0.5f, "t");
        s->addChild(LayerColor::create(Color4B{0, 0, 0, 128}));
        // A pending fade to another scene, and a held menu touch.
        h.touchDown(Vec2(320, 568));
        Scene* next = Scene::create();
        next->addChild(Sprite::create("big.png"));
        h.director().replaceScene(TransitionFade::create(2.0f, next));
        // 30 frames are 0.5 s of a 2 s fade, so the reset comes while the transition and both
        // scenes are in use.
        h.advanceFrames(30);
    }
    // Shows that there was something to free, so the equality after the reset means something.
    EXPECT_GT(Ref::liveCount(), live);
    h.director().reset();
    EXPECT_EQ(Ref::liveCount(), live);
    EXPECT_EQ(h.director().getActionManager()->size(), 0u);
    EXPECT_EQ(h.director().getScheduler()->timerCount(), 0u);
    EXPECT_EQ(h.director().getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(h.frame(), 0u);
}
