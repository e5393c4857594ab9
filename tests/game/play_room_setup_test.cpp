// Room set-ups of rooms 0 to 24: the pictures, loops, particles and first
// state each room's loading makes from a fresh store, the rules its stored
// keys select, and loading every room with late-game keys.

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// The window is 640 x 1136.
Vec2 board() { return Vec2(320, 568 + 93); }
// Converts board cell numbers to window coordinates: cells are 90 apart and cell (4, 4) sits at
// (320, 618). Cell (1, 7) gives x = 320 - 270 = 50 and y = 618 + 270 = 888.
Vec2 cellAt(int x, int y) { return Vec2(320 + 90.0f * float(x - 4), 568 + 50 + 90.0f * float(y - 4)); }
// Takes an offset from the window centre (320, 568), not from a cell, for pictures that sit off
// the grid. The two scales differ by 50 in y: off(0, 50) is the same point as cellAt(4, 4).
Vec2 off(float dx, float dy) { return Vec2(320 + dx, 568 + dy); }

// One expected picture. The values are compared with a live sprite after one frame, so they
// describe what loading leaves behind and not what a later action changes.
struct Pic {
    int slot;
    const char* file;
    Vec2 at;
    int z;
    // Rows that leave this out expect a fully visible picture. A value of 0 still means that the
    // sprite exists in its slot, hidden; an empty slot is expressed by having no row.
    int opacity = 255;
};

