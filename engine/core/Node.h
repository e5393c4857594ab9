#pragma once
// Scene-graph node: transform, children ordered by z, tag lookup, opacity and
// colour that can cascade, life-cycle hooks, actions and schedules.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;

inline constexpr int kInvalidTag = -1;

// Indexes kept in order; the first two live in place, as nearly every node
// has at most that many of each kind.
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;
    ~SlotList() { delete[] heap_; }
    std::size_t* begin() { return data(); }
    std::size_t* end() { return data() + size_; }
    const std::size_t* begin() const { return data(); }
    const std::size_t* end() const { return data() + size_; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::size_t front() const { return data()[0]; }
    void clear() { size_ = 0; }
    void push_back(std::size_t v) {
        if (size_ == capacity_) grow();
        data()[size_++] = v;
    }
    void erase(std::size_t* at) {
        std::size_t* e = end();
        for (std::size_t* p = at; p + 1 < e; ++p) *p = p[1];
        --size_;
    }

private:
    std::size_t* data() { return heap_ ? heap_ : inline_; }
    const std::size_t* data() const { return heap_ ? heap_ : inline_; }
    void grow() {
        auto* bigger = new std::size_t[capacity_ * 2];
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = data()[i];
        delete[] heap_;
        heap_ = bigger;
        capacity_ *= 2;
    }
    std::size_t inline_[2] = {};
    std::size_t* heap_ = nullptr;
    std::size_t size_ = 0, capacity_ = 2;
};
inline constexpr unsigned kRepeatForever = 0xffffffffu;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- transform -------------------------------------------------------
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    // Layers, scenes and menus sit with their origin on their position.
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }

    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Parent-relative transform (node space -> parent space).
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
    // Axis-aligned box of the content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- opacity and colour ----------------------------------------------
    virtual void setOpacity(std::uint8_t o);
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool v);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool v);
    // Called by the parent with its displayed opacity (when cascading).
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- identity ----------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // --- children ----------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // First match in child (drawing) order.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children sorted by z, equal z in insertion order.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Removes the first child with this tag; nothing when absent.
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Changes a child's z at run time; it goes after its new equals. The z
    // it already has changes nothing.
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // The scene this node is in (null when detached).
    Scene* getScene() const;

    // --- life cycle --------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, schedules and listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions -----------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Only top-level actions carry tags.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- schedules ---------------------------------------------------------
    // Per-frame update(dt), run in the updates phase.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);
    // Timer `key`: first call one interval (or `delay`) after scheduling;
    // then every interval; `repeat` extra calls (kRepeatForever: no end).
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses and resumes this node's actions, timers and listeners.
    void pause();
    void resume();

    // --- drawing -----------------------------------------------------------
    virtual void visit(Renderer& renderer, const Affine& parentToWorld);
    virtual void draw(Renderer& renderer, const Affine& nodeToWorld);

    // Test and tooling aid: which picture a node shows (sprites).
    virtual std::string describePicture() const { return {}; }
    virtual bool isFlippedForDump() const { return false; }

protected:
    Node();
    void sortChildrenIfNeeded() const;
    // Calls fn on each child in the list as it was when the walk began: a
    // hook may change the list. The copies share one growing buffer.
    template <class Fn>
    void forEachChildAsItWas(const std::vector<Node*>& kids, Fn fn) const;
    void insertChild(Node* child, int z);
    void detachChild(Node* child, std::size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_{0, 0};
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    // Cosine and sine of the last rotation other than 0 that was drawn.
    mutable float trigOf_ = 0, trigCos_ = 1, trigSin_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_{};
    Color3B displayedColor_{};
    bool cascadeColor_ = false;
    int tag_ = kInvalidTag;
    std::string name_;
    int localZ_ = 0;
    std::uint64_t orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained
    mutable bool childrenDirty_ = false;
    bool running_ = false;

private:
    friend class Scheduler;
    friend class ActionManager;
    // Kept by the scheduler and the action manager: where this node's
    // entries are in their lists (in start order), and the era of its pause
    // (paused while it equals theirs).
    SlotList timerSlots_;
    SlotList actionSlots_;
    std::size_t updateSlot_ = ~std::size_t(0);
    std::uint64_t timersPausedIn_ = 0;
    std::uint64_t actionsPausedIn_ = 0;
};

}  // namespace engine
