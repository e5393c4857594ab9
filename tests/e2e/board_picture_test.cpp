// A small room drawn through the SDL renderer: the heroine, the three block
// shapes, the ladder and the cart read apart by colour, and spots do not show.
// LUMBRAVA_BOARD_SHOT=FILE also writes the frame as a PNG to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Harness.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "play/board/GamePlayScene.h"
#include "platform/SavedDataHandler.h"

namespace {

TEST(BoardPicture, PiecesOfARoomReadApartAtAGlance) {
    engine::OffscreenRenderer offscreen;
    ASSERT_TRUE(offscreen.ok());
    engine::installSdlImageDecoder();
    const auto dir = std::filesystem::temp_directory_path() / ("board_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::KeyValueStore::instance().setPath((dir / "store.sqlite").string());
    auto entry = [](const char* t, int x, int y) {
        return std::string("<dict><key>type</key><string>") + t + "</string><key>position_x</key><integer>" +
               std::to_string(x) + "</integer><key>position_y</key><integer>" + std::to_string(y) +
               "</integer></dict>";
    };
    // Room 2 (Stage_3.plist) has a ladder standing on (5, 4).
    std::ofstream(dir / "Stage_3.plist") << "<plist><array>" << entry("BLOCK_PLAYER", 1, 1)
                                         << entry("BLOCK_SQUARE_0", 3, 2) << entry("BLOCK_RECTANGLE_WIDTH_0", 2, 6)
                                         << entry("BLOCK_RECTANGLE_HEIGHT_0", 7, 1)
                                         << entry("EVENT_TOROKKO_01", 2, 4) << entry("EVENT_01", 4, 1)
                                         << "</array></plist>";
    auto& files = engine::FileUtils::instance();
    const auto saved = files.searchPaths();
    files.clearSearchPaths();
    files.addSearchPath(dir.string());
    for (const auto& p : saved) files.addSearchPath(p);
    {
        engine::Harness h;
        h.director().setRenderer(&offscreen.renderer());
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(1, "stage_move_bool");
        h.director().runWithScene(GamePlayScene::sceneWithGameModeTag(2));
        h.advanceSeconds(2);
        engine::Image img;
        ASSERT_TRUE(offscreen.renderer().readPixels(img));
        if (const char* shot = std::getenv("LUMBRAVA_BOARD_SHOT")) engine::savePng(img, shot);

        auto at = [&img](int x, int y) {
            const std::uint8_t* q = &img.rgba[std::size_t((img.height - 1 - y) * img.width + x) * 4];
            return std::make_tuple(int(q[0]) / 16, int(q[1]) / 16, int(q[2]) / 16);
        };
        // The middle of each piece's picture (lower-left corner + 45, block rows at 90 Y + 180).
        const std::vector<std::tuple<int, int>> centres = {
            {50, 315},                  // heroine (1, 1)
            {230, 405},                 // square block (3, 2)
            {140, 765},                 // wide block (2, 6), left half
            {590, 360},                 // tall block (7, 1), lower half
            {320 + 90, 618},            // ladder (5, 4), its picture's centre
            {140, 4 * 90 + 165 + 45}};  // cart (2, 4)
        std::set<std::tuple<int, int, int>> colours;
        for (auto [x, y] : centres) colours.insert(at(x, y));
        EXPECT_EQ(colours.size(), centres.size()) << "two kinds of piece share a colour";
        h.director().setRenderer(nullptr);
    }
    files.clearSearchPaths();
    for (const auto& p : saved) files.addSearchPath(p);
    engine::KeyValueStore::instance().close();
    std::filesystem::remove_all(dir);
}

}  // namespace
