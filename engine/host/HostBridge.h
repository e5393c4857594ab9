#pragma once
// Calls into the host application: static methods of a host class found by
// class path, name and type signature ("()V", "(I)V", "()I").

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// What a successful lookup yields: enough to make the call and release the
// class reference afterwards.
struct HostMethod {
    void* env = nullptr;        // host environment (JNIEnv* for JNI)
    void* classRef = nullptr;   // local class reference
    void* methodId = nullptr;   // method handle
    std::string name;
    std::string signature;
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // False when the class or the method does not exist.
    virtual bool getStaticMethodInfo(HostMethod& out, const std::string& classPath,
                                     const std::string& name, const std::string& signature) = 0;
    virtual void callStaticVoidMethod(const HostMethod& m) = 0;
    virtual void callStaticVoidMethod(const HostMethod& m, std::int32_t arg) = 0;
    virtual std::int32_t callStaticIntMethod(const HostMethod& m) = 0;
    virtual void releaseClassRef(const HostMethod& m) = 0;

    // Process-wide bridge; an in-process one when none was installed.
    static HostBridge& get();
    static void install(std::unique_ptr<HostBridge> bridge);
};

}  // namespace engine
