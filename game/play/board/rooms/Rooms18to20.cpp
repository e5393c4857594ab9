// Set-ups of rooms 18 to 20. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Describes three rooms as data and restores stored progress in two of them through hooks. Room 18
// only hides one picture by a key, while rooms 19 and 20 turn several keys into both picture
// conditions and state slots. The conditions sit in the room's picture list and the state values
// in its hook, so the two must be kept in agreement. State and picture slots are numbered
// separately: one key may drive state slot 10 and picture slot 8. The hooks change or add sprites,
// so they have to run once the listed pictures exist.
constexpr int kHidden = 0;
// (W + 250, H/2 - 130): off the screen's right edge until a script brings it in.
constexpr Place kOffScreenRight = fromCentre(320 + 250, -130);

// Room 19 keeps what the player did: each stored key gives its state slot,
// and the collectible decides on slots 7 and 16 once the seed is in.
void applyStage19Progress(GamePlayScene& scene) {
    const bool owned = setup::stored("collection_19") != 0;
    const bool planted = setup::stored("stage_19_tane") != 0;
    // Gives 0 while nothing is planted, 1 when planted with the collectible still there, and 2
    // when planted and collected. Being owned without planting still gives 0.
    scene.stageState[4] = !planted ? 0 : owned ? 2 : 1;
    // The picture list shows slot 7 as soon as "stage_19_tane" is non-zero, so the collected case
    // has to be hidden here afterwards.
    if (planted && owned)
        if (engine::Sprite* s = scene.roomSprites[7]) s->setOpacity(0);
    // Slot 16 is missing from the room's list because it depends on two keys: it is added only
    // when both are 0.
    if (!planted && !owned) setup::addPictures(scene, {{16, "20_sb.png", fromCentre(80, -135), 2}});

    // Only 0 and 1 are handled. A stored 1 also opens the exit, so a player who returns does not
    // have to solve that step again; another value leaves state slot 9 and the exit as they were.
    const int ori = setup::stored("stage_19_ori");
    if (ori == 0) scene.stageState[9] = 0;
    if (ori == 1) {
        scene.stageState[9] = 1;
        scene.exitOpen = 1;
    }
    // The last argument is the highest step the state can take, so slots 10 and 13 can reach 2
    // while 11 and 12 stop at 1. Picture slots 8 to 11 follow the same four keys but only ask
    // whether they are 0.
    scene.stageState[10] = setup::keyStep("stage_19_ana01", 2);
    scene.stageState[11] = setup::keyStep("stage_19_ana02", 1);
    scene.stageState[12] = setup::keyStep("stage_19_ana03", 1);
    scene.stageState[13] = setup::keyStep("stage_19_ana04", 2);
    // The script stores only 1; any other non-zero value counts as 1.
    scene.stageState[15] = setup::keyStep("stage_19_ana000", 1);
    // The same key hides picture slot 12 once it is non-zero.
    scene.stageState[14] = setup::keyStep("stage_19_scop", 1);
    // The same key gives picture slot 13 its other file, g_s19_3_2.png.
    scene.stageState[2] = setup::keyStep("stage_19_pc", 1);
}

// Room 20: "stage_19_cop" past 1 shows slot 7's other picture.
void applyStage19UpperProgress(GamePlayScene& scene) {
    // Slots 7 and 8 lie on the same cell, 8 in front. At 0 both are present; at 1 slot 8 is hidden
    // and g_z_16.png shows alone; at 2 slot 8 stays hidden and slot 7 changes to g_z_17.png.
    scene.stageState[1] = setup::keyStep("stage_19_cop", 2);
    if (scene.stageState[1] == 2) setup::swapPicture(scene, 7, "g_z_17.png");
    // This key differs from room 19's "stage_19_ana000", so the two rooms keep this step
    // separately although both use state slot 15 and picture slot 17 for it.
    scene.stageState[15] = setup::keyStep("stage_19_1_ana000", 1);
}
}  // namespace

