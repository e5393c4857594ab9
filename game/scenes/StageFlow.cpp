/*
 * Holds the room tables behind the play scene's exits and picture loading. Clearing a room looks
 * up its progress row and pose, and leaving it drops the shared and per-room textures. For
 * loading, roomBuildPictures works out what a room will show from its set-up, its pieces, the
 * carried items and a table of key-dependent pictures, reading saved values through a KeyReader.
 * Close-up pictures have a separate list that doesn't depend on the keys. The tables are built on
 * first use and kept, so callers may hold the references they get.
 */
#include "scenes/StageFlow.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>

#include "common/SceneSupport.h"
#include "engine/core/Label.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "platform/LocAssets.h"
#include "play/board/BirdClass.h"
#include "play/board/BoardRules.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"
#include "play/board/RoomTable.h"
#include "play/items/ItemClass.h"

namespace stage_flow {

// Columns are room, latestStage before, latestStage after, milestone key and next room. With {4,
// 4, 5, "getstage5", 5}, clearing room 4 while latestStage is 4 stores 5, sets "getstage5" to 2
// and loads room 5. If latestStage holds another value, progressStep stores nothing but still goes
// to room 5, so replaying an old room can't move progress back.
const std::vector<ProgressRow>& progressTable() {
    // Rows follow the order of play, not room numbers: 11 leads to 15, then 12, 14, 21 and 16. The
    // stage values also have gaps, as no row starts from 5, 9, 14, 19 or 25, so don't derive one
    // column from another.
    static const std::vector<ProgressRow> rows = {
        {0, 0, 1, nullptr, 1},         {1, 1, 2, nullptr, 2},     {2, 2, 3, nullptr, 3},
        {3, 3, 4, nullptr, 4},         {4, 4, 5, "getstage5", 5}, {5, 6, 7, nullptr, 6},
        {6, 7, 8, nullptr, 7},         {7, 8, 9, nullptr, 8},     {8, 10, 11, nullptr, 9},
        {9, 11, 12, "getstage10", 10}, {10, 12, 13, nullptr, 11}, {11, 13, 14, nullptr, 15},
        {15, 15, 16, "getstage15", 12}, {12, 16, 17, nullptr, 14}, {14, 17, 18, nullptr, 21},
        {21, 18, 19, "getstage20", 16}, {16, 20, 21, nullptr, 17}, {17, 21, 22, nullptr, 18},
        {18, 22, 23, nullptr, 19},     {19, 23, 24, nullptr, 25}, {25, 24, 25, nullptr, 41},
        {42, 26, 27, nullptr, 43},
    };
    return rows;
}

// The first match wins, so a room should have a single row. Null means the room has no exit here:
// gameClear preloads no loading pictures, clear_Stage_Move asks for no ad and progressStep stores
// nothing. The pointer stays valid because the table is static and constant.
const ProgressRow* progressRow(int room) {
    for (const ProgressRow& r : progressTable())
        if (r.room == room) return &r;
    return nullptr;
}

// The result picks the heroine's animation in gameClear. Of the rooms in the progress table, 4, 7,
// 11, 15, 19 and 25 reach the default; a new room gets pose 3 too unless it is added to a case.
int clearPose(int room) {
    switch (room) {
        case 0: case 1: case 2: case 5: case 8: case 10: case 12: case 16: case 18: case 42: return 1;
        case 3: case 6: case 9: case 14: case 17: case 21: return 2;
        default: return 3;
    }
}

// Dropped on leaving whatever the room, so a picture listed here needs no entry in roomTextures.
const std::vector<std::string>& sharedTextures() {
    static const std::vector<std::string> names = {"sc_1a.png", "sc_1b.png", "k.png", "g_ib_1.png", "g_ib_2.png", "logo1.png", "h_d.png", "g_b_h1.png", "g_b_h2.png", "g_b_s1.png", "g_b_s2.png", "g_stage_d.png", "g_stage_p.png", "s_d_l2.png", "s_d_s1.png", "s_d_s2.png", "s_d_l1.png"};
    return names;
}

const std::vector<std::string>& roomTextures(int room) {
    static const std::map<int, std::vector<std::string>> lists = {
        {0, {"sd1_1.png", "sd1_2.png", "sd1_m.png", "g_s1_1.png", "g_s1_3.png", "c_s1_1.png", "c_s1_2.png", "c_s1_3.png", "c_s1_4.png", "c_s1_5.png"}},
        {1, {"s2_w1.png", "s2_w2.png", "s2_w3.png", "s2_w4.png", "s2_w5.png", "s2_w6.png", "g_z_00.png", "g_z_05.png", "g_z_06.png", "sd2_1.png", "sd2_2.png", "sd2_m.png", "g_z_02.png"}},
        {2, {"sd3_2.png", "sd3_3.png", "sd3_m.png", "s3_w1.png", "s3_w2.png", "s3_w3.png", "s3_w4.png", "s3_w5.png", "s3_w6.png"}},
        {3, {"sd4_2.png", "sd4_3.png", "sd4_m.png", "s4_w1.png", "s4_w2.png", "s4_w3.png", "s4_w4.png", "s4_w5.png", "s4_w6.png", "g_z_05.png", "g_z_06.png", "g_z_09.png", "g_z_12.png", "g_z_13.png", "g_z_34.png", "g_z_34_1.png", "g_s4_1.png", "g_s4_2.png", "g_s4_3.png", "g_s4_4.png"}},
        {4, {"s5_w1.png", "s5_w2.png", "s5_w3.png", "s5_w4.png", "s5_w5.png", "s5_w6.png", "s5_d1.png", "s5_d2.png", "s5_d3.png", "sd5_2.png", "sd5_3.png", "sd5_m.png", "g_z_21.png", "g_z_34.png", "g_z_34_1.png", "c_s5_1.png", "c_s5_1_0.png", "c_s5_1_1.png", "c_s5_1_2.png", "c_s5_1_3.png", "c_s5_1_4.png", "c_s5_1_5.png", "c_s5_1_6.png"}},
        {5, {"sd6_2.png", "sd6_3a.png", "sd6_3b.png", "sd6_4.png", "sd6_m.png", "s6_b.png", "s6_s.png", "s6_s2.png", "s6_s3.png", "g_s6.png", "c_s6_1.png", "c_s6_2.png", "c_s6_3.png", "c_s6_4.png", "c_s6_5.png", "c_s6_6.png", "c_s6_7.png", "g_z_23.png", "g_z_24.png", "g_z_25.png", "g_z_26.png"}},
        {6, {"sd7_1.png", "sd7_2.png", "sd7_3.png", "s7_w1.png", "s7_w2.png", "s7_w3.png", "s7_w4.png", "s7_w5.png", "s7_w6.png", "g_s7_0.png", "g_s7_1.png", "g_s7_2.png", "g_s7_3.png", "g_s7_4.png"}},
        {7, {"s8_w1.png", "s8_w2.png", "s8_w3.png", "s8_w4.png", "s8_w5.png", "s8_w6.png", "sd8_1.png", "sd8_2.png", "sd8_m.png", "g_s8_1.png", "g_s8_2.png", "g_s8_3.png"}},
        {8, {"s9_w1.png", "s9_w2.png", "s9_w3.png", "s9_w4.png", "s9_w5.png", "s9_w6.png", "sd9_2.png", "sd9_3.png", "g_s9_2_1.png", "g_s9_2_0.png", "g_s9_1g.png", "g_s9_2_2.png", "g_s9_2_3.png", "g_s9_2_4.png", "g_s9_2_5.png", "g_s9_2_6.png", "g_s9_2_6b.png", "g_s9_2_7.png", "g_s9_2_8.png", "g_s9_2_9.png", "c_s9_1.png"}},
        {9, {"s10_w1.png", "s10_w2.png", "s10_w3.png", "s10_w4.png", "s10_w5.png", "sd10_1.png", "sd10_2.png", "sd10_3.png", "sd10_m.png"}},
        {10, {"sd11_1.png", "sd11_2.png", "sd11_3.png", "sd11_3b.png", "sd11.png", "sd11_4.png", "sd11_5.png", "sd11_6.png", "sd11_h.png"}},
        {11, {"s12_w1.png", "s12_w2.png", "s12_w3.png", "s12_w4.png", "s12_w5.png", "s12_w6.png", "sd12_1.png", "sd12_2.png"}},
        {12, {"s14_w1.png", "s14_w2.png", "s14_w3.png", "s14_w4.png", "s14_w5.png", "s14_w6.png", "sd13a_2.png", "sd13a_4.png"}},
        {13, {"s14b_w1.png", "s14b_w2.png", "s14b_w3.png", "s14b_w4.png", "s14b_w5.png", "s14b_w6.png", "sd13b_1.png", "sd13b_2.png", "sd13b_3.png", "sd13b.png"}},
        {14, {"s15_w1.png", "s15_w2.png", "s15_w3.png", "s15_w4.png", "s15_w5.png", "s15_w6.png", "sd14_1.png", "sd14_2.png", "sd14_3.png", "sd14_4.png"}},
        {15, {"s13_w1.png", "s13_w2.png", "s13_w3.png", "s13_w4.png", "s13_w5.png", "s13_w6.png", "sd12_5_1.png", "sd12_5_2.png", "sd12_5_3_1.png", "sd12_5_3_2.png", "sd12_5_3_3.png", "sd12_5_m.png", "sd12_m.png"}},
        {16, {"sd16_1.png", "sd16_2.png", "s17_w1.png", "s17_w2.png", "s17_w3.png", "s17_w4.png", "s17_w5.png", "s17_w6.png", "g_z_16.png", "g_z_18.png", "g_z_03.png", "g_s16_3.png", "g_s16_4.png", "g_z_30.png", "g_s16_2.png", "s16_d1.png", "s16_d2.png", "s16_d3.png", "sd16_zc.png", "sd16_m.png", "g_s16_5.png"}},
        {17, {"sd17_1.png", "sd17_2.png", "sd17_3.png", "g_s17_1_1.png", "g_s17_1_2.png", "g_s17_1_3.png", "g_z_42.png", "g_s14_0.png", "g_s17_3_1.png", "g_s17_2_2.png", "g_z_43.png"}},
        {18, {"sd18_1.png", "sd18_2.png", "sd18_3.png", "g_s18_1.png", "g_s18_2.png", "g_s18_3_1.png", "g_s18_4_1.png", "g_s18_5_2.png", "g_s18_6_1.png", "g_s18_7_1.png", "sd18_m.png", "g_s18_8.png", "19_t1.png", "s19_w1.png", "s19_w2.png", "s19_w3.png", "s19_w4.png", "s19_w5.png", "s19_w6.png", "g_s18_9.png"}},
        {19, {"sd19b_1.png", "sd19b_2.png", "sd19b_3.png", "sd19b_4.png", "sd19b_5.png", "sd19b_5s.png", "g_s19_2_5.png", "g_s19_4_1.png", "g_s19_4_1b.png", "g_s19_2_3.png", "g_s19_3_1.png", "g_s19_3_2.png"}},
        {20, {"sd19a_1.png", "g_s19_3_2.png", "sd19a_3.png", "s20_w1.png", "g_z_01.png", "g_s19_2_5.png", "g_z_16.png", "g_z_19.png", "g_z_17.png", "g_s19_4_1b.png", "s20_w2.png", "s20_w3.png", "s20_w4.png", "s20_w5.png", "s20_w6.png"}},
        {21, {"sd15_5_1.png", "g_s15_5_8.png", "g_s15_5_8b.png", "g_s15_5_9.png", "g_s15_5_2.png", "ees_16b.png", "ees_16c.png", "sd15_5_2.png", "g_s15_5_3.png", "sd15_5_3.png", "g_s15_5_4.png", "sd15_5_3a.png", "sd15_5_3b.png", "g_s15_5_7b.png", "g_s15_5_7.png", "sd15_5_4.png", "s16_w1.png", "s16_w2.png", "s16_w3.png", "s16_w4.png", "s16_w5.png", "s16_w6.png", "g_z_16.png", "g_z_18.png", "g_z_17.png", "g_s15_5_5.png"}},
        {25, {"sd21_1_1.png", "sd21_1_2.png", "g_z_01c.png", "g_z_02.png", "g_z_13.png", "g_z_14.png"}},
        {26, {"sd21_2_1.png", "sd21_2_2.png", "g21_1.png"}},
        {27, {"sd21_3_1.png", "sd21_3_2.png", "g_z_11.png", "g21_2a.png"}},
        {28, {"sd21_4_1.png", "sd21_4_2.png", "g_z_05.png", "g_z_06.png", "g_z_31.png", "g_z_32.png"}},
        {29, {"sd21_5_1.png", "sd21_5_2.png", "21_sb.png"}},
        {30, {"es_1b.png", "es_1a.png"}},
        {31, {"es_2b.png", "es_2a.png", "es_2_w1.png", "es_2_w2.png", "es_2_w3.png", "es_2_w4.png", "es_2_w5.png", "es_2_w6.png"}},
        {32, {"es_3.png", "es_3_w1.png", "es_3_w2.png", "es_3_w3.png", "es_3_w4.png", "es_3_w5.png", "es_3_w6.png"}},
        {33, {"es_4b.png", "es_4a.png", "es_4_w1.png", "es_4_w2.png", "es_4_w3.png", "es_4_w4.png", "es_4_w5.png", "es_4_w6.png"}},
        {34, {"es_5b.png", "es_5a.png", "s_e1.png", "s_e2.png", "s_e3.png", "s_e4.png", "s_e5.png", "s_e6.png"}},
        {35, {"es_6b.png", "es_6a.png"}},
        {36, {"es_7b.png", "es_7a.png"}},
        {37, {"es_8b.png", "es_8a.png"}},
        {38, {"es_9b.png", "es_9a.png"}},
        {39, {"es_10d.png", "es_10a.png", "es_10c.png", "s_e4.png"}},
        {42, {"sd22_3.png", "sd22_4.png", "g_s22_22a.png", "g_s22_7a.png", "g_s22_7c.png", "g_s22_14.png", "g_s22_11.png", "ko_1.png", "g_s22_10.png", "g_s22_22b.png", "g_s22_22d.png", "g_s22_1.png", "g_s22_2.png", "g_s22_13a.png", "g_s22_13c.png", "g_s22_13b.png"}},
        {43, {"sd23_1.png", "sd23_2.png", "g_s23_3.png", "g_s23_1.png"}},
        {44, {"sd24_1.png", "sd24_2.png", "sd24_0.png", "sd24_w.png", "g_s24_1.png", "g_s24_2.png", "g_s24_3.png", "g_s24_4.png", "g_s24_4b.png", "g_s24_7.png"}},
        {45, {"sd25.png", "sd25_m.png", "sd25_1a.png", "e_1.png", "e_1b.png", "e_2.png", "e_3.png"}},
    };
    // Static, because the function returns a reference and a local empty vector would be gone by
    // the time the caller reads it.
    static const std::vector<std::string> none;
    const auto it = lists.find(room);
    return it == lists.end() ? none : it->second;
}

namespace {

// Pictures a room's build shows beyond its set-up's pictures, loops and
// particles, its pieces and carried items: those its set-up hook and script
// add, each when all of its key tests hold (always without any).
struct BuildPicture {
    int room;
    // A bare pointer, so the text must live as long as the table: a literal, or a string kept in
    // names().
    const char* file;
    // The tests in one row are joined by "and". An "or" is written as a second row with the same
    // file, as for g_z_36.png at "stage_22_plate" 0 or 1.
    std::vector<play::KeyTest> when;
};

// Names made up for the table, kept for as long as it lives.
std::deque<std::string>& names() {
    // A deque leaves its existing elements in place when it grows at the end, so c_str() pointers
    // taken earlier stay valid. A vector could move its strings and leave the rows pointing at
    // freed memory.
    static std::deque<std::string> kept;
    return kept;
}

const std::vector<BuildPicture>& buildPictures() {
    using play::keyIs;
    using play::keyIsNot;
    using play::keyNonZero;
    using play::keyZero;
    // The lambda runs once, on the first call, so the loops below can append rows before the table
    // becomes constant. It calls names() while rows is still being made; the strings are therefore
    // constructed first and destroyed last.
    static const std::vector<BuildPicture> rows = [] {
        std::vector<BuildPicture> r = {
            // Room 9: the secret button's picture follows its own key once room 14's was found.
            {9, "ees_10b.png", {keyIs("stage_14_secretBtn", 2), keyIs("stage_10_secretBtn", 1)}},
            {9, "ees_10c.png", {keyIs("stage_14_secretBtn", 2), keyIs("stage_10_secretBtn", 2)}},
            // Room 14: the collectible card floats while not taken.
            {14, "s15_card.png", {keyZero("collection_14")}},
            // Room 19: the seed bag until it is planted or the collectible taken.
            {19, "20_sb.png", {keyZero("stage_19_tane"), keyZero("collection_19")}},
            // Room 20: the ladder's other picture past step 1.
            {20, "g_z_17.png", {keyIsNot("stage_19_cop", 0), keyIsNot("stage_19_cop", 1)}},
            // Room 23: the opened wall with the collectible taken, and the pick's two steps.
            {23, "sd15_5_3b.png", {keyNonZero("stage_20_2_08"), keyNonZero("collection_20")}},
            {23, "g_s15_5_7b.png", {keyZero("stage_20_2_09")}},
            {23, "g_s15_5_7.png", {keyIs("stage_20_2_09", 1)}},
            // Room 24: the sickle, standing or taken.
            {24, "g_z_18.png", {keyZero("stage_20_3_kama")}},
            {24, "g_z_17.png", {keyIsNot("stage_20_3_kama", 0), keyIsNot("stage_20_3_kama", 1)}},
            // Room 33: the passage once the whole stair is done.
            {33, "es_4c.png", {keyIs("latestStage", 28)}},
            // Room 34: the let-in water swaps two marks.
            {34, "s_e5.png", {keyIs("stage21_water", 2)}},
            {34, "s_e6.png", {keyIs("stage21_water", 2)}},
            // Room 41: the key niche, the plate, the stove and its fire, the can, the match box.
            {41, "g_s22_17.png", {keyZero("stage_22_key")}},
            {41, "g_s22_19.png", {keyIs("stage_22_key", 1)}},
            {41, "g_s22_18.png", {keyIs("stage_22_key", 2)}},
            {41, "g_z_36.png", {keyZero("stage_22_plate")}},
            {41, "g_z_36.png", {keyIs("stage_22_plate", 1)}},
            {41, "g_z_35b.png", {keyIsNot("stage_22_plate", 2)}},
            {41, "g_z_37.png", {keyIs("stage_22_plate", 2)}},
            {41, "particle_dot.png", {keyIs("stage_22_plate", 2)}},
            {41, "g_s22_9a.png", {keyZero("stage_22_kan")}},
            {41, "g_s22_9c.png", {keyIs("stage_22_kan", 1)}},
            {41, "g_s22_9d.png", {keyIs("stage_22_kan", 2)}},
            {41, "g_s22_9a.png", {keyIs("stage_22_kan", 3)}},
            {41, "g_s22_9b.png", {keyIs("stage_22_kan", 4)}},
            {41, "g_s22_19b.png", {keyZero("stage_22_match")}},
            {41, "g_s22_19d.png", {keyIs("stage_22_match", 1)}},
            {41, "g_s22_19c.png", {keyIs("stage_22_match", 2)}},
            // Room 42: the gate, the cage over the exit, the key mechanism.
            {42, "g_s22_22b.png", {keyIs("stage_22_1_saku", 1)}},
            {42, "g_s22_22d.png", {keyIsNot("stage_22_1_saku", 1)}},
            {42, "g_s22_13a.png", {keyZero("stage_22_1_ori")}},
            {42, "g_s22_13c.png", {keyIs("stage_22_1_ori", 2)}},
            {42, "g_s22_13b.png", {keyIsNot("stage_22_1_ori", 0), keyIsNot("stage_22_1_ori", 2)}},
            {42, "g_s22_1.png", {keyZero("stage_22_1_kinko")}},
            {42, "g_s22_1.png", {keyIs("stage_22_1_kinko", 1)}},
            {42, "g_s22_2.png", {keyIs("stage_22_1_kinko", 2)}},
            // Room 43: the book while on its shelf or taken, the door while shut.
            {43, "g_s23_3.png", {keyZero("stage_23_book")}},
            {43, "g_s23_3.png", {keyIs("stage_23_book", 1)}},
            {43, "g_s23_1.png", {keyZero("stage_23_door")}},
            // Room 44: the solved lock.
            {44, "sd24_2_4.png", {keyIs("stage_23_1_panel", 2)}},
        };
        // Rooms 12 and 31 to 33: the running water until it is drained or let in.
        auto water = [&r](int room, const std::string& stem, play::KeyTest running) {
            // Six rows for each call: water(12, "s14_w", ...) adds s14_w1.png to s14_w6.png, all
            // under the same test. The joined name is a temporary, so it is moved into names()
            // before its pointer is taken.
            for (int i = 1; i <= 6; ++i)
                r.push_back({room, names().emplace_back(stem + std::to_string(i) + ".png").c_str(), {running}});
        };
        water(12, "s14_w", keyZero("stage_13_water"));
        // Rooms 31 to 33 hang on one key: once "stage21_water" is 2, all three lose their water
        // pictures, and room 34 gains s_e5.png and s_e6.png through the rows above.
        water(31, "es_2_w", keyIsNot("stage21_water", 2));
        water(32, "es_3_w", keyIsNot("stage21_water", 2));
        water(33, "es_4_w", keyIsNot("stage21_water", 2));
        // Rooms 22 to 24: a rock's picture while any of them stands.
        auto rocks = [&r](int room, const char* file, const char* keyFormat, int from, int to) {
            // One row for each rock, all naming the same file, so a single key still at 0 is
            // enough to list the picture. Putting the tests into one row would list it only while
            // every rock stands.
            for (int n = from; n <= to; ++n) {
                // Room for the longest key made here, "stage_20_1_10", at 13 characters and the
                // closing zero. The buffer is reused on each pass, which is why the key is copied
                // into names() before keyZero gets a pointer to it.
                char key[32];
                std::snprintf(key, sizeof key, keyFormat, n);
                r.push_back({room, file, {keyZero(names().emplace_back(key).c_str())}});
            }
        };
        // %02d pads to two digits, so the keys run from "stage_20_1_01" to "stage_20_1_10". The
        // ranges differ by room: 23 stops at 07, as 08 and 09 belong to its wall and pick, and 24
        // starts at 02.
        rocks(22, "g_s15_5_3.png", "stage_20_1_%02d", 1, 10);
        rocks(23, "g_s15_5_4.png", "stage_20_2_%02d", 1, 7);
        rocks(24, "g_s15_5_5.png", "stage_20_3_%02d", 2, 14);
        return r;
    }();
    return rows;
}

}  // namespace

// Pass the room being left, since its number selects the second list. A room without a list loses
// just the shared pictures.
void removePlaySceneTextures(int room) {
    scenes::removeTextures(sharedTextures());
    scenes::removeTextures(roomTextures(room));
}

namespace {

// What every room's build shows: the frame, the collectible box and mark,
// the HUD buttons, the item slots and the two ladders.
const char* const kFurniture[] = {"sc_1b.png",  "sc_1a.png",  "g_stage_d.png", "g_stage_p.png",
                                  "g_b_s1.png", "g_b_s2.png", "g_b_h1.png",    "g_b_h2.png",
                                  "g_ib_1.png", "g_z_12.png", "g_z_12b.png"};

// Each key holds an item id. Ids 0 and 1 are passed over when the pictures are gathered, as is an
// id for which ItemClass has no icon.
constexpr const char* kCarriedItemKeys[] = {"item_01", "item_02", "item_03", "item_04", "item_05", "item_06"};

// The picture a particle file names, or "" (read quietly: the system
// reports its own faults when it is made).
std::string particlePicture(const std::string& plistFile) {
    // An empty path means the file wasn't found. The read is capped at 1 << 20 bytes (1 MiB), and
    // a result other than Ok gives "", which the caller leaves out of its list.
    const std::string full = engine::FileUtils::instance().locate(plistFile);
    std::string bytes;
    if (full.empty() || engine::FileUtils::readFileAtMost(full, 1 << 20, bytes) != engine::FileUtils::Read::Ok)
        return {};
    engine::Value root;
    std::string error;
    // The root must be a map before asValueMap is called; a plist that parses but holds another
    // type gives "" like a broken one.
    if (!engine::parsePlist(bytes.data(), bytes.size(), root, error) || root.getType() != engine::Value::Type::Map)
        return {};
    const engine::ValueMap& m = root.asValueMap();
    // The entry's type is checked as well as its presence, so a number or a map under this name is
    // not read as a string.
    auto it = m.find("textureFileName");
    return it != m.end() && it->second.getType() == engine::Value::Type::String ? it->second.asString() : "";
}

// The heroine's idle loop for the way she faces as she comes in (the
// facing-down loop she is made with gives way at once to another).
void heroineFrames(board::Facing facing, std::vector<std::string>& out) {
    // gc_1.png is listed for every facing. Up adds two frames, Left and Right share one pair, and
    // Down and Idle add gc_2.png alone.
    out.emplace_back("gc_1.png");
    switch (facing) {
        case board::Facing::Up: out.insert(out.end(), {"gc_5.png", "gc_6.png"}); break;
        case board::Facing::Left:
        case board::Facing::Right: out.insert(out.end(), {"gc_3.png", "gc_4.png"}); break;
        case board::Facing::Down:
        case board::Facing::Idle: out.emplace_back("gc_2.png"); break;
    }
}

}  // namespace

// Nothing is cached: each call of the reader fetches the value stored at that moment.
play::KeyReader storedKeys() { return [](const char* key) { return GamePlayScene::storedInt(key); }; }

// Answers for one key with the given value and reads the others from storage, so a list can be
// worked out for a state not yet saved. For example, storedKeysWith("stage_move_bool", 0) makes
// roomBuildPictures include the intro's pictures without storing anything.
play::KeyReader storedKeysWith(const std::string& key, int value) {
    // Key and value are captured by copy, so the reader may outlive the arguments. The comparison
    // is by text, since one side is a std::string.
    return [key, value](const char* k) { return key == k ? value : GamePlayScene::storedInt(k); };
}

// Gathers names in a fixed series of steps, then sorts them and drops repeats, so the steps
// needn't check what others have added. It only reads keys and data files and loads no picture
// itself. An unknown room gives an empty list, without even the furniture.
std::vector<std::string> roomBuildPictures(int room, const play::KeyReader& keys) {
    std::vector<std::string> names;
    const play::RoomInfo* info = play::roomInfo(room);
    if (!info) return names;
    names.insert(names.end(), std::begin(kFurniture), std::end(kFurniture));
    // How the room is entered: 0 means the intro, and the value also decides the heroine's facing
    // and markers further down.
    const int entry = keys("stage_move_bool");
    if (entry == 0) {
        // The intro: its cover and the heading font's pages.
        names.emplace_back("k.png");
        // The font file is looked up through the localized path, so the page pictures can differ
        // by language. If it doesn't load, its pages are left out and the rest of the list is
        // still made.
        if (auto font = engine::BMFont::load(LocAssets::getInstance()->GetMappedLocalizedPath("titleFont.fnt")))
            names.insert(names.end(), font->pages.begin(), font->pages.end());
    }
    if (const play::RoomSetup* setup = play::roomSetup(room)) {
        for (const play::Picture& p : setup->pictures) {
            // One of the two files is listed, never both: the other one when it exists and its
            // test holds, else the normal one. That may be null, hence the check that follows.
            const char* file = p.otherFile && p.otherWhen.holds(keys) ? p.otherFile : p.file;
            if (file) names.emplace_back(file);
        }
        // A loop's frame slots can be null, so each is tested before it is made into a string.
        for (const play::Loop& loop : setup->loops)
            for (const char* frame : loop.frames)
                if (frame) names.emplace_back(frame);
        for (const play::Particles& p : setup->particles)
            if (p.file)
                if (std::string picture = particlePicture(p.file); !picture.empty()) names.push_back(picture);
    }
    for (int kind : GamePlayScene::pieceKindsOf(room)) {
        // A kind may have no picture, given as null or as an empty string; both are skipped.
        if (const char* file = BirdClass::pictureFor(kind); file && *file) names.emplace_back(file);
        // Facing and markers concern the heroine alone, so other pieces stop here.
        if (kind != board::kHeroineKind) continue;
        heroineFrames(board::startFor(info->roomCode, entry).facing, names);
        // A layout of 0 means no markers for this room and entry, so their picture isn't needed.
        if (board::markerLayoutFor(room, entry) != 0) names.emplace_back("y_m.png");
    }
    if (info->carriesItems)
        for (const char* key : kCarriedItemKeys)
            if (const int id = keys(key); id != 0 && id != 1 && ItemClass::hasIcon(id))
                names.push_back(ItemClass::iconPicture(id));
    // Scans the rows of all rooms. In room 41 with "stage_22_plate" at 1, that key adds g_z_36.png
    // and g_z_35b.png; at 2 it adds g_z_37.png and particle_dot.png.
    for (const BuildPicture& p : buildPictures())
        if (p.room == room && std::all_of(p.when.begin(), p.when.end(), [&](const play::KeyTest& t) { return t.holds(keys); }))
            names.emplace_back(p.file);
    // Sorting has to come first, because std::unique removes only neighbouring repeats. Room 22
    // with its ten rocks standing adds g_s15_5_3.png ten times, and one stays.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The keys are read during this call, so the values for the coming visit, "stage_move_bool" among
// them, must be stored beforehand.
std::vector<std::string> roomPreloadList(int room) { return roomBuildPictures(room, storedKeys()); }

namespace {

// "stem0.png" to "stem9.png": the digits or values a lock panel shows.
std::vector<std::string> digits(const std::string& stem) {
    std::vector<std::string> out;
    for (int i = 0; i <= 9; ++i) out.push_back(stem + std::to_string(i) + ".png");
    return out;
}

// Both ends are included: series("c_s14_", 4, 11) gives eight names. A start above the end gives
// none.
std::vector<std::string> series(const std::string& stem, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i) + ".png");
    return out;
}

}  // namespace

