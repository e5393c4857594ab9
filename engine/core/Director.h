#pragma once
// The director: one design space of 640 x 1136 points (exact fit, origin
// bottom-left, y up), the scene stack, and the frame loop.
//
// Order of work in one frame (mainLoop), fixed:
//   1. a pending scene change takes effect (exit/enter hooks);
//   2. queued input is delivered (touches, then keys, in arrival order;
//      dropped while a transition runs);
//   3. timers (schedule / scheduleOnce), in the order they were made;
//   4. per-frame updates (scheduleUpdate), in the order they were made;
//   5. actions, in the order they were started;
//   6. drawing (when a renderer is set), then the frame count goes up;
//   7. deferred release (the autorelease pool is drained), then the texture
//      cache lets go of pictures no scene shows any more.
// The frame is under way from step 2 to step 5. A timer or action made then
// (in input delivery, a timer, a per-frame update or an action step alike)
// is first counted on the next frame: a step of t seconds made during frame
// F fires or ends on frame F + round(t * 60), and one of no time (a 0 s
// timer, an instant action) on F + 1. Work made between frames (set-up code,
// tests) or by a scene change in step 1 is counted from this frame on, that
// is from the frame before: made before frame F, it lands on
// F - 1 + round(t * 60). Scheduling a key a node already has replaces that
// timer and restarts its count from then.
// While the loop is stopped (stopAnimation) a frame does nothing at all and
// input is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

// The view the director draws into; only its design size matters here.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    const std::string& getViewName() const { return name_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    void setFrameSize(float w, float h) { frame_ = Size(w, h); }
    Size getFrameSize() const { return frame_; }

private:
    std::string name_;
    Size design_{640, 1136};
    Size frame_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

class Director {
public:
    static Director* getInstance();
    static constexpr float kFrameDt = 1.0f / 60.0f;

    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view) { view_ = view; }
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }

    // --- scenes ------------------------------------------------------------
    // A change that lands on the running scene again (a push and a pop in
    // one frame, a replace by itself, a fade onto itself) leaves it running
    // as it is: no exit, no enter, its timers, actions and listeners go on.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Pops with a fade through `color` of `duration` seconds.
    void popSceneWithTransition(float duration, const Color3B& color = colors::black);
    Scene* getRunningScene() const { return running_; }
    bool isInTransition() const;
    std::size_t sceneStackSize() const { return stack_.size(); }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    void purgeCachedData();

    // --- frame loop --------------------------------------------------------
    void mainLoop(float dt = kFrameDt);
    // Stopping drops the input still queued, and input that comes while
    // stopped is dropped as well: nothing from before a pause acts after it.
    // Touches held when the loop stopped are cancelled in the first frame
    // after the restart.
    void stopAnimation();
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Frames drawn since launch.
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    float getAnimationInterval() const { return kFrameDt; }
    float getDeltaTime() const { return lastDt_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void drawScene(Renderer& renderer);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    // --- input (delivered at the next frame) ---------------------------------
    void queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);
    void queueKey(KeyCode code, bool pressed);
    // Work to run on the engine's thread at the start of the next frame's
    // input phase; safe to call from any thread.
    void post(std::function<void()> fn);

    // --- diagnostics --------------------------------------------------------
    void logEvent(const std::string& text);
    const std::vector<std::string>& eventLog() const { return eventLog_; }
    void clearEventLog() { eventLog_.clear(); }

    // Tears every scene, action, timer, listener and picture down (tests and
    // program exit); the frame count restarts at 0.
    void reset();

    // Called by a transition when its fade has run out.
    void transitionFinished(TransitionScene* transition, Scene* in, Scene* out, bool cleanupOut);

private:
    Director();
    void setNextScene();
    void processInput();

    RefPtr<GLView> view_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> runningRef_;
    Scene* running_ = nullptr;
    RefPtr<Scene> next_;
    bool cleanupOld_ = true;
    bool animating_ = true;
    bool cancelTouches_ = false;
    bool ended_ = false;
    std::uint64_t totalFrames_ = 0;
    float lastDt_ = kFrameDt;
    Renderer* renderer_ = nullptr;

    struct InputEvent {
        enum class Kind { Touch, Key } kind;
        EventDispatcher::TouchPhase phase;
        int id;
        Vec2 location;
        KeyCode key;
        bool pressed;
    };
    std::vector<InputEvent> input_;
    std::vector<InputEvent> spareInput_;  // the last frame's, kept for its room
    struct Posted;
    std::unique_ptr<Posted> posted_;
    std::vector<std::string> eventLog_;
};

}  // namespace engine
