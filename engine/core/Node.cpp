/*
 * Maintains a tree of retained nodes and passes transforms, colour, opacity and life-cycle events
 * down it. Transforms are composed on demand, while displayed opacity and colour are stored and
 * pushed to the children at each change. Child lists are appended to, marked dirty and sorted only
 * when read through getChildren. Walks that call hooks go over a copy of the list, because a hook
 * may add or remove nodes. Actions, schedules and listeners live in the Director's managers under
 * the node's address, so cleanup and the destructor both unregister them.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Shared by all parents and raised on every insertion or reorder, so no two children tie when
// sorted.
std::uint64_t g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;

// Only a hint to the processor: it asks for the first two 64-byte blocks of the node and changes
// no result.
inline void prefetchNode(const Node* n) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(n);
    __builtin_prefetch(reinterpret_cast<const char*>(n) + 64);
#else
    (void)n;
#endif
}
}  // namespace

namespace {
// Copies of child lists for walks that may change them; nested walks stack
// their copies one after another.
thread_local std::vector<Node*> g_walkBuffer;
}  // namespace

// Appends the list to the shared buffer and walks that slice. With three children at base 0, a
// nested walk over two uses places 3 and 4, then shrinks the buffer back to 3. The destructor of
// `unwind` does this even if `fn` throws, and the kept capacity spares later walks an allocation.
template <class Fn>
void Node::forEachChildAsItWas(const std::vector<Node*>& kids, Fn fn) const {
    if (kids.empty()) return;
    const std::size_t base = g_walkBuffer.size();
    const std::size_t count = kids.size();
    g_walkBuffer.insert(g_walkBuffer.end(), kids.begin(), kids.end());
    struct Unwind {
        std::size_t base;
        ~Unwind() { g_walkBuffer.resize(base); }
    } unwind{base};
    // By index: a nested walk may move the buffer.
    for (std::size_t i = 0; i < count; ++i) fn(g_walkBuffer[base + i]);
}

Node::Node() = default;

Node::~Node() {
    Director* d = Director::getInstance();
    d->getActionManager()->forgetTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* c : children_) {
        // A child that someone else still holds outlives this node, so its parent pointer must not
        // be left dangling.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

Node* Node::create() { return createWith(new Node(), &Node::init); }

bool Node::init() { return true; }

// --- transform -----------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // translate(position) * rotate * scale * translate(-anchorInPoints)
    float cr, sr;
    if (rotation_ == 0) {
        cr = 1;
        sr = -rotation_;  // the sine of a signed zero is that zero
    } else {
        // Sine and cosine are cached for the angle in trigOf_ and computed again only when the
        // rotation differs from it.
        if (rotation_ != trigOf_) {
            float rad = -rotation_ * kPi / 180.0f;  // clockwise degrees
            trigCos_ = std::cos(rad);
            trigSin_ = std::sin(rad);
            trigOf_ = rotation_;
        }
        cr = trigCos_;
        sr = trigSin_;
    }
    Affine t;
    t.a = cr * scaleX_;
    t.b = sr * scaleX_;
    t.c = -sr * scaleY_;
    t.d = cr * scaleY_;
    Vec2 anchorPts(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pos = position_;
    // Scale and rotation still pivot on the anchor point. The origin lands exactly on the position
    // only while the node is unscaled and unrotated.
    if (ignoreAnchor_) pos = pos + anchorPts;  // the origin sits on the position
    // Chosen so that the anchor point maps onto `pos`. Size 100 x 50, anchor (0.5, 0.5), scale 2
    // and position (10, 20) give a translation of (-90, -30), and the point (50, 25) then lands on
    // (10, 20).
    t.tx = pos.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = pos.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies first and the
    // root's last.
    for (Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    Affine t = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme one: a 100 x
    // 50 node turned by 90 degrees gets a 50 x 100 box. Children are not counted.
    Vec2 pts[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                   t.apply({contentSize_.width, contentSize_.height}), t.apply({0, contentSize_.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- opacity and colour --------------------------------------------------------------

void Node::setOpacity(std::uint8_t o) {
    opacity_ = o;
    std::uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as fully opaque.
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // 255 is neutral and the division rounds down: 128 under a parent at 128 gives 16384 / 255 =
    // 64. The product is taken in unsigned, as it does not fit in a byte.
    displayedOpacity_ = static_cast<std::uint8_t>(unsigned(opacity_) * unsigned(parentOpacity) / 255u);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool v) {
    cascadeOpacity_ = v;
    // Switching off passes 255, which returns the children to their own opacity at once.
    for (Node* c : children_) c->updateDisplayedOpacity(v ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    Color3B parentColor = colors::white;
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Channel by channel, as for opacity: 200 under 100 gives 78, and a white parent changes
    // nothing.
    displayedColor_.r = static_cast<std::uint8_t>(unsigned(color_.r) * p.r / 255u);
    displayedColor_.g = static_cast<std::uint8_t>(unsigned(color_.g) * p.g / 255u);
    displayedColor_.b = static_cast<std::uint8_t>(unsigned(color_.b) * p.b / 255u);
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool v) {
    cascadeColor_ = v;
    for (Node* c : children_) c->updateDisplayedColor(v ? displayedColor_ : colors::white);
}

// --- children ----------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

// The child is linked and given its displayed opacity and colour before its enter hooks run, so
// they see a complete tree. The reference taken here is given back by detachChild or by the
// parent's destructor.
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    assert(!child->parent_ && "child already has a parent");
    // Where asserts are compiled out, a child that already has a parent is left where it is.
    if (child->parent_) return;
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, z);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : colors::white);
    // Under a parent that is not running, the child enters later, with the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->localZ_ = z;
    child->orderOfArrival_ = ++g_arrival;
    children_.push_back(child);
    // Sorting waits for the next read, so a run of additions costs one sort.
    childrenDirty_ = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// The reference is to the live list: adding or removing children while iterating over it can
// invalidate the iteration.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the first in drawing order wins, that is the lowest z and then the
    // earliest arrival.
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, std::size_t(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Keep the child alive through its exit hooks.
    RefPtr<Node> keep(child);
    // The exit hooks run while the child is still linked, so they can reach its parent and scene.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the node's actions, schedules and listeners stay registered, and its next
    // onEnter resumes them.
    if (cleanup) child->cleanup();
    // The exit hooks may have changed the list.
    auto it = std::find(children_.begin(), children_.end(), child);
    (void)index;
    // A hook that removed the child has already released the list's reference; a second release
    // would take one belonging to somebody else.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Walks a copy because removeChild erases from children_. Children that a hook adds meanwhile
    // are not in the copy and stay.
    forEachChildAsItWas(children_, [this, cleanup](Node* c) { removeChild(c, cleanup); });
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node may no longer exist when the call
    // returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    if (child->localZ_ == z) return;  // an unchanged z keeps the order
    child->localZ_ = z;
    // A new arrival number puts the child after siblings that already have this z: A moved from z
    // 0 to z 1 is drawn over a B that was at 1.
    child->orderOfArrival_ = ++g_arrival;
    childrenDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- life cycle ---------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked: a child added by a hook is missing from the copy and is
    // entered by addChild, which looks at this flag.
    running_ = true;
    resume();
    forEachChildAsItWas(getChildren(), [this](Node* c) {
        RefPtr<Node> keep(c);
        // An earlier sibling's hook may have removed this child or moved it to another parent.
        if (c->parent_ == this) c->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChildAsItWas(getChildren(), [this](Node* c) {
        RefPtr<Node> keep(c);
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildAsItWas(getChildren(), [this](Node* c) {
        RefPtr<Node> keep(c);
        if (c->parent_ == this) c->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    pause();
    // Cleared before the walk, so a child added by an exit hook is not entered.
    running_ = false;
    forEachChildAsItWas(getChildren(), [this](Node* c) {
        RefPtr<Node> keep(c);
        if (c->parent_ == this) c->onExit();
    });
}

// Unlike pause, this discards the registrations for the whole subtree; resume cannot bring them
// back.
void Node::cleanup() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    forEachChildAsItWas(children_, [](Node* c) {
        RefPtr<Node> keep(c);
        c->cleanup();
    });
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- actions -------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and resume in onEnter sets it
    // going. Schedules follow the same rule.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// --- schedules ----------------------------------------------------------------------

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this, !running_); }

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

bool Node::isUpdateScheduled() const { return Director::getInstance()->getScheduler()->isUpdateScheduled(this); }

void Node::update(float) {}

void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
    // The interval is also passed as the delay before the first call.
    schedule(std::move(cb), interval, kRepeatForever, interval, key);
}

void Node::schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, std::move(cb), interval, repeat, delay,
                                                      !running_);
}

void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
    schedule(std::move(cb), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

// --- drawing ---------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
    // Skips the whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    Affine world = parentToWorld * nodeToParentTransform();
    // A reference to the live list with its count fixed below, so draw and the children's visits
    // must not add or remove children of this node.
    const auto& kids = getChildren();
    const std::size_t n = kids.size();
    // Children are scattered on the heap: ask for one a few ahead.
    auto visitChild = [&](std::size_t i) {
        if (i + 4 < n) prefetchNode(kids[i + 4]);
        kids[i]->visit(renderer, world);
    };
    std::size_t i = 0;
    // The list is sorted, so negative z values come first. Children at -1, 0 and 2 draw as -1,
    // this node, 0, 2: a child at z 0 covers its parent.
    for (; i < n && kids[i]->localZ_ < 0; ++i) visitChild(i);
    draw(renderer, world);
    for (; i < n; ++i) visitChild(i);
}

void Node::draw(Renderer&, const Affine&) {}

}  // namespace engine
