/*
 * Forwards game requests to static methods of one host class through the host bridge. The wrappers
 * that reach the host hand a method name and signature to callHost, which looks the method up,
 * runs the given lambda on it and then releases the class reference.
 */
#include "platform/NativeManager.h"

#include <cstdint>

#include "engine/host/HostBridge.h"

const char* const kHostActivityClass = "com/velmora/kavo/HostActivity";

namespace {

// Looks the method up; a method the host lacks is skipped.
template <class Call>
bool callHost(const char* name, const char* signature, Call&& call) {
    engine::HostBridge& bridge = engine::HostBridge::get();
    engine::HostMethod m;
    // Names and signatures are matched at run time, so a mismatch is not caught by the build.
    // "()V" takes nothing and returns nothing; "(I)V" takes one int.
    if (!bridge.getStaticMethodInfo(m, kHostActivityClass, name, signature)) return false;
    call(bridge, m);
    bridge.releaseClassRef(m);
    return true;
}

void callVoid(const char* name) {
    callHost(name, "()V", [](engine::HostBridge& b, const engine::HostMethod& m) { b.callStaticVoidMethod(m); });
}

void callVoidInt(const char* name, int arg) {
    callHost(name, "(I)V", [arg](engine::HostBridge& b, const engine::HostMethod& m) {
        b.callStaticVoidMethod(m, static_cast<std::int32_t>(arg));
    });
}

}  // namespace

void NativeManager::hideAd() { callVoid("hideAd"); }
void NativeManager::showAd() { callVoid("showAd"); }
void NativeManager::showAdRect() { callVoid("showAdRect"); }
void NativeManager::hideAdRect() { callVoid("hideAdRect"); }

int NativeManager::getInstAdCount() {
    // The lambda overwrites this before callHost returns; when the lookup fails it does not run
    // and 4 stands.
    int count = 4;
    callHost("getInstAdCont", "()I", [&count](engine::HostBridge& b, const engine::HostMethod& m) {
        count = b.callStaticIntMethod(m);
    });
    return count;
}

void NativeManager::showRewardAd(int hintNumber) { callVoidInt("displayRewardAd", hintNumber); }
void NativeManager::showEndNativeAd() { callVoid("displayEndNativeAd"); }
void NativeManager::showEndFullVideoAd() { callVoid("displayEndFullVideoAd"); }
void NativeManager::showAdInst() { callVoid("displayInterstitial"); }
void NativeManager::EndGame(int screen) { callVoidInt("endGame", screen); }
void NativeManager::openUrl(const char*) {}
