// Every room drawn through the SDL renderer, sampled at each of its 49 cells
// against its room file: walls, ways out (exits and doors) and free floor
// read plainly apart by their mean colours, and a good part of every spot's
// cell shows something other than floor.
// LUMBRAVA_ROOM_SHOTS=DIR also writes each room's frame there to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/backend/sdl/SdlImageDecoder.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Harness.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/PropertyList.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"
#include "play/interactions/ExitsAndDoors.h"
#include "platform/SavedDataHandler.h"

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};
double distance(const Rgb& p, const Rgb& q) {
    return std::sqrt((p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b));
}
std::string str(const Rgb& c) {
    std::ostringstream o;
    o << "(" << std::lround(c.r) << ", " << std::lround(c.g) << ", " << std::lround(c.b) << ")";
    return o.str();
}

// Colours a player tells apart at a glance differ by more than this.
constexpr double kPlain = 40;

// The mean colour over the middle of board cell (x, y) of a frame (the
// cell's lower-left corner at (90 (x - 1) + 5, 90 y + 180), y up).
Rgb cellColour(const engine::Image& img, int x, int y) {
    Rgb m;
    int n = 0;
    const int x0 = 90 * (x - 1) + 5 + 15, y0 = 90 * y + 180 + 15;
    for (int dy = 0; dy < 60; ++dy)
        for (int dx = 0; dx < 60; ++dx) {
            const int row = img.height - 1 - (y0 + dy);
            const std::uint8_t* p = &img.rgba[(std::size_t(row) * std::size_t(img.width) + std::size_t(x0 + dx)) * 4];
            m.r += p[0], m.g += p[1], m.b += p[2];
            ++n;
        }
    return {m.r / n, m.g / n, m.b / n};
}

// The share of the pixels over the middle of a cell that are plainly unlike
// `floor`: how much of a thing is drawn there.
double shareUnlike(const engine::Image& img, int x, int y, const Rgb& floor) {
    int unlike = 0, n = 0;
    const int x0 = 90 * (x - 1) + 5 + 15, y0 = 90 * y + 180 + 15;
    for (int dy = 0; dy < 60; ++dy)
        for (int dx = 0; dx < 60; ++dx) {
            const int row = img.height - 1 - (y0 + dy);
            const std::uint8_t* p = &img.rgba[(std::size_t(row) * std::size_t(img.width) + std::size_t(x0 + dx)) * 4];
            unlike += distance({double(p[0]), double(p[1]), double(p[2])}, floor) > 60 ? 1 : 0;
            ++n;
        }
    return double(unlike) / n;
}

Rgb median(std::vector<Rgb> v) {
    auto mid = [&](double Rgb::*c) {
        std::vector<double> x;
        for (const Rgb& p : v) x.push_back(p.*c);
        std::nth_element(x.begin(), x.begin() + long(x.size() / 2), x.end());
        return x[x.size() / 2];
    };
    return {mid(&Rgb::r), mid(&Rgb::g), mid(&Rgb::b)};
}

enum class Kind { Free, Wall, Way, Spot, Covered };

// Whether a room picture smaller than the board stands over the middle of
// cell (x, y): such a wall or floor cell shows the picture's thing, so it is
// left out of the wall and floor colours the other cells are compared with.
bool underAPicture(const GamePlayScene& scene, int x, int y) {
    const engine::Vec2 middle(90.0f * float(x - 1) + 50, 90.0f * float(y) + 225);
    for (engine::Sprite* s : scene.roomSprites) {
        if (!s || !s->isVisible() || s->getOpacity() == 0 || s->getContentSize().width >= 600) continue;
        if (s->getBoundingBox().containsPoint(middle)) return true;
    }
    return false;
}

// What each cell of a room holds, from its room file and the game's tables.
std::map<std::pair<int, int>, Kind> cellsOf(int room) {
    std::map<std::pair<int, int>, Kind> cells;
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) cells[{x, y}] = Kind::Free;
    const play::RoomInfo* info = play::roomInfo(room);
    std::string bytes, error;
    engine::Value root;
    const std::string path = engine::FileUtils::instance().fullPathForFilename(info->stageFile);
    EXPECT_TRUE(engine::FileUtils::readFile(path, bytes) && engine::parsePlist(bytes.data(), bytes.size(), root, error))
        << info->stageFile;
    for (const engine::Value& v : root.asValueVector()) {
        const engine::ValueMap& m = v.asValueMap();
        auto t = board::pieceType(m.at("type").asString());
        const int x = m.at("position_x").asInt(), y = m.at("position_y").asInt();
        if (!t || !board::onBoard(x, y)) continue;
        Kind& k = cells[{x, y}];
        if (board::isSpotKind(t->kind) || t->kind == board::kLadderSpotKind) k = Kind::Spot;
        else if (t->kind == board::kWallKind && k != Kind::Spot) k = Kind::Wall;
    }
    for (const play::ExitRule& e : play::exitRules())
        if (e.room == room) cells[{e.x, e.y}] = Kind::Way;
    for (const play::DoorRule& d : play::doorRules())
        if (d.room == room)
            for (const play::DoorCell& c : d.cells) cells[{c.x, c.y}] = Kind::Way;
    return cells;
}

