/*
 * Answers the game's host calls on the desktop by logging them and passing results to the
 * callbacks in `answers_`, each of which may be unset. Ad calls are answered within the call
 * itself, while a quit request is parked in `pending_` under the mutex. It stays there until a
 * script's answerQuit or the next beforeFrame takes it, whichever comes first.
 */
#include "desktop/DesktopHost.h"

#include "engine/services/Log.h"

namespace desktop {

namespace {
const char* kTag = "host";
}

void DesktopHost::registerMethods(engine::InProcessHostBridge& bridge) {
    for (const char* name : {"hideAd", "showAd", "showAdRect", "hideAdRect", "displayEndFullVideoAd",
                             "displayInterstitial"}) {
        // Each callable captures its own copy of the name, since it runs long after this loop has
        // ended.
        std::string n = name;
        bridge.registerVoid(n, "()V", [n] { ENGINE_LOGI(kTag, "%s: no ads on the desktop", n.c_str()); });
    }
    bridge.registerInt("getInstAdCont", "()I", [] { return 0; });
    bridge.registerVoidInt("displayRewardAd", "(I)V", [this](std::int32_t n) {
        ENGINE_LOGI(kTag, "displayRewardAd(%d): no ads on the desktop, reward granted", int(n));
        if (answers_.addReward) answers_.addReward(n);
    });
    bridge.registerVoid("displayEndNativeAd", "()V", [this] {
        ENGINE_LOGI(kTag, "displayEndNativeAd: no ads on the desktop, closed at once");
        if (answers_.intoStage) answers_.intoStage();
    });
    bridge.registerVoidInt("endGame", "(I)V", [this](std::int32_t screen) { requestQuit(screen); });
}

void DesktopHost::requestQuit(std::int32_t screen) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_) ENGINE_LOGW(kTag, "endGame(%d): replaces the unanswered request of screen %d", int(screen), *pending_);
    else ENGINE_LOGI(kTag, "endGame(%d): asked", int(screen));
    // There is one slot, so of two requests made before an answer only the later screen gets one.
    pending_ = screen;
}

std::optional<int> DesktopHost::pendingQuit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

bool DesktopHost::answerQuit(bool quit) { return answer(quit, "the script answers"); }

void DesktopHost::beforeFrame() { answer(true, "answered"); }

bool DesktopHost::answer(bool quit, const char* who) {
    std::optional<int> screen;
    {
        // Swapping with an empty optional takes the request and clears it in one locked step, so
        // no request is answered twice. The lock ends with this block, before the callbacks run,
        // because a callback that asked to quit again would otherwise deadlock on this
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        screen.swap(pending_);
    }
    if (!screen) return false;
    ENGINE_LOGI(kTag, "endGame(%d): %s %s", *screen, who, quit ? "quit" : "stay");
    if (quit) {
        if (answers_.endGame) answers_.endGame(*screen);
    } else if (answers_.endGameCannel) {
        answers_.endGameCannel(*screen);
    }
    return true;
}

}  // namespace desktop
