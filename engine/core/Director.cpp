/*
 * Holds the scene stack and runs frames over the scheduler, actions, input and drawing. Scene
 * calls edit the stack at once but just record their target in next_; mainLoop applies it through
 * setNextScene, so the hooks run at the start of a frame and not inside the caller. Until then
 * runningRef_ keeps the shown scene alive. A fade sits in the stack as a scene of its own until
 * transitionFinished swaps in the scene it leads to. Input and posted work are queued likewise and
 * delivered by processInput.
 */
#include "engine/core/Director.h"

#include <mutex>

#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/render/Renderer.h"
#include "engine/services/FrameSource.h"
#include "engine/services/Memory.h"
#include "engine/services/Texture.h"

namespace engine {

struct Director::Posted {
    std::mutex mutex;
    std::vector<std::function<void()>> fns;
    std::vector<std::function<void()>> spare;  // the last frame's, kept for its room
};

GLView* GLView::create(const std::string& name) {
    auto* v = new GLView();
    v->name_ = name;
    v->autorelease();
    return v;
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = Size(w, h);
    policy_ = policy;
}

Director* Director::getInstance() {
    // Never destroyed: nodes reach it from their destructors at exit.
    static Director* d = new Director();
    return d;
}

// The frame source calls getInstance when asked, not here: during construction that call would
// re-enter the static still being initialised.
Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()),
      posted_(std::make_unique<Posted>()) {
    // Audio and host-call logs carry the frame count (unless a test set its own).
    if (!frameSource()) setFrameSource([] { return Director::getInstance()->getTotalFrames(); });
}

Size Director::getWinSize() const {
    // Exact fit: the window is always the design size.
    return view_ ? view_->getDesignResolutionSize() : Size(640, 1136);
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(running_) != nullptr; }

// With a scene already stacked this is a replace, and replaceScene on an empty stack comes back
// here; the opposite tests keep the two from calling each other endlessly.
void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    next_ = scene;
    cleanupOld_ = true;
    logEvent("runWithScene");
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    stack_.back() = scene;
    next_ = scene;
    cleanupOld_ = true;
    logEvent(dynamic_cast<TransitionScene*>(scene) ? "replaceScene (transition)" : "replaceScene");
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    stack_.emplace_back(scene);
    next_ = scene;
    // The covered scene stays on the stack and is entered again on the pop, so it must exit
    // without cleanup.
    cleanupOld_ = false;
    logEvent("pushScene");
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    next_ = stack_.back();
    cleanupOld_ = true;
    logEvent("popScene");
}

// The fade takes the slot of the scene below: a stack of menu and game becomes the fade alone, and
// transitionFinished puts the menu back in that slot. With fewer than two scenes there is nothing
// to fade to, so it is a plain pop.
void Director::popSceneWithTransition(float duration, const Color3B& color) {
    if (stack_.size() < 2) {
        popScene();
        return;
    }
    stack_.pop_back();
    Scene* under = stack_.back().get();
    TransitionFade* t = TransitionFade::create(duration, under, color);
    stack_.back() = t;
    next_ = t;
    cleanupOld_ = true;
    logEvent("popScene (transition)");
}

// An unfinished fade is abandoned, exited and cleaned up whatever cleanupOld_ says. A plain scene
// gets its exit hooks here if another plain scene follows; before a fade it is handed to begin
// instead, and transitionFinished exits it when the fade is over.
void Director::setNextScene() {
    RefPtr<Scene> old = runningRef_;
    RefPtr<Scene> nxt = next_;
    // Cleared before the hooks run, so a scene change asked for inside one is kept for the next
    // frame.
    next_.reset();
    // Back to the scene that is running (a push and a pop in one frame, or a
    // replace by itself): it simply goes on.
    if (nxt.get() == old.get()) return;
    auto* newT = dynamic_cast<TransitionScene*>(nxt.get());
    auto* oldT = dynamic_cast<TransitionScene*>(old.get());
    if (old) {
        if (oldT && !oldT->isFinished()) {
            oldT->abandon();
            old->onExit();
            old->cleanup();
        } else if (!newT) {
            old->onExitTransitionDidStart();
            old->onExit();
            if (cleanupOld_) old->cleanup();
        }
    }
    runningRef_ = nxt;
    running_ = nxt.get();
    if (newT) {
        newT->begin(oldT ? nullptr : old.get(), cleanupOld_);
        dispatcher_->setEnabled(false);
    } else {
        dispatcher_->setEnabled(true);
    }
    running_->onEnter();
    if (!newT) running_->onEnterTransitionDidFinish();
}

