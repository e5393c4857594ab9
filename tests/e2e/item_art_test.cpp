// The item pictures as the player sees them: every item the bar can hold has
// an icon drawn for it (with its pickup and close-up from the same drawing),
// no two icons look alike, each keeps to the middle of its picture, and the
// selected slot of the bar shows a frame round the edge that its icon leaves
// clear, drawn through the SDL renderer as the game draws the bar.
// LUMBRAVA_ITEM_BAR_SHOT=FILE also writes the bar's frame as a PNG to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Harness.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "manifest.h"
#include "play/board/GamePlayScene.h"
#include "play/items/ItemClass.h"
#include "platform/SavedDataHandler.h"

namespace {

using engine::Image;

const assetgen::Entry* entryFor(const assetgen::Manifest& m, const std::string& name) {
    for (const auto& e : m.entries)
        if (e.name == name) return &e;
    return nullptr;
}

bool decodeAsset(const std::string& name, Image& out) {
    const std::string path = engine::FileUtils::instance().fullPathForFilename(name);
    engine::SdlImageDecoder dec;
    return !path.empty() && dec.decode(path, out);
}

int channelGap(const std::uint8_t* a, const std::uint8_t* b) {
    int d = 0;
    for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[k]) - int(b[k])));
    return d;
}

// Two pixels read apart when a channel differs by more than this.
constexpr int kVisible = 40;

// Pixels of two same-sized pictures that read apart.
int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        n += channelGap(&a.rgba[i], &b.rgba[i]) > kVisible;
    return n;
}

TEST(ItemArt, EveryItemTheBarHoldsHasItsOwnDrawnIconAndNoTwoLookAlike) {
    const assetgen::Manifest manifest = assetgen::loadManifest(LUMBRAVA_E2E_MANIFEST);
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors.front();

    // The icon picture of every id the bar can show, and the ids showing it.
    std::map<std::string, std::vector<int>> idsOfIcon;
    for (int id = 101; id <= 170; ++id) {
        if (!ItemClass::hasIcon(id)) continue;
        const std::string icon = ItemClass::iconPicture(id);
        idsOfIcon[icon].push_back(id);
        const assetgen::Entry* e = entryFor(manifest, icon);
        ASSERT_NE(e, nullptr) << "item " << id << ": no manifest line for " << icon;
        EXPECT_EQ(e->kind, assetgen::Kind::Svg) << "item " << id << ": " << icon << " is not drawn";
        // The pickup and the close-up of that picture come from the icon's drawing.
        const std::string number = icon.substr(2, 2);
        for (const std::string& other : {"ik_" + number + ".png", "s_" + number + ".png"}) {
            const assetgen::Entry* o = entryFor(manifest, other);
            ASSERT_NE(o, nullptr) << other;
            EXPECT_EQ(o->kind, assetgen::Kind::Svg) << other << " is not drawn";
            EXPECT_EQ(o->svg, e->svg) << other << " and " << icon << " come from different drawings";
        }
        // The close-up the enlarged view shows for this id is drawn too.
        const assetgen::Entry* zoom = entryFor(manifest, ItemClass::zoomPicture(id));
        ASSERT_NE(zoom, nullptr) << ItemClass::zoomPicture(id);
        EXPECT_EQ(zoom->kind, assetgen::Kind::Svg) << "item " << id << ": its close-up is not drawn";
    }
    // Only 144 borrows another item's icon (110's, the same vessel of water).
    for (const auto& [icon, ids] : idsOfIcon)
        EXPECT_TRUE(ids.size() == 1 || icon == "i_10.png") << icon << " is shown for more than one item";
    EXPECT_EQ(idsOfIcon["i_10.png"], (std::vector<int>{110, 144}));

    std::vector<std::pair<std::string, Image>> icons;
    for (const auto& [icon, ids] : idsOfIcon) {
        Image img;
        ASSERT_TRUE(decodeAsset(icon, img)) << icon;
        ASSERT_EQ(img.width, 80) << icon;
        ASSERT_EQ(img.height, 80) << icon;
        // The drawing keeps to the middle 64 x 64 and the rest is see-through,
        // so in the 88 x 88 slot it stays off the slot's frame.
        int drawn = 0, outside = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const int a = img.rgba[std::size_t(y * 80 + x) * 4 + 3];
                drawn += a > 0;
                if (a > 0 && (x < 8 || x >= 72 || y < 8 || y >= 72)) ++outside;
            }
        EXPECT_EQ(outside, 0) << icon << " reaches outside the middle 64 x 64";
        EXPECT_GT(drawn, 600) << icon << " is (nearly) empty";
        icons.emplace_back(icon, std::move(img));
    }
    // Variants of one thing (an empty can, a can of water) must still read
    // apart: a few percent of the middle of the picture, at the least.
    constexpr int kApart = 120;
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (std::size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_GE(differingPixels(icons[i].second, icons[j].second), kApart)
                << icons[i].first << " and " << icons[j].first << " look alike";
}

