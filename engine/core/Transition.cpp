/*
 * Runs a timed change between two scenes by acting as a scene itself. The order is
 * initWithDuration(), begin(), then onEnter(), which starts the incoming scene and the per-frame
 * update. update() adds up time until the director takes over, while visit() draws one of the two
 * scenes under the overlay. finished_ lets only one ending happen, either the normal one or
 * abandon().
 */
#include "engine/core/Transition.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

bool TransitionScene::initWithDuration(float duration, Scene* in) {
    if (!in || !Scene::init()) return false;
    in_ = in;
    // A negative duration becomes 0, which ends the transition on its first update.
    duration_ = duration > 0 ? duration : 0;
    return true;
}

void TransitionScene::begin(Scene* out, bool cleanupOut) {
    out_ = out;
    cleanupOut_ = cleanupOut;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // A fade onto the scene already showing: it stays as it is.
    if (out_.get() == in_.get()) {
        scheduleUpdate();
        return;
    }
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();  // the new scene's actions and timers start with the fade
    scheduleUpdate();
}

void TransitionScene::onExit() { Scene::onExit(); }

void TransitionScene::cleanup() { Scene::cleanup(); }

void TransitionScene::abandon() {
    if (finished_) return;
    finished_ = true;
    // When both are the same scene, it is left only once, by the calls on in_ below.
    if (out_ && out_.get() != in_.get()) {
        out_->onExit();
        if (cleanupOut_) out_->cleanup();
    }
    in_->onExit();
    in_->cleanup();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ + 1e-6 >= duration_) {
        // Set before the hand-over, so an abandon() during that call returns at once.
        finished_ = true;
        Director::getInstance()->transitionFinished(this, in_.get(), out_.get(), cleanupOut_);
    }
}

void TransitionScene::visit(Renderer& renderer, const Affine& parentToWorld) {
    float progress = duration_ > 0 ? float(std::min(1.0, elapsed_ / duration_)) : 1.0f;
    // The scenes swap at the midpoint, where the overlay is fully opaque and hides the cut.
    if (progress < 0.5f) {
        if (out_) out_->visit(renderer, parentToWorld);
    } else {
        in_->visit(renderer, parentToWorld);
    }
    drawOverlay(renderer, progress);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->color_ = color;
    t->autorelease();
    return t;
}

// At progress 0.25, a is 0.5 and alpha is 127.5 + 0.5 = 128; at 0.5 it peaks at 255.
void TransitionFade::drawOverlay(Renderer& renderer, float progress) {
    // 0 -> 255 over the first half, 255 -> 0 over the second.
    float a = progress < 0.5f ? progress * 2.0f : (1.0f - progress) * 2.0f;
    auto alpha = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    Size s = Director::getInstance()->getWinSize();
    Quad q;
    q.corners[0] = Vec2(0, 0);
    q.corners[1] = Vec2(s.width, 0);
    q.corners[2] = Vec2(s.width, s.height);
    q.corners[3] = Vec2(0, s.height);
    renderer.drawSolid(q, Color4B{color_.r, color_.g, color_.b, alpha});
}

}  // namespace engine