// The stack slot and runningRef_, both replaced below, may hold the last references to the fade
// that is making this call; the local references keep all three scenes alive until the hooks are
// done.
void Director::transitionFinished(TransitionScene* t, Scene* in, Scene* out, bool cleanupOut) {
    RefPtr<Scene> keepT(t);
    RefPtr<Scene> keepIn(in);
    RefPtr<Scene> keepOut(out);
    for (auto& s : stack_)
        if (s.get() == t) s = in;
    if (running_ == t) {
        runningRef_ = in;
        running_ = in;
    }
    // A fade onto the scene that was already showing leaves it entered.
    const bool same = out == in;
    if (out && !same) {
        out->onExit();
        if (cleanupOut) out->cleanup();
    }
    t->onExit();
    t->cleanup();
    dispatcher_->setEnabled(true);
    if (!same) in->onEnterTransitionDidFinish();
    logEvent("transition finished");
}

void Director::purgeCachedData() { TextureCache::instance().removeAll(); }

void Director::stopAnimation() {
    animating_ = false;
    input_.clear();
    cancelTouches_ = true;
}

void Director::queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    if (!animating_) return;
    input_.push_back(InputEvent{InputEvent::Kind::Touch, phase, id, location, KeyCode::None, false});
}

void Director::queueKey(KeyCode code, bool pressed) {
    if (!animating_) return;
    input_.push_back(InputEvent{InputEvent::Kind::Key, EventDispatcher::TouchPhase::Began, 0, Vec2(), code, pressed});
}

void Director::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(posted_->mutex);
    posted_->fns.push_back(std::move(fn));
}

void Director::processInput() {
    // The two lists trade places, so neither gives its room back each frame.
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(posted_->mutex);
        if (!posted_->fns.empty()) {
            fns.swap(posted_->spare);
            fns.swap(posted_->fns);
        }
    }
    // Run without the lock, so a posted function may itself call post; what it adds waits for the
    // next frame.
    for (auto& fn : fns) fn();
    if (fns.capacity()) {
        // Cleared before locking, because destroying a function's captures may run code that posts
        // again and would lock the mutex twice.
        fns.clear();
        std::lock_guard<std::mutex> lock(posted_->mutex);
        if (fns.capacity() > posted_->spare.capacity()) posted_->spare.swap(fns);
    }
    if (cancelTouches_) {
        cancelTouches_ = false;
        dispatcher_->cancelTouches();
    }
    if (input_.empty()) return;
    // The batch is taken out first, so input queued by a listener waits for the next frame instead
    // of growing the vector being walked.
    std::vector<InputEvent> events;
    events.swap(spareInput_);
    events.swap(input_);
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Touch)
            dispatcher_->dispatchTouch(e.phase, e.id, e.location);
        else
            dispatcher_->dispatchKey(e.key, e.pressed);
    }
    events.clear();
    if (events.capacity() > spareInput_.capacity()) spareInput_.swap(events);
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    lastDt_ = dt;
    // Kept to compare addresses at the end; the scene may be destroyed by then, so it must not be
    // dereferenced.
    const Scene* shown = running_;
    if (next_) setNextScene();
    // From here to the actions, new timers and actions count from the next frame.
    scheduler_->openFrame();
    actions_->openFrame();
    processInput();
    scheduler_->tickTimers(dt);
    scheduler_->tickUpdates(dt);
    actions_->update(dt);
    scheduler_->closeFrame();
    actions_->closeFrame();
    if (renderer_) drawScene(*renderer_);
    ++totalFrames_;
    AutoreleasePool::instance().drain();
    TextureCache::instance().dropReleased();
    // A scene change lets go of a whole screen's pictures at once.
    if (running_ != shown) returnFreedMemory();
}

void Director::drawScene(Renderer& renderer) {
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    if (running_) running_->visit(renderer, Affine::identity());
    renderer.endFrame();
}

void Director::logEvent(const std::string& text) {
    eventLog_.push_back("[" + std::to_string(totalFrames_) + "] " + text);
}

void Director::reset() {
    next_.reset();
    if (running_) {
        RefPtr<Scene> keep(running_);
        if (auto* t = dynamic_cast<TransitionScene*>(running_); t && !t->isFinished()) t->abandon();
        running_->onExit();
        running_->cleanup();
    }
    for (auto& s : stack_)
        if (s.get() != running_) s->cleanup();
    stack_.clear();
    runningRef_.reset();
    running_ = nullptr;
    // Destroying objects can put others into the pool, so it is drained until empty, with eight
    // rounds as the limit.
    for (int i = 0; i < 8 && AutoreleasePool::instance().size(); ++i) AutoreleasePool::instance().drain();
    actions_->clear();
    scheduler_->clear();
    dispatcher_->clear();
    dispatcher_->setEnabled(true);
    input_.clear();
    {
        std::lock_guard<std::mutex> lock(posted_->mutex);
        posted_->fns.clear();
    }
    TextureCache::instance().removeAll();
    AutoreleasePool::instance().drain();
    totalFrames_ = 0;
    animating_ = true;
    cancelTouches_ = false;
    ended_ = false;
    cleanupOld_ = true;
    eventLog_.clear();
}

}  // namespace engine
