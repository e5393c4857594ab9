// Input: touch listeners in drawing order, claims and swallowing, keys, and
// image menus.
#include "core_test_util.h"
#include "engine/core/Event.h"
#include "engine/core/Menu.h"

using namespace engine;
using core_test::CoreFixture;

namespace {
// claim is what the began handler returns; swallow keeps a claimed touch from the listeners
// further down. The defaults claim without swallowing, so a touch reaches each listener in turn
// and the log shows the order.
struct ListenerOptions {
    bool claim = true;
    bool swallow = false;
};
}  // namespace

class CoreInput : public CoreFixture {
protected:
    // A listener on `node` that logs "<name>:<phase>".
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, ListenerOptions options = ListenerOptions()) {
        // The handlers hold copies of name and options, so they stay valid after this call. The
        // listener is returned so that a test can swap a single handler and keep the others.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(options.swallow);
        l->onTouchBegan = [this, name, options](Touch*, Event*) {
            log.push_back(name + ":began");
            return options.claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        h.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* add(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    using Log = std::vector<std::string>;
};

TEST_F(CoreInput, TouchesGoTopOfTheDrawingFirst) {
    {
        SCOPED_TRACE("higher z first");
        Node* label = add(scene_, 5);
        Node* skip = add(scene_, 10);
        listen(label, "label");
        listen(skip, "skip");
        h.touchDown(Vec2(1, 1));
        EXPECT_EQ(log, (Log{"skip:began", "label:began"}));
        h.touchUp(Vec2(1, 1));
        scene_->removeAllChildren();
        log.clear();
    }
    {
        SCOPED_TRACE("later sibling first at equal z");
        // Equal z falls back to the order of addChild(): answers was added after guard, so it is
        // drawn over it and hears the touch first.
        Node* guard = add(scene_, 3);
        Node* answers = add(scene_, 3);
        listen(answers, "answers");  // registered first, still second in line
        listen(guard, "guard");
        h.touchDown(Vec2(1, 1));
        EXPECT_EQ(log, (Log{"answers:began", "guard:began"}));
        h.touchUp(Vec2(1, 1));
        scene_->removeAllChildren();
        log.clear();
    }
    {
        SCOPED_TRACE("children in drawing order around their parent");
        Node* parent = add(scene_, 1);
        Node* below = add(parent, -1);
        Node* above = add(parent, 1);
        // z ranks siblings only. uncle at 0 lies under the whole subtree of parent at 1, so even
        // below, at -1 inside that subtree, hears the touch before uncle.
        Node* uncle = add(scene_, 0);
        listen(below, "below");
        listen(parent, "parent");
        listen(above, "above");
        listen(uncle, "uncle");
        // Colour layers on top take no touches.
        scene_->addChild(LayerColor::create(Color4B{0, 0, 0, 255}), 100);
        h.touchDown(Vec2(1, 1));
        EXPECT_EQ(log, (Log{"above:began", "parent:began", "below:began", "uncle:began"}));
        h.touchUp(Vec2(1, 1));
        scene_->removeAllChildren();
        log.clear();
    }
    {
        SCOPED_TRACE("reordered at run time");
        Node* a = add(scene_, 0);
        Node* b = add(scene_, 1);
        listen(a, "a");
        listen(b, "b");
        // The order changes after both listeners are registered, so it has to be worked out again
        // before the touch goes out: a at 2 now lies over b at 1.
        a->setLocalZOrder(2);
        h.touchDown(Vec2(1, 1));
        EXPECT_EQ(log, (Log{"a:began", "b:began"}));
        h.touchUp(Vec2(1, 1));
    }
}

TEST_F(CoreInput, ClaimsAndSwallowing) {
    struct Case {
        const char* name;
        ListenerOptions top, bottom;
        Log expected;
    };
    // Each pair is claim, then swallow. Moved and ended go just to listeners that claimed, and
    // swallowing counts only together with a claim: the third row declines, so the touch goes on
    // to bottom.
    const Case cases[] = {
        {"swallowing claim stops the touch", {true, true}, {true, false},
         {"top:began", "top:moved", "top:ended"}},
        {"claim without swallow lets it through", {true, false}, {true, false},
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {"declined swallower lets it through", {false, true}, {true, false},
         {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
        {"nobody claims", {false, false}, {false, false}, {"top:began", "bottom:began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Node* bottom = add(scene_, 0);
        Node* top = add(scene_, 1);
        listen(top, "top", c.top);
        listen(bottom, "bottom", c.bottom);
        h.drag(Vec2(10, 10), Vec2(20, 20), 1);
        EXPECT_EQ(log, c.expected);
        scene_->removeAllChildren();
    }
}

TEST_F(CoreInput, CancelledGoesToTheClaimerInsteadOfEnded) {
    listen(add(scene_, 0), "a");
    listen(add(scene_, 1), "b", {false, false});
    // b is on top and hears the press but declines, so the cancel goes to a alone. The cancel ends
    // the claim, and the release after it finds no one.
    h.touchDown(Vec2(5, 5));
    h.touchCancel(Vec2(5, 5));
    h.touchUp(Vec2(5, 5));  // no release without a press
    EXPECT_EQ(log, (Log{"b:began", "a:began", "a:cancelled"}));
}

TEST_F(CoreInput, TouchesAreRoutedById) {
    auto* left = listen(add(scene_, 1), "left", {true, true});
    listen(add(scene_, 0), "right");
    // The first touch goes to "left"; the second one is declined there.
    bool first = true;
    // Claims are kept per touch id. left swallows touch 0 and declines touch 1, which goes on to
    // right; the releases come in the opposite order to show that each finds its own claimer.
    left->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("left:began " + std::to_string(t->getID()));
        bool claim = first;
        first = false;
        return claim;
    };
    h.touchDown(Vec2(1, 1), 0);
    h.touchDown(Vec2(2, 2), 1);
    log.clear();
    h.touchUp(Vec2(2, 2), 1);
    h.touchUp(Vec2(1, 1), 0);
    EXPECT_EQ(log, (Log{"right:ended", "left:ended"}));
}

TEST_F(CoreInput, TouchLocationsInDesignPoints) {
    auto* l = listen(add(scene_, 0), "n");
    std::vector<Vec2> seen;
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        // The delta is measured from the position before, (110, 990) - (100, 1000) = (10, -10),
        // while the start location stays at the press.
        seen.push_back(t->getDelta());
        seen.push_back(t->getStartLocation());
    };
    h.touchDown(Vec2(100, 1000));
    h.touchMove(Vec2(110, 990));
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(100, 1000), Vec2(110, 990), Vec2(10, -10), Vec2(100, 1000)}));
}

TEST_F(CoreInput, ListenersOfRemovedOrDetachedNodesHearNothing) {
    Node* n = add(scene_, 0);
    listen(n, "n");
    Node* floating = Node::create();
    RefPtr<Node> keep(floating);
    listen(floating, "floating");
    n->removeFromParent();
    h.tap(Vec2(1, 1));
    EXPECT_TRUE(log.empty());
    // A node added later starts listening when it enters.
    scene_->addChild(floating);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(log, (Log{"floating:began", "floating:ended"}));
}

TEST_F(CoreInput, ListenerMayRemoveItsNodeWhileHandlingATouch) {
    bool gone = false;
    struct Flag : Node {
        bool* gone = nullptr;
        ~Flag() override { *gone = true; }
    };
    auto* n = new Flag();
    n->gone = &gone;
    n->init();
    n->autorelease();
    scene_->addChild(n, 1);
    auto* l = listen(n, "n");
    // Removing the node here drops the parent's reference while the node's own handler is running.
    // The dispatch has to get through this and still bring the ended event to under.
    l->onTouchEnded = [this, n](Touch*, Event*) {
        log.push_back("n:ended");
        n->removeFromParent();
    };
    listen(add(scene_, 0), "under");
    h.tap(Vec2(1, 1));
    EXPECT_TRUE(gone);
    EXPECT_EQ(log, (Log{"n:began", "under:began", "n:ended", "under:ended"}));
    log.clear();
    h.tap(Vec2(1, 1));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(CoreInput, ListenerRemovedAndAddedAgainInItsHandlerHearsEachEventOnce) {
    EventDispatcher* d = h.director().getEventDispatcher();
    Node* n = add(scene_, 0);
    struct Case {
        const char* name;
        std::function<void(EventListener*)> add;
        bool key;
    };
    const Case cases[] = {
        {"scene graph", [d, n](EventListener* l) { d->addEventListenerWithSceneGraphPriority(l, n); }, false},
        {"fixed priority", [d](EventListener* l) { d->addEventListenerWithFixedPriority(l, -1); }, false},
        {"keyboard", [d, n](EventListener* l) { d->addEventListenerWithSceneGraphPriority(l, n); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventListener* listener = nullptr;
        // listener is captured by reference because it is assigned further down, after this lambda
        // is made. The same object is taken out and put back while its own event is being handled.
        auto again = [&, d] {
            d->removeEventListener(listener);
            c.add(listener);
        };
        if (c.key) {
            auto* k = EventListenerKeyboard::create();
            k->onKeyReleased = [&, again](KeyCode, Event*) {
                log.push_back("key");
                again();
            };
            listener = k;
        } else {
            auto* t = EventListenerTouchOneByOne::create();
            // The listener claims the touch after having been registered anew, and the claim must
            // hold over that, or "ended" would be missing from the log.
            t->onTouchBegan = [&, again](Touch*, Event*) {
                log.push_back("began");
                again();
                return true;
            };
            t->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
            listener = t;
        }
        c.add(listener);
        // Three rounds, since a duplicate registration would first show in the event after the one
        // that made it.
        for (int i = 0; i < 3; ++i) {
            if (c.key)
                h.pressBack();
            else
                h.tap(Vec2(1, 1));
        }
        EXPECT_EQ(d->listenerCount(), 1u);
        EXPECT_EQ(log, c.key ? (Log{"key", "key", "key"}) : (Log{"began", "ended", "began", "ended", "began", "ended"}));
        log.clear();
        d->removeEventListener(listener);
        EXPECT_EQ(d->listenerCount(), 0u);
    }
}

TEST_F(CoreInput, InputIsDroppedWhileTheFrameLoopIsStopped) {
    Director& d = h.director();
    listen(add(scene_, 0), "n");
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [this](KeyCode, Event*) { log.push_back("key"); };
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene_);
    {
        SCOPED_TRACE("queued when the loop stops");
        // Queued input waits for the next frame. The loop stops before that frame comes, so these
        // four events are dropped and not delivered late after the restart.
        d.queueTouch(EventDispatcher::TouchPhase::Began, 0, Vec2(1, 1));
        d.queueTouch(EventDispatcher::TouchPhase::Ended, 0, Vec2(1, 1));
        d.queueKey(KeyCode::Back, true);
        d.queueKey(KeyCode::Back, false);
        d.stopAnimation();
        h.advanceFrames(3);
        d.startAnimation();
        h.advanceFrames(2);
        EXPECT_TRUE(log.empty());
    }
    {
        SCOPED_TRACE("arriving while stopped");
        d.stopAnimation();
        h.tap(Vec2(1, 1));
        h.pressBack();
        d.startAnimation();
        h.advanceFrames(2);
        EXPECT_TRUE(log.empty());
    }
    {
        SCOPED_TRACE("held across the stop, released while stopped");
        h.touchDown(Vec2(1, 1));
        d.stopAnimation();
        // The release is lost with the stop, so the open claim is closed with a cancel; without it
        // n would wait for an end that never comes.
        h.touchUp(Vec2(1, 1));
        d.startAnimation();
        h.advanceFrames(1);
        EXPECT_EQ(log, (Log{"n:began", "n:cancelled"}));
        log.clear();
    }
    // Input after the restart is delivered as ever.
    h.tap(Vec2(1, 1));
    h.pressBack();
    EXPECT_EQ(log, (Log{"n:began", "n:ended", "key"}));
}

TEST_F(CoreInput, BackKeyIsReleasedWithCodeSix) {
    auto* k = EventListenerKeyboard::create();
    std::vector<int> pressed, released;
    k->onKeyPressed = [&](KeyCode c, Event*) { pressed.push_back(int(c)); };
    k->onKeyReleased = [&](KeyCode c, Event*) { released.push_back(int(c)); };
    h.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene_);
    mark();
    h.pressBack();
    // Press and release go through in a single frame, each heard once. The number is checked as
    // well as the name, so renumbering the enum fails here.
    EXPECT_EQ(h.frame() - start_, 1u);  // one frame
    EXPECT_EQ(released, (std::vector<int>{6}));
    EXPECT_EQ(int(KeyCode::Back), 6);
    EXPECT_EQ(pressed, (std::vector<int>{6}));
}

// --- menus ------------------------------------------------------------------------

class CoreMenu : public CoreInput {
protected:
    // Two 100 x 50 items 20 apart, centred on the window's centre (320, 568):
    // left spans x 210..310, right 330..430, both y 543..593.
    void SetUp() override {
        // The base set-up comes first because scene_ is used below. under_ lies beneath the menu
        // and claims what the menu lets through, so its entries show that a touch passed.
        CoreInput::SetUp();
        left_ = MenuItemImage::create("item.png", "item_sel.png", [this](Ref*) { log.push_back("left"); });
        right_ = MenuItemImage::create("item.png", "item_sel.png", [this](Ref*) { log.push_back("right"); });
        menu_ = Menu::create(left_, right_);
        menu_->alignItemsHorizontallyWithPadding(20);
        under_ = add(scene_, 0);
        listen(under_, "under");
        scene_->addChild(menu_, 1);
    }
    MenuItemImage* left_ = nullptr;
    MenuItemImage* right_ = nullptr;
    Menu* menu_ = nullptr;
    Node* under_ = nullptr;
};

TEST_F(CoreMenu, ItemsAreCentredOnTheMenu) {
    EXPECT_EQ(menu_->getPosition(), Vec2(320, 568));
    // Two widths of 100 and a gap of 20 make 220, from -110 to 110, which puts the centres at -60
    // and 60. Upright, 50 + 10 + 50 is 110, so the centres are at 30 and -30, the first item on
    // top.
    EXPECT_FLOAT_EQ(left_->getPositionX(), -60);
    EXPECT_FLOAT_EQ(right_->getPositionX(), 60);
    menu_->alignItemsVerticallyWithPadding(10);
    EXPECT_FLOAT_EQ(left_->getPositionY(), 30);
    EXPECT_FLOAT_EQ(right_->getPositionY(), -30);
    EXPECT_FLOAT_EQ(left_->getPositionX(), 0);
}

TEST_F(CoreMenu, CallbackOnReleaseInsideTheSameItemOnly) {
    struct Case {
        const char* name;
        Vec2 down, up;
        Log expected;
    };
    // A press on an item belongs to the menu until the release, wherever that falls, so an empty
    // list means that neither an item fired nor under_ heard the touch. The item's lower left
    // corner counts as inside: (210, 543) hits left.
    const Case cases[] = {
        {"inside", Vec2(260, 568), Vec2(265, 570), {"left"}},
        {"right item", Vec2(380, 568), Vec2(380, 568), {"right"}},
        {"edge pixel", Vec2(210, 543), Vec2(210, 543), {"left"}},
        {"released outside", Vec2(260, 568), Vec2(260, 700), {}},
        {"released on the other item", Vec2(260, 568), Vec2(380, 568), {}},
        {"gap between items", Vec2(320, 568), Vec2(320, 568), {"under:began", "under:ended"}},
        {"pressed outside, released inside", Vec2(260, 700), Vec2(260, 568), {"under:began", "under:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        h.touchDown(c.down);
        EXPECT_EQ(log.size(), c.expected.empty() || c.expected[0] != "under:began" ? 0u : 1u)
            << "nothing fires on press";
        h.touchMove(c.up);
        h.touchUp(c.up);
        // Moves reach "under" only when it claimed.
        Log got;
        for (auto& e : log)
            if (e != "under:moved") got.push_back(e);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(CoreMenu, SelectedPictureWhileHeld) {
    h.touchDown(Vec2(260, 568));
    EXPECT_TRUE(left_->isSelected());
    EXPECT_EQ(left_->describePicture(), "item_sel.png");
    // The held item follows the finger: leaving it drops the selection and coming back restores
    // it, so the release at the end still fires.
    h.touchMove(Vec2(260, 800));
    EXPECT_FALSE(left_->isSelected());
    h.touchMove(Vec2(260, 570));
    EXPECT_TRUE(left_->isSelected());
    h.touchUp(Vec2(260, 570));
    EXPECT_FALSE(left_->isSelected());
    EXPECT_EQ(left_->describePicture(), "item.png");
    EXPECT_EQ(log, (Log{"left"}));
    // Pictures swapped later are used.
    EXPECT_TRUE(left_->setNormalImageFile("big.png"));
    EXPECT_EQ(left_->getContentSize(), Size(200, 100));
    EXPECT_FALSE(left_->setNormalImageFile("missing.png"));
    EXPECT_EQ(left_->describePicture(), "big.png");
}

TEST_F(CoreMenu, InvisibleByOpacityStillHits) {
    // Hits depend on position and visibility, not on opacity, for the item and for the menu above
    // it. Opacity goes back to 255 so that the second round tests the menu alone.
    for (Node* target : {static_cast<Node*>(left_), static_cast<Node*>(menu_)}) {
        log.clear();
        target->setOpacity(0);
        h.tap(Vec2(260, 568));
        EXPECT_EQ(log, (Log{"left"}));
        target->setOpacity(255);
    }
    // Hidden is another matter.
    log.clear();
    left_->setVisible(false);
    h.tap(Vec2(260, 568));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(CoreMenu, CallbackThatRemovesTheMenu) {
    bool fired = false;
    left_->setCallback([&](Ref* sender) {
        fired = sender == left_;
        // The menu goes out of the tree from inside the callback of one of its items, so the
        // menu's own touch handling still has to finish after this returns.
        menu_->removeFromParent();
    });
    const long before = scene_->getChildrenCount();
    h.tap(Vec2(260, 568));
    EXPECT_TRUE(fired);
    EXPECT_EQ(long(scene_->getChildrenCount()), before - 1);
    log.clear();
    h.tap(Vec2(260, 568));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(CoreMenu, CallbackThatRemovesTheMenusParent) {
    Node* holder = Node::create();
    menu_->retain();
    menu_->removeFromParent();
    holder->addChild(menu_);
    menu_->release();
    scene_->addChild(holder, 2);
    // One level further up: removing holder takes along the menu and the item whose callback is
    // running.
    left_->setCallback([holder](Ref*) { holder->removeFromParent(); });
    h.tap(Vec2(260, 568));
    log.clear();
    h.tap(Vec2(380, 568));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(CoreMenu, DisabledMenuOrItemLetsTouchesThrough) {
    // A disabled item is no target and the touch goes to under_, while the menu stays enabled.
    // right_ then serves to test the menu's own switch, because it was never disabled itself.
    left_->setEnabled(false);
    h.tap(Vec2(260, 568));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
    log.clear();
    menu_->setEnabled(false);
    h.tap(Vec2(380, 568));
    EXPECT_EQ(log, (Log{"under:began", "under:ended"}));
}

TEST_F(CoreMenu, MenuWithAnAnchorAndScaledItems) {
    menu_->setIgnoreAnchorPointForPosition(false);
    menu_->setAnchorPoint(Vec2(0, 0));
    menu_->setPosition(0, 0);
    // The menu's origin is still its lower-left corner: items sit around (0, 0).
    right_->setScale(2.0f);
    // The doubled item is 200 x 100 around (60, 0). At normal size it would end at x 110 and y 25,
    // so (150, 40) hits only if the scale counts.
    h.tap(Vec2(60 + 90, 0 + 40));  // inside the doubled right item (-40..160, -50..50)
    EXPECT_EQ(log, (Log{"right"}));
}

TEST_F(CoreInput, BeganAgainAfterALostReleaseCancelsTheOldClaim) {
    // top swallows but declines the second press, which is how under comes to hear it. The cancel
    // for the first press comes before the new began, so the id does not end up with two open
    // claims.
    auto* top = listen(add(scene_, 1), "top", {true, true});
    listen(add(scene_, 0), "under");
    bool first = true;
    top->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        bool claim = first;
        first = false;
        return claim;
    };
    h.touchDown(Vec2(1, 1));
    h.touchDown(Vec2(2, 2));  // the release of the first press never came
    h.touchUp(Vec2(2, 2));
    EXPECT_EQ(log, (Log{"top:began", "top:cancelled", "top:began", "under:began", "under:ended"}));
}

TEST_F(CoreMenu, LostReleaseDoesNotLeaveTheMenuStuck) {
    h.touchDown(Vec2(260, 568));
    // The second press has to let go of left_ and take right_, so that the release fires right_
    // alone and left_ does not stay selected.
    h.touchDown(Vec2(380, 568));  // same finger id, the release was lost
    h.touchUp(Vec2(380, 568));
    EXPECT_EQ(log, (Log{"right"}));
    EXPECT_FALSE(left_->isSelected());
}
