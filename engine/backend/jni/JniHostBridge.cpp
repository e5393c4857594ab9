/*
 * Finds and calls static Java methods through JNI. JNI_OnLoad installs the bridge;
 * getStaticMethodInfo then fills a HostMethod, the call methods use it and releaseClassRef gives
 * its class reference back. The environment and the local reference in a HostMethod belong to the
 * thread that looked it up, so it must be used and released there. Java exceptions are cleared
 * after lookups and calls, because most JNI functions must not run with one pending.
 */
#include "engine/backend/jni/JniHostBridge.h"

#include <atomic>

#include "engine/services/Log.h"

namespace engine {

namespace {

const char* kTag = "HostBridge";
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that this bridge attached, when the thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread, so its destructor runs on the thread that has to detach. vm stays null on
// threads that were already attached, and those are left alone.
thread_local AttachedThread t_attached;

// Clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* what, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    ENGINE_LOGW(kTag, "%s %s threw; cleared", what, name.c_str());
    return true;
}

}  // namespace

JavaVM* JniHostBridge::javaVM() { return g_vm.load(); }

JNIEnv* JniHostBridge::currentEnv() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    jint rc = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
    // Only a detached thread can be helped by attaching; other errors, such as an unsupported
    // version, give null.
    if (rc != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
    t_attached.vm = vm_;
    return attached;
}

bool JniHostBridge::getStaticMethodInfo(HostMethod& out, const std::string& classPath, const std::string& name,
                                        const std::string& signature) {
    JNIEnv* env = currentEnv();
    if (!env) return false;
    jclass cls = env->FindClass(classPath.c_str());
    // A failed FindClass leaves an exception pending, which must go before the next JNI call.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!id) {
        // The caller gets no HostMethod on failure and so could not release this reference.
        env->DeleteLocalRef(cls);
        return false;
    }
    // Written only on success, so a failed lookup leaves `out` as it was. The class reference now
    // belongs to the caller, who ends it with releaseClassRef.
    out = HostMethod{};
    out.env = env;
    out.classRef = cls;
    out.methodId = reinterpret_cast<void*>(id);
    out.name = name;
    out.signature = signature;
    return true;
}

void JniHostBridge::callStaticVoidMethod(const HostMethod& m) {
    auto* env = static_cast<JNIEnv*>(m.env);
    if (!env || !m.classRef || !m.methodId) return;
    env->CallStaticVoidMethod(static_cast<jclass>(m.classRef), reinterpret_cast<jmethodID>(m.methodId));
    clearException(env, "host method", m.name);
}

void JniHostBridge::callStaticVoidMethod(const HostMethod& m, std::int32_t arg) {
    auto* env = static_cast<JNIEnv*>(m.env);
    if (!env || !m.classRef || !m.methodId) return;
    env->CallStaticVoidMethod(static_cast<jclass>(m.classRef), reinterpret_cast<jmethodID>(m.methodId),
                              static_cast<jint>(arg));
    clearException(env, "host method", m.name);
}

std::int32_t JniHostBridge::callStaticIntMethod(const HostMethod& m) {
    auto* env = static_cast<JNIEnv*>(m.env);
    if (!env || !m.classRef || !m.methodId) return 0;
    jint result =
        env->CallStaticIntMethod(static_cast<jclass>(m.classRef), reinterpret_cast<jmethodID>(m.methodId));
    // After an exception the returned value means nothing, so it is replaced by 0, the same answer
    // as for an unresolved method.
    if (clearException(env, "host method", m.name)) return 0;
    return static_cast<std::int32_t>(result);
}

void JniHostBridge::releaseClassRef(const HostMethod& m) {
    auto* env = static_cast<JNIEnv*>(m.env);
    // Call once per successful lookup: m is const and keeps its classRef value afterwards.
    if (env && m.classRef) env->DeleteLocalRef(static_cast<jclass>(m.classRef));
}

}  // namespace engine

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::g_vm.store(vm);
    engine::HostBridge::install(std::make_unique<engine::JniHostBridge>(vm));
    return JNI_VERSION_1_6;
}
