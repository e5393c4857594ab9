package com.velmora.kavo;

/** The game's native methods, as the host app declares them. */
public final class CallNativeClass {
    private CallNativeClass() {}

    public static native void AddReward(int value);

    public static native void IntoStage();

    public static native void EndGame(int screen);

    public static native void EndGameCannel(int screen);
}
