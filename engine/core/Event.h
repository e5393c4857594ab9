#pragma once
// Touches and keys, delivered one by one to listeners in drawing order.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Touch : public Ref {
public:
    Touch(int id, Vec2 p) : id_(id), start_(p), prev_(p), cur_(p) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return cur_; }
    Vec2 getPreviousLocation() const { return prev_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return cur_ - prev_; }
    void moveTo(Vec2 p) { prev_ = cur_; cur_ = p; }

private:
    int id_;
    Vec2 start_, prev_, cur_;
};

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 15,
    Enter = 35,
    Space = 59,
    F11 = 57,
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }
    bool isRegistered() const { return registered_; }

protected:
    friend class EventDispatcher;
    Node* node_ = nullptr;     // scene-graph priority when set
    int fixedPriority_ = 0;    // used when no node
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    std::size_t slot_ = 0;  // place in the dispatcher's list, while listed
    bool listed_ = false;   // the dispatcher holds it (registered or not yet let go)
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::unordered_set<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Negative priorities come before scene-graph listeners, positive after.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    // While disabled (a transition runs) input is dropped.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    void dispatchKey(KeyCode code, bool pressed);
    // Cancels every touch that is down (its claimers hear a cancel).
    void cancelTouches();

    void clear();
    std::size_t listenerCount() const;

private:
    // Retained, in the order added; null where one was let go, until the
    // gaps are many (then the list closes up and slots are renumbered).
    std::vector<EventListener*> listeners_;
    // Registered listeners of each node, so that a node's are found at once.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    std::vector<EventListener*> unregistered_;  // let go once no dispatch runs
    std::size_t gaps_ = 0;
    std::vector<RefPtr<Touch>> touches_;
    bool enabled_ = true;
    int dispatching_ = 0;
    // Listeners in dispatch order: the top of the drawing first.
    std::vector<EventListener*> ordered() const;
    void enlist(EventListener* listener);
    void unregister(EventListener* listener);
    void compact();
};

}  // namespace engine
