#pragma once
// Host bridge whose "host" is a table of callables in this process
// (desktop build, tests). Methods are registered by name and signature;
// every lookup and call is logged.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/host/HostBridge.h"

namespace engine {

class InProcessHostBridge : public HostBridge {
public:
    struct Call {
        std::uint64_t frame = 0;
        std::string kind;       // "lookup", "callVoid", "callVoidInt", "callInt", "release"
        std::string classPath;  // lookups only
        std::string name;
        std::string signature;
        std::int32_t arg = 0;   // the int argument, or an int method's result
        bool ok = true;         // false: unknown method or wrong kind of call
    };

    // Signatures must match the kind: "()V", "(I)V", "()I". A second
    // registration of the same name and signature replaces the first.
    bool registerVoid(const std::string& name, const std::string& signature, std::function<void()> fn);
    bool registerVoidInt(const std::string& name, const std::string& signature,
                         std::function<void(std::int32_t)> fn);
    bool registerInt(const std::string& name, const std::string& signature, std::function<std::int32_t()> fn);

    // Lookups accept any class path unless one is set here.
    void setClassPath(const std::string& classPath);

    bool getStaticMethodInfo(HostMethod& out, const std::string& classPath, const std::string& name,
                             const std::string& signature) override;
    void callStaticVoidMethod(const HostMethod& m) override;
    void callStaticVoidMethod(const HostMethod& m, std::int32_t arg) override;
    std::int32_t callStaticIntMethod(const HostMethod& m) override;
    void releaseClassRef(const HostMethod& m) override;

    std::vector<Call> calls() const;
    void clear();
    // Class references handed out by lookups and not yet released.
    int outstandingClassRefs() const;

private:
    enum class Kind { Void, VoidInt, Int };
    struct Entry {
        Kind kind;
        std::function<void()> voidFn;
        std::function<void(std::int32_t)> voidIntFn;
        std::function<std::int32_t()> intFn;
    };

    bool add(const std::string& name, const std::string& signature, Entry entry);
    // The entry a handle designates, when it is one of ours and of `kind`.
    const Entry* resolve(const HostMethod& m, Kind kind, const char* callKind, std::int32_t arg);
    void record(Call call);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> methods_;  // key: name + signature
    std::vector<Call> calls_;
    std::string classPath_;
    int outstanding_ = 0;
    char classToken_ = 0;  // its address is the class reference handed out
};

}  // namespace engine
