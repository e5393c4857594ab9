// The room pictures the generator composes: the manifest's room lines, the
// spots table, the composition of a room (sampled after rasterising), and the
// rooms read from the game's own tables and room files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "manifest.h"
#include "roomart.h"
#include "roomdata.h"
#include "svg.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 0;
};
double distance(const Rgb& p, const Rgb& q) {
    return std::sqrt((p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b));
}

// A rasterised picture, sampled as the mean over a cell's middle.
class Raster {
public:
    explicit Raster(const std::string& svg) {
        std::string error;
        ok = rasteriseSvgToRgba(svg, kRoomWidth, kRoomHeight, rgba_, error);
        EXPECT_TRUE(ok) << error;
    }
    Rgb mean(int x0, int y0, int w, int h) const {
        Rgb m;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(rgba_.data()) + (std::size_t(y) * kRoomWidth + x) * 4;
                m.r += p[0], m.g += p[1], m.b += p[2], m.a += p[3];
            }
        const double n = double(w) * h;
        return {m.r / n, m.g / n, m.b / n, m.a / n};
    }
    Rgb cell(int x, int y) const { return mean(cellLeft(x) + 15, cellTop(y) + 15, 60, 60); }
    bool ok = false;

private:
    std::string rgba_;
};

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

fs::path tempDir(const char* name) {
    const fs::path d = fs::temp_directory_path() / (std::string("roomart_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(RoomLines, ParseRoleRoomAndFrame) {
    auto m = parseManifest(
        "sd1_2.png  room 640x900 backdrop     room 0\n"
        "es_10c.png room 640x900 backdrop@39  room 39 opened\n"
        "s2_w3.png  room 640x900 light:3      flicker\n"
        "x_w1.png   room 640x900 light@4:1    flicker of room 4\n");
    ASSERT_TRUE(m.errors.empty()) << m.errors.front();
    ASSERT_EQ(m.entries.size(), 4u);
    EXPECT_EQ(m.entries[0].kind, Kind::Room);
    EXPECT_EQ(m.entries[0].role, "backdrop");
    EXPECT_EQ(m.entries[0].room, -1);
    EXPECT_EQ(m.entries[1].room, 39);
    EXPECT_EQ(m.entries[2].frame, 3);
    EXPECT_EQ(m.entries[3].room, 4);
    EXPECT_EQ(m.entries[3].frame, 1);

    const std::pair<const char*, const char*> bad[] = {
        {"a.png room 640x900 floor x", "unknown room picture 'floor'"},
        {"a.png room 640x900 light:7 x", "bad frame"},
        {"a.png room 640x900 backdrop@46 x", "bad room"},
        {"a.png room 640x900 backdrop@x x", "bad room"},
        {"a.svg room 640x900 backdrop x", "must be a .png"},
    };
    for (auto [line, why] : bad) {
        auto r = parseManifest(line);
        ASSERT_EQ(r.errors.size(), 1u) << line;
        EXPECT_NE(r.errors[0].find(why), std::string::npos) << r.errors[0];
    }
}

TEST(SpotTable, ReadsLinesAndNamesEachBadOne) {
    std::vector<std::string> errors;
    auto lines = parseSpotTable(
        "# comment\n"
        "3   EVENT_17  objects/water.svg#still   # water\n"
        "\n"
        "22  EVENT_31  -\n"
        "3   EVENT_17  objects/other.svg\n"        // twice
        "40  EVENT_01  objects/a.svg\n"            // no room 40
        "3   BLOCK_ZERO_0 objects/a.svg\n"         // not a spot
        "3   EVENT_18  objects/a.png\n"            // not a drawing
        "3   EVENT_18\n",                          // no drawing
        errors);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].room, 3);
    EXPECT_EQ(lines[0].type, "EVENT_17");
    ASSERT_TRUE(lines[0].drawing);
    EXPECT_EQ(lines[0].drawing->svg, "objects/water.svg");
    EXPECT_EQ(lines[0].drawing->state, "still");
    EXPECT_FALSE(lines[1].drawing);
    ASSERT_EQ(errors.size(), 5u);
    const char* expected[] = {"spots.txt:5: room 3 EVENT_17 is listed twice", "spots.txt:6: room 40 does not exist",
                              "spots.txt:7: 'BLOCK_ZERO_0' is not a spot", "spots.txt:8: bad drawing",
                              "spots.txt:9: expected"};
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find(expected[i]), std::string::npos) << errors[i];
}

