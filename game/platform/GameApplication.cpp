/*
 * Connects the application's life cycle to the director and the audio engine. Launch makes sure
 * there is a view, fixes its design size and only then runs the first scene; going to the
 * background stops animation, music and effects, and returning resumes them in the same order.
 */
#include "platform/GameApplication.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/services/Log.h"
#include "platform/FirstScene.h"

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() { engine::AudioEngine::end(); }

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view that is already set is kept, but the design size is applied to it as well.
    if (!view) {
        view = engine::GLView::create("lumbrava");
        director->setOpenGLView(view);
    }
    view->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::ExactFit);
    director->runWithScene(platform::firstScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::get().pauseBackgroundMusic();
    engine::AudioEngine::get().pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::get().resumeBackgroundMusic();
    engine::AudioEngine::get().resumeAllEffects();
}

void GameApplication::initGLContextAttrs() {}

GameApplication* lumbrava_native_init() {
    engine::logWrite(engine::LogPriority::Debug, "main", "lumbrava_native_init");
    return new GameApplication();
}
