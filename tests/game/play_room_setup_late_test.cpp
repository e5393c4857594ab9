// Room set-ups of rooms 25 to 45: what each room shows from a fresh store,
// what its stored keys change, and that every room loads whatever its keys
// hold.

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/services/Texture.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// NaN serves as the mark because no real coordinate can equal it. It also never equals itself, so
// the checks must ask std::isnan; a comparison with == kSkip would be false every time.
constexpr float kSkip = std::numeric_limits<float>::quiet_NaN();

// Positions in the 640 x 1136 window.
struct At {
    float x, y;
};
// The centre that board-sized pictures share, (320, 661). Room 44's kTop is this same height.
constexpr At board() { return {320, 568 + 93}; }
// Centre of a grid cell. Cells are 90 apart and cell (4, 4) sits at (320, 618), so cellPos(2, 5)
// gives x = 320 - 180 = 140 and y = 618 + 90 = 708.
constexpr At cellPos(int x, int y) { return {320.0f + 90.0f * float(x - 4), 568.0f + 50 + 90.0f * float(y - 4)}; }
// Offset from the window's centre (320, 568), not from board(), which lies 93 higher. off(0, -267)
// is therefore (320, 301).
constexpr At off(float dx, float dy) { return {320 + dx, 568 + dy}; }
constexpr At anywhere() { return {kSkip, kSkip}; }

// Expected state of one sprite slot, filled by position in the tables. A row ending in "8, 0"
// means z order 8 and opacity 0: the picture exists but is invisible. Leaving the last number out
// expects a fully opaque picture.
struct Slot {
    int slot;
    const char* file;
    At at;
    int z;
    int opacity = 255;
};

// A room's complete list of filled slots. The test requires every slot not named here to be null,
// so a picture that loading creates needs a row even when it starts hidden at opacity 0.
struct FreshRoom {
    int room;
    std::vector<Slot> slots;  // every slot that holds a picture
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FreshRoom& r, std::ostream* os) { *os << "room " << r.room; }