// ------------------------------------------------------------ the bar on screen

class ItemBarShot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(offscreen.ok());
        engine::installSdlImageDecoder();
        dir = std::filesystem::temp_directory_path() / ("item_bar_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::KeyValueStore::instance().setPath((dir / "store.sqlite").string());
    }
    void TearDown() override {
        engine::KeyValueStore::instance().close();
        std::filesystem::remove_all(dir);
    }

    // The square of slot k (1 to 6) in the frame: its 88 x 88 pixels, row 0 at the top.
    static Image slotSquare(const Image& frame, int k) {
        const int left = 320 - 270 + 108 * (k - 1) - 44;
        const int top = frame.height - 228 - 44;
        Image out;
        out.width = out.height = 88;
        out.rgba.resize(88 * 88 * 4);
        for (int y = 0; y < 88; ++y)
            std::copy_n(&frame.rgba[std::size_t(((top + y) * frame.width + left) * 4)], 88 * 4,
                        &out.rgba[std::size_t(y * 88 * 4)]);
        return out;
    }

    engine::OffscreenRenderer offscreen;
    std::filesystem::path dir;
};

TEST_F(ItemBarShot, TheSelectedSlotShowsAFrameItsIconLeavesClear) {
    auto* saved = SavedDataHandler::sharedSavedDataHandler();
    const int carried[] = {101, 102, 109, 122, 137, 146};
    const char* keys[] = {"item_01", "item_02", "item_03", "item_04", "item_05", "item_06"};
    for (int i = 0; i < 6; ++i) saved->changeStageCleared(carried[i], keys[i]);
    saved->changeStageCleared(1, "stage_move_bool");
    {
        engine::Harness h;
        h.director().setRenderer(&offscreen.renderer());
        h.director().runWithScene(GamePlayScene::sceneWithGameModeTag(13));
        h.advanceSeconds(2);
        GamePlayScene* play = GamePlayScene::sharedScene();
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(play->heldItems.size(), 6u);
        Image plain, selected;
        ASSERT_TRUE(offscreen.renderer().readPixels(plain));
        h.tap(engine::Vec2(266, 228));  // slot 3
        h.advanceSeconds(0.5);
        ASSERT_EQ(play->itemSelectState, 3);
        ASSERT_TRUE(offscreen.renderer().readPixels(selected));
        if (const char* shot = std::getenv("LUMBRAVA_ITEM_BAR_SHOT")) engine::savePng(selected, shot);
        h.director().setRenderer(nullptr);

        const Image before = slotSquare(plain, 3), after = slotSquare(selected, 3);
        auto gap = [](const Image& a, const Image& b, int x, int y) {
            const std::size_t i = std::size_t(y * 88 + x) * 4;
            return channelGap(&a.rgba[i], &b.rgba[i]);
        };
        // Across the frame on every side, away from the rounded corners: at
        // least 6 of the outer 12 pixels change; none of the icon's middle does.
        constexpr int kFrame = 6, kBand = 12;
        for (int along = 16; along < 72; ++along)
            for (int side = 0; side < 4; ++side) {
                int changed = 0;
                for (int depth = 0; depth < kBand; ++depth) {
                    const int x = side == 0 ? depth : side == 1 ? 87 - depth : along;
                    const int y = side == 2 ? depth : side == 3 ? 87 - depth : along;
                    changed += gap(before, after, x, y) > kVisible;
                }
                EXPECT_GE(changed, kFrame) << "side " << side << " at " << along << ": the frame does not show";
            }
        int middleChanged = 0;
        for (int y = kBand; y < 88 - kBand; ++y)
            for (int x = kBand; x < 88 - kBand; ++x) middleChanged += gap(before, after, x, y) > kVisible;
        EXPECT_EQ(middleChanged, 0) << "the selection reaches into the icon";
        // The other slots stay as they were.
        for (int k : {2, 4}) EXPECT_EQ(differingPixels(slotSquare(plain, k), slotSquare(selected, k)), 0) << k;
    }
}

}  // namespace
