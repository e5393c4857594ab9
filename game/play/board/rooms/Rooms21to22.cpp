// Set-ups of rooms 21 and 22. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
constexpr int kHidden = 0;
// (W + 250, H/2 - 130): off the screen's right edge until a script brings it in.
constexpr Place kOffScreenRight = fromCentre(320 + 250, -130);

// Room 21: the pickaxe's place, the stairs (which open the exit) and the
// secret button keep what the player did.
void applyStage20Progress(GamePlayScene& scene) {
    const int pickaxe = setup::stored("stage_20_pickaxe");
    scene.stageState[1] = pickaxe == 1 || pickaxe == 2 ? pickaxe : 0;
    if (setup::stored("stage_20_stairs") != 0) {
        scene.stageState[10] = 4;
        scene.exitOpen = 1;
    }
    const int button = setup::stored("stage_20_secretBtn");
    if (button == 1 || button == 2)
        if (engine::Sprite* s = scene.roomSprites[5]) s->setOpacity(255);
}

// Room 22: the ten rocks, "stage_20_1_01" to "stage_20_1_10"; a standing
// rock walls its cell.
void placeStage20_1Rocks(GamePlayScene& scene) {
    setup::placeRocks(scene, "stage_20_1_%02d", 1, "g_s15_5_3.png",
                      {{22, 2, 6, 17, 15}, {23, 4, 6, 17, 16}, {24, 5, 6, 17, 17}, {25, 6, 6, 17, 18},
                       {26, 3, 5, 18, 19}, {27, 2, 4, 19, 20}, {28, 5, 4, 19, 21}, {29, 3, 3, 20, 22},
                       {30, 4, 3, 20, 23}, {31, 6, 3, 20, 24}},
                      true);
}
}  // namespace

std::vector<RoomSetup> rooms21to22() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 21;
        r.pictures = {{0, "sd15_5_1.png", boardCentre(), 1},
                      {.slot = 1,
                       .file = "g_s15_5_8.png",
                       .at = cellAt(1, 7),
                       .z = 2,
                       .hiddenWhen = keyIsNot("stage_20_pickaxe", 2)},
                      {.slot = 2,
                       .file = "g_s15_5_9.png",
                       .at = cellAt(3, 2),
                       .z = 3,
                       .hiddenWhen = keyZero("stage_20_stairs")},
                      {3, "g_s15_5_2.png", kOffScreenRight, 4},
                      {.slot = 4,
                       .file = "g_s15_5_8b.png",
                       .at = cellAt(1, 7),
                       .z = 3,
                       .hiddenWhen = keyNonZero("stage_20_pickaxe")},
                      {.slot = 5,
                       .file = "ees_16b.png",
                       .at = cellAt(7, 7),
                       .z = 2,
                       .opacity = kHidden,
                       .otherFile = "ees_16c.png",
                       .otherWhen = keyIs("stage_20_secretBtn", 2)}};
        r.hook = applyStage20Progress;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 22;
        r.pictures = {{0, "sd15_5_2.png", boardCentre(), 1}};
        r.ownedSlot = 13;
        r.hook = placeStage20_1Rocks;
    }

    return rooms;
}

}  // namespace play