// One entry for each room, with no entry for room 40. Gaps in the slot numbers are expectations
// too: room 32 has no slot 1, and room 42 has no slots 2 and 8, so those must be null. Where two
// rows share a position, the z order decides which is drawn on top, as in room 25, where slot 4 (z
// 4) lies over slot 3 (z 3) at (140, 708).
const std::vector<FreshRoom> kFresh = {
    {25,
     {{0, "sd21_1_1.png", board(), 25},
      {1, "sd21_1_2.png", board(), 1},
      {2, "g_z_13.png", cellPos(5, 5), 5},
      {3, "g_z_01c.png", cellPos(2, 5), 3},
      {4, "g_z_02.png", cellPos(2, 5), 4}}},
    {26, {{0, "sd21_2_1.png", board(), 25}, {1, "sd21_2_2.png", board(), 1}, {2, "g21_1.png", cellPos(7, 2), 8, 0}}},
    {27,
     {{0, "sd21_3_1.png", board(), 25},
      {1, "sd21_3_2.png", board(), 1},
      {2, "g_z_11.png", cellPos(5, 5), 8},
      {3, "g21_2a.png", cellPos(2, 6), 8}}},
    {28,
     {{0, "sd21_4_1.png", board(), 25},
      {1, "sd21_4_2.png", board(), 1},
      {2, "g_z_05.png", cellPos(2, 5), 8},
      {3, "g_z_31.png", cellPos(6, 5), 8},
      {4, "g_z_32.png", cellPos(6, 5), 9}}},
    {29, {{0, "sd21_5_1.png", board(), 25}, {1, "sd21_5_2.png", board(), 1}, {2, "21_sb.png", cellPos(3, 4), 8}}},
    {30, {{0, "es_1b.png", board(), 25}, {1, "es_1a.png", board(), 1}}},
    {31, {{0, "es_2b.png", board(), 25}, {1, "es_2a.png", board(), 1}, {2, "es_2_w1.png", board(), 2}}},
    {32, {{0, "es_3.png", board(), 1}, {2, "es_3_w1.png", board(), 2}}},
    {33, {{0, "es_4b.png", board(), 25}, {1, "es_4a.png", board(), 1}, {2, "es_4_w1.png", board(), 2}}},
    {34,
     {{0, "es_5b.png", board(), 25},
      {1, "es_5a.png", board(), 1},
      {2, "s_e1.png", cellPos(5, 6), 2, 0},
      {3, "s_e2.png", cellPos(5, 6), 2, 0},
      {4, "s_e3.png", cellPos(5, 6), 2, 0},
      {5, "s_e4.png", cellPos(4, 6), 2, 0}}},
    {35, {{0, "es_6b.png", board(), 25}, {1, "es_6a.png", board(), 1}}},
    {36, {{0, "es_7b.png", board(), 25}, {1, "es_7a.png", board(), 1}}},
    {37, {{0, "es_8b.png", board(), 25}, {1, "es_8a.png", board(), 1}}},
    {38, {{0, "es_9b.png", board(), 25}, {1, "es_9a.png", board(), 1}}},
    {39,
     {{0, "es_10d.png", board(), 25, 0}, {1, "es_10a.png", board(), 1}, {2, "s_e4.png", off(97, 135), 8}}},
    {41,
     {{0, "sd22_1.png", board(), 25},
      {1, "sd22_2.png", board(), 1},
      {2, "g_s22_17.png", cellPos(2, 6), 15},
      {3, "g_z_36.png", off(45, -40), 20},
      {4, "g_z_35b.png", off(45, -40), 20},
      {5, "g_s22_9a.png", cellPos(5, 3), 21, 0},
      {6, "g_s22_19b.png", cellPos(6, 6), 17}}},
    {42,
     {{0, "sd22_3.png", board(), 25},
      {1, "sd22_4.png", board(), 1},
      {3, "g_s22_22a.png", board(), 19},
      {4, "g_s22_22d.png", board(), 19},
      {5, "g_s22_13a.png", cellPos(7, 7), 10},
      {6, "g_s22_7a.png", cellPos(1, 7), 10},
      {7, "g_s22_7c.png", cellPos(2, 7), 10},
      {9, "g_s22_9.png", cellPos(7, 5), 18},
      {10, "g_s22_14.png", cellPos(3, 6), 10, 0},
      {11, "g_s22_14.png", cellPos(3, 4), 10, 0},
      {12, "g_s22_14.png", cellPos(3, 2), 10, 0},
      {13, "g_s22_11.png", cellPos(5, 6), 10, 0},
      {14, "g_s22_10.png", cellPos(4, 6), 10, 0},
      {15, "g_s22_1.png", cellPos(6, 7), 10, 0},
      {16, "ko_1.png", cellPos(3, 6), 11, 0},
      {17, "ko_1.png", cellPos(3, 4), 11, 0},
      {18, "ko_1.png", cellPos(3, 2), 11, 0}}},
    {43,
     {{0, "sd23_1.png", board(), 25},
      {1, "sd23_2.png", board(), 1},
      {2, "g_s23_3.png", cellPos(6, 3), 10},
      {3, "g_s23_1.png", cellPos(4, 7), 10},
      {9, "sd24_2b.png", board(), 26}}},
    {44,
     {{0, "sd24_1.png", board(), 3},
      {1, "sd24_2_1.png", board(), 1},
      {2, "g_s24_1.png", board(), 10},
      {3, "g_s24_2.png", board(), 25},
      {4, "g_s24_3.png", off(0, -267), 10},
      {5, "g_s24_4.png", cellPos(2, 5), 11},
      {6, "sd24_0.png", board(), 25},
      {7, "g_s24_7.png", cellPos(1, 6), 15, 0},
      {8, "g_s24_7.png", cellPos(1, 4), 15, 0},
      {9, "g_s24_7.png", cellPos(1, 2), 15, 0},
      // The strip scrolls from the first frame on; its spacing is checked
      // on its own.
      {11, "sd24_w.png", anywhere(), 0},
      {12, "sd24_w.png", anywhere(), 0},
      {13, "sd24_w.png", anywhere(), 0}}},
    {45,
     {{0, "sd25.png", board(), 3},
      {1, "sd25_m.png", board(), 25},
      {2, "sd25_1a.png", board(), 4},
      {3, "e_1.png", off(0, 1794), 2},
      {4, "e_2.png", off(0, 1038), 0},
      {5, "e_3.png", off(0, 1238), 0},
      {6, "e_1b.png", off(0, 638), 2},
      {7, "e_1b.png", off(0, 890), 2},
      {8, "e_1b.png", off(0, 1142), 2}}},
};

// Checks one slot. The fatal assertion on a null sprite returns from this helper only, so the
// caller's loop goes on and the remaining slots are still reported. The trace adds the slot number
// to each failure, since the lines below are shared by all slots.
void expectSlot(const GamePlayScene* p, const Slot& e) {
    SCOPED_TRACE(::testing::Message() << "slot " << e.slot);
    const Sprite* s = p->roomSprites[static_cast<std::size_t>(e.slot)];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFileName(), e.file);
    // Each axis is guarded on its own, because a float comparison against NaN fails for every
    // value. Rows made with anywhere() skip both axes.
    if (!std::isnan(e.at.x)) {
        EXPECT_FLOAT_EQ(s->getPositionX(), e.at.x);
    }
    if (!std::isnan(e.at.y)) {
        EXPECT_FLOAT_EQ(s->getPositionY(), e.at.y);
    }
    EXPECT_EQ(s->getLocalZOrder(), e.z);
    // A negative opacity would switch this check off. No row of kFresh uses that, so hidden
    // pictures are held to exactly 0 and the others to 255.
    if (e.opacity >= 0) {
        EXPECT_EQ(s->getOpacity(), e.opacity);
    }
    // The local z order ranks only siblings, so the z values in the table are comparable with each
    // other only while the sprites hang directly under the scene.
    EXPECT_EQ(s->getParent(), p);
}

