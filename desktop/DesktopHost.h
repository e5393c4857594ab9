#pragma once
// The desktop's answers to the game's host methods. There are no ads and no
// host question on the desktop: ad calls are logged, a reward is granted and
// the end-of-room ad closes at once, and a quit request (the back key on the
// title, the stage select or in a room) is answered "quit" before the next
// frame, as the ads are, so the game's own quit dialog is the only question.
// Until then a script may answer it itself (host quit, host stay), as a host
// that asks the player would.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/host/InProcessHostBridge.h"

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

    explicit DesktopHost(Answers answers) : answers_(std::move(answers)) {}

    // Registers every host method in `bridge`; the callables refer to this
    // object, which must outlive the bridge's use.
    void registerMethods(engine::InProcessHostBridge& bridge);

    // The screen of the quit request made since the last frame, if any.
    std::optional<int> pendingQuit() const;
    // Answers that request; false when none is pending.
    bool answerQuit(bool quit);
    // Before every frame: the desktop's own answer, "quit", to a request
    // nothing has answered.
    void beforeFrame();

private:
    void requestQuit(std::int32_t screen);
    bool answer(bool quit, const char* who);

    Answers answers_;
    mutable std::mutex mutex_;
    std::optional<int> pending_;
};

}  // namespace desktop
