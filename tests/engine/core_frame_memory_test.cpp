// Steady frames take nothing from the heap: the lists the director and its
// managers fill every frame (posted work, finished actions and timers,
// deferred release) keep their room from one frame to the next.
#include <atomic>
#include <cstdlib>
#include <new>

#include "core_test_util.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Counts every plain allocation of the test program; the matching releases
// go to free as well.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace engine;
using core_test::CoreFixture;

namespace {

class CoreFrameMemory : public CoreFixture {
protected:
    // Allocations made while `frames` frames run.
    long allocationsOver(unsigned frames, const std::function<void()>& beforeEachFrame) {
        g_allocations = 0;
        g_counting = true;
        for (unsigned i = 0; i < frames; ++i) {
            beforeEachFrame();
            h.advanceFrames(1);
        }
        g_counting = false;
        return g_allocations.load();
    }
};

TEST_F(CoreFrameMemory, SteadyFramesAllocateNothing) {
    constexpr unsigned kFrames = 40;
    // One action and one timer end on each frame; every frame posts work
    // and hands a node to the deferred release.
    std::vector<RefPtr<Node>> spares;
    for (unsigned i = 0; i < kFrames + 2; ++i) spares.emplace_back(Node::create());
    for (unsigned i = 1; i <= kFrames + 2; ++i) {
        Node* n = Node::create();
        scene_->addChild(n);
        n->runAction(DelayTime::create(double(i) / 60.0));
        n->scheduleOnce([](float) {}, float(i) / 60.0f, "once");
        n->scheduleUpdate();
    }
    int posted = 0;
    std::size_t next = 0;
    auto eachFrame = [&] {
        h.director().post([&posted] { ++posted; });
        spares[next++]->retain();
        spares[next - 1]->autorelease();
    };
    // The first frames find the lists empty and give them their room.
    allocationsOver(2, eachFrame);
    EXPECT_EQ(allocationsOver(kFrames, eachFrame), 0);
    EXPECT_EQ(posted, int(kFrames + 2));
    EXPECT_EQ(h.director().getActionManager()->size(), 0u);
}

}  // namespace
