// Shared test entry point: tests run headless, with no window and no sound card.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // CTest passes only the first variable of a list through gtest discovery.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
