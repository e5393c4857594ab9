// Host bridge: outgoing calls through the in-process bridge, and the four
// native methods reaching the screen they name on the engine's thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Harness.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/Log.h"
#include "game/platform_host_receivers.h"
#include "platform/CallNativeClass.h"
#include "platform/HostCallbacks.h"
#include "platform/NativeManager.h"

namespace {

using engine::InProcessHostBridge;

// Runs the host bridge in both directions without a real host. OutgoingTest installs an in-process
// bridge that records each lookup, call and release, then checks what NativeManager sends through
// it and what the registered host methods receive. IncomingTest goes the other way: the native
// entry points are called directly, the work waits until the harness advances a frame, and the
// recording screens write what reached them into one shared log. The incoming tests therefore
// register screens, make the calls, advance a frame and only then read the log.
class OutgoingTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because install takes ownership and the local
    // unique_ptr is empty afterwards. bridge_ is usable only while this bridge stays installed.
    void SetUp() override {
        auto bridge = std::make_unique<InProcessHostBridge>();
        bridge_ = bridge.get();
        bridge_->setClassPath(kHostActivityClass);
        engine::HostBridge::install(std::move(bridge));
    }
    // Puts a fresh bridge in place, so the installed one no longer holds lambdas that captured
    // this fixture once the fixture is destroyed.
    void TearDown() override { engine::HostBridge::install(std::make_unique<InProcessHostBridge>()); }

    // Registers every host method, each recording "name(arg)".
    void registerAll() {
        // The lambdas copy name, a pointer to a string literal, so it stays valid after the loop
        // variable is gone.
        for (const char* name : {"hideAd", "showAd", "showAdRect", "hideAdRect", "displayEndNativeAd",
                                 "displayEndFullVideoAd", "displayInterstitial"})
            bridge_->registerVoid(name, "()V", [this, name] { received_.push_back(name); });
        for (const char* name : {"displayRewardAd", "endGame"})
            bridge_->registerVoidInt(name, "(I)V", [this, name](std::int32_t v) {
                received_.push_back(std::string(name) + "(" + std::to_string(v) + ")");
            });
        // 7 differs from the 4 that getInstAdCount gives when the method is not found, so reading
        // 7 proves the host's answer came through.
        bridge_->registerInt("getInstAdCont", "()I", [] { return 7; });
    }

    // Borrowed pointer; the installed bridge is owned by HostBridge.
    InProcessHostBridge* bridge_ = nullptr;
    std::vector<std::string> received_;
};

// One outgoing call and its expected trace. call is a plain function pointer, so the lambdas in
// the table must capture nothing.
struct OutgoingCase {
    void (*call)();
    const char* method;
    const char* signature;
    const char* received;
};