// Every picture each room makes from a fresh store; every other slot stays
// empty.
const std::vector<std::pair<int, std::vector<Pic>>>& freshPictures() {
    // Built once on the first call and then shared. Callers get a reference, so a pointer to one
    // room's list stays valid after the search that found it.
    static const std::vector<std::pair<int, std::vector<Pic>>> rooms = {
    {0, {
        {0, "sd1_m.png", board(), 25},
        {1, "sd1_2.png", board(), 2},
        {2, "sd1_1.png", board(), 40},
        {3, "g_s1_3.png", off(-90, 460), 1},
        {4, "g_s1_1.png", cellAt(5, 3), 20},
    }},
    {1, {
        {0, "sd2_m.png", board(), 25},
        {1, "sd2_2.png", board(), 2},
        {2, "sd2_1.png", board(), 40},
        {3, "g_z_05.png", cellAt(1, 7), 3},
        {4, "g_z_05.png", cellAt(2, 7), 3},
        {5, "g_z_01.png", cellAt(6, 7), 3},
        {6, "g_z_02.png", cellAt(6, 7), 4},
        {7, "s2_w1.png", board(), 4},
        {8, "g_z_00.png", cellAt(6, 5), 5},
    }},
    {2, {
        {0, "s3_w1.png", board(), 2},
        {1, "sd3_3.png", board(), 1},
        {2, "sd3_2.png", board(), 5},
        {3, "sd3_m.png", board(), 25},
        {4, "g_z_11.png", cellAt(2, 7), 6},
        {5, "g_z_10.png", cellAt(3, 7), 6},
        {6, "g_z_on1.png", cellAt(1, 7), 7},
        {7, "g_z_01b.png", cellAt(6, 2), 7},
    }},
    {3, {
        {0, "s4_w1.png", board(), 2},
        {1, "sd4_3.png", board(), 1},
        {2, "sd4_2.png", board(), 5},
        {3, "g_z_09.png", cellAt(3, 3), 6},
        {4, "g_z_05.png", cellAt(2, 7), 6},
        {5, "g_z_01.png", cellAt(2, 2), 6},
        {6, "g_z_02.png", cellAt(2, 2), 7},
        {7, "g_z_13.png", cellAt(6, 7), 6},
        {8, "g_z_15.png", cellAt(5, 7), 6},
        {9, "g_s4_3.png", cellAt(5, 3), 3},
        {10, "g_s4_0.png", cellAt(3, 7), 6},
        {12, "sd4_m.png", board(), 25},
    }},
    {4, {
        {0, "s5_w1.png", board(), 2},
        {1, "sd5_3.png", board(), 1},
        {2, "sd5_2.png", board(), 5},
        {3, "g_s5.png", cellAt(6, 7), 6},
        {4, "g_z_16.png", cellAt(7, 7), 6},
        {5, "g_z_21.png", cellAt(3, 5), 18},
        {7, "s5_d1.png", off(25, 225), 18},
        {8, "g_z_19.png", cellAt(7, 7), 7},
        {10, "sd5_m.png", board(), 25},
    }},
    {5, {
        {0, "sd6_4.png", board(), 1},
        {1, "sd6_2.png", board(), 3},
        {2, "sd6_1.png", board(), 40},
        {3, "g_z_22.png", cellAt(1, 7), 4},
        {4, "g_z_22.png", cellAt(4, 7), 4},
        {5, "g_z_22.png", cellAt(7, 7), 4},
        {7, "g_z_25.png", cellAt(1, 7), 5},
        {8, "g_z_23.png", cellAt(4, 7), 5},
        {9, "g_z_24.png", cellAt(7, 7), 5},
        {10, "s6_b.png", off(-180, 30), 5},
        {11, "g_s6.png", off(270, -140), 2},
        {12, "sd6_3a.png", board(), 2},
        {13, "sd6_m.png", board(), 25},
        {14, "s6_s.png", off(-180, 30), 6},
    }},
    {6, {
        {0, "s7_w1.png", board(), 2},
        {1, "sd7_3.png", board(), 1},
        {2, "sd7_2.png", board(), 5},
        {3, "g_s7_1.png", cellAt(1, 7), 6, 0},
        {4, "g_z_03.png", cellAt(5, 2), 6},
        {5, "g_z_27.png", cellAt(6, 5), 18},
        {6, "g_z_28.png", cellAt(6, 5), 18},
        {7, "g_s7_4.png", cellAt(4, 7), 6},
        {8, "g_s7_3.png", cellAt(5, 7), 6},
        {9, "g_s7_2.png", cellAt(6, 7), 6},
        {10, "g_s7_1.png", cellAt(7, 7), 6},
        {11, "sd7_1.png", board(), 19},
    }},
    {7, {
        {0, "s8_w1.png", board(), 2},
        {1, "sd8_m.png", board(), 25},
        {2, "sd8_2.png", board(), 1},
        {3, "sd8_1.png", board(), 40},
        {4, "g_z_01.png", cellAt(1, 7), 5},
        {5, "g_z_02.png", cellAt(1, 7), 6},
        {6, "g_z_35.png", off(45, 320), 5},
        {7, "g_z_36.png", off(45, 320), 6},
        {8, "g_z_16.png", cellAt(6, 7), 5},
        {9, "g_z_19.png", cellAt(6, 7), 6},
        {10, "g_z_11.png", cellAt(7, 7), 5},
        {11, "g_s8_2.png", cellAt(3, 2), 5},
        {12, "g_s8_3.png", cellAt(2, 4), 5, 100},
    }},
    {8, {
        {0, "s9_w1.png", board(), 2},
        {1, "sd9_3.png", board(), 1},
        {2, "sd9_2.png", board(), 5},
        {3, "g_z_01.png", cellAt(7, 2), 6},
        {4, "g_z_02.png", cellAt(7, 2), 7},
        {6, "g_z_29.png", cellAt(7, 5), 7},
        {7, "g_z_07.png", cellAt(6, 5), 6},
        {8, "g_s9_1g.png", off(0, 746), 4},
        {9, "g_s9_2_1.png", off(0, 100), 3},
        {10, "g_s9_2_9.png", cellAt(3, 3), 6},
    }},
    {9, {
        {0, "s10_w1.png", board(), 2},
        {1, "sd10_3.png", board(), 1},
        {2, "sd10_2.png", board(), 5},
        {3, "sd10_1.png", board(), 2},
        {4, "g_z_01.png", cellAt(2, 2), 5},
        {5, "g_z_02.png", cellAt(2, 2), 6},
        {6, "g_s10_2_1.png", cellAt(2, 6), 2},
        {7, "g_s10_1.png", cellAt(6, 3), 5},
        {8, "g_s10_3.png", off(90, 240), 2},
        {9, "sd10_m.png", board(), 25},
        {10, "g_s10_c.png", cellAt(7, 6), 5},
        {11, "ees_10a.png", cellAt(4, 5), 3, 0},
    }},
    {10, {
        {0, "sd11.png", board(), 3},
        {1, "g_s11_1.png", cellAt(4, 2), 5},
        {2, "g_s11_5.png", cellAt(2, 6), 5},
        {3, "g_s11_4.png", cellAt(3, 6), 5},
        {4, "g_s11_4.png", cellAt(2, 5), 5, 0},
        {5, "g_s11_2.png", cellAt(3, 5), 5},
        {6, "g_s11_3.png", cellAt(5, 6), 5},
        {7, "g_s11_4.png", cellAt(6, 6), 5, 0},
        {8, "g_s11_2.png", cellAt(5, 5), 5},
        {9, "g_s11_4.png", cellAt(6, 5), 5, 0},
        {10, "sd11_1.png", board(), 1},
        {11, "sd11_2.png", board(), 2},
        {12, "sd11_6.png", board(), 4},
        {13, "sd11_h.png", board(), 30},
    }},
    {11, {
        {0, "s12_w1.png", board(), 2},
        {1, "sd12_2.png", board(), 1},
        {2, "sd12_1.png", board(), 17},
        {3, "g_s12_2c.png", cellAt(1, 2), 21},
        {4, "g_s12_2.png", off(-180, -10), 20},
        {5, "g_s12_2b.png", cellAt(3, 2), 21},
        {6, "g_z_13.png", cellAt(1, 7), 5},
        {7, "g_z_35.png", off(135, 320), 5},
        {8, "g_z_36.png", off(135, 320), 6},
        {9, "g_s12_1.png", cellAt(7, 7), 6},
        {10, "g_s12_3.png", off(0, 30), 5},
        {12, "g_z_37.png", off(135, 320), 7, 0},
        {13, "g_s12_4_1.png", cellAt(6, 7), 15, 0},
        {14, "g_s12_4.png", cellAt(1, 2), 21, 0},
        {15, "sd12_m.png", board(), 25},
    }},
    {12, {
        {0, "s14_w1.png", board(), 3},
        {1, "sd13a_2.png", board(), 2},
        {2, "g_s13_5_1.png", cellAt(6, 6), 5},
        {3, "g_s13_3_1.png", cellAt(2, 6), 5},
        {6, "g_s13_1.png", off(45, 50), 19},
        {7, "g_s13_4_1.png", cellAt(4, 6), 5},
        {9, "ees_14b.png", cellAt(3, 6), 4, 0},
    }},
    {13, {
        {0, "sd13b.png", board(), 1},
        {1, "g_z_21.png", cellAt(5, 5), 18},
        {2, "sd13b_1.png", board(), 18},
        {3, "s14b_w1.png", board(), 2},
    }},
    {14, {
        {0, "s15_w1.png", board(), 3},
        {1, "sd14_3.png", board(), 2},
        {2, "sd14_2.png", board(), 5},
        {3, "sd14_1.png", board(), 22},
        {4, "g_s14_0.png", cellAt(5, 6), 6},
        {5, "g_z_31.png", cellAt(1, 7), 16},
        {6, "g_z_31.png", cellAt(1, 5), 18},
        {7, "g_z_31.png", cellAt(7, 7), 16},
        {8, "g_z_31.png", cellAt(7, 5), 18},
        {9, "g_z_09.png", cellAt(4, 5), 18},
        {10, "g_z_16.png", cellAt(2, 3), 20},
        {11, "g_z_20.png", cellAt(2, 3), 20},
        {12, "g_s14_1.png", off(225, -40), 20},
        {13, "g_s14_2.png", off(225, -40), 20},
        {14, "g_s14_3.png", off(225, -40), 20},
        {15, "g_z_32.png", cellAt(1, 7), 16},
        {16, "g_z_33.png", cellAt(1, 5), 18},
        {17, "g_z_32.png", cellAt(7, 7), 16, 0},
        {18, "g_z_32.png", cellAt(7, 5), 18},
        {20, "g_z_41.png", cellAt(3, 3), 20},
        {21, "s15_card.png", off(270, -255), 22},
    }},
    {15, {
        {0, "sd12_5_1.png", board(), 5},
        {1, "sd12_5_2.png", board(), 1},
        {2, "g_z_01b.png", cellAt(4, 2), 6},
        {3, "g_s12_5_3.png", cellAt(1, 7), 6, 0},
        {4, "g_z_09.png", cellAt(4, 7), 6},
        {5, "g_s12_5d.png", cellAt(5, 7), 6},
        {6, "g_z_11b.png", cellAt(1, 4), 6},
        {7, "sd12_5_3_3.png", board(), 2, 0},
        {8, "s13_w1.png", board(), 2},
        {9, "y_m2.png", board(), 30, 0},
        {11, "sd12_5_m.png", board(), 10, 0},
    }},
    {16, {
        {0, "sd16_1.png", board(), 30},
        {1, "sd16_2.png", board(), 1},
        {2, "s17_w1.png", board(), 2},
        {3, "g_z_16.png", cellAt(1, 7), 4},
        {4, "g_z_18.png", cellAt(1, 7), 5},
        {5, "g_z_03.png", cellAt(7, 7), 4},
        {6, "g_s16_3.png", off(-135, 320), 4},
        {7, "g_s16_4.png", off(135, 320), 4},
        {8, "g_z_27.png", cellAt(2, 3), 4},
        {9, "g_z_30.png", cellAt(2, 3), 5},
        {10, "g_s16_2.png", cellAt(5, 3), 4},
        {11, "g_s16_1_1.png", cellAt(6, 3), 4},
        {12, "g_s16_5_1.png", cellAt(3, 4), 4},
        {13, "s16_d1.png", board(), 5, 0},
        {14, "sd16_zc.png", board(), 40},
        {16, "sd16_m.png", board(), 21},
        {17, "g_s16_5.png", cellAt(4, 4), 19, 0},
    }},
    {17, {
        {0, "sd17_1.png", board(), 30},
        {1, "sd17_2.png", board(), 1},
        {2, "sd17_3.png", board(), 5},
        {3, "g_s17_1_1.png", cellAt(2, 7), 5},
        {4, "g_s17_1_2.png", cellAt(4, 7), 5},
        {5, "g_s17_1_3.png", cellAt(6, 7), 5},
        {6, "g_z_42.png", cellAt(2, 4), 19},
        {7, "g_z_42.png", cellAt(4, 4), 19},
        {8, "g_z_42.png", cellAt(6, 4), 19},
        {9, "g_s14_0.png", cellAt(4, 2), 5},
        {10, "g_s17_3_1.png", cellAt(1, 7), 5},
        {11, "g_s17_2_2.png", cellAt(7, 7), 5},
        {12, "g_z_43.png", cellAt(2, 4), 19},
        {13, "g_z_43.png", cellAt(4, 4), 19, 0},
        {14, "g_z_43.png", cellAt(6, 4), 19},
    }},
    {18, {
        {0, "sd18_1.png", board(), 30},
        {1, "sd18_2.png", board(), 4},
        {2, "sd18_3.png", board(), 1},
        {3, "s19_w1.png", board(), 2},
        {4, "g_s18_1.png", cellAt(5, 3), 3},
        {5, "g_s18_2.png", cellAt(6, 7), 3},
        {6, "g_s18_3_1.png", cellAt(5, 5), 5},
        {7, "g_s18_3_1.png", cellAt(7, 5), 5},
        {8, "g_s18_4_1.png", cellAt(5, 5), 5},
        {9, "g_s18_5_2.png", cellAt(7, 5), 5},
        {10, "g_s18_6_1.png", cellAt(3, 6), 3},
        {11, "g_s18_7_1.png", cellAt(2, 7), 30},
        {12, "sd18_m.png", board(), 25},
        {13, "g_s18_8.png", cellAt(1, 7), 6},
        {14, "19_t1.png", off(180, 280), 30},
        {15, "g_s18_9.png", off(570, -130), 5},
    }},
    {19, {
        {0, "sd19b_1.png", board(), 22},
        {1, "sd19b_2.png", board(), 4, 0},
        {2, "sd19b_3.png", board(), 2},
        {3, "sd19b_4.png", board(), 3, 0},
        {7, "sd19b_5s.png", board(), 32, 0},
        {8, "g_s19_4_1.png", off(0, 326), 10, 0},
        {9, "g_s19_4_1.png", off(90, 328), 10, 0},
        {10, "g_s19_4_1.png", off(180, 330), 10, 0},
        {11, "g_s19_4_1.png", off(270, 328), 10, 0},
        {12, "g_s19_2_3.png", cellAt(2, 3), 23},
        {13, "g_s19_3_1.png", cellAt(2, 6), 16},
        {14, "sd19b_5.png", board(), 23, 0},
        {16, "20_sb.png", off(80, -135), 2},
        {17, "g_s19_4_1b.png", off(-180, -127), 24, 0},
        {18, "g_s19_2_5.png", cellAt(2, 2), 25, 0},
        {19, "g_s19_2_5.png", off(270, -155), 8, 0},
    }},
    {20, {
        {0, "sd19a_1.png", board(), 30},
        {1, "g_s19_3_2.png", cellAt(2, 6), 6},
        {2, "sd19a_3.png", board(), 1},
        {3, "s20_w1.png", board(), 2},
        {5, "g_z_01.png", cellAt(7, 2), 5, 0},
        {7, "g_z_16.png", cellAt(1, 6), 6},
        {8, "g_z_19.png", cellAt(1, 6), 7},
        {9, "g_s19_2_5.png", cellAt(2, 2), 31, 0},
        {10, "g_s19_2_5.png", off(270, -155), 8, 0},
        {16, "21_sb.png", cellAt(5, 2), 2, 150},
        {17, "g_s19_4_1b.png", off(-180, -127), 32, 0},
    }},
    {21, {
        {0, "sd15_5_1.png", board(), 1},
        {1, "g_s15_5_8.png", cellAt(1, 7), 2, 0},
        {2, "g_s15_5_9.png", cellAt(3, 2), 3, 0},
        {3, "g_s15_5_2.png", off(570, -130), 4},
        {4, "g_s15_5_8b.png", cellAt(1, 7), 3},
        {5, "ees_16b.png", cellAt(7, 7), 2, 0},
    }},
    {22, {
        {0, "sd15_5_2.png", board(), 1},
        {22, "g_s15_5_3.png", cellAt(2, 6), 17},
        {23, "g_s15_5_3.png", cellAt(4, 6), 17},
        {24, "g_s15_5_3.png", cellAt(5, 6), 17},
        {25, "g_s15_5_3.png", cellAt(6, 6), 17},
        {26, "g_s15_5_3.png", cellAt(3, 5), 18},
        {27, "g_s15_5_3.png", cellAt(2, 4), 19},
        {28, "g_s15_5_3.png", cellAt(5, 4), 19},
        {29, "g_s15_5_3.png", cellAt(3, 3), 20},
        {30, "g_s15_5_3.png", cellAt(4, 3), 20},
        {31, "g_s15_5_3.png", cellAt(6, 3), 20},
    }},
    {23, {
        {0, "sd15_5_3.png", board(), 1},
        {29, "sd15_5_3a.png", board(), 15, 0},
        {30, "g_s15_5_7b.png", cellAt(6, 7), 15},
        {22, "g_s15_5_4.png", cellAt(2, 6), 17},
        {23, "g_s15_5_4.png", cellAt(3, 6), 17},
        {24, "g_s15_5_4.png", cellAt(2, 5), 17},
        {25, "g_s15_5_4.png", cellAt(6, 5), 18},
        {26, "g_s15_5_4.png", cellAt(2, 3), 19},
        {27, "g_s15_5_4.png", cellAt(3, 3), 19},
        {28, "g_s15_5_4.png", cellAt(6, 3), 19},
    }},
    {24, {
        {0, "sd15_5_4.png", board(), 1},
        {1, "g_z_16.png", cellAt(2, 6), 2},
        {2, "s16_w1.png", board(), 2},
        {3, "g_z_18.png", cellAt(2, 6), 3},
        {23, "g_s15_5_5.png", cellAt(3, 6), 17},
        {24, "g_s15_5_5.png", cellAt(5, 6), 17},
        {25, "g_s15_5_5.png", cellAt(6, 6), 17},
        {26, "g_s15_5_5.png", cellAt(5, 5), 18},
        {27, "g_s15_5_5.png", cellAt(6, 5), 18},
        {28, "g_s15_5_5.png", cellAt(2, 4), 19},
        {29, "g_s15_5_5.png", cellAt(3, 4), 19},
        {30, "g_s15_5_5.png", cellAt(5, 4), 19},
        {31, "g_s15_5_5.png", cellAt(6, 4), 19},
        {32, "g_s15_5_5.png", cellAt(2, 3), 20},
        {33, "g_s15_5_5.png", cellAt(3, 3), 20},
        {34, "g_s15_5_5.png", cellAt(5, 3), 20},
        {35, "g_s15_5_5.png", cellAt(6, 3), 20},
    }},

    };
    return rooms;
}

