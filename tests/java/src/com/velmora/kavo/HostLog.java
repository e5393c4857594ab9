package com.velmora.kavo;

import java.util.ArrayList;
import java.util.List;

/** What the host activity's static methods were asked, in order. */
public final class HostLog {
    private static final List<String> calls = new ArrayList<>();

    private HostLog() {}

    public static synchronized void add(String call) {
        calls.add(call);
    }

    /** The calls so far; the log starts empty again. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
