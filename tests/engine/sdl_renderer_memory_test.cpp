// The offscreen renderer keeps one frame of pixels: its target. Read through
// the C library's own counts, which the sanitizers replace.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/backend/sdl/SdlRenderer.h"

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

TEST(SdlRendererMemory, OffscreenRendererHoldsOneFrameOfPixels) {
#if !defined(__GLIBC__) || !LUMBRAVA_OWN_MALLOC
    GTEST_SKIP() << "needs the C library's own allocator";
#else
    // Mapped blocks and heap blocks in use alike.
    auto held = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.hblkhd + m.uordblks;
    };
    const std::size_t frame = 640 * 1136 * 4;
    const std::size_t before = held();
    {
        engine::OffscreenRenderer out;
        ASSERT_TRUE(out.ok());
        const std::size_t taken = held() - before;
        EXPECT_GE(taken, frame);
        EXPECT_LT(taken, frame + frame / 4);
    }
    EXPECT_LE(held(), before + 64 * 1024);
#endif
}

}  // namespace