// Base of the room tests below. It adds writing keys before a room opens, and a frame count that
// lets a test ask for an absolute time since opening in place of a number of further frames.
class RoomSetupTest : public PlayTest {
protected:
    // Stores the keys first and opens the room second, because loading reads them. A fatal
    // assertion cannot be used in a function that returns a value, so a null scene is only
    // recorded here and the caller has to assert it again before using the pointer.
    GamePlayScene* openWith(int room, const std::vector<std::pair<const char*, int>>& keys) {
        for (const auto& [k, v] : keys) setKey(k, v);
        GamePlayScene* p = open(room);
        EXPECT_NE(p, nullptr) << "room " << room;
        return p;
    }
    // Runs frames until `seconds` have passed since the room opened (one
    // frame ran in open()).
    void runUntil(double seconds) {
        // Converts at 60 frames per second. Rounding matters because products such as 0.15 * 60
        // may land just below a whole number, and cutting off the fraction would then stop one
        // frame early, at 8 in place of 9.
        const int target = int(std::lround(seconds * 60));
        // Advances only by the difference, so successive calls take growing times. A time that has
        // already passed runs nothing, since frames cannot be undone.
        if (target > frames_) harness->advanceFrames(target - frames_);
        frames_ = std::max(frames_, target);
    }
    // Starts at 1 for the frame that open() runs. The count is right only for a single open() per
    // test and only while frames are advanced through runUntil; calls made straight to the harness
    // are not counted.
    int frames_ = 1;
};

