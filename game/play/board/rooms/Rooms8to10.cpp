// Set-ups of rooms 8 to 10. State slots not listed start at 0.

#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Lists the set-ups of rooms 8 to 10, with two hooks for what the rows don't cover. Rows handle a
// swap or a hiding that hangs on one collection key. Room 9's hook weighs two keys and may reveal
// slot 11, so the table has to make that sprite first. Room 10's hook fills panel cells, which are
// separate from the state slots listed in the table.
constexpr int kHidden = 0;

// Room 9's secret button shows once room 14's button has been found (2);
// its picture then follows how far this room's button has gone.
void showRoom9SecretButton(GamePlayScene& scene) {
    // On this return slot 11 keeps the opacity 0 that its row gave it.
    if (setup::stored("stage_14_secretBtn") != 2) return;
    static const char* const pictures[] = {"ees_10a.png", "ees_10b.png", "ees_10c.png"};
    const int step = setup::stored("stage_10_secretBtn");
    // Keeps the array index in range and leaves the button hidden for any other value. With room
    // 14's key at 2 and this one at 1, pictures[1], ees_10b.png, is shown.
    if (step < 0 || step > 2) return;
    setup::swapPicture(scene, 11, pictures[step]);
    // The swap changes just the texture, so the opacity has to be raised separately.
    if (engine::Sprite* s = scene.roomSprites[11]) s->setOpacity(255);
}

// Both ends count, so panel cells 0, 1, 2 and 3 are set to 1.
void startRoom10DialsAtOne(GamePlayScene& scene) { setup::fillPanelCells(scene, 0, 3, 1); }
}  // namespace

std::vector<RoomSetup> rooms8to10() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 8;
        // Slot 9's row names its fields so that it can leave out the opacity and the hiding
        // condition. Once collection_09 is non-zero it shows g_s9_2_0.png in the same place.
        r.pictures = {{0, "s9_w1.png", boardCentre(), 2},
                      {1, "sd9_3.png", boardCentre(), 1},
                      {2, "sd9_2.png", boardCentre(), 5},
                      {3, "g_z_01.png", cellAt(7, 2), 6},
                      {4, "g_z_02.png", cellAt(7, 2), 7},
                      {6, "g_z_29.png", cellAt(7, 5), 7},
                      {7, "g_z_07.png", cellAt(6, 5), 6},
                      {8, "g_s9_1g.png", fromCentre(0, 746), 4},
                      {.slot = 9,
                       .file = "g_s9_2_1.png",
                       .at = fromCentre(0, 100),
                       .z = 3,
                       .otherFile = "g_s9_2_0.png",
                       .otherWhen = keyNonZero("collection_09")},
                      {10, "g_s9_2_9.png", cellAt(3, 3), 6}};
        r.loops = {{0, {"s9_w1.png", "s9_w2.png", "s9_w3.png", "s9_w4.png", "s9_w5.png", "s9_w6.png"}, 0.1}};
        r.state = {{9, 7}};
        r.ownedSlot = 10;
    }

    // Ladder 1 stands at cell (5, 2); the room loading places it.
    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 9;
        // Slot 11 has to be listed although it starts hidden: the hook changes an existing sprite
        // and makes none.
        r.pictures = {{0, "s10_w1.png", boardCentre(), 2},
                      {1, "sd10_3.png", boardCentre(), 1},
                      {2, "sd10_2.png", boardCentre(), 5},
                      {3, "sd10_1.png", boardCentre(), 2},
                      {4, "g_z_01.png", cellAt(2, 2), 5},
                      {5, "g_z_02.png", cellAt(2, 2), 6},
                      {6, "g_s10_2_1.png", cellAt(2, 6), 2},
                      {7, "g_s10_1.png", cellAt(6, 3), 5},
                      {8, "g_s10_3.png", fromCentre(90, 240), 2},
                      {9, "sd10_m.png", boardCentre(), 25},
                      {.slot = 10,
                       .file = "g_s10_c.png",
                       .at = cellAt(7, 6),
                       .z = 5,
                       .hiddenWhen = keyNonZero("collection_10")},
                      {11, "ees_10a.png", cellAt(4, 5), 3, kHidden}};
        r.loops = {{0, {"s10_w1.png", "s10_w2.png", "s10_w3.png", "s10_w4.png", "s10_w5.png", "s10_w6.png"}, 0.2}};
        r.ownedSlot = 8;
        r.hook = showRoom9SecretButton;
    }

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 10;
        // g_s11_4.png fills four slots: 3 starts visible, while 4, 7 and 9 start hidden.
        r.pictures = {{0, "sd11.png", boardCentre(), 3},
                      {1, "g_s11_1.png", cellAt(4, 2), 5},
                      {2, "g_s11_5.png", cellAt(2, 6), 5},
                      {3, "g_s11_4.png", cellAt(3, 6), 5},
                      {4, "g_s11_4.png", cellAt(2, 5), 5, kHidden},
                      {5, "g_s11_2.png", cellAt(3, 5), 5},
                      {6, "g_s11_3.png", cellAt(5, 6), 5},
                      {7, "g_s11_4.png", cellAt(6, 6), 5, kHidden},
                      {8, "g_s11_2.png", cellAt(5, 5), 5},
                      {9, "g_s11_4.png", cellAt(6, 5), 5, kHidden},
                      {10, "sd11_1.png", boardCentre(), 1},
                      {11, "sd11_2.png", boardCentre(), 2},
                      {12, "sd11_6.png", boardCentre(), 4},
                      {13, "sd11_h.png", boardCentre(), 30}};
        // This loop runs on slot 11, not on slot 0 as in rooms 8 and 9.
        r.loops = {{11, {"sd11_2.png", "sd11_3.png", "sd11_3b.png"}, 0.2}};
        // State slots 3 and 6 are skipped on purpose of the default: they start at 0.
        r.state = {{1, 3}, {2, 5}, {4, 1}, {5, 2}, {7, 1}};
        r.ownedSlot = 11;
        r.hook = startRoom10DialsAtOne;
    }

    return rooms;
}

}  // namespace play