class RoomPictures : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { engine::installSdlImageDecoder(); }
};

TEST_P(RoomPictures, WallsWaysFloorAndSpotsReadApartAtEveryCell) {
    const int room = GetParam();
    engine::OffscreenRenderer offscreen;
    ASSERT_TRUE(offscreen.ok());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("room_pictures_" + std::to_string(::getpid()) + "_" + std::to_string(room));
    std::filesystem::create_directories(dir);
    engine::KeyValueStore::instance().setPath((dir / "store.sqlite").string());
    auto cells = cellsOf(room);
    std::map<std::pair<int, int>, bool> pictured;
    engine::Image img;
    {
        engine::Harness h;
        // Entered through a door: no intro cover and no tutorial over the board.
        SavedDataHandler::sharedSavedDataHandler()->changeStageCleared(1, "stage_move_bool");
        h.director().runWithScene(GamePlayScene::sceneWithGameModeTag(room));
        h.advanceSeconds(2.5);
        GamePlayScene* scene = GamePlayScene::sharedScene();
        ASSERT_NE(scene, nullptr);
        // Pieces stand on their cells: what is under them is not sampled.
        for (BirdClass* piece : scene->boardPieces) {
            const int kind = piece->sprite ? piece->sprite->getTag() : board::kWallKind;
            if (kind != board::kHeroineKind && !board::isBlockKind(kind) && kind != board::kCartKind) continue;
            const int w = kind == 1 || kind == board::kCartKind ? 2 : 1, hgt = kind == 2 ? 2 : 1;
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < hgt; ++j)
                    if (cells.count({piece->gridX + i, piece->gridY + j})) cells[{piece->gridX + i, piece->gridY + j}] = Kind::Covered;
        }
        // A free cell that the room blocks at its start (a device, a darkness
        // preset) shows what blocks it; it is no floor to compare with.
        for (auto& [c, k] : cells)
            if (k == Kind::Free && scene->gridAt(c.first, c.second) != 0) k = Kind::Covered;
        for (auto& [c, k] : cells) pictured[c] = underAPicture(*scene, c.first, c.second);
        h.director().setRenderer(&offscreen.renderer());
        h.advanceFrames(1);
        ASSERT_TRUE(offscreen.renderer().readPixels(img));
        h.director().setRenderer(nullptr);
    }
    engine::KeyValueStore::instance().close();
    std::filesystem::remove_all(dir);
    if (const char* shots = std::getenv("LUMBRAVA_ROOM_SHOTS"))
        engine::savePng(img, (std::filesystem::path(shots) / ("room_" + std::to_string(room) + ".png")).string());

    // The references: plain floor and plain walls, with no picture over them.
    std::map<Kind, std::vector<Rgb>> byKind;
    for (const auto& [c, k] : cells)
        if (!pictured[c]) byKind[k].push_back(cellColour(img, c.first, c.second));
    ASSERT_GE(byKind[Kind::Free].size(), 3u) << "room " << room << " has almost no free floor to compare with";
    const Rgb floor = median(byKind[Kind::Free]);
    const bool hasWalls = !byKind[Kind::Wall].empty();
    const Rgb wall = hasWalls ? median(byKind[Kind::Wall]) : Rgb{};
    EXPECT_GT(distance(floor, {}), 30) << "room " << room << ": the floor is black " << str(floor);
    for (const auto& [c, k] : cells) {
        const Rgb col = cellColour(img, c.first, c.second);
        const std::string at = "room " + std::to_string(room) + " cell (" + std::to_string(c.first) + ", " +
                               std::to_string(c.second) + ") " + str(col) + ", floor " + str(floor) + ", wall " + str(wall);
        switch (k) {
            case Kind::Wall:
                EXPECT_GT(distance(col, floor), kPlain) << at << ": a wall that looks like floor";
                break;
            case Kind::Way:
                EXPECT_GT(distance(col, floor), kPlain) << at << ": a way out that looks like floor";
                if (hasWalls) {
                    EXPECT_GT(distance(col, wall), kPlain) << at << ": a way out that looks like a wall";
                }
                break;
            case Kind::Spot:
                // A thing drawn on its cell: a good part of the cell is unlike the floor.
                EXPECT_GT(shareUnlike(img, c.first, c.second, floor), 0.25) << at << ": a spot that shows nothing";
                break;
            case Kind::Free:
                if (hasWalls) {
                    EXPECT_LT(distance(col, floor), distance(col, wall)) << at << ": floor that looks like a wall";
                }
                break;
            case Kind::Covered: break;
        }
    }
}

std::vector<int> rooms() {
    std::vector<int> r;
    for (int i = 0; i <= 45; ++i)
        if (play::roomInfo(i)) r.push_back(i);
    return r;
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, RoomPictures, ::testing::ValuesIn(rooms()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Room" + std::to_string(i.param); });

}  // namespace
