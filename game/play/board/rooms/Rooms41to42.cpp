// Set-ups of rooms 41 and 42: the stove room and the gear-train room.

#include <initializer_list>

#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"

namespace play {
namespace {

// One value's picture of a slot that shows the state of a stored key.
struct ValuePicture {
    const char* file;  // null: no picture for this value
    int opacity = 255;
};

// Makes slot `slot` from the picture that `key`'s value selects (value k
// takes element k); a value with no picture leaves the slot empty.
void pictureByValue(GamePlayScene& s, int room, int slot, const char* key, std::initializer_list<ValuePicture> byValue,
                    Place at, int z) {
    const int v = GamePlayScene::storedInt(key);
    if (v < 0 || v >= static_cast<int>(byValue.size())) {
        ENGINE_LOGW("rooms", "room %d: %s holds %d, which has no picture", room, key, v);
        return;
    }
    const ValuePicture& p = byValue.begin()[v];
    if (!p.file) return;
    RoomSetup one;
    one.room = room;
    one.pictures = {{slot, p.file, at, z, p.opacity}};
    applyRoomSetup(s, one);
}

// Room 41: the key niche, the plate on the stove, the can place, the match
// box and, on a lit stove, its fire.
void stoveRoomByKeys(GamePlayScene& s) {
    pictureByValue(s, 41, 2, "stage_22_key", {{"g_s22_17.png"}, {"g_s22_19.png"}, {"g_s22_18.png"}}, cellAt(2, 6),
                   15);
    const Place onStove = fromCentre(45, -40);
    // The plate: shown on the cold stove, hidden while taken, gone once lit.
    pictureByValue(s, 41, 3, "stage_22_plate", {{"g_z_36.png"}, {"g_z_36.png", 0}, {nullptr}}, onStove, 20);
    // The stove goes over the plate (both at z 20).
    RoomSetup stove;
    stove.room = 41;
    stove.pictures = {{4, "g_z_35b.png", onStove, 20, 255, {}, "g_z_37.png", keyIs("stage_22_plate", 2)}};
    applyRoomSetup(s, stove);
    pictureByValue(s, 41, 5, "stage_22_kan",
                   {{"g_s22_9a.png", 0}, {"g_s22_9c.png"}, {"g_s22_9d.png"}, {"g_s22_9a.png"}, {"g_s22_9b.png"}},
                   cellAt(5, 3), 21);
    pictureByValue(s, 41, 6, "stage_22_match", {{"g_s22_19b.png"}, {"g_s22_19d.png"}, {"g_s22_19c.png"}},
                   cellAt(6, 6), 17);
    if (GamePlayScene::storedInt("stage_22_plate") == 2) {
        RoomSetup fire;
        fire.room = 41;
        fire.particles = {{1, "particle_texture_fire_2.plist", fromCentre(88, -10), 20, {}, {}, {}, {}}};
        applyRoomSetup(s, fire);
    }
}

// Room 42: the gate (its drawing order follows it), the cage over the exit,
// the key mechanism, the oil can's cell, and the gears, which are stuck
// again on every visit.
void gearRoomByKeys(GamePlayScene& s) {
    const bool gateOpen = GamePlayScene::storedInt("stage_22_1_saku") == 1;
    RoomSetup gate;
    gate.room = 42;
    gate.pictures = {gateOpen ? Picture{4, "g_s22_22b.png", boardCentre(), 25}
                              : Picture{4, "g_s22_22d.png", boardCentre(), 19}};
    applyRoomSetup(s, gate);
    if (!gateOpen) s.collisionGrid[cell(1, 4)] = 1;

    const int cage = GamePlayScene::storedInt("stage_22_1_ori");
    RoomSetup cagePicture;
    cagePicture.room = 42;
    if (cage == 0)
        cagePicture.pictures = {{5, "g_s22_13a.png", cellAt(7, 7), 10}};
    else if (cage == 2)
        cagePicture.pictures = {{5, "g_s22_13c.png", cellAt(7, 7), 10}};
    else
        cagePicture.pictures = {{5, "g_s22_13b.png", cellAt(7, 7), 10, 0}};
    applyRoomSetup(s, cagePicture);
    if (cage != 0 && cage != 2) s.exitOpen = 1;

    pictureByValue(s, 42, 15, "stage_22_1_kinko", {{"g_s22_1.png", 0}, {"g_s22_1.png"}, {"g_s22_2.png"}},
                   cellAt(6, 7), 10);

    if (GamePlayScene::storedInt("stage_22_1_oil") != 1) s.collisionGrid[cell(7, 5)] = 1;

    for (const char* gear : {"stage_22_1_gear_up", "stage_22_1_gear_mid", "stage_22_1_gear_down"})
        if (GamePlayScene::storedInt(gear) != 0) GamePlayScene::storeInt(gear, 1);
}

}  // namespace

std::vector<RoomSetup> rooms41to42() {
    std::vector<RoomSetup> rooms;

    rooms.push_back({41,
                     {
                         {0, "sd22_1.png", boardCentre(), 25},
                         {1, "sd22_2.png", boardCentre(), 1},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &stoveRoomByKeys});

    rooms.push_back({42,
                     {
                         {0, "sd22_3.png", boardCentre(), 25},
                         {1, "sd22_4.png", boardCentre(), 1},
                         {3, "g_s22_22a.png", boardCentre(), 19},
                         {6, "g_s22_7a.png", cellAt(1, 7), 10},
                         {7, "g_s22_7c.png", cellAt(2, 7), 10},
                         {9, "g_s22_9.png", cellAt(7, 5), 18, 255, keyIs("stage_22_1_oil", 1)},
                         {10, "g_s22_14.png", cellAt(3, 6), 10, 255, keyZero("stage_22_1_gear_up")},
                         {11, "g_s22_14.png", cellAt(3, 4), 10, 255, keyZero("stage_22_1_gear_mid")},
                         {12, "g_s22_14.png", cellAt(3, 2), 10, 255, keyZero("stage_22_1_gear_down")},
                         {13, "g_s22_11.png", cellAt(5, 6), 10, 255, keyIsNot("stage_22_1_oil_metar", 1)},
                         {14, "g_s22_10.png", cellAt(4, 6), 10, 255, keyIsNot("stage_22_1_switch", 1)},
                         {16, "ko_1.png", cellAt(3, 6), 11, 0},
                         {17, "ko_1.png", cellAt(3, 4), 11, 0},
                         {18, "ko_1.png", cellAt(3, 2), 11, 0},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &gearRoomByKeys});

    return rooms;
}

}  // namespace play
