package com.velmora.kavo;

/** Test-only entry points into the game library. */
public final class NativeTestHooks {
    private NativeTestHooks() {}

    /** Resets the engine; the calling thread becomes the engine's thread. */
    public static native void reset();

    /** Every outgoing host call once; returns the ad count. */
    public static native int callOutgoing();

    /** Hides the banner from a native thread the VM has not seen. */
    public static native void callFromNativeThread();

    /** Registers recording stand-ins for the title, stage select and play scene. */
    public static native void registerScreens();

    public static native void unregisterScreen(int screen);

    /** Runs engine frames on the calling thread. */
    public static native void tick(int frames);

    /** What reached the stand-in screens since the last call, comma separated. */
    public static native String received();

    /** How many callbacks ran off the engine's thread. */
    public static native int offEngineThread();
}
