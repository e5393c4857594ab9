// The back key in a room with the desktop's host: the quit request is
// answered at once, the game's own dialog opens over the room, and a drag made
// while it is up is taken by its guard: after No the block has not moved and
// no move was counted. The same drag without the dialog moves the block.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "desktop/DesktopHost.h"
#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/core/Harness.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "platform/HostCallbacks.h"
#include "platform/SavedDataHandler.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"

namespace {

using engine::Vec2;
using Phase = engine::EventDispatcher::TouchPhase;

class RoomQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::installSdlImageDecoder();
        dir_ = std::filesystem::temp_directory_path() / ("room_quit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::KeyValueStore::instance().setPath((dir_ / "store.sqlite").string());
        // Room 2 (Stage_3.plist), which counts its moves: the heroine and one
        // square block.
        auto entry = [](const char* t, int x, int y) {
            return std::string("<dict><key>type</key><string>") + t + "</string><key>position_x</key><integer>" +
                   std::to_string(x) + "</integer><key>position_y</key><integer>" + std::to_string(y) +
                   "</integer></dict>";
        };
        std::ofstream(dir_ / "Stage_3.plist") << "<plist><array>" << entry("BLOCK_PLAYER", 1, 1)
                                              << entry("BLOCK_SQUARE_0", 3, 2) << "</array></plist>";
        auto& files = engine::FileUtils::instance();
        saved_ = files.searchPaths();
        files.clearSearchPaths();
        files.addSearchPath(dir_.string());
        for (const auto& p : saved_) files.addSearchPath(p);

        auto bridge = std::make_unique<engine::InProcessHostBridge>();
        host_.registerMethods(*bridge);
        engine::HostBridge::install(std::move(bridge));
        harness_ = std::make_unique<engine::Harness>();
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(1, "stage_move_bool");
        harness_->director().runWithScene(GamePlayScene::sceneWithGameModeTag(2));
        frames(120);
    }
    void TearDown() override {
        harness_.reset();
        engine::HostBridge::install(nullptr);
        auto& files = engine::FileUtils::instance();
        files.clearSearchPaths();
        for (const auto& p : saved_) files.addSearchPath(p);
        engine::KeyValueStore::instance().close();
        std::filesystem::remove_all(dir_);
    }

    // Frames as the program runs them: the host's answer, then the frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            host_.beforeFrame();
            harness_->advanceFrames(1);
        }
    }
    void touch(Phase phase, Vec2 at) {
        harness_->director().queueTouch(phase, 0, at);
        frames(1);
    }
    void drag(Vec2 from, Vec2 to) {
        touch(Phase::Began, from);
        for (int i = 1; i <= 12; ++i) touch(Phase::Moved, from + (to - from) * (float(i) / 12));
        touch(Phase::Ended, to);
    }
    void back() {
        harness_->director().queueKey(engine::KeyCode::Back, true);
        harness_->director().queueKey(engine::KeyCode::Back, false);
        frames(1);
    }
    BirdClass* block() const {
        for (BirdClass* piece : GamePlayScene::sharedScene()->boardPieces)
            if (piece != GamePlayScene::sharedScene()->heroine()) return piece;
        return nullptr;
    }

    std::filesystem::path dir_;
    std::vector<std::string> saved_;
    desktop::DesktopHost host_{{host_callbacks::postAddReward, host_callbacks::postIntoStage,
                                host_callbacks::postEndGame, host_callbacks::postEndGameCannel}};
    std::unique_ptr<engine::Harness> harness_;
};

TEST_F(RoomQuitTest, ADragMadeWhileTheQuitDialogIsUpIsNotCarriedOutAfterNo) {
    GamePlayScene* p = GamePlayScene::sharedScene();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(block(), nullptr);
    ASSERT_EQ(block()->gridY, 2);
    const Vec2 blockCentre(230, 405), up(230, 405 + 270);

    back();
    frames(31);  // the host's answer, then the next 0.5 s poll
    ASSERT_NE(p->getChildByTag(7000), nullptr) << "the game's own dialog asks";
    drag(blockCentre, up);
    frames(60);
    EXPECT_EQ(block()->gridY, 2);
    touch(Phase::Began, Vec2(370, 678));  // No
    touch(Phase::Ended, Vec2(370, 678));
    frames(60);
    EXPECT_EQ(p->getChildByTag(7000), nullptr);
    EXPECT_EQ(GamePlayScene::sharedScene(), p);
    EXPECT_EQ(block()->gridY, 2) << "the drag was carried out after No";
    EXPECT_EQ(p->moveCount, 0);

    // Without the dialog the same drag moves the block, as a counted move.
    drag(blockCentre, up);
    frames(60);
    EXPECT_GT(block()->gridY, 2);
    EXPECT_EQ(p->moveCount, 1);
}

}  // namespace
