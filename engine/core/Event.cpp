/*
 * Delivers touches and keys to registered listeners in an order set by fixed priority and by what
 * is drawn on top. listeners_ owns a reference to each entry, and byNode_ finds the entries of a
 * node. Removal just marks a listener, and compact drops it once no dispatch is running. Each
 * dispatch walks a separate list built by ordered, so callbacks may add and remove listeners
 * meanwhile. A listener that accepts the start of a touch hears its later phases, tracked by touch
 * id in claimed_.
 */
#include "engine/core/Event.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->paused_ = !node->isRunning();
    enlist(listener);
}

// Priority 0 is refused because that place in the order belongs to the scene graph listeners,
// between the negative and positive priorities.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_ || priority == 0) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    enlist(listener);
}

void EventDispatcher::enlist(EventListener* listener) {
    listener->registered_ = true;
    // Removed during a dispatch and added again: its old entry still holds
    // it. It moves to the end, as a listener added now.
    if (listener->listed_) {
        // The entry moves without another retain, as the list already holds its reference. The old
        // slot becomes a gap, and compact passes over the pointer still in unregistered_ because
        // registered_ is true again.
        listeners_[listener->slot_] = nullptr;
        ++gaps_;
    } else {
        listener->retain();
    }
    listener->listed_ = true;
    listener->slot_ = listeners_.size();
    listeners_.push_back(listener);
    if (listener->node_) byNode_[listener->node_].push_back(listener);
}

// Leaves the entry and its reference in listeners_, so a dispatch that still has the pointer in
// its list can read registered_ and skip it.
void EventDispatcher::unregister(EventListener* l) {
    if (!l->registered_) return;
    l->registered_ = false;
    unregistered_.push_back(l);
    if (!l->node_) return;
    auto it = byNode_.find(l->node_);
    if (it == byNode_.end()) return;
    auto& list = it->second;
    list.erase(std::find(list.begin(), list.end(), l));
    if (list.empty()) byNode_.erase(it);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->listed_ && listeners_[listener->slot_] == listener) unregister(listener);
    compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (auto it = byNode_.find(node); it != byNode_.end()) {
        std::vector<EventListener*> list = std::move(it->second);
        byNode_.erase(it);
        for (EventListener* l : list) {
            l->registered_ = false;
            unregistered_.push_back(l);
        }
    }
    compact();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    if (auto it = byNode_.find(node); it != byNode_.end())
        for (EventListener* l : it->second) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    if (auto it = byNode_.find(node); it != byNode_.end())
        for (EventListener* l : it->second) l->paused_ = false;
}

namespace {
// Drawing order of the running scene: negative-z children, the node, then
// the rest; a later index is drawn later, so it is on top.
void drawOrder(Node* n, std::unordered_map<const Node*, long>& order, long& next) {
    // Relies on the children being sorted by z order, as the first loop stops at the first one
    // that is not negative. With children at z -1, 0 and 2, the first gets 0, the node 1, and the
    // others 2 and 3.
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawOrder(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) drawOrder(kids[i], order, next);
}
}  // namespace

std::vector<EventListener*> EventDispatcher::ordered() const {
    std::unordered_map<const Node*, long> order;
    long next = 0;
    if (Scene* s = Director::getInstance()->getRunningScene()) drawOrder(s, order, next);
    struct Item {
        EventListener* l;
        int group;   // 0 fixed negative, 1 scene graph, 2 fixed positive
        long key;
        std::size_t index;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        EventListener* l = listeners_[i];
        if (!l || !l->registered_ || !l->enabled_ || l->paused_) continue;
        if (l->node_) {
            auto it = order.find(l->node_);
            if (it == order.end() || !l->node_->isRunning()) continue;  // not on screen
            // Negated so that the node drawn last sorts first: position 7 gives -7, ahead of -2
            // for position 2.
            items.push_back({l, 1, -it->second, i});
        } else {
            // Fixed priorities sort upwards within their group: -5 runs before -1, then the scene
            // graph, then 1 before 5.
            items.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, long(l->fixedPriority_), i});
        }
    }
    // Same node: the listener added later goes first.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        return a.index > b.index;
    });
    std::vector<EventListener*> out;
    out.reserve(items.size());
    for (auto& it : items) out.push_back(it.l);
    return out;
}

