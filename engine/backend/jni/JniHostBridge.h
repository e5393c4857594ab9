#pragma once
// Host bridge over JNI: static methods of a Java class found by class path,
// name and type signature. JNI_OnLoad keeps the VM and installs this bridge.

#include <jni.h>

#include "engine/host/HostBridge.h"

namespace engine {

class JniHostBridge : public HostBridge {
public:
    explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}

    bool getStaticMethodInfo(HostMethod& out, const std::string& classPath, const std::string& name,
                             const std::string& signature) override;
    void callStaticVoidMethod(const HostMethod& m) override;
    void callStaticVoidMethod(const HostMethod& m, std::int32_t arg) override;
    std::int32_t callStaticIntMethod(const HostMethod& m) override;
    void releaseClassRef(const HostMethod& m) override;

    // The calling thread's environment; a thread the VM does not know yet
    // is attached (and detached again when it ends). Null without a VM.
    JNIEnv* currentEnv();

    // The VM kept by JNI_OnLoad (null before the library is loaded by one).
    static JavaVM* javaVM();

private:
    JavaVM* vm_;
};

}  // namespace engine
