// Large blocks (decoded pictures, textures, frame buffers) are mapped from
// the system one by one, so that freeing one hands its pages back at once.
// Read through the C library's own counts, which the sanitizers replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/services/Memory.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUMBRAVA_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LUMBRAVA_OWN_MALLOC 0
#endif
#endif
#ifndef LUMBRAVA_OWN_MALLOC
#define LUMBRAVA_OWN_MALLOC 1
#endif

namespace {

#if defined(__GLIBC__) && LUMBRAVA_OWN_MALLOC
constexpr std::size_t kMiB = 1024 * 1024;

// Keeps the compiler from leaving out blocks nobody reads.
void* volatile g_sink = nullptr;

void* touched(std::size_t bytes) {
    void* p = std::malloc(bytes);
    if (p) std::memset(p, 1, bytes);
    g_sink = p;
    return p;
}

std::size_t mappedBytes() { return mallinfo2().hblkhd; }
std::size_t heldBytes() { return mallinfo2().hblkhd + mallinfo2().uordblks; }
#endif

TEST(ServicesMemory, LargeBlocksStayMappedAfterALargerOneIsFreed) {
#if !defined(__GLIBC__) || !LUMBRAVA_OWN_MALLOC
    GTEST_SKIP() << "needs the C library's own allocator";
#else
    engine::Director::getInstance();
    // Left to itself, the library would serve blocks up to this size from
    // its heap once it had freed this one.
    std::free(touched(16 * kMiB));
    for (std::size_t size : {kMiB, 4 * kMiB, 8 * kMiB, engine::kLargeBlockBytes}) {
        SCOPED_TRACE(size);
        const std::size_t before = mappedBytes();
        void* p = touched(size);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(mappedBytes(), before + size);
        std::free(p);
        EXPECT_EQ(mappedBytes(), before);  // back to the system
    }
#endif
}

TEST(ServicesMemory, OffscreenRendererHoldsOneFrameOfPixels) {
#if !defined(__GLIBC__) || !LUMBRAVA_OWN_MALLOC
    GTEST_SKIP() << "needs the C library's own allocator";
#else
    const std::size_t frame = 640 * 1136 * 4;
    const std::size_t before = heldBytes();
    {
        engine::OffscreenRenderer out;
        ASSERT_TRUE(out.ok());
        const std::size_t held = heldBytes() - before;
        EXPECT_GE(held, frame);
        EXPECT_LT(held, frame + frame / 4);
    }
    EXPECT_LE(heldBytes(), before + 64 * 1024);
#endif
}

}  // namespace