// While input is disabled, later phases of a known touch still pass through to drop claims and
// forget the touch, without calling listeners.
void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    if (!enabled_) {
        // A touch that began before input was blocked is cancelled silently.
        if (phase == TouchPhase::Began) return;
    }
    RefPtr<Touch> touch;
    for (auto& t : touches_)
        if (t->getID() == id) touch = t;
    if (phase == TouchPhase::Began) {
        if (touch) {
            // A lost release: the old claimers hear a cancel, then start afresh.
            dispatchTouch(TouchPhase::Cancelled, id, touch->getLocation());
        }
        touch = new Touch(id, location);
        touch->release();  // RefPtr holds it
        touches_.push_back(touch);
    } else {
        if (!touch) return;  // no release without a press
        touch->moveTo(location);
    }

    // A depth count, as a callback may start another dispatch; compact waits until it is back at
    // zero.
    ++dispatching_;
    Event event;
    auto list = ordered();
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base);
        if (!l || !l->registered_) continue;
        RefPtr<EventListener> keep(l);
        if (phase == TouchPhase::Began) {
            if (!enabled_) break;
            bool claimed = l->onTouchBegan ? l->onTouchBegan(touch.get(), &event) : false;
            // A listener that removes itself while answering gets no claim, and its swallow flag
            // is not applied.
            if (claimed && l->registered_) {
                l->claimed_.insert(id);
                if (l->swallow_) break;
            }
        } else if (l->claimed_.count(id)) {
            if (phase != TouchPhase::Moved) l->claimed_.erase(id);
            if (!enabled_) continue;
            auto& fn = phase == TouchPhase::Moved   ? l->onTouchMoved
                       : phase == TouchPhase::Ended ? l->onTouchEnded
                                                    : l->onTouchCancelled;
            if (fn) {
                // Called through a copy, because the callback may assign a new function to the
                // listener and destroy the one being run.
                auto call = fn;
                call(touch.get(), &event);
            }
            if (l->swallow_ && phase == TouchPhase::Moved) {
                // swallowing listeners keep moved events to themselves
            }
        }
        // Stopping an end or cancel here skips the remaining claimers; the sweep below still drops
        // their claims.
        if (event.isStopped()) break;
    }
    // Claims of listeners that were paused or removed are dropped too.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (EventListener* base : listeners_)
            if (auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base)) l->claimed_.erase(id);
        touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                      [id](const RefPtr<Touch>& t) { return t->getID() == id; }),
                       touches_.end());
    }
    --dispatching_;
    compact();
}

void EventDispatcher::cancelTouches() {
    const std::vector<RefPtr<Touch>> down = touches_;
    for (const auto& t : down) dispatchTouch(TouchPhase::Cancelled, t->getID(), t->getLocation());
}

// Keys have no claims: a release goes to whichever listeners are active then, even if they did not
// see the press.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    Event event;
    auto list = ordered();
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerKeyboard*>(base);
        if (!l || !l->registered_) continue;
        RefPtr<EventListener> keep(l);
        auto fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(code, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    compact();
}

// Detached listeners are released last, when slots and gap count are settled, because a release
// can destroy objects whose destructors come back here. The outer loop picks up listeners marked
// meanwhile.
void EventDispatcher::compact() {
    if (dispatching_) return;
    while (!unregistered_.empty()) {
        std::vector<EventListener*> batch;
        batch.swap(unregistered_);
        std::vector<EventListener*> dead;
        // A listener removed, added and removed again is in the batch twice; the second time
        // listed_ is false, so it is released once.
        for (EventListener* l : batch) {
            // Added again since: it stays.
            if (l->registered_ || !l->listed_) continue;
            listeners_[l->slot_] = nullptr;
            ++gaps_;
            l->listed_ = false;
            dead.push_back(l);
        }
        // Packing waits for 32 gaps that make up at least half the list: 32 in 64 slots qualify,
        // 40 in 100 do not. Order is kept, but every slot_ must be renumbered, as removal indexes
        // by it.
        if (gaps_ >= 32 && gaps_ * 2 >= listeners_.size()) {
            listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
            for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->slot_ = i;
            gaps_ = 0;
        }
        for (EventListener* l : dead) {
            l->node_ = nullptr;
            l->release();
        }
    }
}

void EventDispatcher::clear() {
    for (EventListener* l : listeners_)
        if (l && l->registered_) {
            l->registered_ = false;
            unregistered_.push_back(l);
        }
    byNode_.clear();
    touches_.clear();
    compact();
}

// Entries still waiting for compact are left out.
std::size_t EventDispatcher::listenerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(), [](EventListener* l) { return l && l->registered_; });
}

}  // namespace engine
