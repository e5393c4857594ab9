// The host's callbacks arriving from another thread while the engine ticks:
// each reaches its screen once, in order, on the engine's thread. Also built
// and run under the ThreadSanitizer preset.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "game/platform_host_receivers.h"
#include "platform/CallNativeClass.h"

namespace {

TEST(PlatformHostThread, CallsFromAnotherThreadRunOnTheEngineThread) {
    engine::Harness harness;
    platform_test::ScreenReceivers screens;
    screens.registerAll();
    // A poller reads the screens' state every frame, as the screens' own do.
    auto* scene = engine::Scene::create();
    harness.director().runWithScene(scene);
    std::size_t polled = 0;
    scene->schedule([&](float) { polled = screens.log().size(); }, 0, "poll");

    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < kRounds; ++i) {
            Java_com_velmora_kavo_CallNativeClass_AddReward(nullptr, nullptr, i);
            Java_com_velmora_kavo_CallNativeClass_IntoStage(nullptr, nullptr);
            Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 1 + i % 3);
            Java_com_velmora_kavo_CallNativeClass_EndGameCannel(nullptr, nullptr, 1 + i % 3);
            if (i % 50 == 0) std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    // The engine keeps ticking while the host thread delivers.
    while (!done.load(std::memory_order_acquire)) harness.advanceFrames(1);
    host.join();
    harness.advanceFrames(1);

    const char* names[] = {"", "title", "stageSelect", "play"};
    std::vector<std::string> want;
    for (int i = 0; i < kRounds; ++i) {
        const std::string screen = names[1 + i % 3];
        want.push_back("play:reward(" + std::to_string(i) + ")");
        want.push_back("play:intoStage");
        want.push_back(screen + ":endGame");
        want.push_back(screen + ":endGameCannel");
    }
    EXPECT_EQ(screens.log(), want);
    EXPECT_EQ(screens.offThread(), 0);
    harness.advanceFrames(1);
    EXPECT_EQ(polled, want.size());
}

}  // namespace
