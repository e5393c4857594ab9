#pragma once
// The program's one application object: its constructor registers it, and
// the host (desktop main, test) drives its three life-cycle callbacks.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the rendering context is made.
    virtual void initGLContextAttrs() {}

    // Runs the launch callback; false when it fails.
    bool run();
};

}  // namespace engine
