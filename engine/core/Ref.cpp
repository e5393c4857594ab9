/*
 * Counts live objects, frees each one when its last reference goes, and releases pooled ones in
 * batches.
 */
#include "engine/core/Ref.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<long> g_live{0};
}

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

long Ref::liveCount() { return g_live.load(); }

void Ref::release() {
    assert(refCount_ > 0 && "released more often than retained");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // The two lists trade places, so neither gives its room back each frame.
    std::vector<Ref*> batch;
    batch.swap(spare_);
    // Taking the list away first matters: release() can run destructors that pool more objects,
    // and a push_back would break the loop's iterators.
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
    batch.clear();
    if (batch.capacity() > spare_.capacity()) spare_.swap(batch);
}

}  // namespace engine