// Joins the play fixture to a parameter, so that the test body has both open() and GetParam(). The
// empty class also gives the cases a suite name of their own.
class PlayRoomSetupFresh : public PlayTest, public ::testing::WithParamInterface<FreshRoom> {};

}  // namespace

TEST_P(PlayRoomSetupFresh, ShowsItsPicturesAndFirstState) {
    const FreshRoom& r = GetParam();
    GamePlayScene* p = open(r.room);
    ASSERT_NE(p, nullptr);
    // Remembers the slots with a row, so that the loop after the checks can demand that the others
    // are empty. A sprite that loading puts in an unexpected slot fails there rather than passing
    // unnoticed.
    std::set<int> listed;
    for (const Slot& e : r.slots) {
        listed.insert(e.slot);
        expectSlot(p, e);
    }
    // Covers slots 0 to 35. For room 32, listed holds 0 and 2, so slot 1 and slots 3 to 35 must be
    // null.
    for (int i = 0; i < 36; ++i)
        if (!listed.count(i)) {
            EXPECT_EQ(p->roomSprites[static_cast<std::size_t>(i)], nullptr) << "slot " << i;
        }
    // With no keys stored, no room here starts with a particle effect, a non-zero stage state or
    // an open exit. Each of the three is shown to change with a key elsewhere in these tests, for
    // example the fire of room 41.
    for (ParticleSystem* ps : p->roomParticles) {
        EXPECT_EQ(ps, nullptr);
    }
    for (int v : p->stageState) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(p->exitOpen, 0);
}

// Test names are built from the room number and must be unique within the suite, so kFresh can
// hold only one entry for a room.
INSTANTIATE_TEST_SUITE_P(Rooms25to45, PlayRoomSetupFresh, ::testing::ValuesIn(kFresh),
                         [](const auto& info) { return "room" + std::to_string(info.param.room); });

namespace {

// Cells that loading sets from a fresh store (the rest are the board's).
struct FreshCell {
    int room, x, y, blocked;
};
// Each row is the exact grid value expected at one cell, free cells included. Room 44 has three
// rows for column 1: with the lift at its starting place, row 2 is blocked while rows 4 and 6 are
// free. The lift rows of kKeyCases show the same cells changing.
const FreshCell kFreshCells[] = {
    {31, 6, 5, 1}, {42, 7, 5, 1}, {42, 1, 4, 1}, {43, 4, 7, 1}, {44, 1, 2, 1}, {44, 1, 6, 0}, {44, 1, 4, 0},
};

class PlayRoomSetupLate : public PlayTest {
protected:
    // Collects the picture names a slot's sprite goes through. It records first and advances
    // afterwards, so the first sample is taken at the time of the call and n samples span n - 1
    // delays. The slot must hold a sprite, and the same sprite object is read throughout, so this
    // suits an animation that swaps pictures on one sprite.
    static std::vector<std::string> framesSeen(GamePlayScene* p, int slot, double delay, int frames,
                                               engine::Harness& h) {
        std::vector<std::string> seen;
        const Sprite* s = p->roomSprites[static_cast<std::size_t>(slot)];
        for (int i = 0; i < frames; ++i) {
            seen.push_back(s->getFileName());
            h.advanceSeconds(delay);
        }
        return seen;
    }
};

}  // namespace

TEST_F(PlayRoomSetupLate, FreshStoreBlocksTheCellsLoadingOwns) {
    // Opens the room anew for each row, so room 44 is loaded three times and room 42 twice. The
    // trace tells those rows apart when one fails.
    for (const FreshCell& c : kFreshCells) {
        SCOPED_TRACE(::testing::Message() << "room " << c.room << " cell (" << c.x << ", " << c.y << ")");
        GamePlayScene* p = open(c.room);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->collisionGrid[play::cell(c.x, c.y)], c.blocked);
    }
}

TEST_F(PlayRoomSetupLate, WaterRunsItsSixFramesUntilLetIn) {
    struct Water {
        int room;
        const char* stem;
    };
    for (const Water w : {Water{31, "es_2_w"}, Water{32, "es_3_w"}, Water{33, "es_4_w"}}) {
        SCOPED_TRACE(::testing::Message() << "room " << w.room);
        GamePlayScene* p = open(w.room);
        ASSERT_NE(p, nullptr);
        // Sampled half way through each 0.2 s frame: six frames, then the
        // first again.
        harness->advanceSeconds(0.1);
        // With the 0.1 s lead the samples fall at 0.1, 0.3, 0.5, 0.7, 0.9, 1.1 and 1.3 s. Frame 6
        // ends at 1.2 s, so the seventh sample must show frame 1 again, which proves the loop as
        // well as the order. Sampling on the frame boundaries instead would leave the result to
        // rounding.
        std::vector<std::string> expected;
        for (int k : {1, 2, 3, 4, 5, 6, 1}) expected.push_back(std::string(w.stem) + std::to_string(k) + ".png");
        EXPECT_EQ(framesSeen(p, 2, 0.2, 7, *harness), expected);
    }
}

