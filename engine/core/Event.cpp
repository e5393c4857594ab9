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
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        listeners_.erase(it);
    } else {
        listener->retain();
    }
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (EventListener* l : listeners_)
        if (l == listener) l->registered_ = false;
    compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->registered_ = false;
    compact();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

namespace {
// Drawing order of the running scene: negative-z children, the node, then
// the rest; a later index is drawn later, so it is on top.
void drawOrder(Node* n, std::unordered_map<const Node*, long>& order, long& next) {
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
        if (!l->registered_ || !l->enabled_ || l->paused_) continue;
        if (l->node_) {
            auto it = order.find(l->node_);
            if (it == order.end() || !l->node_->isRunning()) continue;  // not on screen
            items.push_back({l, 1, -it->second, i});
        } else {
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
                auto call = fn;
                call(touch.get(), &event);
            }
            if (l->swallow_ && phase == TouchPhase::Moved) {
                // swallowing listeners keep moved events to themselves
            }
        }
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

void EventDispatcher::compact() {
    if (dispatching_) return;
    std::vector<EventListener*> dead;
    auto it = std::remove_if(listeners_.begin(), listeners_.end(), [&dead](EventListener* l) {
        if (!l->registered_) dead.push_back(l);
        return !l->registered_;
    });
    listeners_.erase(it, listeners_.end());
    for (EventListener* l : dead) {
        l->node_ = nullptr;
        l->release();
    }
}

void EventDispatcher::clear() {
    for (EventListener* l : listeners_) l->registered_ = false;
    touches_.clear();
    compact();
}

std::size_t EventDispatcher::listenerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(), [](EventListener* l) { return l->registered_; });
}

}  // namespace engine
