// Native side of com.velmora.kavo.NativeTestHooks: linked only into the
// test library, it drives the game's outgoing host calls and the engine's
// frames, and stands in for the screens that answer the host.

#include <jni.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "game/platform_host_receivers.h"
#include "platform/NativeManager.h"

namespace {

// Java tests steer process-wide state through these entry points: the engine's Director, the
// outgoing NativeManager calls and one set of ScreenReceivers. reset must come first, since it
// creates the receivers; until then registerScreens and unregisterScreen do nothing, received
// gives an empty string and offEngineThread gives -1. After that a test registers screens, runs
// frames with tick and reads what the screens logged.
std::unique_ptr<platform_test::ScreenReceivers> g_screens;
// Index of the first log line not yet handed to Java. It counts into the log of g_screens, so it
// goes back to 0 when that object is replaced.
std::size_t g_reported = 0;

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_velmora_kavo_NativeTestHooks_reset(JNIEnv*, jclass) {
    engine::Director::getInstance()->reset();
    g_screens = std::make_unique<platform_test::ScreenReceivers>();
    g_reported = 0;
}

JNIEXPORT jint JNICALL Java_com_velmora_kavo_NativeTestHooks_callOutgoing(JNIEnv*, jclass) {
    NativeManager::hideAd();
    NativeManager::showAd();
    NativeManager::showAdRect();
    NativeManager::hideAdRect();
    NativeManager::showRewardAd(2);
    NativeManager::showEndNativeAd();
    NativeManager::showEndFullVideoAd();
    NativeManager::showAdInst();
    NativeManager::EndGame(3);
    NativeManager::openUrl("https://example.invalid/store");
    return NativeManager::getInstAdCount();
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_NativeTestHooks_callFromNativeThread(JNIEnv*, jclass) {
    // A std::thread starts out unattached to the Java VM, so hideAd runs without a ready JNIEnv;
    // the join finishes the call before Java goes on.
    std::thread worker([] { NativeManager::hideAd(); });
    worker.join();
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_NativeTestHooks_registerScreens(JNIEnv*, jclass) {
    if (g_screens) g_screens->registerAll();
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_NativeTestHooks_unregisterScreen(JNIEnv*, jclass, jint screen) {
    if (!g_screens) return;
    host_callbacks::unregisterScreen(screen, host_callbacks::liveScreen(screen));
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_NativeTestHooks_tick(JNIEnv*, jclass, jint frames) {
    for (jint i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop();
}

JNIEXPORT jstring JNICALL Java_com_velmora_kavo_NativeTestHooks_received(JNIEnv* env, jclass) {
    std::string out;
    if (g_screens) {
        const auto& lines = g_screens->log();
        // Lines are handed out once: after a call that gave "a,b", the next one with nothing new
        // gives an empty string.
        for (; g_reported < lines.size(); ++g_reported) {
            if (!out.empty()) out += ',';
            out += lines[g_reported];
        }
    }
    return env->NewStringUTF(out.c_str());
}

JNIEXPORT jint JNICALL Java_com_velmora_kavo_NativeTestHooks_offEngineThread(JNIEnv*, jclass) {
    return g_screens ? g_screens->offThread() : -1;
}

}  // extern "C"
