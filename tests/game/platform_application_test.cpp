// Application launch, the entry hook, and background / foreground handling.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "platform/GameApplication.h"
#include "scenes/SplashScene.h"

namespace {

// Depth-first search that accepts the node itself or anything below it, so the splash is found
// both as the running scene and nested inside another node. Null gives false, so a director with
// no running scene fails the expectation instead of crashing.
bool holdsSplash(const engine::Node* node) {
    if (!node) return false;
    if (dynamic_cast<const SplashScene*>(node)) return true;
    for (const engine::Node* child : node->getChildren())
        if (holdsSplash(child)) return true;
    return false;
}

// Records like RecordingAudio and tells when the module was ended.
class EndingAudio : public engine::RecordingAudio {
public:
    // The flag is borrowed and written from end(), so it must outlive the last end() call on this
    // module.
    explicit EndingAudio(bool* ended) : ended_(ended) {}
    void end() override {
        *ended_ = true;
        engine::RecordingAudio::end();
    }

private:
    bool* ended_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto audio = std::make_unique<engine::RecordingAudio>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty. The engine then owns the recorder and the tests only look at it.
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));
        // With no view set, launch has to make its own; the host-view test sets one afterwards.
        harness_.director().setOpenGLView(nullptr);
    }
    void TearDown() override {
        app_.reset();
        harness_.director().setOpenGLView(nullptr);
    }

    engine::Harness harness_;
    engine::RecordingAudio* audio_ = nullptr;
    // Built with the fixture, so the application already exists when SetUp installs the recorder.
    // It is declared after harness_, so it would also be destroyed first.
    std::unique_ptr<GameApplication> app_ = std::make_unique<GameApplication>();
};

TEST_F(ApplicationTest, LaunchMakesTheViewAndRunsTheSplash) {
    ASSERT_TRUE(app_->launch());
    engine::GLView* view = harness_.director().getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "lumbrava");
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(640, 1136));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    harness_.advanceFrames(1);
    EXPECT_TRUE(holdsSplash(harness_.director().getRunningScene()));
    EXPECT_EQ(harness_.director().getVisibleSize(), engine::Size(640, 1136));
}

TEST_F(ApplicationTest, LaunchKeepsAViewTheHostSet) {
    engine::GLView* hostView = engine::GLView::create("host");
    hostView->setFrameSize(1080, 1920);
    // Size and policy differ on purpose from what launch applies, so the checks below show that it
    // overwrites both, while the name and the 1080 x 1920 frame size must survive.
    hostView->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
    harness_.director().setOpenGLView(hostView);
    ASSERT_TRUE(app_->launch());
    EXPECT_EQ(harness_.director().getOpenGLView(), hostView);
    EXPECT_EQ(hostView->getViewName(), "host");
    EXPECT_EQ(hostView->getDesignResolutionSize(), engine::Size(640, 1136));
    EXPECT_EQ(hostView->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(hostView->getFrameSize(), engine::Size(1080, 1920));
}

TEST_F(ApplicationTest, BackgroundAndForegroundAreMirrors) {
    ASSERT_TRUE(app_->launch());
    harness_.advanceFrames(2);
    audio_->playBackgroundMusic("bgm.mp3", true);
    audio_->playEffect("step.wav", false, 1, 0, 1);
    // Repeating the cycle shows that a resume restores enough state for the next pause to work.
    // Clearing the recorder before each half limits the expected two calls to that one transition.
    for (int cycle = 0; cycle < 3; ++cycle) {
        audio_->clear();
        app_->applicationDidEnterBackground();
        EXPECT_FALSE(harness_.director().isAnimating());
        // Fatal on a mismatch, because the indexing below needs both entries.
        ASSERT_EQ(audio_->calls().size(), 2u);
        EXPECT_EQ(audio_->calls()[0].name, "pauseBackgroundMusic");
        EXPECT_EQ(audio_->calls()[1].name, "pauseAllEffects");
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        // If the count is 2 here, five advances in the background must leave it at 2, and five
        // more after the resume must bring it to 7, with no catching up.
        const auto frame = harness_.frame();
        harness_.advanceFrames(5);  // the frame loop stands still
        EXPECT_EQ(harness_.frame(), frame);

        audio_->clear();
        app_->applicationWillEnterForeground();
        EXPECT_TRUE(harness_.director().isAnimating());
        ASSERT_EQ(audio_->calls().size(), 2u);
        EXPECT_EQ(audio_->calls()[0].name, "resumeBackgroundMusic");
        EXPECT_EQ(audio_->calls()[1].name, "resumeAllEffects");
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        EXPECT_EQ(audio_->musicFile(), "bgm.mp3");
        harness_.advanceFrames(5);
        EXPECT_EQ(harness_.frame(), frame + 5);
    }
}

TEST_F(ApplicationTest, DestructorEndsTheAudioModule) {
    bool ended = false;
    engine::AudioEngine::install(std::make_unique<EndingAudio>(&ended));
    // Another module is installed now, so the fixture's pointer to the first recorder is dropped.
    audio_ = nullptr;
    // Destroying the application here lets the flag be read while it is in scope; the reset in
    // TearDown then finds an empty pointer and does nothing.
    app_.reset();
    EXPECT_TRUE(ended);
}

// Does not use the fixture, which would already hold an application and blur the instance checks.
TEST(NativeEntryHook, LogsItsNameAndMakesTheApplication) {
    engine::Harness harness;
    // Must exist before the entry hook runs, or its single line would not be captured.
    engine::LogCapture log;
    GameApplication* app = lumbrava_native_init();
    ASSERT_NE(app, nullptr);
    EXPECT_NE(engine::Application::getInstance(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, engine::LogPriority::Debug);
    EXPECT_EQ(log.lines()[0].tag, "main");
    EXPECT_EQ(log.lines()[0].text, "lumbrava_native_init");
    delete app;  // the game keeps it for the whole process; the test cleans up
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
