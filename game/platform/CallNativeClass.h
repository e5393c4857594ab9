#pragma once
// Native methods of the host's CallNativeClass (exported for the host VM).

#include <jni.h>

extern "C" {
JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_AddReward(JNIEnv* env, jobject self, jint value);
JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_IntoStage(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_EndGame(JNIEnv* env, jobject self, jint screen);
JNIEXPORT void JNICALL Java_com_velmora_kavo_CallNativeClass_EndGameCannel(JNIEnv* env, jobject self, jint screen);
}
