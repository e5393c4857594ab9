// Set-ups of rooms 25 to 39: the stage of fifteen rooms behind the cage, the
// water rooms and the way to the true ending.

#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"

namespace play {
namespace {

// Builds the tables for rooms 25 to 39 and supplies the hooks that finish what a table row can't
// express. Rows swap or hide pictures by a stored key; hooks copy keys into stageState, open the
// exit, block a cell or make further pictures. Some hooks change sprites that the table made, so
// the table has to be applied first. The key stage21_water ties rooms 31 to 34 together: at 2 the
// first three lose their running water and the fourth changes its marks.
int flag(const char* key) { return GamePlayScene::storedInt(key) != 0 ? 1 : 0; }

// Makes a few extra pictures (and their loops) the same way the room's own
// table is made; used for pictures that exist only under some stored value.
void addPictures(GamePlayScene& scene, int room, std::vector<Picture> pictures, std::vector<Loop> loops = {}) {
    RoomSetup extra;
    extra.room = room;
    extra.pictures = std::move(pictures);
    extra.loops = std::move(loops);
    applyRoomSetup(scene, extra);
}

// Room 25: the cage over the exit and the plate. A cage once unlocked shows
// no lock, as the unlocking tap left it.
void restoreCageAndPlate(GamePlayScene& s) {
    const int cage = GamePlayScene::storedInt("stage_21_ori");
    // Only 1 (unlocked) and 2 (gone) are taken over; any other value, say 3 or -1, counts as 0 and
    // the cage stands locked.
    s.stageState[1] = (cage == 1 || cage == 2) ? cage : 0;
    if (cage == 2) s.exitOpen = 1;
    // At 1 the cage in slot 3 stays and just the lock in slot 4 turns transparent. The table can't
    // do this, as its two rows react to 2.
    if (cage == 1 && s.roomSprites[4]) s.roomSprites[4]->setOpacity(0);
    s.stageState[2] = flag("stage_21_plate");
}

// stageState[1] is reused from room to room: the cage's step in room 25, the key here, the rope in
// rooms 27 and 28.
void restoreKeyTaken(GamePlayScene& s) { s.stageState[1] = flag("stage_21_1_key"); }
void restoreRopeTaken(GamePlayScene& s) { s.stageState[1] = flag("stage_21_2_rope"); }

void restoreRopeAndPlate(GamePlayScene& s) {
    s.stageState[1] = flag("stage_21_3_rope");
    s.stageState[2] = flag("stage_21_3_plate");
}

// Exactly 2 counts as let in; with 0 or 1 stored the water still runs.
bool waterLetIn() { return GamePlayScene::storedInt("stage21_water") == 2; }

// Rooms 31 to 33: the running water, until the water is let in.
void waterOfRoom31(GamePlayScene& s) {
    if (waterLetIn()) return;
    // At z 2 the water lies between the back picture at 1 and the front one at 25. Picture and
    // loop must name the same slot, and the loop starts on the frame already shown.
    addPictures(s, 31, {{2, "es_2_w1.png", boardCentre(), 2}},
                {{2, {"es_2_w1.png", "es_2_w2.png", "es_2_w3.png", "es_2_w4.png", "es_2_w5.png",
                                 "es_2_w6.png"},
                  0.2}});
    // This cell is a wall while the water runs. Once it is let in, the early return leaves the
    // cell as it was; rooms 32 and 33 block nothing.
    s.collisionGrid[cell(6, 5)] = 1;
}

void waterOfRoom32(GamePlayScene& s) {
    if (waterLetIn()) return;
    addPictures(s, 32, {{2, "es_3_w1.png", boardCentre(), 2}},
                {{2, {"es_3_w1.png", "es_3_w2.png", "es_3_w3.png", "es_3_w4.png", "es_3_w5.png",
                                 "es_3_w6.png"},
                  0.2}});
}

// Room 33: the passage's picture once the whole stair is completed, then the
// water; with both, slot 2 ends up holding the water.
void passageAndWaterOfRoom33(GamePlayScene& s) {
    // The match is exact: 27 or 29 makes no passage picture. It stands before the water check
    // because the passage doesn't depend on the water.
    if (GamePlayScene::storedInt("latestStage") == 28) addPictures(s, 33, {{2, "es_4c.png", cellAt(3, 7), 3}});
    if (waterLetIn()) return;
    addPictures(s, 33, {{2, "es_4_w1.png", boardCentre(), 2}},
                {{2, {"es_4_w1.png", "es_4_w2.png", "es_4_w3.png", "es_4_w4.png", "es_4_w5.png",
                                 "es_4_w6.png"},
                  0.2}});
}

// Room 34: the fourth mark needs all three secret buttons; the let-in water
// swaps two marks and hides the other two.
void secretMarksAndWater(GamePlayScene& s) {
    const bool allThree = GamePlayScene::storedInt("stage_20_secretBtn") == 2 &&
                          GamePlayScene::storedInt("stage_14_secretBtn") == 2 &&
                          GamePlayScene::storedInt("stage_10_secretBtn") == 2;
    // Slot 5 has no condition in the table, so its visibility is decided here. With the keys at 2,
    // 2 and 1 it gets opacity 0, and the texture swap below doesn't bring it back.
    if (s.roomSprites[5]) s.roomSprites[5]->setOpacity(allThree ? 255 : 0);
    if (!waterLetIn()) return;
    if (s.roomSprites[5]) s.roomSprites[5]->setTexture("s_e5.png");
    if (s.roomSprites[3]) s.roomSprites[3]->setTexture("s_e6.png");
    // These two lines overrule the table, so the marks of buttons 10 and 20 go even when those
    // buttons were found.
    if (s.roomSprites[4]) s.roomSprites[4]->setOpacity(0);
    if (s.roomSprites[2]) s.roomSprites[2]->setOpacity(0);
}

// The gap between z 25 and z 1 leaves space for whatever else a room draws. The result has no
// hook; a caller that needs one sets it afterwards.
RoomSetup twoPictures(int room, const char* front, const char* back) {
    return {room, {{0, front, boardCentre(), 25}, {1, back, boardCentre(), 1}}, {}, {}, {}, -1, nullptr};
}

}  // namespace

std::vector<RoomSetup> rooms25to39() {
    std::vector<RoomSetup> rooms;

    rooms.push_back({25,
                     {
                         {0, "sd21_1_1.png", boardCentre(), 25},
                         {1, "sd21_1_2.png", boardCentre(), 1},
                         {2, "g_z_13.png", cellAt(5, 5), 5, 255, {}, "g_z_14.png", keyNonZero("stage_21_plate")},
                         {3, "g_z_01c.png", cellAt(2, 5), 3, 255, keyIs("stage_21_ori", 2)},
                         {4, "g_z_02.png", cellAt(2, 5), 4, 255, keyIs("stage_21_ori", 2)},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &restoreCageAndPlate});

    rooms.push_back({26,
                     {
                         {0, "sd21_2_1.png", boardCentre(), 25},
                         {1, "sd21_2_2.png", boardCentre(), 1},
                         {2, "g21_1.png", cellAt(7, 2), 8, 255, keyZero("stage_21_1_key")},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &restoreKeyTaken});

    rooms.push_back({27,
                     {
                         {0, "sd21_3_1.png", boardCentre(), 25},
                         {1, "sd21_3_2.png", boardCentre(), 1},
                         {2, "g_z_11.png", cellAt(5, 5), 8, 255, keyNonZero("stage_21_2_rope")},
                         {3, "g21_2a.png", cellAt(2, 6), 8, 255, keyNonZero("stage_21_2_secret_door")},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &restoreRopeTaken});

    // Slot 4 covers slot 3 on cell (6, 5), z 9 over 8; once the plate's key is set it hides and
    // slot 3 shows. The rope's row swaps one picture for another instead.
    rooms.push_back({28,
                     {
                         {0, "sd21_4_1.png", boardCentre(), 25},
                         {1, "sd21_4_2.png", boardCentre(), 1},
                         {2, "g_z_05.png", cellAt(2, 5), 8, 255, {}, "g_z_06.png", keyNonZero("stage_21_3_rope")},
                         {3, "g_z_31.png", cellAt(6, 5), 8},
                         {4, "g_z_32.png", cellAt(6, 5), 9, 255, keyNonZero("stage_21_3_plate")},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &restoreRopeAndPlate});

    rooms.push_back({29,
                     {
                         {0, "sd21_5_1.png", boardCentre(), 25},
                         {1, "sd21_5_2.png", boardCentre(), 1},
                         {2, "21_sb.png", cellAt(3, 4), 8, 255, keyNonZero("collection_21")},
                     },
                     {},
                     {},
                     {},
                     1,
                     nullptr});

    rooms.push_back(twoPictures(30, "es_1b.png", "es_1a.png"));

    RoomSetup r31 = twoPictures(31, "es_2b.png", "es_2a.png");
    // Set before push_back, which stores a copy: a hook assigned to r31 later would never reach
    // the list.
    r31.hook = &waterOfRoom31;
    rooms.push_back(r31);

    rooms.push_back({32, {{0, "es_3.png", boardCentre(), 1}}, {}, {}, {}, -1, &waterOfRoom32});

    RoomSetup r33 = twoPictures(33, "es_4b.png", "es_4a.png");
    r33.hook = &passageAndWaterOfRoom33;
    rooms.push_back(r33);

    // Slots 2 to 4 lie on the same cell, and each hides until its own button key holds 2. Slot 5
    // is made without a condition because the hook needs the sprite to decide on.
    rooms.push_back({34,
                     {
                         {0, "es_5b.png", boardCentre(), 25},
                         {1, "es_5a.png", boardCentre(), 1},
                         {2, "s_e1.png", cellAt(5, 6), 2, 255, keyIsNot("stage_20_secretBtn", 2)},
                         {3, "s_e2.png", cellAt(5, 6), 2, 255, keyIsNot("stage_14_secretBtn", 2)},
                         {4, "s_e3.png", cellAt(5, 6), 2, 255, keyIsNot("stage_10_secretBtn", 2)},
                         {5, "s_e4.png", cellAt(4, 6), 2},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &secretMarksAndWater});

    rooms.push_back(twoPictures(35, "es_6b.png", "es_6a.png"));
    rooms.push_back(twoPictures(36, "es_7b.png", "es_7a.png"));
    rooms.push_back(twoPictures(37, "es_8b.png", "es_8a.png"));
    rooms.push_back(twoPictures(38, "es_9b.png", "es_9a.png"));

    // Room 39: any value but 0 shows the way as opened (1 opened, 2 the true
    // ending has started).
    rooms.push_back({39,
                     {
                         {0, "es_10d.png", boardCentre(), 25, 255, keyZero("stage_21_14_door_open")},
                         {1, "es_10a.png", boardCentre(), 1, 255, {}, "es_10c.png",
                          keyNonZero("stage_21_14_door_open")},
                         {2, "s_e4.png", fromCentre(97, 135), 8},
                     },
                     {},
                     {},
                     {},
                     -1,
                     nullptr});

    return rooms;
}

}  // namespace play