std::vector<RoomSetup> rooms18to20() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 18;
        // Slots 6 and 8 share cell (5, 5), and slots 7 and 9 share cell (7, 5), all with z 5. Slot
        // 15 starts 570 to the right of the centre, which is 250 past the edge at 320.
        r.pictures = {{0, "sd18_1.png", boardCentre(), 30},
                      {1, "sd18_2.png", boardCentre(), 4},
                      {2, "sd18_3.png", boardCentre(), 1},
                      {3, "s19_w1.png", boardCentre(), 2},
                      {4, "g_s18_1.png", cellAt(5, 3), 3},
                      {5, "g_s18_2.png", cellAt(6, 7), 3},
                      {6, "g_s18_3_1.png", cellAt(5, 5), 5},
                      {7, "g_s18_3_1.png", cellAt(7, 5), 5},
                      {8, "g_s18_4_1.png", cellAt(5, 5), 5},
                      {9, "g_s18_5_2.png", cellAt(7, 5), 5},
                      {10, "g_s18_6_1.png", cellAt(3, 6), 3},
                      {.slot = 11,
                       .file = "g_s18_7_1.png",
                       .at = cellAt(2, 7),
                       .z = 30,
                       .hiddenWhen = keyNonZero("collection_18")},
                      {12, "sd18_m.png", boardCentre(), 25},
                      {13, "g_s18_8.png", cellAt(1, 7), 6},
                      {14, "19_t1.png", fromCentre(180, 280), 30},
                      {15, "g_s18_9.png", kOffScreenRight, 5}};
        r.loops = {{3, {"s19_w1.png", "s19_w2.png", "s19_w3.png", "s19_w4.png", "s19_w5.png", "s19_w6.png"}, 0.1}};
        // These two state slots start at 4, so code that reads them must not assume a room begins
        // with zeros.
        r.state = {{5, 4}, {6, 4}};
        r.ownedSlot = 7;
    }

    // The ladder stands where the player left it; the room loading places it.
    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 19;
        // Slots 3, 7 and 14 appear together once "stage_19_tane" is non-zero, at z 3, 32 and 23,
        // so they lie at different depths among the other pictures. Slot 16 is left free for the
        // hook.
        r.pictures = {{0, "sd19b_1.png", boardCentre(), 22},
                      {.slot = 1,
                       .file = "sd19b_2.png",
                       .at = boardCentre(),
                       .z = 4,
                       .hiddenWhen = keyZero("stage_19_ori")},
                      {2, "sd19b_3.png", boardCentre(), 2},
                      {.slot = 3,
                       .file = "sd19b_4.png",
                       .at = boardCentre(),
                       .z = 3,
                       .hiddenWhen = keyZero("stage_19_tane")},
                      {.slot = 7,
                       .file = "sd19b_5s.png",
                       .at = boardCentre(),
                       .z = 32,
                       .hiddenWhen = keyZero("stage_19_tane")},
                      {.slot = 8,
                       .file = "g_s19_4_1.png",
                       .at = fromCentre(0, 326),
                       .z = 10,
                       .hiddenWhen = keyZero("stage_19_ana01")},
                      {.slot = 9,
                       .file = "g_s19_4_1.png",
                       .at = fromCentre(90, 328),
                       .z = 10,
                       .hiddenWhen = keyZero("stage_19_ana02")},
                      {.slot = 10,
                       .file = "g_s19_4_1.png",
                       .at = fromCentre(180, 330),
                       .z = 10,
                       .hiddenWhen = keyZero("stage_19_ana03")},
                      {.slot = 11,
                       .file = "g_s19_4_1.png",
                       .at = fromCentre(270, 328),
                       .z = 10,
                       .hiddenWhen = keyZero("stage_19_ana04")},
                      {.slot = 12,
                       .file = "g_s19_2_3.png",
                       .at = cellAt(2, 3),
                       .z = 23,
                       .hiddenWhen = keyNonZero("stage_19_scop")},
                      {.slot = 13,
                       .file = "g_s19_3_1.png",
                       .at = cellAt(2, 6),
                       .z = 16,
                       .otherFile = "g_s19_3_2.png",
                       .otherWhen = keyNonZero("stage_19_pc")},
                      {.slot = 14,
                       .file = "sd19b_5.png",
                       .at = boardCentre(),
                       .z = 23,
                       .hiddenWhen = keyZero("stage_19_tane")},
                      {.slot = 17,
                       .file = "g_s19_4_1b.png",
                       .at = fromCentre(-180, -127),
                       .z = 24,
                       .hiddenWhen = keyZero("stage_19_ana000")},
                      {18, "g_s19_2_5.png", cellAt(2, 2), 25, kHidden},
                      {19, "g_s19_2_5.png", fromCentre(270, -155), 8, kHidden}};
        // No ownedSlot is set for this room; the hook reads "collection_19" itself, because the
        // outcome also depends on whether the seed was planted.
        r.hook = applyStage19Progress;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 20;
        // Slot 16 starts at opacity 150 of 255, so it is partly see-through, unlike the slots that
        // start at 0. Slots 9 and 10 repeat the file and places of room 19's slots 18 and 19.
        r.pictures = {{0, "sd19a_1.png", boardCentre(), 30},
                      {1, "g_s19_3_2.png", cellAt(2, 6), 6},
                      {2, "sd19a_3.png", boardCentre(), 1},
                      {3, "s20_w1.png", boardCentre(), 2},
                      {5, "g_z_01.png", cellAt(7, 2), 5, kHidden},
                      {7, "g_z_16.png", cellAt(1, 6), 6},
                      {.slot = 8,
                       .file = "g_z_19.png",
                       .at = cellAt(1, 6),
                       .z = 7,
                       .hiddenWhen = keyNonZero("stage_19_cop")},
                      {9, "g_s19_2_5.png", cellAt(2, 2), 31, kHidden},
                      {10, "g_s19_2_5.png", fromCentre(270, -155), 8, kHidden},
                      {16, "21_sb.png", cellAt(5, 2), 2, 150},
                      {.slot = 17,
                       .file = "g_s19_4_1b.png",
                       .at = fromCentre(-180, -127),
                       .z = 32,
                       .hiddenWhen = keyZero("stage_19_1_ana000")}};
        r.loops = {{3, {"s20_w1.png", "s20_w2.png", "s20_w3.png", "s20_w4.png", "s20_w5.png", "s20_w6.png"}, 0.2}};
        r.hook = applyStage19UpperProgress;
    }

    return rooms;
}

}  // namespace play
