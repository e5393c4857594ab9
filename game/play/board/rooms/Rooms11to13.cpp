// Set-ups of rooms 11 to 13. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Describes three rooms as data and adds hooks for the two whose look depends on stored progress.
// Conditions attached to a picture choose its file or hide it, while the hooks set the matching
// state slots and whatever a picture entry cannot express, such as a loop that runs only
// sometimes. Both sides read the same stored keys, so a changed key or meaning has to be changed
// in both places. The hooks reach into the scene's sprites, so they need the room's pictures to be
// in place first. Room 12's water key is read again by room 13, which links the two rooms.
constexpr int kHidden = 0;

// Room 12: the water runs until it is drained, the door and the lever keep
// their state, and the secret button shows once found.
void applyStage13WaterDoorAndButton(GamePlayScene& scene) {
    // The same key makes picture slot 0 show g_s13_2.png instead of the first water frame, so
    // state slot 6 and the picture agree.
    const bool drained = setup::stored("stage_13_water") != 0;
    scene.stageState[6] = drained ? 1 : 0;
    // The loop is added here and not in the room's loops because it depends on the key: running it
    // after draining would put water frames over the drained picture in slot 0.
    if (!drained)
        setup::addPictures(scene, {},
                           {{0, {"s14_w1.png", "s14_w2.png", "s14_w3.png", "s14_w4.png", "s14_w5.png", "s14_w6.png"},
                             0.2}});
    // One key drives two state slots: an open door gives slot 4 the value 1 and slot 1 the value
    // 2, a closed one gives 0 to both. Picture slots 2 and 7 switch files on this key too.
    const bool doorOpen = setup::stored("stage_13_door") != 0;
    scene.stageState[4] = doorOpen ? 1 : 0;
    scene.stageState[1] = doorOpen ? 2 : 0;
    // The script stores only 1; any other non-zero value counts as taken.
    scene.stageState[3] = setup::stored("stage_13_take") != 0 ? 1 : 0;
    // Slot 9 is created with opacity 0, and only a stored 1 or 2 reveals it. With 1 it shows
    // ees_14b.png, with 2 the set-up has already chosen ees_14c.png; other values leave it
    // invisible.
    const int button = setup::stored("stage_14_secretBtn");
    if (button == 1 || button == 2)
        if (engine::Sprite* s = scene.roomSprites[9]) s->setOpacity(255);
}

// Room 13: slot 1 shows its picture mirrored; the dials start at 1,
// and whether room 12's water was drained carries over.
void applyStage13WaterBelow(GamePlayScene& scene) {
    if (engine::Sprite* s = scene.roomSprites[1]) s->setFlippedX(true);
    // Only an exact stored 1 gives state 1 here; other values give 0.
    scene.stageState[2] = setup::stored("stage_13_water") == 1 ? 1 : 0;
    setup::fillPanelCells(scene, 0, 4, 1);
}
}  // namespace

std::vector<RoomSetup> rooms11to13() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 11;
        // Slots 7, 8 and 12 are stacked on one spot with z 5, 6 and 7. Slot 12 is on top but
        // starts at opacity 0, so the two below it are what shows at first. Slot 14 likewise waits
        // unseen on the cell of slot 3.
        r.pictures = {{0, "s12_w1.png", boardCentre(), 2},
                      {1, "sd12_2.png", boardCentre(), 1},
                      {2, "sd12_1.png", boardCentre(), 17},
                      {3, "g_s12_2c.png", cellAt(1, 2), 21},
                      {4, "g_s12_2.png", fromCentre(-180, -10), 20},
                      {5, "g_s12_2b.png", cellAt(3, 2), 21},
                      {6, "g_z_13.png", cellAt(1, 7), 5},
                      {7, "g_z_35.png", fromCentre(135, 320), 5},
                      {8, "g_z_36.png", fromCentre(135, 320), 6},
                      {9, "g_s12_1.png", cellAt(7, 7), 6},
                      {10, "g_s12_3.png", fromCentre(0, 30), 5},
                      {12, "g_z_37.png", fromCentre(135, 320), 7, kHidden},
                      {13, "g_s12_4_1.png", cellAt(6, 7), 15, kHidden},
                      {14, "g_s12_4.png", cellAt(1, 2), 21, kHidden},
                      {15, "sd12_m.png", boardCentre(), 25}};
        r.loops = {{0, {"s12_w1.png", "s12_w2.png", "s12_w3.png", "s12_w4.png", "s12_w5.png", "s12_w6.png"}, 0.2}};
        r.ownedSlot = 11;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 12;
        r.pictures = {{.slot = 0,
                       .file = "s14_w1.png",
                       .at = boardCentre(),
                       .z = 3,
                       .otherFile = "g_s13_2.png",
                       .otherWhen = keyNonZero("stage_13_water")},
                      {1, "sd13a_2.png", boardCentre(), 2},
                      {.slot = 2,
                       .file = "g_s13_5_1.png",
                       .at = cellAt(6, 6),
                       .z = 5,
                       .otherFile = "g_s13_5_2.png",
                       .otherWhen = keyNonZero("stage_13_door")},
                      {.slot = 3,
                       .file = "g_s13_3_1.png",
                       .at = cellAt(2, 6),
                       .z = 5,
                       .otherFile = "g_s13_3_2.png",
                       .otherWhen = keyNonZero("stage_13_take")},
                      {6, "g_s13_1.png", fromCentre(45, 50), 19},
                      {.slot = 7,
                       .file = "g_s13_4_1.png",
                       .at = cellAt(4, 6),
                       .z = 5,
                       .otherFile = "g_s13_4_3.png",
                       .otherWhen = keyNonZero("stage_13_door")},
                      {.slot = 9,
                       .file = "ees_14b.png",
                       .at = cellAt(3, 6),
                       .z = 4,
                       .opacity = kHidden,
                       .otherFile = "ees_14c.png",
                       .otherWhen = keyIs("stage_14_secretBtn", 2)}};
        r.ownedSlot = 5;
        r.hook = applyStage13WaterDoorAndButton;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 13;
        r.pictures = {{0, "sd13b.png", boardCentre(), 1},
                      {1, "g_z_21.png", cellAt(5, 5), 18},
                      {.slot = 2,
                       .file = "sd13b_1.png",
                       .at = boardCentre(),
                       .z = 18,
                       .hiddenWhen = keyNonZero("stage_13_denki")},
                      {3, "s14b_w1.png", boardCentre(), 2}};
        // Slot 2's loop is listed whatever "stage_13_denki" holds; the key acts only through the
        // picture's hiddenWhen.
        r.loops = {{2, {"sd13b_1.png", "sd13b_2.png", "sd13b_3.png"}, 0.1},
                   {3, {"s14b_w1.png", "s14b_w2.png", "s14b_w3.png", "s14b_w4.png", "s14b_w5.png", "s14b_w6.png"},
                    0.2}};
        r.hook = applyStage13WaterBelow;
    }

    return rooms;
}

}  // namespace play
