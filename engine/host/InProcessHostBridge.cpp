/*
 * Stands in for the host with a table of callables keyed by name and signature. A caller looks a
 * method up, calls it through the HostMethod it received, then releases the class reference.
 * Lookups, calls and releases are logged with the frame number and whether they succeeded. One
 * mutex guards the table, the log and the reference count, but callables run outside it.
 */
#include "engine/host/InProcessHostBridge.h"

#include "engine/services/FrameSource.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

const char* kTag = "HostBridge";

// The signature is part of the key, so "show" with "()V" and "show" with "(I)V" are separate
// entries.
std::string keyOf(const std::string& name, const std::string& signature) { return name + '\n' + signature; }

}  // namespace

bool InProcessHostBridge::add(const std::string& name, const std::string& signature, Entry entry) {
    static const char* expected[] = {"()V", "(I)V", "()I"};
    // Indexed by Kind, so the table must keep the order of the enumerators.
    const char* want = expected[static_cast<int>(entry.kind)];
    if (signature != want) {
        ENGINE_LOGE(kTag, "cannot register %s%s: expected signature %s", name.c_str(), signature.c_str(), want);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering the same key again assigns in place. The entry keeps its address, so a
    // HostMethod found earlier still resolves and reaches the new callable.
    methods_.insert_or_assign(keyOf(name, signature), std::move(entry));
    return true;
}

bool InProcessHostBridge::registerVoid(const std::string& name, const std::string& signature,
                                       std::function<void()> fn) {
    return add(name, signature, Entry{Kind::Void, std::move(fn), {}, {}});
}

bool InProcessHostBridge::registerVoidInt(const std::string& name, const std::string& signature,
                                          std::function<void(std::int32_t)> fn) {
    return add(name, signature, Entry{Kind::VoidInt, {}, std::move(fn), {}});
}

bool InProcessHostBridge::registerInt(const std::string& name, const std::string& signature,
                                      std::function<std::int32_t()> fn) {
    return add(name, signature, Entry{Kind::Int, {}, {}, std::move(fn)});
}

void InProcessHostBridge::setClassPath(const std::string& classPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    classPath_ = classPath;
}

// The caller must hold mutex_. The frame passed in is a placeholder, overwritten here.
void InProcessHostBridge::record(Call call) {
    call.frame = currentFrame();
    calls_.push_back(std::move(call));
}

bool InProcessHostBridge::getStaticMethodInfo(HostMethod& out, const std::string& classPath,
                                              const std::string& name, const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With no class path set, any class is accepted.
    const bool classOk = classPath_.empty() || classPath == classPath_;
    auto it = classOk ? methods_.find(keyOf(name, signature)) : methods_.end();
    const bool ok = it != methods_.end();
    // Logged before the outcome is acted on, so failed lookups show up in calls() too.
    record({0, "lookup", classPath, name, signature, 0, ok});
    if (!ok) {
        ENGINE_LOGW(kTag, "no method %s.%s%s", classPath.c_str(), name.c_str(), signature.c_str());
        return false;
    }
    // Written only on success; a failed lookup leaves the caller's struct as it was.
    out = HostMethod{};
    out.classRef = &classToken_;
    out.methodId = &it->second;
    out.name = name;
    out.signature = signature;
    // Each successful lookup takes one class reference, which releaseClassRef() must give back.
    ++outstanding_;
    return true;
}

// The caller must hold mutex_ and copy what it needs from the entry before unlocking, since the
// entry can be reassigned afterwards.
const InProcessHostBridge::Entry* InProcessHostBridge::resolve(const HostMethod& m, Kind kind,
                                                               const char* callKind, std::int32_t arg) {
    auto it = methods_.find(keyOf(m.name, m.signature));
    // The handle must be this table's own entry and of the kind being called, so a HostMethod from
    // another bridge, or an "(I)V" method called without its argument, is refused.
    const bool ok = it != methods_.end() && m.methodId == &it->second && it->second.kind == kind;
    record({0, callKind, {}, m.name, m.signature, arg, ok});
    if (!ok) {
        ENGINE_LOGE(kTag, "%s on %s%s: not a method of that kind", callKind, m.name.c_str(), m.signature.c_str());
        return nullptr;
    }
    return &it->second;
}

// The callables run without the lock held: they may call the bridge again.
void InProcessHostBridge::callStaticVoidMethod(const HostMethod& m) {
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const Entry* e = resolve(m, Kind::Void, "callVoid", 0)) fn = e->voidFn;
    }
    if (fn) fn();
}

void InProcessHostBridge::callStaticVoidMethod(const HostMethod& m, std::int32_t arg) {
    std::function<void(std::int32_t)> fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const Entry* e = resolve(m, Kind::VoidInt, "callVoidInt", arg)) fn = e->voidIntFn;
    }
    if (fn) fn(arg);
}

std::int32_t InProcessHostBridge::callStaticIntMethod(const HostMethod& m) {
    std::function<std::int32_t()> fn;
    std::size_t index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const Entry* e = resolve(m, Kind::Int, "callInt", 0)) fn = e->intFn;
        // The entry resolve() has just logged, located under the same lock. Calls made by fn
        // append after it, so the index still points to this call when the result comes in.
        index = calls_.size() - 1;
    }
    // A refused call and an empty callable both give 0, so the result alone does not show failure;
    // the log's ok flag marks a refused call.
    if (!fn) return 0;
    const std::int32_t result = fn();
    // Locked again only after fn has returned, since fn may use the bridge itself.
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < calls_.size()) calls_[index].arg = result;
    return result;
}

void InProcessHostBridge::releaseClassRef(const HostMethod& m) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count stops at zero, so one release too many is logged as failed and leaves it
    // unchanged.
    const bool ok = m.classRef == &classToken_ && outstanding_ > 0;
    record({0, "release", {}, m.name, m.signature, 0, ok});
    if (ok) --outstanding_;
    else ENGINE_LOGW(kTag, "release of a class reference that is not out");
}

std::vector<InProcessHostBridge::Call> InProcessHostBridge::calls() const {
    // Returns a copy made under the lock, so the caller can walk it while new calls are logged.
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void InProcessHostBridge::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empties only the log; registered methods and the count of class references stay.
    calls_.clear();
}

int InProcessHostBridge::outstandingClassRefs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_;
}

}  // namespace engine