// Each call must leave three records in order: the lookup, the call itself, then the release of
// the class reference. Both logs are cleared before each case, so the fixed indexes 0 to 2 refer
// to that case alone.
TEST_F(OutgoingTest, EachCallLooksUpCallsAndReleases) {
    registerAll();
    const std::vector<OutgoingCase> cases{
        {[] { NativeManager::hideAd(); }, "hideAd", "()V", "hideAd"},
        {[] { NativeManager::showAd(); }, "showAd", "()V", "showAd"},
        {[] { NativeManager::showAdRect(); }, "showAdRect", "()V", "showAdRect"},
        {[] { NativeManager::hideAdRect(); }, "hideAdRect", "()V", "hideAdRect"},
        {[] { NativeManager::showRewardAd(2); }, "displayRewardAd", "(I)V", "displayRewardAd(2)"},
        {[] { NativeManager::showEndNativeAd(); }, "displayEndNativeAd", "()V", "displayEndNativeAd"},
        {[] { NativeManager::showEndFullVideoAd(); }, "displayEndFullVideoAd", "()V", "displayEndFullVideoAd"},
        {[] { NativeManager::showAdInst(); }, "displayInterstitial", "()V", "displayInterstitial"},
        {[] { NativeManager::EndGame(3); }, "endGame", "(I)V", "endGame(3)"},
    };
    for (const auto& c : cases) {
        bridge_->clear();
        received_.clear();
        c.call();
        EXPECT_EQ(received_, std::vector<std::string>{c.received});
        auto calls = bridge_->calls();
        // Stops the test here on a wrong count, since the next checks index the records directly.
        ASSERT_EQ(calls.size(), 3u) << c.method;
        EXPECT_EQ(calls[0].kind, "lookup");
        EXPECT_EQ(calls[0].classPath, "com/velmora/kavo/HostActivity");
        EXPECT_EQ(calls[0].name, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        // The middle record is checked only for success; received_ has already shown which method
        // ran and with what argument.
        EXPECT_TRUE(calls[1].ok);
        EXPECT_EQ(calls[2].kind, "release");
        EXPECT_TRUE(calls[2].ok);
    }
    EXPECT_EQ(NativeManager::getInstAdCount(), 7);
    EXPECT_EQ(bridge_->outstandingClassRefs(), 0);
}

// Two methods are registered under the right name with "()V", while the calls look for "(I)V" and
// "()I"; hideAd and endGame are not registered at all. Both kinds of miss must end quietly.
TEST_F(OutgoingTest, MissingMethodsAreSkippedAndTheAdCountReadsFour) {
    // Wrong signatures count as missing.
    bridge_->registerVoid("displayRewardAd", "()V", [this] { received_.push_back("displayRewardAd"); });
    bridge_->registerVoid("getInstAdCont", "()V", [this] { received_.push_back("getInstAdCont"); });
    EXPECT_EQ(NativeManager::getInstAdCount(), 4);
    NativeManager::showRewardAd(1);
    NativeManager::hideAd();
    NativeManager::EndGame(1);
    EXPECT_TRUE(received_.empty());
    // A failed lookup is followed by neither a call nor a release, as no class reference is left
    // to give back.
    for (const auto& call : bridge_->calls()) EXPECT_EQ(call.kind, "lookup");
    EXPECT_EQ(bridge_->outstandingClassRefs(), 0);
}

// All host methods are registered, yet not even a lookup is recorded, for a real string or for
// null.
TEST_F(OutgoingTest, OpenUrlNeverReachesTheHost) {
    registerAll();
    NativeManager::openUrl("https://example.invalid/app");
    NativeManager::openUrl(nullptr);
    EXPECT_TRUE(bridge_->calls().empty());
}

// --- incoming ----------------------------------------------------------------------

class IncomingTest : public ::testing::Test {
protected:
    // Declared before screens_, so the harness is built first and destroyed last.
    engine::Harness harness_;
    platform_test::ScreenReceivers screens_;
};

// Screen 1 is the title, 2 the stage select and 3 the play scene. Six calls are queued, and a
// single frame delivers them all in the order they were made.
TEST_F(IncomingTest, CallsWaitForTheNextFrameAndReachTheNamedScreen) {
    screens_.registerAll();
    Java_com_velmora_kavo_CallNativeClass_AddReward(nullptr, nullptr, 2);
    Java_com_velmora_kavo_CallNativeClass_IntoStage(nullptr, nullptr);
    Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 1);
    Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 2);
    Java_com_velmora_kavo_CallNativeClass_EndGameCannel(nullptr, nullptr, 3);
    Java_com_velmora_kavo_CallNativeClass_EndGameCannel(nullptr, nullptr, 1);
    // Nothing may run inside the native call itself; the log fills only once a frame advances.
    EXPECT_TRUE(screens_.log().empty());
    harness_.advanceFrames(1);
    EXPECT_EQ(screens_.log(), (std::vector<std::string>{"play:reward(2)", "play:intoStage", "title:endGame",
                                                         "stageSelect:endGame", "play:endGameCannel",
                                                         "title:endGameCannel"}));
}

