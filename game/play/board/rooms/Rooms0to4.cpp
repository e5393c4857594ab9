// Set-ups of rooms 0 to 4. State slots not listed start at 0.

#include "play/board/RoomSetup.h"

namespace play {

// Builds the starting data of five rooms as plain records, in ascending room order, without
// touching a scene. Each block appends one RoomSetup and fills in its number, its pictures by
// slot, any frame loops, the state values that do not start at 0, and the owned slot. A loop
// refers to its picture by slot number, so the two lists must stay in step when a slot is
// renumbered. No room here has a hook or reads stored progress, so the result is the same on each
// call.
std::vector<RoomSetup> rooms0to4() {
    std::vector<RoomSetup> rooms;

    {
        // The reference points into the vector, and a later emplace_back may reallocate and leave
        // it dangling. The braces end its life before the next room is appended.
        RoomSetup& r = rooms.emplace_back();
        r.room = 0;
        r.pictures = {{0, "sd1_m.png", boardCentre(), 25},
                      {1, "sd1_2.png", boardCentre(), 2},
                      {2, "sd1_1.png", boardCentre(), 40},
                      {3, "g_s1_3.png", fromCentre(-90, 460), 1},
                      {4, "g_s1_1.png", cellAt(5, 3), 20}};
        r.ownedSlot = 1;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 1;
        // Slots 5 and 6 share cell (6, 7); z 4 against z 3 puts slot 6 in front.
        r.pictures = {{0, "sd2_m.png", boardCentre(), 25},
                      {1, "sd2_2.png", boardCentre(), 2},
                      {2, "sd2_1.png", boardCentre(), 40},
                      {3, "g_z_05.png", cellAt(1, 7), 3},
                      {4, "g_z_05.png", cellAt(2, 7), 3},
                      {5, "g_z_01.png", cellAt(6, 7), 3},
                      {6, "g_z_02.png", cellAt(6, 7), 4},
                      {7, "s2_w1.png", boardCentre(), 4},
                      {8, "g_z_00.png", cellAt(6, 5), 5}};
        r.loops = {{7, {"s2_w1.png", "s2_w2.png", "s2_w3.png", "s2_w4.png", "s2_w5.png", "s2_w6.png"}, 0.3}};
        // State slots are numbered apart from picture slots, so this starts state slot 4 at 1 and
        // has nothing to do with picture 4.
        r.state = {{4, 1}};
        r.ownedSlot = 3;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 2;
        r.pictures = {{0, "s3_w1.png", boardCentre(), 2},
                      {1, "sd3_3.png", boardCentre(), 1},
                      {2, "sd3_2.png", boardCentre(), 5},
                      {3, "sd3_m.png", boardCentre(), 25},
                      {4, "g_z_11.png", cellAt(2, 7), 6},
                      {5, "g_z_10.png", cellAt(3, 7), 6},
                      {6, "g_z_on1.png", cellAt(1, 7), 7},
                      {7, "g_z_01b.png", cellAt(6, 2), 7}};
        r.loops = {{0, {"s3_w1.png", "s3_w2.png", "s3_w3.png", "s3_w4.png", "s3_w5.png", "s3_w6.png"}, 0.2}};
        r.ownedSlot = 3;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 3;
        // Entries carry their own slot number, so the list may skip one: 11 is absent and the last
        // picture still goes into slot 12.
        r.pictures = {{0, "s4_w1.png", boardCentre(), 2},
                      {1, "sd4_3.png", boardCentre(), 1},
                      {2, "sd4_2.png", boardCentre(), 5},
                      {3, "g_z_09.png", cellAt(3, 3), 6},
                      {4, "g_z_05.png", cellAt(2, 7), 6},
                      {5, "g_z_01.png", cellAt(2, 2), 6},
                      {6, "g_z_02.png", cellAt(2, 2), 7},
                      {7, "g_z_13.png", cellAt(6, 7), 6},
                      {8, "g_z_15.png", cellAt(5, 7), 6},
                      {9, "g_s4_3.png", cellAt(5, 3), 3},
                      {10, "g_s4_0.png", cellAt(3, 7), 6},
                      {12, "sd4_m.png", boardCentre(), 25}};
        r.loops = {{0, {"s4_w1.png", "s4_w2.png", "s4_w3.png", "s4_w4.png", "s4_w5.png", "s4_w6.png"}, 0.2}};
        r.ownedSlot = 6;
    }

    // Ladder 1 stands at cell (7, 4); the room loading places it.
    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 4;
        r.pictures = {{0, "s5_w1.png", boardCentre(), 2},
                      {1, "sd5_3.png", boardCentre(), 1},
                      {2, "sd5_2.png", boardCentre(), 5},
                      {3, "g_s5.png", cellAt(6, 7), 6},
                      {4, "g_z_16.png", cellAt(7, 7), 6},
                      {5, "g_z_21.png", cellAt(3, 5), 18},
                      {7, "s5_d1.png", fromCentre(25, 225), 18},
                      {8, "g_z_19.png", cellAt(7, 7), 7},
                      {10, "sd5_m.png", boardCentre(), 25}};
        // Both frame lists begin with the file their slot already shows, so starting a loop does
        // not change the picture.
        r.loops = {{7, {"s5_d1.png", "s5_d2.png", "s5_d3.png"}, 0.1},
                   {0, {"s5_w1.png", "s5_w2.png", "s5_w3.png", "s5_w4.png", "s5_w5.png", "s5_w6.png"}, 0.2}};
        r.ownedSlot = 5;
    }

    return rooms;
}

}  // namespace play
