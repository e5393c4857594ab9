// Set-ups of rooms 15 and 16. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Describes two rooms as data; room 15 needs nothing more, while room 16 also has a hook that
// fills its panel cells. Pictures given opacity 0 are still listed with a slot, place and z, so
// revealing one later takes only a change of opacity.
constexpr int kHidden = 0;

// A hook receives just the scene, so this wrapper supplies the fixed arguments of the shared
// helper. Room 13 uses the same helper with 4 where this has 5.
void startRoom16PanelCells(GamePlayScene& scene) { setup::fillPanelCells(scene, 0, 5, 1); }
}  // namespace

std::vector<RoomSetup> rooms15to16() {
    std::vector<RoomSetup> rooms;

    // Ladder 1 stands at cell (6, 6); the room loading places it.
    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 15;
        // Slots 3, 7, 9 and 11 start invisible. Slot 9 has the highest z of the room, 30, so once
        // shown it lies over the other pictures. Slot 10 is left free.
        r.pictures = {{0, "sd12_5_1.png", boardCentre(), 5},
                      {1, "sd12_5_2.png", boardCentre(), 1},
                      {2, "g_z_01b.png", cellAt(4, 2), 6},
                      {3, "g_s12_5_3.png", cellAt(1, 7), 6, kHidden},
                      {4, "g_z_09.png", cellAt(4, 7), 6},
                      {5, "g_s12_5d.png", cellAt(5, 7), 6},
                      {6, "g_z_11b.png", cellAt(1, 4), 6},
                      {7, "sd12_5_3_3.png", boardCentre(), 2, kHidden},
                      {8, "s13_w1.png", boardCentre(), 2},
                      {9, "y_m2.png", boardCentre(), 30, kHidden},
                      {11, "sd12_5_m.png", boardCentre(), 10, kHidden}};
        r.loops = {{8, {"s13_w1.png", "s13_w2.png", "s13_w3.png", "s13_w4.png", "s13_w5.png", "s13_w6.png"}, 0.2}};
        r.ownedSlot = 2;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 16;
        // Two pairs share a cell and rely on z for their order: slot 4 (z 5) lies over slot 3 (z
        // 4) at (1, 7), and slot 9 (z 5) over slot 8 (z 4) at (2, 3).
        r.pictures = {{0, "sd16_1.png", boardCentre(), 30},
                      {1, "sd16_2.png", boardCentre(), 1},
                      {2, "s17_w1.png", boardCentre(), 2},
                      {3, "g_z_16.png", cellAt(1, 7), 4},
                      {4, "g_z_18.png", cellAt(1, 7), 5},
                      {5, "g_z_03.png", cellAt(7, 7), 4},
                      {6, "g_s16_3.png", fromCentre(-135, 320), 4},
                      {7, "g_s16_4.png", fromCentre(135, 320), 4},
                      {8, "g_z_27.png", cellAt(2, 3), 4},
                      {9, "g_z_30.png", cellAt(2, 3), 5},
                      {10, "g_s16_2.png", cellAt(5, 3), 4},
                      {11, "g_s16_1_1.png", cellAt(6, 3), 4},
                      {12, "g_s16_5_1.png", cellAt(3, 4), 4},
                      {13, "s16_d1.png", boardCentre(), 5, kHidden},
                      {14, "sd16_zc.png", boardCentre(), 40},
                      {16, "sd16_m.png", boardCentre(), 21},
                      {17, "g_s16_5.png", cellAt(4, 4), 19, kHidden}},
         // Slot 13 runs its loop while hidden.;
        r.loops = {{13, {"s16_d1.png", "s16_d2.png", "s16_d3.png"}, 0.1},
                   {2, {"s17_w1.png", "s17_w2.png", "s17_w3.png", "s17_w4.png", "s17_w5.png", "s17_w6.png"}, 0.2}};
        r.ownedSlot = 10;
        r.hook = startRoom16PanelCells;
    }

    return rooms;
}

}  // namespace play
