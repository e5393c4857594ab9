// From launch to the title: the splash's picture, its 3.0 s wait and the
// 0.5 s fade from white, frame by frame.

#include "engine/backend/sdl/SdlRenderer.h"
#include "scenes/SplashScene.h"
#include "scenes/TitleScene.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::ScreensTest;

namespace {
class LaunchTest : public ScreensTest {};
}  // namespace

TEST_F(LaunchTest, SplashHandsOverToTitleThroughWhiteFadeOnExactFrames) {
    front_test::OverlayRenderer renderer;
    director().setRenderer(&renderer);
    // Any non-zero value will do, so that the 0 below shows the splash's own write.
    setKey("r_home", 7);
    director().runWithScene(SplashScene::createScene());
    EXPECT_EQ(store()->getLastStageNumbered("r_home"), 0) << "the splash clears r_home at set-up";

    harness->advanceFrames(1);
    auto* splash = find<SplashScene>();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    Node* logo = splash->getChildren()[0];
    EXPECT_EQ(logo->describePicture(), "log5.png");
    // Content size times scale is the size on screen, so this holds for a picture of any
    // resolution.
    EXPECT_FLOAT_EQ(logo->getContentSize().width * logo->getScaleX(), 640.0f);
    EXPECT_FLOAT_EQ(logo->getContentSize().height * logo->getScaleY(), 1136.0f);
    EXPECT_EQ(logo->getPosition(), Vec2(320, 568));

    // 3.0 s = 180 frames after the splash came up, the title is made.
    harness->advanceFrames(178);
    EXPECT_EQ(TitleScene::shareScene(), nullptr);
    EXPECT_FALSE(director().isInTransition());
    harness->advanceFrames(1);
    EXPECT_NE(TitleScene::shareScene(), nullptr);
    EXPECT_EQ(sceneChanges(), 1u);

    // The fade starts on the next frame and lasts 30 frames, through white.
    harness->advanceFrames(1);
    ASSERT_TRUE(director().isInTransition());
    auto* fade = dynamic_cast<TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_TRUE(renderer.hasOverlay);
    EXPECT_EQ(renderer.overlay.r, 255);
    EXPECT_EQ(renderer.overlay.g, 255);
    EXPECT_EQ(renderer.overlay.b, 255);
    // 1 + 14 = 15, the middle of the 30 frames. The limit of 240 rather than 255 leaves room for
    // the alpha of a neighbouring frame.
    harness->advanceFrames(14);
    ASSERT_TRUE(renderer.hasOverlay);
    EXPECT_GE(renderer.overlay.a, 240) << "the middle of the fade is fully white";
    // 15 + 14 = 29, the last frame still in the fade; the next one ends it.
    harness->advanceFrames(14);
    EXPECT_TRUE(director().isInTransition());
    harness->advanceFrames(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_NE(find<TitleScene>(), nullptr);
    // The title on screen is the very object registered as shared, so a second one was not made on
    // the way.
    EXPECT_EQ(find<TitleScene>(), TitleScene::shareScene());
}

TEST_F(LaunchTest, TouchesAndBackKeyDuringSplashChangeNothing) {
    director().runWithScene(SplashScene::createScene());
    harness->advanceFrames(1);
    // Five rounds stay well inside the 3 s wait, so an early change would have to come from the
    // input.
    for (int i = 0; i < 5; ++i) {
        harness->tap(Vec2(320, 568));
        harness->pressBack();
    }
    EXPECT_TRUE(quitRequests.empty());
    EXPECT_EQ(sceneChanges(), 0u);
    harness->advanceSeconds(3.0);
    EXPECT_EQ(sceneChanges(), 1u) << "the hand-over keeps its own time";
}

// The launch picture fills the window whatever its size: each axis is
// scaled on its own.
TEST_F(LaunchTest, LaunchPictureOfAnySizeFillsTheWindow) {
    // A picture twice as wide as it is high, unlike the tall window, so that equal scales on both
    // axes could not fill it.
    Image img;
    img.width = 200;
    img.height = 100;
    img.rgba.assign(std::size_t(img.width) * img.height * 4, 200);
    // overrideAsset takes bytes, so the picture is written as a PNG and read back.
    front_test::TempDir tmp;
    ASSERT_TRUE(savePng(img, tmp.file("log5.png")));
    std::ifstream in(tmp.file("log5.png"), std::ios::binary);
    overrideAsset("log5.png", std::string(std::istreambuf_iterator<char>(in), {}));

    director().runWithScene(SplashScene::createScene());
    harness->advanceFrames(1);
    auto* splash = find<SplashScene>();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    Node* logo = splash->getChildren()[0];
    ASSERT_EQ(logo->getContentSize(), Size(200, 100));
    // 640 / 200 = 3.2 across and 1136 / 100 = 11.36 up.
    EXPECT_FLOAT_EQ(logo->getScaleX(), 3.2f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 11.36f);
    EXPECT_EQ(logo->getPosition(), Vec2(320, 568));
}
