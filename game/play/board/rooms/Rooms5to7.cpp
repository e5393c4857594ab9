// Set-ups of rooms 5 to 7. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Lists the pictures, loops, emitters and starting state of rooms 5 to 7 as plain data; no row
// here depends on a stored key and no room sets a hook. Each room is appended first and then
// filled in place. The z values decide what covers what, so pieces stacked on one cell differ by a
// step. kHidden is an opacity: such a picture is made but can't be seen.
constexpr int kHidden = 0;
}

std::vector<RoomSetup> rooms5to7() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 5;
        r.pictures = {{0, "sd6_4.png", boardCentre(), 1},
                      {1, "sd6_2.png", boardCentre(), 3},
                      {2, "sd6_1.png", boardCentre(), 40},
                      {3, "g_z_22.png", cellAt(1, 7), 4},
                      {4, "g_z_22.png", cellAt(4, 7), 4},
                      {5, "g_z_22.png", cellAt(7, 7), 4},
                      {7, "g_z_25.png", cellAt(1, 7), 5},
                      {8, "g_z_23.png", cellAt(4, 7), 5},
                      {9, "g_z_24.png", cellAt(7, 7), 5},
                      {10, "s6_b.png", fromCentre(-180, 30), 5},
                      {11, "g_s6.png", fromCentre(270, -140), 2},
                      {12, "sd6_3a.png", boardCentre(), 2},
                      {13, "sd6_m.png", boardCentre(), 25},
                      {14, "s6_s.png", fromCentre(-180, 30), 6}};
        // Each pair is a state slot and its starting value; the numbers are not the picture slots
        // above.
        r.state = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
        r.ownedSlot = 7;
    }

    // Ladder 1 stands at cell (4, 4); the room loading places it.
    {
        // The reference holds until the next emplace_back, which may move the whole vector. The
        // block around each room ends the reference before that happens.
        RoomSetup& r = rooms.emplace_back();
        r.room = 6;
        // Slots 3 and 10 use the same picture: the one at cell (1, 7) starts hidden, the one at
        // (7, 7) visible.
        r.pictures = {{0, "s7_w1.png", boardCentre(), 2},
                      {1, "sd7_3.png", boardCentre(), 1},
                      {2, "sd7_2.png", boardCentre(), 5},
                      {3, "g_s7_1.png", cellAt(1, 7), 6, kHidden},
                      {4, "g_z_03.png", cellAt(5, 2), 6},
                      {5, "g_z_27.png", cellAt(6, 5), 18},
                      {6, "g_z_28.png", cellAt(6, 5), 18},
                      {7, "g_s7_4.png", cellAt(4, 7), 6},
                      {8, "g_s7_3.png", cellAt(5, 7), 6},
                      {9, "g_s7_2.png", cellAt(6, 7), 6},
                      {10, "g_s7_1.png", cellAt(7, 7), 6},
                      {11, "sd7_1.png", boardCentre(), 19}};
        r.loops = {{0, {"s7_w1.png", "s7_w2.png", "s7_w3.png", "s7_w4.png", "s7_w5.png", "s7_w6.png"}, 0.2}};
        // At z 16 the fire covers the pictures up to z 6 and passes under those at 18 and 19.
        r.particles = {setup::emitter(0, "particle_texture_fire_2.plist", fromCentre(-180, 350), 16)};
        r.state = {{2, 5}, {3, 4}, {4, 1}, {5, 3}};
        r.ownedSlot = 6;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 7;
        // Slot 12 gets opacity 100 of 255, so it starts half faded rather than hidden.
        r.pictures = {{0, "s8_w1.png", boardCentre(), 2},
                      {1, "sd8_m.png", boardCentre(), 25},
                      {2, "sd8_2.png", boardCentre(), 1},
                      {3, "sd8_1.png", boardCentre(), 40},
                      {4, "g_z_01.png", cellAt(1, 7), 5},
                      {5, "g_z_02.png", cellAt(1, 7), 6},
                      {6, "g_z_35.png", fromCentre(45, 320), 5},
                      {7, "g_z_36.png", fromCentre(45, 320), 6},
                      {8, "g_z_16.png", cellAt(6, 7), 5},
                      {9, "g_z_19.png", cellAt(6, 7), 6},
                      {10, "g_z_11.png", cellAt(7, 7), 5},
                      {11, "g_s8_2.png", cellAt(3, 2), 5},
                      {12, "g_s8_3.png", cellAt(2, 4), 5, 100}};
        r.loops = {{0, {"s8_w1.png", "s8_w2.png", "s8_w3.png", "s8_w4.png", "s8_w5.png", "s8_w6.png"}, 0.2}};
        r.ownedSlot = 6;
    }

    return rooms;
}

}  // namespace play
