#pragma once
// The scene the application opens on. The application declares it here;
// the screens (scenes/SplashScene.cpp) define it, so the application
// includes nothing of them.

namespace engine {
class Scene;
}

namespace platform {

// The launch screen; null when it cannot be made.
engine::Scene* firstScene();

}  // namespace platform