// The parameter is the room number. Each test written against this fixture runs once for every
// room in the range given at the instantiation below.
class FreshRoom : public RoomSetupTest, public ::testing::WithParamInterface<int> {};

// Works in two passes: the first checks each row of the table and marks its slot, the second
// requires every unmarked slot to be null. A picture added to a room therefore fails here until it
// gets a row.
TEST_P(FreshRoom, MakesItsPicturesInTheirSlots) {
    const int room = GetParam();
    // Stays null when the table has no entry for the room, which the assertion after the search
    // turns into a failure.
    const std::vector<Pic>* pictures = nullptr;
    // Rooms are found by their number, so the order of the table does not matter. Binding by
    // reference is needed because the address of the list is kept after the loop.
    for (const auto& [r, pics] : freshPictures())
        if (r == room) pictures = &pics;
    ASSERT_NE(pictures, nullptr);
    GamePlayScene* p = open(room);
    ASSERT_NE(p, nullptr);
    // Sized from the scene's own slots, so the second pass covers all of them. Slot numbers in the
    // table are used as indexes without a check and must be below this size.
    std::vector<bool> listed(p->roomSprites.size(), false);
    for (const Pic& pic : *pictures) {
        SCOPED_TRACE("slot " + std::to_string(pic.slot));
        listed[std::size_t(pic.slot)] = true;
        Sprite* s = p->roomSprites[std::size_t(pic.slot)];
        // Fatal, because the sprite is dereferenced in the lines that follow.
        ASSERT_NE(s, nullptr);
        // A stopped loop shows the slot's own picture again.
        s->stopAllActions();
        // Depends on the stop just before it. Room 17's slot 5 shows the difference: its own
        // picture is g_s17_1_3.png, but its loop begins with g_s17_1_1.png.
        EXPECT_EQ(s->getFileName(), pic.file);
        // One frame has run: room 14's card has begun to float.
        EXPECT_NEAR(s->getPositionX(), pic.at.x, 0.1f);
        // The tolerance leaves room for the card's first step. It rises 30 in 10 seconds, which
        // averages 0.05 a frame, so it stays within 0.1 of its starting height of 313.
        EXPECT_NEAR(s->getPositionY(), pic.at.y, 0.1f);
        EXPECT_EQ(s->getLocalZOrder(), pic.z);
        // Cast to int so that a failure prints a number; a byte-sized value would be printed as a
        // character.
        EXPECT_EQ(int(s->getOpacity()), pic.opacity);
        // Pictures must hang directly on the scene. The z values in the table order pictures
        // against each other only when they share one parent.
        EXPECT_EQ(s->getParent(), p);
    }
    for (std::size_t slot = 0; slot < listed.size(); ++slot)
        if (!listed[slot]) {
            // Not fatal, so one run reports all the unexpected slots together.
            EXPECT_EQ(p->roomSprites[slot], nullptr) << "slot " << slot;
        }
}

// Expected numbers of a room before anything has been played. Both lists are expanded to full
// arrays by the tests, so whatever is left out is checked to be 0 and is not ignored.
struct FirstState {
    // Repeats the row's position in the table. The rows are looked up by position, and this number
    // lets a test notice a row that is missing or out of order.
    int room;
    // Pairs of slot and value. Room 8's {9, 7} means that slot 9 holds 7 and the other 24 slots
    // hold 0.
    std::vector<std::pair<int, int>> state;  // stageState slots that are not 0
    std::vector<int> panelCells;             // from element 0; the rest 0
};

// First values from a fresh store (nothing owned, no stored progress).
const std::vector<FirstState> kFirstStates = {
    {0, {}, {}},
    {1, {{4, 1}}, {}},
    {2, {}, {}},
    {3, {}, {}},
    {4, {}, {}},
    {5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {}},
    {6, {{2, 5}, {3, 4}, {4, 1}, {5, 3}}, {}},
    {7, {}, {}},
    {8, {{9, 7}}, {}},
    {9, {}, {}},
    {10, {{1, 3}, {2, 5}, {4, 1}, {5, 2}, {7, 1}}, {1, 1, 1, 1}},
    {11, {}, {}},
    {12, {}, {}},
    {13, {}, {1, 1, 1, 1, 1}},
    {14, {{7, 2}}, {}},
    {15, {}, {}},
    {16, {}, {1, 1, 1, 1, 1, 1}},
    {17, {{6, 1}, {8, 1}}, {0, 0, 0, 0, 1, 1}},
    {18, {{5, 4}, {6, 4}}, {}},
    {19, {}, {}},
    {20, {}, {}},
    {21, {}, {}},
    {22, {}, {}},
    {23, {}, {}},
    {24, {}, {}},
};

TEST_P(FreshRoom, StartsItsStateAtTheRoomsFirstValues) {
    // Indexes by room number, so the rows must stay in room order with no gaps. The assertion that
    // follows catches a shifted row; the key tests further down use the same indexing without such
    // a check.
    const FirstState& first = kFirstStates[std::size_t(GetParam())];
    ASSERT_EQ(first.room, GetParam());
    GamePlayScene* p = open(first.room);
    ASSERT_NE(p, nullptr);
    // Starts from all zeros and fills in the listed slots. Comparing whole arrays means that a
    // stray write to any of the 25 slots fails the test, even when the room has no listed values.
    std::array<int, 25> state{};
    for (const auto& [i, v] : first.state) state[std::size_t(i)] = v;
    EXPECT_EQ(p->stageState, state);
    std::array<int, 9> cells{};
    // The list fills from the front, so leading zeros have to be written out: room 17 needs {0, 0,
    // 0, 0, 1, 1} to say that cells 4 and 5 are set. Cells after the end of the list stay 0.
    for (std::size_t i = 0; i < first.panelCells.size(); ++i) cells[i] = first.panelCells[i];
    EXPECT_EQ(p->panelCells, cells);
    // From here to the end of the test the values are the same for all rooms: none of them starts
    // with a switch, dial, melody or duct value other than 0, or with its exit open.
    EXPECT_EQ(p->switchCells, (std::array<int, 9>{}));
    EXPECT_EQ(p->dialDigits, (std::array<int, 3>{}));
    EXPECT_EQ(p->melodyStep, 0);
    EXPECT_EQ(p->ductSetup, 0);
    EXPECT_EQ(p->exitOpen, 0);
}

