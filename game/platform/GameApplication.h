#pragma once
// The program's application object: fixes the design space at launch, runs
// the splash, and pauses and resumes with the app.

#include "engine/core/Application.h"

class GameApplication : private engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // The engine's life-cycle callbacks.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // Runs the launch (what the engine does once its renderer is up).
    bool launch() { return engine::Application::run(); }
};

// The native entry hook: logs its own name under "main" and creates the
// application object, which lives for the whole process.
GameApplication* lumbrava_native_init();
