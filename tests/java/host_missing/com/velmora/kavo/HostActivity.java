package com.velmora.kavo;

/**
 * Stand-in host activity lacking some methods: no showAdRect, no
 * getInstAdCont, and displayRewardAd with another signature.
 */
public final class HostActivity {
    private HostActivity() {}

    public static void hideAd() { HostLog.add("hideAd"); }

    public static void showAd() { HostLog.add("showAd"); }

    public static void hideAdRect() { HostLog.add("hideAdRect"); }

    public static void displayRewardAd(String hint) { HostLog.add("displayRewardAd(" + hint + ")"); }

    public static void displayEndNativeAd() { HostLog.add("displayEndNativeAd"); }

    public static void displayEndFullVideoAd() { HostLog.add("displayEndFullVideoAd"); }

    public static void displayInterstitial() { HostLog.add("displayInterstitial"); }

    public static void endGame(int screen) { HostLog.add("endGame(" + screen + ")"); }
}