// Checks that loading gets through unusual values and that the room can then run. Beyond the scene
// not being null it makes no claim about pictures or state; the exact rules for single keys are
// covered by the key cases below.
TEST_P(FreshRoom, LoadsFromAStoreFullOfLateProgress) {
    // Every key these rooms read, at values past what the scripts store.
    static const char* const keys[] = {
        "stage_13_water", "stage_13_door", "stage_13_take", "stage_13_denki", "stage_14_secretBtn",
        "stage_10_secretBtn", "stage_19_tane", "stage_19_ori", "stage_19_ana01", "stage_19_ana02",
        "stage_19_ana03", "stage_19_ana04", "stage_19_ana000", "stage_19_scop", "stage_19_pc", "stage_19_cop",
        "stage_19_1_ana000", "stage_20_pickaxe", "stage_20_stairs", "stage_20_secretBtn", "stage_20_2_08",
        "stage_20_2_09", "stage_20_3_kama", "stage_19_0_hashigo_X", "stage_19_0_hashigo_Y",
        "stage_19_1_hashigo_X", "stage_19_1_hashigo_Y"};
    // Each pass overwrites the same keys in the same store, so no value from the previous pass is
    // left over. The -1 covers a value below the normal range, the 3 one above the usual steps of
    // 1 and 2.
    for (int value : {1, 2, 3, -1}) {
        SCOPED_TRACE("every key " + std::to_string(value));
        for (const char* k : keys) setKey(k, value);
        // Large enough for the longest name built here: "stage_20_1_14" has 13 characters and the
        // closing zero.
        char key[32];
        for (int n = 1; n <= 23; ++n) {
            std::snprintf(key, sizeof key, "collection_%02d", n);
            setKey(key, value);
        }
        // Runs to 14 because the highest numbered key of this group used in these tests is
        // stage_20_3_14. The other two prefixes get the same range, which also writes
        // stage_20_2_08 and stage_20_2_09 again with the value they already have.
        for (int n = 1; n <= 14; ++n) {
            for (const char* format : {"stage_20_1_%02d", "stage_20_2_%02d", "stage_20_3_%02d"}) {
                std::snprintf(key, sizeof key, format, n);
                setKey(key, value);
            }
        }
        GamePlayScene* p = open(GetParam());
        ASSERT_NE(p, nullptr);
        // Lets the room live for 90 frames, so actions and updates that start after loading also
        // meet these values.
        harness->advanceSeconds(1.5);
        // Puts an empty scene in place and gives the change two frames to happen, so the next pass
        // opens the room anew and not beside the one just tested.
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// The end of the range is not included, so this gives rooms 0 to 24. Raising it needs matching
// rows in freshPictures and kFirstStates.
INSTANTIATE_TEST_SUITE_P(Rooms0To24, FreshRoom, ::testing::Range(0, 25));

// One looping slot of one room. A room with two loops has two rows, such as room 4 with slots 0
// and 7.
struct LoopCase {
    int room;
    int slot;
    // Expected file names in playing order. The first entry is what the loop shows first, which
    // need not be the slot's own picture.
    std::vector<std::string> frames;
    // Seconds for each frame of the loop. Half of it should come to a whole number of game frames,
    // as 0.1 does: 0.05 s is 3 frames at 60 per second.
    double delay;
    // A value of -1 means that the row makes no claim about a tag. Only room 17's two loops are
    // looked up by tag.
    int tag = -1;
};

// The six frames "<stem>1.png" to "<stem>6.png".
std::vector<std::string> water(const char* stem) {
    std::vector<std::string> out;
    for (int i = 1; i <= 6; ++i) out.push_back(std::string(stem) + std::to_string(i) + ".png");
    return out;
}

// Being hidden does not exempt a slot: room 16's slot 13 starts with opacity 0, yet its loop is
// expected to run. The pair of room and slot must be unique in this list, because the test names
// are built from it.
std::vector<LoopCase> loopCases() {
    return {
        {1, 7, water("s2_w"), 0.3},
        {2, 0, water("s3_w"), 0.2},
        {3, 0, water("s4_w"), 0.2},
        {4, 7, {"s5_d1.png", "s5_d2.png", "s5_d3.png"}, 0.1},
        {4, 0, water("s5_w"), 0.2},
        {6, 0, water("s7_w"), 0.2},
        {7, 0, water("s8_w"), 0.2},
        {8, 0, water("s9_w"), 0.1},
        {9, 0, water("s10_w"), 0.2},
        {10, 11, {"sd11_2.png", "sd11_3.png", "sd11_3b.png"}, 0.2},
        {11, 0, water("s12_w"), 0.2},
        {12, 0, water("s14_w"), 0.2},
        {13, 2, {"sd13b_1.png", "sd13b_2.png", "sd13b_3.png"}, 0.1},
        {13, 3, water("s14b_w"), 0.2},
        {14, 0, water("s15_w"), 0.2},
        {15, 8, water("s13_w"), 0.2},
        {16, 13, {"s16_d1.png", "s16_d2.png", "s16_d3.png"}, 0.1},
        {16, 2, water("s17_w"), 0.2},
        {17, 3, {"g_s17_1_1.png", "g_s17_1_2.png", "g_s17_1_3.png"}, 0.1, 610},
        {17, 5, {"g_s17_1_1.png", "g_s17_1_2.png", "g_s17_1_3.png"}, 0.1, 612},
        {18, 3, water("s19_w"), 0.1},
        {20, 3, water("s20_w"), 0.2},
        {24, 2, water("s16_w"), 0.2},
    };
}

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as the type.
// It makes a failing case print as "room 4 slot 7" where the default would be a dump of bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << "room " << c.room << " slot " << c.slot; }

class RoomLoop : public RoomSetupTest, public ::testing::WithParamInterface<LoopCase> {};

// Samples the picture once in the middle of each frame's time. The middle is as far as possible
// from both changes, so a switch that comes one game frame early or late does not disturb the
// result.
TEST_P(RoomLoop, ShowsEachFrameForItsDelayAndStartsOver) {
    const LoopCase& c = GetParam();
    GamePlayScene* p = open(c.room);
    ASSERT_NE(p, nullptr);
    Sprite* s = p->roomSprites[std::size_t(c.slot)];
    ASSERT_NE(s, nullptr);
    // Checked before time moves on, while the action that was started by loading is the one being
    // looked at.
    if (c.tag >= 0) {
        EXPECT_NE(s->getActionByTag(c.tag), nullptr);
    }
    // Mid-way through each frame's time, two rounds.
    const std::size_t n = c.frames.size();
    // The second round is what proves that the loop repeats. With six frames of 0.2 s, i = 6 asks
    // for 1.3 s, which is game frame 78, and the first picture must be showing again.
    for (std::size_t i = 0; i < 2 * n; ++i) {
        // For a delay of 0.1 the samples fall on game frames 3, 9, 15 and so on, leaving 3 frames
        // on either side before the picture changes.
        runUntil((double(i) + 0.5) * c.delay);
        EXPECT_EQ(s->getFileName(), c.frames[i % n]) << "frame " << i;
    }
}

// Test names may hold only letters, digits and underscores and must differ, so room and slot are
// joined without spaces, as in "Room4Slot7".
INSTANTIATE_TEST_SUITE_P(Rooms0To24, RoomLoop, ::testing::ValuesIn(loopCases()), [](const auto& info) {
    return "Room" + std::to_string(info.param.room) + "Slot" + std::to_string(info.param.slot);
});

// Rooms whose slots run no loop at all.
TEST_F(RoomSetupTest, Room17sMiddleFanStandsStill) {
    GamePlayScene* p = open(17);
    ASSERT_NE(p, nullptr);
    // Slots 3 and 5 beside it do loop from the start. The same middle position is off among the
    // wind particles, where slot 5 is the only one of the three that starts without life.
    EXPECT_EQ(p->roomSprites[4]->getNumberOfRunningActions(), 0u);
    // One second is more than three full rounds of the 0.3 s loops next to it, so a loop here
    // would have had time to change the picture.
    runUntil(1.0);
    EXPECT_EQ(p->roomSprites[4]->getFileName(), "g_s17_1_2.png");
}

// One expected particle system. Position and z are checked whether it is on or off, because an off
// system is still created and placed.
struct ParticleCase {
    int room;
    int slot;
    const char* file;
    Vec2 at;
    int z;
    bool on;  // off: particle life and its variance 0
};

// Rooms that do not appear here are expected to have no particle system at all. Room 17 uses slots
// 1 to 6 and leaves slot 0 empty, so slots need not start from 0.
const std::vector<ParticleCase> kParticles = {
    {6, 0, "particle_texture_fire_2.plist", off(-180, 350), 16, true},
    {14, 0, "particle_texture_1.plist", off(-270, 160), 18, true},
    {17, 4, "particle_texture_wind.plist", off(-180, 300), 22, true},
    {17, 5, "particle_texture_wind.plist", off(0, 300), 22, false},
    {17, 6, "particle_texture_wind.plist", off(180, 300), 22, true},
    {17, 1, "particle_texture_1.plist", off(-180, 70), 19, false},
    {17, 2, "particle_texture_1.plist", off(0, 70), 19, false},
    {17, 3, "particle_texture_1.plist", off(180, 70), 19, false},
};

// Goes through all 25 rooms in a single test, so a fatal failure in one room ends the check for
// the rooms after it. The traces name the room and slot that failed.
TEST_F(RoomSetupTest, ParticleSystemsStandInTheirSlotsOnOrOff) {
    for (int room = 0; room < 25; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        GamePlayScene* p = open(room);
        ASSERT_NE(p, nullptr);
        // Covers slots 0 to 6 and is made anew for each room. A table row with a slot above 6
        // would index past the end.
        std::array<bool, 7> listed{};
        for (const ParticleCase& c : kParticles) {
            if (c.room != room) continue;
            SCOPED_TRACE("slot " + std::to_string(c.slot));
            listed[std::size_t(c.slot)] = true;
            ParticleSystem* ps = p->roomParticles[std::size_t(c.slot)];
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(ps->getFileName(), c.file);
            // Compared without a tolerance, unlike the sprites: these coordinates are whole
            // numbers, which a float holds exactly, and the systems are not expected to move.
            EXPECT_EQ(ps->getPosition(), c.at);
            EXPECT_EQ(ps->getLocalZOrder(), c.z);
            EXPECT_EQ(ps->getParent(), p);
            // Required for off systems too. Being off is expressed by particles that have no life,
            // not by a stopped system, so turning one on is a matter of giving it life again.
            EXPECT_TRUE(ps->isActive());
            if (c.on) {
                // The life may lie anywhere from 0.9 to 0.98 seconds, while the variance has to be
                // 0.3 for each system that is on.
                EXPECT_GE(ps->getLife(), 0.9f);
                EXPECT_LE(ps->getLife(), 0.98f);
                EXPECT_FLOAT_EQ(ps->getLifeVar(), 0.3f);
            } else {
                // Both values have to be 0. The variance is spread around the life, so a life of 0
                // with a variance of 0.3 would still let some particles live for a moment.
                EXPECT_EQ(ps->getLife(), 0.0f);
                EXPECT_EQ(ps->getLifeVar(), 0.0f);
            }
        }
        for (std::size_t slot = 0; slot < listed.size(); ++slot)
            if (!listed[slot]) {
                EXPECT_EQ(p->roomParticles[slot], nullptr) << "slot " << slot;
            }
        // Clears the room away before the next one opens, as this test opens 25 of them in one
        // run.
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

// --- rules the stored keys select ------------------------------------------

struct SlotIs {
    int slot;
    // The picture expected after loading with the case's keys. Null asks for an empty slot, which
    // differs from a picture that is present with opacity 0: room 14's owned card is absent, room
    // 9's taken collectible is only hidden.
    const char* file;  // null: no picture in the slot
    // Leaving it out asks for full visibility. That is how the planted case of room 19 says that
    // slot 3, which starts hidden, has become visible.
    int opacity = 255;
};
// Expected entry of the collision grid at a board cell: 1 where the way is blocked, 0 where it is
// free. The coordinates count as in cellAt, so room 22's first rock at cellAt(2, 6) blocks cell
// (2, 6).
struct Cell {
    int x, y, blocked;
};
// A set of stored keys and what loading makes of them. Pictures and cells are checked only where
// listed, but the room state is compared in full, so a case must name each state slot that its
// keys change.
struct KeyCase {
    const char* name;
    int room;
    // The names are plain pointers, so the text has to outlive the case. String literals do; names
    // put together at run time need storage of their own, as allRocksGone provides.
    std::vector<std::pair<const char*, int>> keys;
    std::vector<SlotIs> slots;
    // Changes against the room's row in kFirstStates, not the full state. Repeating a fresh value,
    // as room 18's case does with slots 5 and 6, makes no difference.
    std::vector<std::pair<int, int>> state;
    // Most cases leave the exit closed. Only room 19 with stage_19_ori at 1 and room 21 with
    // stage_20_stairs at 1 expect it open.
    int exitOpen = 0;
    std::vector<Cell> cells{};
    std::vector<int> stillSlots{};  // slots that run no loop
};

// Every rock of a cave room broken: its keys "<prefix>NN" for NN from
// `first` to `last` set; no rock picture, its state slots 1 and its cells
// as the board building makes them.
KeyCase allRocksGone(const char* name, int room, const char* prefix, int first, int last, int firstSlot,
                     std::vector<int> stateSlots, std::vector<Cell> cells) {
    // A deque never moves its elements when one is added at the end, so the pointers taken from
    // c_str() below stay valid. In a vector, growth could move short strings together with their
    // text. It is static so that the names last until the tests run.
    static std::deque<std::string> keys;  // the cases point into it
    KeyCase c{name, room, {}, {}, {}};
    // Both ends are included. Room 24 begins at 2, so its 13 rocks use the keys 02 to 14.
    for (int n = first; n <= last; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%02d", prefix, n);
        keys.emplace_back(key);
        c.keys.emplace_back(keys.back().c_str(), 1);
        // Rock slots follow the key numbers without gaps. In room 22, key 03 gives 22 + (3 - 1) =
        // 24; in room 24, key 14 gives 23 + (14 - 2) = 35.
        c.slots.push_back({firstSlot + (n - first), nullptr});
    }
    // The state slots are passed as a list because they do not form one run: room 24's keys 02 to
    // 10 use slots 16 to 24, and keys 11 to 14 use slots 11 to 14.
    for (int i : stateSlots) c.state.emplace_back(i, 1);
    c.cells = std::move(cells);
    return c;
}

// Several groups pin down where a rule stops. Room 9's slot 11 appears only once
// stage_14_secretBtn is 2; stage_10_secretBtn then picks ees_10a, ees_10b or ees_10c for 0, 1 or 2
// and hides the picture at 3. Rows such as Room13WaterOtherValue, which expects no change for 2,
// show that a rule tests for an exact value and not for anything above 0. Names become test names,
// so they must be unique and free of spaces.
std::vector<KeyCase> keyCases() {
    return {
        {"Room8CollectibleTaken", 8, {{"collection_09", 1}}, {{9, "g_s9_2_0.png"}}, {{10, 1}, {9, 7}}},
        {"Room9CollectibleTaken", 9, {{"collection_10", 1}}, {{10, "g_s10_c.png", 0}}, {{8, 1}}},
        {"Room9SecretWaitsForRoom14", 9, {{"stage_14_secretBtn", 1}, {"stage_10_secretBtn", 2}}, {{11, "ees_10a.png", 0}}, {}},
        {"Room9SecretFound", 9, {{"stage_14_secretBtn", 2}}, {{11, "ees_10a.png"}}, {}},
        {"Room9SecretOneStep", 9, {{"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 1}}, {{11, "ees_10b.png"}}, {}},
        {"Room9SecretTwoSteps", 9, {{"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 2}}, {{11, "ees_10c.png"}}, {}},
        {"Room9SecretPastTheEnd", 9, {{"stage_14_secretBtn", 2}, {"stage_10_secretBtn", 3}}, {{11, "ees_10a.png", 0}}, {}},
        {"Room12Drained", 12, {{"stage_13_water", 1}}, {{0, "g_s13_2.png"}}, {{6, 1}}, 0, {}, {0}},
        {"Room12DoorOpen", 12, {{"stage_13_door", 1}}, {{2, "g_s13_5_2.png"}, {7, "g_s13_4_3.png"}}, {{4, 1}, {1, 2}}},
        {"Room12Taken", 12, {{"stage_13_take", 1}}, {{3, "g_s13_3_2.png"}}, {{3, 1}}},
        {"Room12SecretFound", 12, {{"stage_14_secretBtn", 1}}, {{9, "ees_14b.png"}}, {}},
        {"Room12SecretPressed", 12, {{"stage_14_secretBtn", 2}}, {{9, "ees_14c.png"}}, {}},
        {"Room12SecretPastTheEnd", 12, {{"stage_14_secretBtn", 3}}, {{9, "ees_14b.png", 0}}, {}},
        {"Room12CollectibleTaken", 12, {{"collection_13", 1}}, {}, {{5, 1}}},
        {"Room13PowerCut", 13, {{"stage_13_denki", 1}}, {{2, "sd13b_1.png", 0}}, {}},
        {"Room13WaterDrainedAbove", 13, {{"stage_13_water", 1}}, {}, {{2, 1}}},
        {"Room13WaterOtherValue", 13, {{"stage_13_water", 2}}, {}, {}},
        {"Room14CardOwned", 14, {{"collection_14", 1}}, {{21, nullptr}}, {{7, 2}, {11, 1}}},
        {"Room18CollectibleTaken", 18, {{"collection_18", 1}}, {{11, "g_s18_7_1.png", 0}}, {{5, 4}, {6, 4}, {7, 1}}},
        {"Room19Planted", 19, {{"stage_19_tane", 1}},
         {{3, "sd19b_4.png"}, {7, "sd19b_5s.png"}, {14, "sd19b_5.png"}, {16, nullptr}}, {{4, 1}}},
        {"Room19PlantedAndOwned", 19, {{"stage_19_tane", 1}, {"collection_19", 1}},
         {{3, "sd19b_4.png"}, {7, "sd19b_5s.png", 0}, {14, "sd19b_5.png"}, {16, nullptr}}, {{4, 2}}},
        {"Room19OwnedNotPlanted", 19, {{"collection_19", 1}}, {{7, "sd19b_5s.png", 0}, {16, nullptr}}, {}},
        {"Room19OriOpensTheExit", 19, {{"stage_19_ori", 1}}, {{1, "sd19b_2.png"}}, {{9, 1}}, 1},
        {"Room19OriLater", 19, {{"stage_19_ori", 2}}, {{1, "sd19b_2.png"}}, {}},
        {"Room19Holes", 19, {{"stage_19_ana01", 2}, {"stage_19_ana02", 5}, {"stage_19_ana03", 1}, {"stage_19_ana04", 1}},
         {{8, "g_s19_4_1.png"}, {9, "g_s19_4_1.png"}, {10, "g_s19_4_1.png"}, {11, "g_s19_4_1.png"}},
         {{10, 2}, {11, 1}, {12, 1}, {13, 1}}},
        {"Room19LowerHole", 19, {{"stage_19_ana000", 1}}, {{17, "g_s19_4_1b.png"}}, {{15, 1}}},
        {"Room19Scoop", 19, {{"stage_19_scop", 1}}, {{12, "g_s19_2_3.png", 0}}, {{14, 1}}},
        {"Room19Panel", 19, {{"stage_19_pc", 1}}, {{13, "g_s19_3_2.png"}}, {{2, 1}}},
        {"Room20CopOne", 20, {{"stage_19_cop", 1}}, {{7, "g_z_16.png"}, {8, "g_z_19.png", 0}}, {{1, 1}}},
        {"Room20CopTwo", 20, {{"stage_19_cop", 2}}, {{7, "g_z_17.png"}, {8, "g_z_19.png", 0}}, {{1, 2}}},
        {"Room20LowerHole", 20, {{"stage_19_1_ana000", 1}}, {{17, "g_s19_4_1b.png"}}, {{15, 1}}},
        {"Room21PickaxeTaken", 21, {{"stage_20_pickaxe", 1}}, {{1, "g_s15_5_8.png", 0}, {4, "g_s15_5_8b.png", 0}}, {{1, 1}}},
        {"Room21PickaxePlaced", 21, {{"stage_20_pickaxe", 2}}, {{1, "g_s15_5_8.png"}, {4, "g_s15_5_8b.png", 0}}, {{1, 2}}},
        {"Room21PickaxeOtherValue", 21, {{"stage_20_pickaxe", 3}}, {{1, "g_s15_5_8.png", 0}, {4, "g_s15_5_8b.png", 0}}, {}},
        {"Room21Stairs", 21, {{"stage_20_stairs", 1}}, {{2, "g_s15_5_9.png"}}, {{10, 4}}, 1},
        {"Room21SecretFound", 21, {{"stage_20_secretBtn", 1}}, {{5, "ees_16b.png"}}, {}},
        {"Room21SecretPressed", 21, {{"stage_20_secretBtn", 2}}, {{5, "ees_16c.png"}}, {}},
        {"Room22AllRocksStand", 22, {}, {{22, "g_s15_5_3.png"}, {31, "g_s15_5_3.png"}}, {},
         0, {{2, 6, 1}, {4, 6, 1}, {5, 6, 1}, {6, 6, 1}, {3, 5, 1}, {2, 4, 1}, {5, 4, 1}, {3, 3, 1}, {4, 3, 1}, {6, 3, 1}}},
        {"Room22ThirdRockGone", 22, {{"stage_20_1_03", 1}, {"collection_20", 1}},
         {{23, "g_s15_5_3.png"}, {24, nullptr}, {25, "g_s15_5_3.png"}}, {{17, 1}, {13, 1}}, 0, {{5, 6, 0}, {4, 6, 1}}},
        {"Room22LastRockGone", 22, {{"stage_20_1_10", 2}}, {{31, nullptr}}, {{24, 1}}, 0, {{6, 3, 0}}},
        {"Room23AllRocksStand", 23, {}, {}, {},
         0, {{2, 6, 1}, {3, 6, 1}, {2, 5, 1}, {6, 5, 1}, {2, 3, 1}, {3, 3, 1}, {6, 3, 1}}},
        {"Room23FourthRockGone", 23, {{"stage_20_2_04", 1}}, {{25, nullptr}}, {{18, 1}}, 0, {{6, 5, 0}}},
        {"Room23WallOpen", 23, {{"stage_20_2_08", 1}}, {{29, "sd15_5_3a.png"}}, {{22, 1}}},
        {"Room23WallOpenOwned", 23, {{"stage_20_2_08", 1}, {"collection_20", 1}}, {{29, "sd15_5_3b.png"}}, {{22, 2}}},
        {"Room23NineOne", 23, {{"stage_20_2_09", 1}}, {{30, "g_s15_5_7.png"}}, {{23, 1}}},
        {"Room23NineLater", 23, {{"stage_20_2_09", 2}}, {{30, nullptr}}, {{23, 2}}},
        {"Room24Fresh", 24, {}, {}, {}, 0, {{2, 6, 1}, {3, 6, 0}, {6, 3, 0}}},
        {"Room24KamaOne", 24, {{"stage_20_3_kama", 1}}, {{1, "g_z_16.png"}, {3, nullptr}}, {{1, 1}}, 0, {{2, 6, 1}}},
        {"Room24KamaTwo", 24, {{"stage_20_3_kama", 2}}, {{1, "g_z_17.png"}, {3, nullptr}}, {{1, 2}}, 0, {{2, 6, 1}}},
        {"Room24RocksGone", 24, {{"stage_20_3_02", 1}, {"stage_20_3_10", 1}, {"stage_20_3_11", 1}, {"stage_20_3_14", 1}},
         {{23, nullptr}, {24, "g_s15_5_5.png"}, {31, nullptr}, {32, nullptr}, {35, nullptr}},
         {{16, 1}, {24, 1}, {11, 1}, {14, 1}}},
        allRocksGone("Room22AllRocksGone", 22, "stage_20_1_", 1, 10, 22, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
                     {{2, 6, 0}, {4, 6, 0}, {5, 6, 0}, {6, 6, 0}, {3, 5, 0}, {2, 4, 0}, {5, 4, 0}, {3, 3, 0}, {4, 3, 0},
                      {6, 3, 0}}),
        allRocksGone("Room23AllRocksGone", 23, "stage_20_2_", 1, 7, 22, {15, 16, 17, 18, 19, 20, 21},
                     {{2, 6, 0}, {3, 6, 0}, {2, 5, 0}, {6, 5, 0}, {2, 3, 0}, {3, 3, 0}, {6, 3, 0}}),
        allRocksGone("Room24AllRocksGone", 24, "stage_20_3_", 2, 14, 23,
                     {16, 17, 18, 19, 20, 21, 22, 23, 24, 11, 12, 13, 14}, {{2, 6, 1}}),
    };
}

// Prints the case name in failure messages in place of the raw contents of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RoomKeys : public RoomSetupTest, public ::testing::WithParamInterface<KeyCase> {};

// Reads everything one frame after opening, without letting more time pass, so what it sees comes
// from loading and not from later play.
TEST_P(RoomKeys, PicturesAndStateFollowTheStore) {
    const KeyCase& c = GetParam();
    // The keys must be in the store before the room opens; setting them on an open room would test
    // something else.
    GamePlayScene* p = openWith(c.room, c.keys);
    ASSERT_NE(p, nullptr);
    for (const SlotIs& s : c.slots) {
        SCOPED_TRACE("slot " + std::to_string(s.slot));
        Sprite* sprite = p->roomSprites[std::size_t(s.slot)];
        // An empty slot has nothing further to check, and going on would dereference null.
        if (!s.file) {
            EXPECT_EQ(sprite, nullptr);
            continue;
        }
        ASSERT_NE(sprite, nullptr);
        // Loops are not stopped here as they are in the fresh picture test, so a row for a looping
        // slot has to name the frame showing right after opening. Room 13's slot 2 does so with
        // sd13b_1.png.
        EXPECT_EQ(sprite->getFileName(), s.file);
        EXPECT_EQ(int(sprite->getOpacity()), s.opacity);
    }
    // The room's fresh state with the listed slots changed.
    std::array<int, 25> state{};
    for (const auto& [i, v] : kFirstStates[std::size_t(c.room)].state) state[std::size_t(i)] = v;
    // Has to come after the fresh values so that the case wins where both name a slot. Room 8
    // starts with slot 9 at 7, and its case adds slot 10 at 1; the remaining slots must be 0.
    for (const auto& [i, v] : c.state) state[std::size_t(i)] = v;
    EXPECT_EQ(p->stageState, state);
    // Checked for every case, so a key that opens an exit unexpectedly fails even if the row says
    // nothing about exits.
    EXPECT_EQ(p->exitOpen, c.exitOpen);
    for (const Cell& cell : c.cells) {
        // The grid is a flat array, and play::cell turns the two coordinates into its index. The
        // message gives them back as x and y, since the index alone would be hard to place on the
        // board.
        EXPECT_EQ(p->collisionGrid[std::size_t(play::cell(cell.x, cell.y))], cell.blocked)
            << "cell (" << cell.x << ", " << cell.y << ")";
    }
    for (int slot : c.stillSlots) {
        Sprite* s = p->roomSprites[std::size_t(slot)];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u) << "slot " << slot;
    }
}

// Uses the name field as it stands, so each case can be run alone with a filter on its name.
INSTANTIATE_TEST_SUITE_P(Rooms0To24, RoomKeys, ::testing::ValuesIn(keyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Rooms with a collectible copy whether it is owned into one state slot.
TEST_F(RoomSetupTest, OwnedCollectibleSetsTheRoomsSlot) {
    // Pairs of room and state slot. Room 19 is left out because owning its collectible alone
    // changes no state there; its slot 4 goes from 1 to 2 only when stage_19_tane is 1 as well.
    const std::vector<std::pair<int, int>> owned = {{0, 1},  {1, 3},  {2, 3},   {3, 6},   {4, 5},   {5, 7},  {6, 6},
                                                    {7, 6},  {8, 10}, {9, 8},   {10, 11}, {11, 11}, {12, 5}, {14, 11},
                                                    {15, 2}, {16, 10}, {17, 11}, {18, 7}, {22, 13}};
    // One entry for each room in order, so the names repeat where rooms share a collectible:
    // entries 12 and 13 are both collection_13, and the last four are all collection_20. Setting a
    // key twice has no further effect.
    static const char* const keys[] = {"collection_01", "collection_02", "collection_03", "collection_04",
                                       "collection_05", "collection_06", "collection_07", "collection_08",
                                       "collection_09", "collection_10", "collection_11", "collection_12",
                                       "collection_13", "collection_13", "collection_14", "collection_15",
                                       "collection_16", "collection_17", "collection_18", "collection_19",
                                       "collection_19", "collection_20", "collection_20", "collection_20",
                                       "collection_20"};
    // All collectibles are owned before the first room opens. The test therefore shows which slot
    // receives the value but not which key it came from; the key cases above tie single keys to
    // their slots for some of the rooms.
    for (const char* k : keys) setKey(k, 1);
    for (const auto& [room, slot] : owned) {
        SCOPED_TRACE("room " + std::to_string(room));
        GamePlayScene* p = open(room);
        ASSERT_NE(p, nullptr);
        // Only this slot is compared, since owning everything may change other slots too.
        EXPECT_EQ(p->stageState[std::size_t(slot)], 1);
        director().replaceScene(Scene::create());
        harness->advanceFrames(2);
    }
}

TEST_F(RoomSetupTest, Room13MirrorsTheSlot1Picture) {
    GamePlayScene* p = open(13);
    ASSERT_NE(p, nullptr);
    // Room 4 shows the same g_z_21.png in its slot 5, so the file name alone cannot tell that this
    // one is mirrored. The picture in slot 0 is checked as the counterexample.
    EXPECT_TRUE(p->roomSprites[1]->isFlippedX());
    EXPECT_FALSE(p->roomSprites[0]->isFlippedX());
}

TEST_F(RoomSetupTest, Room14CardFloatsUpAndBackEveryTwentySeconds) {
    GamePlayScene* p = open(14);
    ASSERT_NE(p, nullptr);
    Sprite* card = p->roomSprites[21];
    ASSERT_NE(card, nullptr);
    // Times in seconds with the expected height. The card starts at 568 - 255 = 313, is 30 higher
    // after 10 s and back after 20 s. The points at 5 and 15 s lie half way up and half way down,
    // and those at 30 and 40 s show that the movement repeats.
    const std::vector<std::pair<double, float>> at = {{5, 328}, {10, 343}, {15, 328}, {20, 313}, {30, 343}, {40, 313}};
    for (const auto& [t, y] : at) {
        // Takes the time since opening, so the entries must be in rising order. The first call
        // runs 299 frames, because one of the 300 has already passed.
        runUntil(t);
        // Half a point allows for small differences in timing: at an average of 3 points a second
        // it is worth about 10 frames.
        EXPECT_NEAR(card->getPositionY(), y, 0.5f) << t << " s";
        // The movement is purely vertical, so x must be exactly 320 + 270 at each of the times.
        EXPECT_EQ(card->getPositionX(), 590);
    }
}

}  // namespace
