package com.velmora.kavo;

/** Stand-in host activity with every method the game calls. */
public final class HostActivity {
    private HostActivity() {}

    public static void hideAd() { HostLog.add("hideAd"); }

    public static void showAd() { HostLog.add("showAd"); }

    public static void showAdRect() { HostLog.add("showAdRect"); }

    public static void hideAdRect() { HostLog.add("hideAdRect"); }

    public static void displayRewardAd(int hint) { HostLog.add("displayRewardAd(" + hint + ")"); }

    public static void displayEndNativeAd() { HostLog.add("displayEndNativeAd"); }

    public static void displayEndFullVideoAd() { HostLog.add("displayEndFullVideoAd"); }

    public static void displayInterstitial() { HostLog.add("displayInterstitial"); }

    public static void endGame(int screen) { HostLog.add("endGame(" + screen + ")"); }

    public static int getInstAdCont() {
        HostLog.add("getInstAdCont");
        return 7;
    }
}
