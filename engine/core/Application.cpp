/*
 * Keeps a file-local pointer to the last constructed Application and launches it, setting context
 * attributes before the launch callback.
 */
#include "engine/core/Application.h"

namespace engine {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

bool Application::run() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

}  // namespace engine