// The fresh-room table leaves the positions of slots 11 to 13 open because the strip moves; this
// test fixes them at a known moment, right after opening.
TEST_F(PlayRoomSetupLate, Room44StripLiesInThreeCopiesSideBySide) {
    GamePlayScene* p = open(44);
    ASSERT_NE(p, nullptr);
    const Sprite* a = p->roomSprites[11];
    const Sprite* b = p->roomSprites[12];
    const Sprite* c = p->roomSprites[13];
    ASSERT_TRUE(a && b && c);
    // One frame has scrolled it half a point.
    EXPECT_FLOAT_EQ(a->getPositionX(), 320 - 0.5f);
    // Measured from the neighbouring copy and its own width, so this checks that the strip has
    // neither gap nor overlap, independent of how far it has scrolled.
    EXPECT_FLOAT_EQ(b->getPositionX(), a->getPositionX() + a->getContentSize().width);
    EXPECT_FLOAT_EQ(c->getPositionX(), b->getPositionX() + b->getContentSize().width);
    for (const Sprite* s : {a, b, c}) {
        EXPECT_FLOAT_EQ(s->getPositionY(), 661);
    }
}

TEST_F(PlayRoomSetupLate, Room45DropsRoom44sPictures) {
    auto& cache = TextureCache::instance();
    // The pictures are put in the cache before the room opens. Without this they would be absent
    // anyway, and the null checks below would pass even if room 45 dropped nothing. g_s24_4b.png
    // is included although a fresh room 44 does not show it; it appears once the cover is open.
    for (const char* f : {"sd24_1.png", "sd24_w.png", "g_s24_7.png", "g_s24_4b.png"}) cache.addImage(f);
    GamePlayScene* p = open(45);
    ASSERT_NE(p, nullptr);
    for (const char* f : {"sd24_1.png", "sd24_w.png", "g_s24_7.png", "g_s24_4b.png"})
        EXPECT_EQ(cache.find(f), nullptr) << f;
    // Guards against a clean-up that goes too far: room 45's own board picture must still be
    // cached after room 44's have been dropped.
    EXPECT_NE(cache.find("sd25.png"), nullptr);
}

