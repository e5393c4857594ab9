#pragma once
// Where the host's four callbacks land. Screens that answer them register
// while they live and unregister when destroyed, so a call for a screen that
// is not live does nothing. Calls from any thread are posted to the engine's
// thread and run at the start of its next frame.

namespace host_callbacks {

// Screen numbers shared with the host.
inline constexpr int kTitleScreen = 1;
inline constexpr int kStageSelectScreen = 2;
inline constexpr int kPlayScreen = 3;

class QuitAnswerReceiver {
public:
    virtual ~QuitAnswerReceiver() = default;
    virtual void endGame() = 0;        // the host confirmed quitting
    virtual void endGameCannel() = 0;  // the host cancelled
};

class PlaySceneReceiver : public QuitAnswerReceiver {
public:
    virtual void rewardAdCallback(int value) = 0;
    virtual void intoStage() = 0;
};

void registerScreen(int screen, QuitAnswerReceiver* receiver);
// Clears the slot only if it still holds this receiver.
void unregisterScreen(int screen, QuitAnswerReceiver* receiver);
QuitAnswerReceiver* liveScreen(int screen);

// Engine-thread dispatch (what the posted calls run).
void addReward(int value);
void intoStage();
void endGame(int screen);
void endGameCannel(int screen);

// Thread-safe entry points used by the native methods.
void postAddReward(int value);
void postIntoStage();
void postEndGame(int screen);
void postEndGameCannel(int screen);

}  // namespace host_callbacks