// Lists are fixed for each room and ignore the saved keys, unlike roomBuildPictures. A room
// without close-ups gets an empty list.
const std::vector<std::string>& roomCloseUpPictures(int room) {
    static const std::map<int, std::vector<std::string>> lists = [] {
        using V = std::vector<std::string>;
        // Chains literal lists and generated runs into one vector, in the order given.
        auto join = [](std::initializer_list<V> parts) {
            V out;
            for (const V& p : parts) out.insert(out.end(), p.begin(), p.end());
            return out;
        };
        // Sets used by several rooms: the dials, for instance, serve rooms 8, 9, 12, 16, 17, 43
        // and 44. A changed stem here affects all of its users.
        const V dials = digits("c_s9_s"), values = digits("c_s5_1_"), buttons = {"c_s9_2_s1.png", "c_s9_2_s2.png"};
        std::map<int, V> m = {
            {0, series("c_s1_", 1, 5)},
            {4, join({{"c_s5_1.png"}, values})},
            {5, series("c_s6_", 1, 7)},
            {6, {"c_s7.png"}},
            {7, join({{"c_s8_1a.png", "c_s8_1b.png", "c_s8_1c.png", "c_s8_2.png", "c_s8_2b.png", "c_s8_3.png",
                       "c_s8_4.png", "c_s20_3.png"},
                      values})},
            {8, join({{"c_s9_1.png", "c_s9_10.png", "c_s9_10b.png", "c_s9_11.png", "c_s9_12.png", "c_s9_2_1.png",
                       "c_s9_2_m.png", "c_s9_5.png", "c_s9_6.png", "c_s9_6b.png", "c_s9_7.png", "c_s9_7b.png",
                       "c_s9_8.png", "c_s9_8b.png", "c_s9_9.png", "c_s9_9b.png", "c_s9_c.png", "c_s9_4a.png",
                       "c_s9_4b.png", "c_s9_4c.png", "c_s9_4d.png", "c_s9_4e.png", "c_s9_4f.png"},
                      series("c_s9_3_", 1, 5), buttons, dials})},
            {9, join({{"c_s10_1_1.png", "c_s10_1_1d.png", "c_s10_2_1.png", "c_s10_2_1m.png", "c_s10_2_2.png",
                       "c_s10_2_3.png", "c_s10_3_1.png", "c_s10_3_2.png", "c_s10_3_3.png", "c_s10_3_4.png"},
                      series("c_s9_2_s", 1, 4), dials})},
            {12, join({{"c_s13_1.png", "c_s13_2_1.png", "c_s13_2_m.png", "c_s13_3_1.png", "c_s13_3_2.png"}, buttons,
                       dials})},
            {13, series("c_s13_4_", 1, 3)},
            {14, join({{"c_s14_1.png", "c_s14_m.png", "c_s14_14.png"}, series("c_s14_", 4, 11)})},
            {15, join({series("c_s12_5_", 1, 4), buttons, digits("c_s13_s")})},
            {16, join({{"c_s16_2_1.png", "c_s16_2_2.png", "c_s16_2_k.png", "c_s16_2_m.png", "c_s16_3_1.png",
                        "c_s16_3_1a.png", "c_s16_3_1b.png", "c_s16_4_2.png", "c_s16_4_3.png", "c_s16_4_b1.png",
                        "c_s16_4_b2.png", "c_s16_4_d.png", "c_s16_4_k.png", "c_s16_4_kb.png", "c_s16m.png",
                        "c_s5_1.png"},
                       buttons, values, dials})},
            {17, join({{"c_s17_1_1.png", "c_s17_1_m.png", "c_s17_2_1.png", "c_s17_2_1r.png", "c_s17_2_2.png",
                        "c_s17_2_2r.png", "c_s17_2_3.png", "c_s17_2_3r.png"},
                       series("c_s17_2_", 4, 9), {"i_02.png"}, buttons, dials})},
            {18, {"c_s18_1.png"}},
            {20, join({series("c_s19_4_", 1, 4), {"c_s5_1.png"}, values})},
            {24, join({{"16_k1.png", "16_k2.png"}, digits("16_b")})},
            {27, {"c_s21_1.png"}},
            {43, join({{"c_s23_1.png", "c_s23_2.png", "c_s23_3.png", "c_s23_12.png", "c_s23_12m.png", "c_s23_b1.png",
                        "c_s23_b2.png"},
                       series("c_s23_", 4, 11), series("23_k", 1, 3), dials})},
            {44, join({{"c_s22_2.png", "c_s23_b1.png", "c_s23_b2.png", "c_s24_1.png", "c_s24_2.png", "c_s24_10.png",
                        "c_s24_10b.png", "c_s24_10c.png"},
                       dials})},
            {45, series("c_s25_", 1, 9)},
        };
        for (auto& [room, names] : m) {
            // Sorted by characters, not by number: in room 14 c_s14_10.png comes before
            // c_s14_4.png. Callers can't take a picture's position in the list as its number.
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
        }
        return m;
    }();
    static const std::vector<std::string> none;
    const auto it = lists.find(room);
    return it == lists.end() ? none : it->second;
}

// Asks for the pictures chosen by the current saved values; for an unknown room the list is empty.
void preloadRoom(int room) { scenes::preloadTextures(roomPreloadList(room)); }

// Steps the count through a cycle of five: 0, 1, 2, 3, 4 and back to 0. A value outside that range
// comes back unchanged, and pressBackBtn, which stores only a changed count, then leaves the saved
// one as it is.
int nextAdCount(int count) {
    if (count < 0 || count > 4) return count;
    return count == 4 ? 0 : count + 1;
}

}  // namespace stage_flow