// The backdrop as a player reads it: walls, the exit, a door and a spot each
// look plainly unlike the floor and unlike one another.
TEST(ComposedRoom, WallsWaysAndSpotsStandApartFromTheFloor) {
    const fs::path art = tempDir("art");
    writeFile(art / "objects/box.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 90 156'>"
              "<linearGradient id='g'><stop offset='0' stop-color='#00c000'/></linearGradient>"
              "<rect x='5' y='70' width='80' height='80' fill='url(#g)'/></svg>");
    DrawingLibrary drawings;
    std::string error;
    ASSERT_TRUE(drawings.load(art, {"objects/box.svg", ""}, error)) << error;

    RoomModel room;
    room.room = 1;
    room.walls = {{2, 2}, {2, 3}, {5, 7}};
    room.exits = {{6, 3}};
    room.doors = {{4, 1}};
    RoomSpot box;
    box.type = "EVENT_01";
    box.at = {6, 6};
    box.drawing = DrawingRef{"objects/box.svg", ""};
    room.spots = {box};
    room.ladderSpots = {{1, 5}};
    Raster pic(composeRoom(room, RoomRole::Backdrop, 0, drawings));
    ASSERT_TRUE(pic.ok);

    const Rgb floor = pic.cell(4, 4), wall = pic.cell(2, 3), exit = pic.cell(6, 3), door = pic.cell(4, 1),
              spot = pic.cell(6, 6), ladder = pic.cell(1, 5);
    EXPECT_NEAR(floor.a, 255, 0.5) << "the backdrop is opaque";
    constexpr double kPlain = 45;
    EXPECT_GT(distance(wall, floor), kPlain);
    EXPECT_GT(distance(exit, floor), kPlain);
    EXPECT_GT(distance(exit, wall), kPlain);
    EXPECT_GT(distance(door, floor), kPlain);
    EXPECT_GT(distance(door, wall), kPlain);
    EXPECT_GT(distance(ladder, floor), kPlain);
    EXPECT_GT(spot.g, 150) << "the spot's drawing, with its own gradient";
    // Brightness order of the look: doorway < floor < wall < exit.
    auto light = [](const Rgb& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
    EXPECT_LT(light(door), light(floor));
    EXPECT_LT(light(floor), light(wall));
    EXPECT_LT(light(wall), light(exit));
    // Every free cell is floor: the grid stays faint.
    for (int x : {1, 3, 7})
        for (int y : {1, 4, 7}) EXPECT_LT(distance(pic.cell(x, y), floor), 20) << x << ", " << y;
    // An exit on row 7 opens an arch in the back wall above it; elsewhere the wall is dark.
    room.exits = {{3, 7}};
    Raster arch(composeRoom(room, RoomRole::Backdrop, 0, drawings));
    EXPECT_GT(light(arch.mean(cellLeft(3) + 30, 180, 30, 25)), light(arch.mean(cellLeft(6) + 30, 180, 30, 25)) + 60);
    fs::remove_all(art);
}

// The layers over the backdrop leave the board to it.
TEST(ComposedRoom, LayersOverTheBoardAreSeeThrough) {
    RoomModel room;
    room.walls = {{3, 3}};
    DrawingLibrary none;
    for (RoomRole role : {RoomRole::Light, RoomRole::Shade, RoomRole::Mask, RoomRole::Cover}) {
        Raster pic(composeRoom(room, role, 2, none));
        ASSERT_TRUE(pic.ok) << roomRoleName(role);
        for (auto [x, y] : {std::pair{4, 4}, {3, 3}, {6, 2}})
            EXPECT_LT(pic.cell(x, y).a, 40) << roomRoleName(role) << " over " << x << ", " << y;
    }
    // The mask redraws the front ledge, over the pieces.
    Raster mask(composeRoom(room, RoomRole::Mask, 0, none));
    EXPECT_NEAR(mask.mean(100, 860, 200, 30).a, 255, 0.5);
    // The light frames differ: the torches flicker.
    Raster one(composeRoom(room, RoomRole::Light, 1, none)), four(composeRoom(room, RoomRole::Light, 4, none));
    EXPECT_GT(std::abs(one.mean(150, 110, 70, 70).a - four.mean(150, 110, 70, 70).a), 5);
}

TEST(DrawingLibrary, NamesMissingAndBrokenDrawingsAndKeepsStatesApart) {
    const fs::path art = tempDir("lib");
    writeFile(art / "objects/two.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 90 156'>"
              "<g id='a' class='state' data-stands='floor'><rect width='9' height='9'/></g>"
              "<g id='b' class='state'><rect width='9' height='9'/></g></svg>");
    writeFile(art / "objects/nobox.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    DrawingLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(art, {"objects/two.svg", "a"}, error)) << error;
    ASSERT_TRUE(lib.load(art, {"objects/two.svg", "b"}, error)) << error;
    ASSERT_NE(lib.find({"objects/two.svg", "a"}), nullptr);
    EXPECT_TRUE(lib.find({"objects/two.svg", "a"})->standsOnFloor) << "a state says it lies on the floor";
    EXPECT_FALSE(lib.find({"objects/two.svg", "b"})->standsOnFloor);
    EXPECT_NE(lib.find({"objects/two.svg", "a"})->id, lib.find({"objects/two.svg", "b"})->id);

    EXPECT_FALSE(lib.load(art, {"objects/none.svg", ""}, error));
    EXPECT_NE(error.find("objects/none.svg: missing"), std::string::npos) << error;
    EXPECT_FALSE(lib.load(art, {"objects/two.svg", "c"}, error));
    EXPECT_NE(error.find("no state 'c'"), std::string::npos) << error;
    EXPECT_FALSE(lib.load(art, {"objects/nobox.svg", ""}, error));
    EXPECT_NE(error.find("no viewBox"), std::string::npos) << error;
    fs::remove_all(art);
}

// The rooms come from the game itself: its room files (a wall moved in one
// moves in its backdrop), its exits and doors, and the set-up's pictures.
TEST(GameRooms, ReadFromTheRoomFilesAndTheGamesTables) {
    const fs::path src = tempDir("src");
    const fs::path real = LUMBRAVA_TEST_SOURCE_ASSETS;
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().extension() == ".plist") fs::copy_file(e.path(), src / e.path().filename());
    fs::copy(real / "art", src / "art", fs::copy_options::recursive);
    // Room 1 (Stage_2.plist) gets a wall on (4, 3) and loses none of its spots.
    {
        std::ifstream in(src / "Stage_2.plist");
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        s.insert(s.find("<array>") + 7,
                 "<dict><key>type</key><string>BLOCK_ZERO_0</string><key>position_x</key><integer>4</integer>"
                 "<key>position_y</key><integer>3</integer></dict>");
        writeFile(src / "Stage_2.plist", s);
    }
    Manifest manifest = loadManifest(real / "manifest.txt");
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors.front();
    RoomArt art;
    std::vector<std::string> errors;
    loadRoomArt(manifest, src, src / "art", art, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;

    auto has = [](const std::vector<CellPos>& cells, CellPos c) {
        return std::find(cells.begin(), cells.end(), c) != cells.end();
    };
    const RoomModel& one = art.rooms.at(1);
    EXPECT_TRUE(has(one.walls, {4, 3})) << "the wall added to the room file";
    EXPECT_TRUE(has(one.exits, {6, 7}));
    EXPECT_EQ(art.roomOfPicture.at("sd2_2.png"), 1) << "the set-up of room 1 shows it";
    EXPECT_EQ(art.roomOfPicture.at("sd1_2.png"), 0);
    // Room 1's boxes stand on wall cells; their pictures show them.
    auto spot = [&](int room, CellPos at) -> const RoomSpot* {
        for (const RoomSpot& s : art.rooms.at(room).spots)
            if (s.at == at) return &s;
        return nullptr;
    };
    ASSERT_NE(spot(1, {1, 7}), nullptr);
    EXPECT_TRUE(spot(1, {1, 7})->pictured);
    EXPECT_TRUE(spot(1, {1, 7})->wallShows);
    // Room 2's rope lies on a wall cell that its script frees: the floor shows.
    ASSERT_NE(spot(2, {2, 7}), nullptr);
    EXPECT_FALSE(spot(2, {2, 7})->wallShows);
    // Room 3's water has no picture: spots.txt gives its drawing.
    ASSERT_NE(spot(3, {5, 4}), nullptr);
    ASSERT_TRUE(spot(3, {5, 4})->drawing);
    EXPECT_EQ(spot(3, {5, 4})->drawing->svg, "objects/water.svg");
    // Doors of room 13, rails of room 3's cart.
    EXPECT_TRUE(has(art.rooms.at(13).doors, {6, 1}));
    ASSERT_EQ(art.rooms.at(3).rails.size(), 1u);
    EXPECT_EQ(art.rooms.at(3).rails[0].row, 5);
    EXPECT_FALSE(art.rooms.count(40));
    fs::remove_all(src);
}
