// Set-up of room 17. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
constexpr int kHidden = 0;

// Fans 1 and 3 turn from the start; their loops carry these tags so the
// duct switch can stop them (fan 2's would be 611).
constexpr int kFan1Tag = 610;
constexpr int kFan3Tag = 612;

void startRoom17PanelCells(GamePlayScene& scene) { setup::fillPanelCells(scene, 4, 5, 1); }
}  // namespace

std::vector<RoomSetup> rooms17() {
    std::vector<RoomSetup> rooms;

    const std::vector<const char*> fan = {"g_s17_1_1.png", "g_s17_1_2.png", "g_s17_1_3.png"};
    // Ladders 1 and 2 stand at cells (1, 6) and (7, 6); the room loading places them.
    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 17;
        r.pictures = {{0, "sd17_1.png", boardCentre(), 30},
                      {1, "sd17_2.png", boardCentre(), 1},
                      {2, "sd17_3.png", boardCentre(), 5},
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
                      {13, "g_z_43.png", cellAt(4, 4), 19, kHidden},
                      {14, "g_z_43.png", cellAt(6, 4), 19}};
        r.loops = {{3, fan, 0.1, kFan1Tag}, {5, fan, 0.1, kFan3Tag}};
        // Air streams 20 points below the fans (fan 2's shows nothing yet),
        // and the three torch fires, all out.
        r.particles = {setup::emitter(4, "particle_texture_wind.plist", fromCentre(-180, 300), 22),
                       setup::emitterOff(5, "particle_texture_wind.plist", fromCentre(0, 300), 22),
                       setup::emitter(6, "particle_texture_wind.plist", fromCentre(180, 300), 22),
                       setup::emitterOff(1, "particle_texture_1.plist", fromCentre(-180, 70), 19),
                       setup::emitterOff(2, "particle_texture_1.plist", fromCentre(0, 70), 19),
                       setup::emitterOff(3, "particle_texture_1.plist", fromCentre(180, 70), 19)};
        r.state = {{6, 1}, {8, 1}};
        r.ownedSlot = 11;
        r.hook = startRoom17PanelCells;
    }

    return rooms;
}

}  // namespace play
