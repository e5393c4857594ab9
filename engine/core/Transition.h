#pragma once
// Fade transitions: the outgoing scene fades to a colour, then the incoming
// one fades in from it. Both scenes run meanwhile; input is blocked.

#include "engine/core/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // The director hands over the scene being left when the transition starts.
    void begin(Scene* out, bool cleanupOut);
    // A scene change during the fade abandons it: both scenes are left.
    void abandon();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentToWorld) override;

protected:
    bool initWithDuration(float duration, Scene* in);
    virtual void drawOverlay(Renderer& renderer, float progress) = 0;
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_ = 0;
    double elapsed_ = 0;
    bool cleanupOut_ = true;
    bool finished_ = false;
};

class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = colors::black);

protected:
    void drawOverlay(Renderer& renderer, float progress) override;

private:
    Color3B color_;
};

}  // namespace engine
