package com.velmora.kavo;

import java.util.List;
import java.util.Objects;

/**
 * Loads the game library into this VM and checks both directions of the
 * host bridge. Arguments: the library's path, then "full" (every host
 * method present) or "missing" (some absent or with another signature).
 */
public final class HostBridgeTest {
    private static int failures = 0;

    private HostBridgeTest() {}

    private static void check(Object want, Object got, String what) {
        if (Objects.equals(want, got)) {
            System.out.println("ok   " + what);
        } else {
            failures++;
            System.out.println("FAIL " + what + ": want " + want + ", got " + got);
        }
    }

    public static void main(String[] args) throws InterruptedException {
        System.load(args[0]);
        boolean full = args[1].equals("full");
        NativeTestHooks.reset();

        int count = NativeTestHooks.callOutgoing();
        List<String> want = full
                ? List.of("hideAd", "showAd", "showAdRect", "hideAdRect", "displayRewardAd(2)",
                        "displayEndNativeAd", "displayEndFullVideoAd", "displayInterstitial", "endGame(3)",
                        "getInstAdCont")
                : List.of("hideAd", "showAd", "hideAdRect", "displayEndNativeAd", "displayEndFullVideoAd",
                        "displayInterstitial", "endGame(3)");
        check(want, HostLog.take(), "outgoing calls reach the host with their arguments");
        check(full ? 7 : 4, count, "ad count");

        NativeTestHooks.callFromNativeThread();
        check(List.of("hideAd"), HostLog.take(), "a call from a native thread");

        NativeTestHooks.registerScreens();
        CallNativeClass.AddReward(2);
        CallNativeClass.IntoStage();
        CallNativeClass.EndGame(1);
        CallNativeClass.EndGame(2);
        CallNativeClass.EndGameCannel(3);
        CallNativeClass.EndGame(4);
        CallNativeClass.EndGame(0);
        CallNativeClass.EndGameCannel(-1);
        check("", NativeTestHooks.received(), "callbacks wait for the engine's next frame");
        NativeTestHooks.tick(1);
        check("play:reward(2),play:intoStage,title:endGame,stageSelect:endGame,play:endGameCannel",
                NativeTestHooks.received(), "callbacks reach the screen they name");

        NativeTestHooks.unregisterScreen(2);
        CallNativeClass.EndGame(2);
        NativeTestHooks.tick(1);
        check("", NativeTestHooks.received(), "a screen that is not live is not reached");

        Thread host = new Thread(() -> {
            CallNativeClass.IntoStage();
            CallNativeClass.AddReward(3);
            CallNativeClass.EndGameCannel(1);
        }, "host-callbacks");
        host.start();
        host.join();
        NativeTestHooks.tick(1);
        check("play:intoStage,play:reward(3),title:endGameCannel", NativeTestHooks.received(),
                "callbacks from another Java thread");
        check(0, NativeTestHooks.offEngineThread(), "every callback ran on the engine's thread");

        NativeTestHooks.reset();
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
