// Set-ups of rooms 23 and 24. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {

// Room 23: seven rocks that wall their cells while standing, the wall
// picture of "stage_20_2_08" and the picture of "stage_20_2_09".
void applyStage20_2Progress(GamePlayScene& scene) {
    setup::placeRocks(scene, "stage_20_2_%02d", 1, "g_s15_5_4.png",
                      {{22, 2, 6, 17, 15}, {23, 3, 6, 17, 16}, {24, 2, 5, 17, 17}, {25, 6, 5, 18, 18},
                       {26, 2, 3, 19, 19}, {27, 3, 3, 19, 20}, {28, 6, 3, 19, 21}},
                      true);

    const bool owned = setup::stored("collection_20") != 0;
    const bool opened = setup::stored("stage_20_2_08") != 0;
    scene.stageState[22] = !opened ? 0 : owned ? 2 : 1;
    if (opened && owned) setup::swapPicture(scene, 29, "sd15_5_3b.png");

    scene.stageState[23] = setup::keyStep("stage_20_2_09", 2);
    if (scene.stageState[23] < 2) {
        const char* file = scene.stageState[23] == 0 ? "g_s15_5_7b.png" : "g_s15_5_7.png";
        setup::addPictures(scene, {{30, file, cellAt(6, 7), 15}});
    }
}

// Room 24: cell (2, 6) is always walled; the pictures of slots 1 and 3
// follow "stage_20_3_kama". Thirteen rocks, "stage_20_3_02" to
// "stage_20_3_14", leave the walls to the room file.
void applyStage20_3Progress(GamePlayScene& scene) {
    const int kama = setup::keyStep("stage_20_3_kama", 2);
    scene.stageState[1] = kama;
    scene.collisionGrid[cell(2, 6)] = 1;
    if (kama == 2) setup::swapPicture(scene, 1, "g_z_17.png");
    if (kama == 0) setup::addPictures(scene, {{3, "g_z_18.png", cellAt(2, 6), 3}});

    setup::placeRocks(scene, "stage_20_3_%02d", 2, "g_s15_5_5.png",
                      {{23, 3, 6, 17, 16}, {24, 5, 6, 17, 17}, {25, 6, 6, 17, 18}, {26, 5, 5, 18, 19},
                       {27, 6, 5, 18, 20}, {28, 2, 4, 19, 21}, {29, 3, 4, 19, 22}, {30, 5, 4, 19, 23},
                       {31, 6, 4, 19, 24}, {32, 2, 3, 20, 11}, {33, 3, 3, 20, 12}, {34, 5, 3, 20, 13},
                       {35, 6, 3, 20, 14}},
                      false);
}
}  // namespace

std::vector<RoomSetup> rooms23to24() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 23;
        r.pictures = {{0, "sd15_5_3.png", boardCentre(), 1},
                      {.slot = 29,
                       .file = "sd15_5_3a.png",
                       .at = boardCentre(),
                       .z = 15,
                       .hiddenWhen = keyZero("stage_20_2_08")}};
        r.hook = applyStage20_2Progress;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 24;
        r.pictures = {{0, "sd15_5_4.png", boardCentre(), 1},
                      {1, "g_z_16.png", cellAt(2, 6), 2},
                      {2, "s16_w1.png", boardCentre(), 2}};
        r.loops = {{2, {"s16_w1.png", "s16_w2.png", "s16_w3.png", "s16_w4.png", "s16_w5.png", "s16_w6.png"}, 0.2}};
        r.hook = applyStage20_3Progress;
    }

    return rooms;
}

}  // namespace play
