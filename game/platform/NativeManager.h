#pragma once
// Outgoing calls to the host application. A method the host lacks is
// skipped silently.

class NativeManager {
public:
    static void hideAd();
    static void showAd();
    static void showAdRect();
    static void hideAdRect();
    // The host's ad pacing count; 4 when the host has no such method.
    static int getInstAdCount();
    static void showRewardAd(int hintNumber);
    static void showEndNativeAd();
    static void showEndFullVideoAd();
    static void showAdInst();
    // Asks the host to confirm quitting: 1 title, 2 stage select, 3 play scene.
    static void EndGame(int screen);
    // Does nothing.
    static void openUrl(const char* url);
};

// Class path of the host activity that owns the outgoing methods.
extern const char* const kHostActivityClass;