namespace {

// What a pre-filled store makes a room show.
struct Look {
    int slot;
    const char* file;  // null: the slot stays empty
    int opacity = -1;  // -1: not checked
    float y = kSkip;
    int z = -1;  // -1: not checked
};
// Grid expectation for one cell. The value is compared exactly, so 0 demands a free cell just as 1
// demands a blocked one.
struct GridCell {
    int x, y, blocked;
};
// One stored set-up and its expected outcome. Rows are filled by position, so a row that checks
// only cells still needs "{}, -1," to step over state and exitOpen. The name becomes the test
// name: it has to be unique and made of letters, digits and underscores. storedAfter is for keys
// that loading itself may rewrite.
struct KeyCase {
    const char* name;
    int room;
    std::vector<std::pair<const char*, int>> keys;
    std::vector<Look> looks;
    std::vector<std::pair<int, int>> state = {};  // stageState index, value
    int exitOpen = -1;                            // -1: not checked
    std::vector<GridCell> cells = {};
    std::vector<std::pair<const char*, int>> storedAfter = {};
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Room 44's heights: the platform at the top, middle and bottom, and the
// book spots of column 1 (rows 6, 4, 2).
constexpr float kTop = 661, kMiddle = 481, kBottom = 301;
// These are the cellPos heights of rows 6, 4 and 2, spaced 180 apart like the platform's places. A
// book on the platform moves with it: lowering it by 360 takes book value 1 from 798 to 438, which
// is kRow2, and book value 2 from 438 to 78. Book value 3 stays at kRow4 wherever the lift is.
// Slot 4 runs opposite to slots 2 and 3, and all three meet at kMiddle.
constexpr float kRow6 = 798, kRow4 = 618, kRow2 = 438;

// Slots a row does not mention are not checked. The odd-value rows fix what an unexpected number
// does, and that differs by key: stage_21_ori 5 looks like a fresh store, stage_22_key 3 leaves
// its slot empty, and stage_22_1_ori 3 gives the same result as 1, exit open. The gear rows also
// check the store: values 3, 2 and 1 must all be written back as 1, while absent gears must stay
// 0.
const std::vector<KeyCase> kKeyCases = {
    // Room 25: the cage and the plate.
    {"r25_plateTaken", 25, {{"stage_21_plate", 1}}, {{2, "g_z_14.png", 255}}, {{1, 0}, {2, 1}}, 0},
    {"r25_cageUnlocked", 25, {{"stage_21_ori", 1}}, {{3, "g_z_01c.png", 255}, {4, "g_z_02.png", 0}}, {{1, 1}}, 0},
    {"r25_cageOpen", 25, {{"stage_21_ori", 2}}, {{3, "g_z_01c.png", 0}, {4, "g_z_02.png", 0}}, {{1, 2}}, 1},
    {"r25_cageOddValue", 25, {{"stage_21_ori", 5}}, {{3, "g_z_01c.png", 255}, {4, "g_z_02.png", 255}}, {{1, 0}}, 0},
    {"r26_keyTaken", 26, {{"stage_21_1_key", 1}}, {{2, "g21_1.png", 255}}, {{1, 1}}},
    {"r27_ropeAndDoor", 27, {{"stage_21_2_rope", 1}, {"stage_21_2_secret_door", 1}},
     {{2, "g_z_11.png", 0}, {3, "g21_2a.png", 0}}, {{1, 1}}},
    {"r28_ropeAndPlate", 28, {{"stage_21_3_rope", 1}, {"stage_21_3_plate", 1}},
     {{2, "g_z_06.png", 255}, {4, "g_z_32.png", 0}}, {{1, 1}, {2, 1}}},
    {"r29_collectibleOwned", 29, {{"collection_21", 1}}, {{2, "21_sb.png", 0}}, {{1, 1}}},
    // The water let in.
    {"r31_water", 31, {{"stage21_water", 2}}, {{2, nullptr}}, {}, -1, {{6, 5, 0}}},
    {"r32_water", 32, {{"stage21_water", 2}}, {{2, nullptr}}},
    {"r33_water", 33, {{"stage21_water", 2}}, {{2, nullptr}}},
    {"r33_stairDoneWithWater", 33, {{"latestStage", 28}}, {{2, "es_4_w1.png", 255, kSkip, 2}}},
    {"r33_stairDoneWaterIn", 33, {{"latestStage", 28}, {"stage21_water", 2}},
     {{2, "es_4c.png", 255, cellPos(3, 7).y, 3}}},
    // Room 34: the secret marks.
    {"r34_twoButtons", 34, {{"stage_20_secretBtn", 2}, {"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 1}},
     {{2, "s_e1.png", 255}, {3, "s_e2.png", 255}, {4, "s_e3.png", 0}, {5, "s_e4.png", 0}}},
    {"r34_allThree", 34, {{"stage_20_secretBtn", 2}, {"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 2}},
     {{2, "s_e1.png", 255}, {3, "s_e2.png", 255}, {4, "s_e3.png", 255}, {5, "s_e4.png", 255}}},
    {"r34_waterLetIn", 34,
     {{"stage_20_secretBtn", 2}, {"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 2}, {"stage21_water", 2}},
     {{2, "s_e1.png", 0}, {3, "s_e6.png", 255}, {4, "s_e3.png", 0}, {5, "s_e5.png", 255}}},
    // Room 39: the way to the true ending.
    {"r39_wayOpened", 39, {{"stage_21_14_door_open", 1}}, {{0, "es_10d.png", 255}, {1, "es_10c.png", 255}}},
    {"r39_endingStarted", 39, {{"stage_21_14_door_open", 2}}, {{0, "es_10d.png", 255}, {1, "es_10c.png", 255}}},
    // Room 41: the niche, the stove, the can and the match box.
    {"r41_keyInNiche", 41, {{"stage_22_key", 1}}, {{2, "g_s22_19.png", 255}}},
    {"r41_keyTaken", 41, {{"stage_22_key", 2}}, {{2, "g_s22_18.png", 255}}},
    {"r41_keyOddValue", 41, {{"stage_22_key", 3}}, {{2, nullptr}}},
    {"r41_plateTaken", 41, {{"stage_22_plate", 1}}, {{3, "g_z_36.png", 0}, {4, "g_z_35b.png", 255}}},
    {"r41_stoveLit", 41, {{"stage_22_plate", 2}}, {{3, nullptr}, {4, "g_z_37.png", 255, 528, 20}}},
    {"r41_hotWater", 41, {{"stage_22_kan", 1}}, {{5, "g_s22_9c.png", 255}}},
    {"r41_oilCan", 41, {{"stage_22_kan", 2}}, {{5, "g_s22_9d.png", 255}}},
    {"r41_emptyCan", 41, {{"stage_22_kan", 3}}, {{5, "g_s22_9a.png", 255}}},
    {"r41_waterCan", 41, {{"stage_22_kan", 4}}, {{5, "g_s22_9b.png", 255}}},
    {"r41_canOddValue", 41, {{"stage_22_kan", 5}}, {{5, nullptr}}},
    {"r41_matchBoxOpen", 41, {{"stage_22_match", 1}}, {{6, "g_s22_19d.png", 255}}},
    {"r41_matchTaken", 41, {{"stage_22_match", 2}}, {{6, "g_s22_19c.png", 255}}},
    {"r41_matchOddValue", 41, {{"stage_22_match", 3}}, {{6, nullptr}}},
    // Room 42: the gate, the cage, the oil, the gears, the meter, the lever
    // and the key mechanism.
    {"r42_gateOpen", 42, {{"stage_22_1_saku", 1}}, {{4, "g_s22_22b.png", 255, kSkip, 25}}, {}, -1, {{1, 4, 0}}},
    {"r42_cageOpen", 42, {{"stage_22_1_ori", 1}}, {{5, "g_s22_13b.png", 0}}, {}, 1},
    {"r42_cageWithCollectible", 42, {{"stage_22_1_ori", 2}}, {{5, "g_s22_13c.png", 255}}, {}, 0},
    {"r42_cageOddValue", 42, {{"stage_22_1_ori", 3}}, {{5, "g_s22_13b.png", 0}}, {}, 1},
    {"r42_oilTaken", 42, {{"stage_22_1_oil", 1}}, {{9, "g_s22_9.png", 0}}, {}, -1, {{7, 5, 0}}},
    {"r42_gearsStuckAgain", 42, {{"stage_22_1_gear_up", 3}, {"stage_22_1_gear_mid", 2}, {"stage_22_1_gear_down", 1}},
     {{10, "g_s22_14.png", 255}, {11, "g_s22_14.png", 255}, {12, "g_s22_14.png", 255}}, {}, -1, {},
     {{"stage_22_1_gear_up", 1}, {"stage_22_1_gear_mid", 1}, {"stage_22_1_gear_down", 1}}},
    {"r42_noGears", 42, {}, {{10, "g_s22_14.png", 0}}, {}, -1, {},
     {{"stage_22_1_gear_up", 0}, {"stage_22_1_gear_mid", 0}, {"stage_22_1_gear_down", 0}}},
    {"r42_meterAndLever", 42, {{"stage_22_1_oil_metar", 1}, {"stage_22_1_switch", 1}},
     {{13, "g_s22_11.png", 255}, {14, "g_s22_10.png", 255}}},
    {"r42_keyFitted", 42, {{"stage_22_1_kinko", 1}}, {{15, "g_s22_1.png", 255}}},
    {"r42_keyAndGearFitted", 42, {{"stage_22_1_kinko", 2}}, {{15, "g_s22_2.png", 255}}},
    {"r42_mechanismOddValue", 42, {{"stage_22_1_kinko", 3}}, {{15, nullptr}}},
    // Room 43: the book and the door.
    {"r43_bookTaken", 43, {{"stage_23_book", 1}}, {{2, "g_s23_3.png", 0}}},
    {"r43_bookOddValue", 43, {{"stage_23_book", 2}}, {{2, nullptr}}},
    {"r43_doorOpen", 43, {{"stage_23_door", 1}}, {{3, nullptr}}, {}, 1, {{4, 7, 0}}},
    // Room 44: the cover, the lift in its three places and the book.
    {"r44_coverOpen", 44, {{"stage_23_1_panel", 1}}, {{5, "g_s24_4b.png", 255}, {1, "sd24_2_1.png"}}, {}, 0},
    {"r44_lockSolved", 44, {{"stage_23_1_panel", 2}}, {{5, "g_s24_4b.png", 255}, {1, "sd24_2_4.png"}}, {}, 1},
    {"r44_liftDown", 44, {{"stage_23_1_elevator", 1}},
     {{2, "g_s24_1.png", -1, kBottom}, {3, "g_s24_2.png", -1, kBottom}, {4, "g_s24_3.png", -1, kTop}}, {}, -1,
     {{1, 6, 1}, {1, 2, 0}}},
    {"r44_liftInTheMiddle", 44, {{"stage_23_1_elevator", 2}},
     {{2, "g_s24_1.png", -1, kMiddle}, {3, "g_s24_2.png", -1, kMiddle}, {4, "g_s24_3.png", -1, kMiddle}}, {}, -1,
     {{1, 6, 1}, {1, 2, 1}, {1, 4, 0}}},
    {"r44_liftOddValue", 44, {{"stage_23_1_elevator", 7}},
     {{2, "g_s24_1.png", -1, kTop}, {3, "g_s24_2.png", -1, kTop}, {4, "g_s24_3.png", -1, kBottom}}, {}, -1,
     {{1, 2, 1}, {1, 6, 0}}},
    {"r44_bookOnRaisedPlatform", 44, {{"stage_23_1_book", 1}},
     {{7, "g_s24_7.png", 255, kRow6}, {8, "g_s24_7.png", 0}, {9, "g_s24_7.png", 0}}, {}, -1, {{1, 6, 1}}},
    {"r44_bookOnLoweredPlatform", 44, {{"stage_23_1_book", 1}, {"stage_23_1_elevator", 1}},
     {{7, "g_s24_7.png", 255, kRow2}, {8, "g_s24_7.png", 0}, {9, "g_s24_7.png", 0}}, {}, -1,
     {{1, 2, 1}, {1, 6, 1}}},
    {"r44_bookOnPlatformInTheMiddle", 44, {{"stage_23_1_book", 1}, {"stage_23_1_elevator", 2}},
     {{7, "g_s24_7.png", 255, kRow4}, {8, "g_s24_7.png", 0}, {9, "g_s24_7.png", 0}}, {}, -1,
     {{1, 4, 1}, {1, 6, 1}, {1, 2, 1}}},
    {"r44_bookOnLowerSpotLiftDown", 44, {{"stage_23_1_book", 2}, {"stage_23_1_elevator", 1}},
     {{7, "g_s24_7.png", 0}, {8, "g_s24_7.png", 0}, {9, "g_s24_7.png", 255, kRow2 - 360}}, {}, -1, {{1, 2, 1}}},
    {"r44_bookOnMiddleSpot", 44, {{"stage_23_1_book", 3}},
     {{7, "g_s24_7.png", 0}, {8, "g_s24_7.png", 255, kRow4}, {9, "g_s24_7.png", 0}}, {}, -1,
     {{1, 4, 1}, {1, 6, 0}, {1, 2, 1}}},
    {"r44_bookOnMiddleSpotLiftDown", 44, {{"stage_23_1_book", 3}, {"stage_23_1_elevator", 1}},
     {{7, "g_s24_7.png", 0}, {8, "g_s24_7.png", 255, kRow4}, {9, "g_s24_7.png", 0}, {2, "g_s24_1.png", -1, kBottom}},
     {}, -1, {{1, 4, 1}, {1, 6, 1}, {1, 2, 0}}},
    {"r44_bookOnMiddleSpotLiftInTheMiddle", 44, {{"stage_23_1_book", 3}, {"stage_23_1_elevator", 2}},
     {{7, "g_s24_7.png", 0}, {8, "g_s24_7.png", 255, kRow4}, {9, "g_s24_7.png", 0}, {2, "g_s24_1.png", -1, kMiddle}},
     {}, -1, {{1, 4, 1}, {1, 6, 1}, {1, 2, 1}}},
    {"r44_bookOddValue", 44, {{"stage_23_1_book", 9}},
     {{7, "g_s24_7.png", 0}, {8, "g_s24_7.png", 0}, {9, "g_s24_7.png", 0}}, {}, -1, {{1, 4, 0}, {1, 6, 0}}},
};

// A separate suite over KeyCase, so each row of the table runs and fails as a test of its own,
// under its own name.
class PlayRoomSetupKeys : public PlayTest, public ::testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_P(PlayRoomSetupKeys, StoredKeysChooseWhatTheRoomShows) {
    const KeyCase& c = GetParam();
    // The keys have to be stored before the room opens, because the expectations describe what
    // loading makes of them.
    for (const auto& [k, v] : c.keys) setKey(k, v);
    GamePlayScene* p = open(c.room);
    ASSERT_NE(p, nullptr);
    for (const Look& l : c.looks) {
        SCOPED_TRACE(::testing::Message() << "slot " << l.slot);
        const Sprite* s = p->roomSprites[static_cast<std::size_t>(l.slot)];
        // A slot expected to be empty has no sprite to inspect, so the rest of the loop body must
        // be skipped.
        if (!l.file) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        // This assertion stands in the test body itself, so a missing sprite ends the whole case,
        // and the state, exit and cell checks below do not run. It keeps the following lines from
        // dereferencing null.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getFileName(), l.file);
        if (l.opacity >= 0) {
            EXPECT_EQ(s->getOpacity(), l.opacity);
        }
        if (!std::isnan(l.y)) {
            EXPECT_FLOAT_EQ(s->getPositionY(), l.y);
        }
        if (l.z >= 0) {
            EXPECT_EQ(s->getLocalZOrder(), l.z);
        }
    }
    for (const auto& [i, v] : c.state) {
        EXPECT_EQ(p->stageState[static_cast<std::size_t>(i)], v) << "stageState " << i;
    }
    if (c.exitOpen >= 0) {
        EXPECT_EQ(p->exitOpen, c.exitOpen);
    }
    for (const GridCell& g : c.cells)
        EXPECT_EQ(p->collisionGrid[play::cell(g.x, g.y)], g.blocked) << "cell (" << g.x << ", " << g.y << ")";
    // Read back after opening, so this sees the values loading left in the store, not the ones set
    // above. In r42_gearsStuckAgain, stage_22_1_gear_up goes in as 3 and must come out as 1.
    for (const auto& [k, v] : c.storedAfter) {
        EXPECT_EQ(key(k), v) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms25to45, PlayRoomSetupKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the stair done and the water not let in, loading makes both the water and es_4c.png, yet
// slot 2 can point to only one of them. Once the water is in, slot 2 holds es_4c.png instead, as
// r33_stairDoneWaterIn expects.
TEST_F(PlayRoomSetupLate, Room33KeepsBothPicturesWhenBothAreMade) {
    setKey("latestStage", 28);
    GamePlayScene* p = open(33);
    ASSERT_NE(p, nullptr);
    int passage = 0;
    // The passage picture is in no slot that this test could name, so it is looked for among the
    // scene's children. The cast gives null for children that are not sprites, and those are
    // passed over. Counting, rather than stopping at the first match, also catches a picture added
    // twice.
    for (const Node* n : p->getChildren())
        if (auto* s = dynamic_cast<const Sprite*>(n); s && s->getFileName() == "es_4c.png") ++passage;
    EXPECT_EQ(passage, 1);
    EXPECT_EQ(p->roomSprites[2]->getFileName(), "es_4_w1.png");
}

// Complements the r41_stoveLit row, which checks only the sprites for the same key value. The
// flame belongs at (408, 558), 30 above the lit stove picture at height 528 and with the same z
// order, 20.
TEST_F(PlayRoomSetupLate, Room41LitStoveBurns) {
    setKey("stage_22_plate", 2);
    GamePlayScene* p = open(41);
    ASSERT_NE(p, nullptr);
    const ParticleSystem* fire = p->roomParticles[1];
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getFileName(), "particle_texture_fire_2.plist");
    EXPECT_FLOAT_EQ(fire->getPositionX(), 320 + 88);
    EXPECT_FLOAT_EQ(fire->getPositionY(), 568 - 10);
    EXPECT_EQ(fire->getLocalZOrder(), 20);
    EXPECT_EQ(fire->getParent(), p);
    EXPECT_TRUE(fire->isActive());
    // A particle system can exist and be active without a picture to draw, so its texture is
    // checked separately.
    EXPECT_NE(fire->getTexture(), nullptr);
    // Lighting the stove must fill particle slot 1 alone; an effect in another slot would fail
    // here.
    for (std::size_t i = 0; i < p->roomParticles.size(); ++i)
        if (i != 1) {
            EXPECT_EQ(p->roomParticles[i], nullptr) << i;
        }
}

namespace {

// Every stored key the rooms read at loading, to be filled with late or odd
// values.
const std::map<int, std::vector<const char*>> kRoomKeys = {
    {25, {"stage_21_ori", "stage_21_plate"}},
    {26, {"stage_21_1_key"}},
    {27, {"stage_21_2_rope", "stage_21_2_secret_door"}},
    {28, {"stage_21_3_rope", "stage_21_3_plate"}},
    {29, {"collection_21"}},
    {30, {}},
    {31, {"stage21_water"}},
    {32, {"stage21_water"}},
    {33, {"stage21_water", "latestStage"}},
    {34, {"stage21_water", "stage_10_secretBtn", "stage_14_secretBtn", "stage_20_secretBtn"}},
    {35, {}},
    {36, {}},
    {37, {}},
    {38, {}},
    {39, {"stage_21_14_door_open"}},
    {41, {"stage_22_key", "stage_22_plate", "stage_22_kan", "stage_22_match"}},
    {42, {"stage_22_1_saku", "stage_22_1_ori", "stage_22_1_oil", "stage_22_1_gear_up", "stage_22_1_gear_mid",
          "stage_22_1_gear_down", "stage_22_1_oil_metar", "stage_22_1_switch", "stage_22_1_kinko"}},
    {43, {"stage_23_book", "stage_23_door"}},
    {44, {"stage_23_1_elevator", "stage_23_1_book", "stage_23_1_panel"}},
    {45, {}},
};

// One load with a single number in all of the room's keys at once. This reaches combinations that
// the hand-written rows of kKeyCases do not list.
struct LoadCase {
    int room;
    int value;  // every key of the room holds it; 0 is a fresh store
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << "room " << c.room << ", keys " << c.value; }

// Crosses the 20 rooms of kRoomKeys with eight values, giving 160 cases. A new key joins the sweep
// as soon as it is added to its room's list. Rooms with an empty list are still loaded, with
// nothing stored by the test.
std::vector<LoadCase> loadCases() {
    std::vector<LoadCase> cases;
    for (const auto& [room, keys] : kRoomKeys)
        for (int v : {0, 1, 2, 3, 4, 28, 99, -1}) cases.push_back({room, v});
    return cases;
}

class PlayRoomSetupLoads : public PlayTest, public ::testing::WithParamInterface<LoadCase> {};

}  // namespace

// Asks only that loading survives and the room keeps running, since the right picture differs from
// value to value; what particular values show is left to the kKeyCases rows.
TEST_P(PlayRoomSetupLoads, AnyStoredValueLoadsAndRuns) {
    const LoadCase& c = GetParam();
    // The map is const, so at() is needed in place of []. It cannot throw here, because every case
    // takes its room number from this same map.
    for (const char* k : kRoomKeys.at(c.room)) setKey(k, c.value);
    GamePlayScene* p = open(c.room, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), c.room);
    // Long enough for the loops to turn and the room to open.
    harness->advanceSeconds(1.5);
    // The scene opened at the start must still be the current one after 1.5 s, so no stored value
    // may have made the room replace itself while running.
    EXPECT_EQ(GamePlayScene::sharedScene(), p);
    // Slot 0 is the one picture that can be asked for in every case: each room of kFresh fills it,
    // and no row of kKeyCases expects it to be empty.
    EXPECT_NE(p->roomSprites[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rooms25to45, PlayRoomSetupLoads, ::testing::ValuesIn(loadCases()),
                         [](const auto& info) {
                             // GoogleTest names may not contain a minus sign, so -1 is spelled
                             // out: room 25 gives room25_99 and room25_minus1.
                             const int v = info.param.value;
                             return "room" + std::to_string(info.param.room) + "_" +
                                    (v < 0 ? "minus" + std::to_string(-v) : std::to_string(v));
                         });
