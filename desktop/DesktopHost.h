#pragma once
// The desktop's answers to the game's host methods. There are no ads on the
// desktop: ad calls are logged, a reward is granted on a later frame and the
// end-of-room ad closes at once. A quit request opens a Yes/No box in a
// window; headless, it waits for the script's answer, or is answered "stay"
// when no script runs.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/host/InProcessHostBridge.h"

struct SDL_Window;

namespace desktop {

class DesktopHost {
public:
    // Where the answers go (the game's posted host callbacks in the program).
    struct Answers {
        std::function<void(int)> addReward;
        std::function<void()> intoStage;
        std::function<void(int)> endGame;
        std::function<void(int)> endGameCannel;
    };
    enum class QuitMode { Dialog, Script, Stay };

    DesktopHost(Answers answers, QuitMode mode, SDL_Window* window = nullptr)
        : answers_(std::move(answers)), mode_(mode), window_(window) {}

    // Registers every host method in `bridge`; the callables refer to this
    // object, which must outlive the bridge's use.
    void registerMethods(engine::InProcessHostBridge& bridge);

    // The screen of the quit request waiting for an answer, if any.
    std::optional<int> pendingQuit() const;
    // Answers the pending quit request; false when none is pending.
    bool answerQuit(bool quit);

private:
    void requestQuit(std::int32_t screen);

    Answers answers_;
    QuitMode mode_;
    SDL_Window* window_;
    mutable std::mutex mutex_;
    std::optional<int> pending_;
};

}  // namespace desktop