// Four bad numbers times two calls give the eight expected lines, so the refused registrations add
// none of their own.
TEST_F(IncomingTest, OtherScreenNumbersDoNothingButLogOneLineEach) {
    screens_.registerAll();
    engine::LogCapture log;
    for (int screen : {0, 4, -1, 1000}) {
        Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, screen);
        Java_com_velmora_kavo_CallNativeClass_EndGameCannel(nullptr, nullptr, screen);
        host_callbacks::registerScreen(screen, &screens_.title);  // refused
    }
    harness_.advanceFrames(1);
    EXPECT_TRUE(screens_.log().empty());
    ASSERT_EQ(log.lines().size(), 8u);
    EXPECT_EQ(log.lines()[0].text, "EndGame for screen 0: no such screen; ignored");
    EXPECT_EQ(log.lines()[1].text, "EndGameCannel for screen 0: no such screen; ignored");
    EXPECT_EQ(log.count("screen 1000"), 2u);
    EXPECT_EQ(host_callbacks::liveScreen(0), nullptr);
    EXPECT_EQ(host_callbacks::liveScreen(4), nullptr);
}

// First only the title is live, so calls aimed at the stage select and the play scene are dropped.
TEST_F(IncomingTest, ScreensThatAreNotLiveAreNotReached) {
    host_callbacks::registerScreen(host_callbacks::kTitleScreen, &screens_.title);
    Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 2);  // no stage select
    Java_com_velmora_kavo_CallNativeClass_AddReward(nullptr, nullptr, 1);  // no play scene
    Java_com_velmora_kavo_CallNativeClass_IntoStage(nullptr, nullptr);
    harness_.advanceFrames(1);
    EXPECT_TRUE(screens_.log().empty());

    // A screen left between the call and the frame is not reached either.
    screens_.registerAll();
    Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 3);
    // The call for screen 3 was made while the play scene was live. The empty log shows that the
    // slot is looked up when the frame runs, not when the call arrives.
    host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, &screens_.play);
    harness_.advanceFrames(1);
    EXPECT_TRUE(screens_.log().empty());
}

// Unregistering clears a slot only if it still holds the screen passed in. Without that check, an
// old scene leaving after its replacement arrived would cut the new one off.
TEST_F(IncomingTest, UnregisterLeavesASlotThatHoldsAnotherScreen) {
    platform_test::RecordingPlay newer("newPlay", screens_.shared());
    screens_.registerAll();
    host_callbacks::registerScreen(host_callbacks::kPlayScreen, &newer);
    host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, &screens_.play);  // the old one leaves late
    EXPECT_EQ(host_callbacks::liveScreen(host_callbacks::kPlayScreen), &newer);
    Java_com_velmora_kavo_CallNativeClass_AddReward(nullptr, nullptr, 3);
    harness_.advanceFrames(1);
    EXPECT_EQ(screens_.log(), std::vector<std::string>{"newPlay:reward(3)"});
    // newer is a local that dies at the end of this test, so its pointer must leave the slot
    // first.
    host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, &newer);
}

// The title can answer endGame but is no play scene, so the reward and intoStage calls are dropped
// while the quit answer for slot 3 still reaches it.
TEST_F(IncomingTest, PlayCallsNeedAPlayScene) {
    // A quit-answer receiver in the play slot gets quit answers only.
    host_callbacks::registerScreen(host_callbacks::kPlayScreen, &screens_.title);
    Java_com_velmora_kavo_CallNativeClass_AddReward(nullptr, nullptr, 1);
    Java_com_velmora_kavo_CallNativeClass_IntoStage(nullptr, nullptr);
    Java_com_velmora_kavo_CallNativeClass_EndGame(nullptr, nullptr, 3);
    harness_.advanceFrames(1);
    EXPECT_EQ(screens_.log(), std::vector<std::string>{"title:endGame"});
    host_callbacks::unregisterScreen(host_callbacks::kPlayScreen, &screens_.title);
}

}  // namespace
