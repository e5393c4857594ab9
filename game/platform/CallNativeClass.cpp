// The host's four callbacks, native methods of its CallNativeClass. They may
// arrive on any thread; each is handed to the engine's thread.

#include "platform/CallNativeClass.h"

#include "platform/HostCallbacks.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_AddReward(JNIEnv*, jobject, jint value) {
    host_callbacks::postAddReward(static_cast<int>(value));
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_IntoStage(JNIEnv*, jobject) {
    host_callbacks::postIntoStage();
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_EndGame(JNIEnv*, jobject, jint screen) {
    host_callbacks::postEndGame(static_cast<int>(screen));
}

JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_EndGameCannel(JNIEnv*, jobject, jint screen) {
    host_callbacks::postEndGameCannel(static_cast<int>(screen));
}

}  // extern "C"
