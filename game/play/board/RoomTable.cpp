/*
 * Builds the table of room facts once and answers lookups by room index. A first pass turns each
 * row into a RoomInfo; three short lists then change the entry ad, the music and the frame hook of
 * the rooms they name. That order matters, because the later passes write into entries without
 * testing that they exist. The finished table is not modified, so the pointers handed out stay
 * valid while the program runs.
 */
#include "play/board/RoomTable.h"

#include <array>

#include "play/board/GamePlayScene.h"

namespace play {

namespace {

// Rows are filled by position, so field order here must match the list below. The index is written
// out because the numbering has a gap at 40; buildTable uses it unchecked, so it must stay within
// 0 to 45.
struct Row {
    int index;
    const char* file;
    const char* title;
    // Follows the file name, not the index: row 13 has Stage_13_1 and 131, row 35 has Stage_21_10
    // and 2110.
    int code;
    // Not derivable from the index: row 15 has place 16 while row 14 has 18. Rows with 0 leave the
    // stored place as it was when readPlist runs.
    int place;
    // When false, readPlist adds nothing from the stored item keys. Row 45 is false although 43
    // and 44 are true.
    bool carries;
    // Rows of one group share a key: rows 21 to 24 all use collection_20, so a non-zero value
    // shows the mark in all four.
    const char* collection;
    // Null in exactly the rows whose stair place is 0.
    const char* intro;
};

// Index, room file, title, room code, stair place (0: none), carried items,
// collectible key, intro text. Titles follow the stair order, files their
// own numbering.
constexpr Row kRows[] = {
    {0, "Stage_1.plist", "关卡 01", 1, 1, false, "collection_01", "logo_01.plist"},
    {1, "Stage_2.plist", "关卡 02", 2, 2, false, "collection_02", "logo_02.plist"},
    {2, "Stage_3.plist", "关卡 03", 3, 3, false, "collection_03", "logo_03.plist"},
    {3, "Stage_4.plist", "关卡 04", 4, 4, false, "collection_04", "logo_04.plist"},
    {4, "Stage_5.plist", "关卡 05", 5, 5, false, "collection_05", "logo_05.plist"},
    {5, "Stage_6.plist", "关卡 06", 6, 7, false, "collection_06", "logo_06.plist"},
    {6, "Stage_7.plist", "关卡 07", 7, 8, false, "collection_07", "logo_07.plist"},
    {7, "Stage_8.plist", "关卡 08", 8, 9, false, "collection_08", "logo_08.plist"},
    {8, "Stage_9.plist", "关卡 09", 9, 11, false, "collection_09", "logo_09.plist"},
    {9, "Stage_10.plist", "关卡 10", 10, 12, false, "collection_10", "logo_10.plist"},
    {10, "Stage_11.plist", "关卡 11", 11, 13, false, "collection_11", "logo_11.plist"},
    {11, "Stage_12.plist", "关卡 12", 12, 14, false, "collection_12", "logo_12.plist"},
    {12, "Stage_13.plist", "关卡 14", 13, 17, true, "collection_13", "logo_13.plist"},
    {13, "Stage_13_1.plist", "关卡 14", 131, 0, true, "collection_13", nullptr},
    {14, "Stage_14.plist", "关卡 15", 14, 18, false, "collection_14", "logo_14.plist"},
    {15, "Stage_15.plist", "关卡 13", 15, 16, false, "collection_15", "logo_15.plist"},
    {16, "Stage_16.plist", "关卡 17", 16, 21, false, "collection_16", "logo_16.plist"},
    {17, "Stage_17.plist", "关卡 18", 17, 22, false, "collection_17", "logo_17.plist"},
    {18, "Stage_18.plist", "关卡 19", 18, 23, false, "collection_18", "logo_18.plist"},
    {19, "Stage_19.plist", "关卡 20", 19, 24, true, "collection_19", "logo_19.plist"},
    {20, "Stage_19_1.plist", "关卡 20", 191, 0, true, "collection_19", nullptr},
    {21, "Stage_20.plist", "关卡 16", 20, 19, true, "collection_20", "logo_20.plist"},
    {22, "Stage_20_1.plist", "关卡 16", 201, 0, true, "collection_20", nullptr},
    {23, "Stage_20_2.plist", "关卡 16", 202, 0, true, "collection_20", nullptr},
    {24, "Stage_20_3.plist", "关卡 16", 203, 0, true, "collection_20", nullptr},
    {25, "Stage_21.plist", "关卡 21", 21, 25, true, "collection_21", "logo_21.plist"},
    {26, "Stage_21_1.plist", "关卡 21", 211, 0, true, "collection_21", nullptr},
    {27, "Stage_21_2.plist", "关卡 21", 212, 0, true, "collection_21", nullptr},
    {28, "Stage_21_3.plist", "关卡 21", 213, 0, true, "collection_21", nullptr},
    {29, "Stage_21_4.plist", "关卡 21", 214, 0, true, "collection_21", nullptr},
    {30, "Stage_21_5.plist", "关卡 21", 215, 0, true, "collection_21", nullptr},
    {31, "Stage_21_6.plist", "关卡 21", 216, 0, true, "collection_21", nullptr},
    {32, "Stage_21_7.plist", "关卡 21", 217, 0, true, "collection_21", nullptr},
    {33, "Stage_21_8.plist", "关卡 21", 218, 0, true, "collection_21", nullptr},
    {34, "Stage_21_9.plist", "关卡 21", 219, 0, true, "collection_21", nullptr},
    {35, "Stage_21_10.plist", "  ", 2110, 0, true, nullptr, nullptr},
    {36, "Stage_21_11.plist", "  ", 2111, 0, true, nullptr, nullptr},
    {37, "Stage_21_12.plist", "  ", 2112, 0, true, nullptr, nullptr},
    {38, "Stage_21_13.plist", "  ", 2113, 0, true, nullptr, nullptr},
    {39, "Stage_21_14.plist", "  ", 2114, 0, true, nullptr, nullptr},
    {41, "Stage_22.plist", "关卡 22", 22, 27, true, "collection_22", "logo_22.plist"},
    {42, "Stage_22_1.plist", "关卡 22", 221, 0, true, "collection_22", nullptr},
    {43, "Stage_23.plist", "关卡 23", 23, 28, true, "collection_23", "logo_23.plist"},
    {44, "Stage_23_1.plist", "关卡 23", 231, 0, true, "collection_23", nullptr},
    {45, "Stage_23_2.plist", "关卡 23", 232, 0, false, "collection_23", nullptr},
};

// Needs a row of the same index in kRows; buildTable turns that room's ad into VideoFirst and
// copies the key.
struct Milestone {
    int index;
    const char* key;
};
// The first visits of these rooms show the full-screen video.
constexpr Milestone kVideoRooms[] = {{4, "getstage5"}, {9, "getstage10"}, {15, "getstage15"}, {21, "getstage20"}};

// The entry number matters to OnEntry only; a Stop row carries no file and 0.
struct Music {
    int index;
    MusicRule rule;
    const char* file;
    int entry;
};
// Each room appears once, so the order is free; a second row for a room would overwrite the first.
// Rooms not listed keep KeepOrStart. Room 33, for example, names atmos02.mp3 for entry 2.
constexpr Music kMusic[] = {
    {45, MusicRule::Stop, nullptr, 0},
    {30, MusicRule::OnEntry, "atmos02.mp3", 1},
    {27, MusicRule::OnEntry, kMainTheme, 3},
    {34, MusicRule::OnEntry, "atmos03.mp3", 1},
    {33, MusicRule::OnEntry, "atmos02.mp3", 2},
    {35, MusicRule::OnEntry, "different-dimension1.mp3", 1},
};

// Holds a pointer to a member function, which needs a scene object to be called on.
struct Hook {
    int index;
    void (GamePlayScene::*hook)();
};
// Every other room keeps a null frameHook, so a caller has to test it before the call.
const Hook kFrameHooks[] = {
    {8, &GamePlayScene::updateLiftShake},
    {16, &GamePlayScene::updateLampHold},
    {44, &GamePlayScene::updateScrollingStrips},
};

// Starts as 46 empty optionals. An index that no row fills stays empty, which is how roomInfo
// knows that 40 is no room.
std::array<std::optional<RoomInfo>, kRoomCount> buildTable() {
    std::array<std::optional<RoomInfo>, kRoomCount> table;
    for (const Row& r : kRows) {
        // A fresh object for each row, so music, milestone key and hook begin at their defaults
        // and nothing carries over from the row before.
        RoomInfo info;
        info.index = r.index;
        info.stageFile = r.file;
        info.title = r.title;
        info.roomCode = r.code;
        info.stairPlace = r.place;
        info.carriesItems = r.carries;
        info.collectionKey = r.collection;
        info.introFile = r.intro;
        // Provisional for rooms 4, 9, 15 and 21, which the next loop changes to VideoFirst.
        info.entryAd = r.index == 0 ? EntryAd::None : EntryAd::Interstitial;
        table[static_cast<std::size_t>(r.index)] = info;
    }
    // Dereferences the optional without a test, as do the two loops after it: an index listed
    // there must also have a row in kRows.
    for (const Milestone& m : kVideoRooms) {
        auto& info = table[static_cast<std::size_t>(m.index)];
        info->entryAd = EntryAd::VideoFirst;
        info->milestoneKey = m.key;
    }
    for (const Music& m : kMusic) {
        auto& info = table[static_cast<std::size_t>(m.index)];
        info->music = m.rule;
        info->musicFile = m.file;
        info->musicEntry = m.entry;
    }
    for (const Hook& h : kFrameHooks) table[static_cast<std::size_t>(h.index)]->frameHook = h.hook;
    return table;
}

}  // namespace

// The range test comes before the cast, since a negative index would turn into a huge unsigned
// one. -1 and 46 stop at that test; 40 passes it, finds an empty entry and also gives null.
const RoomInfo* roomInfo(int index) {
    static const auto table = buildTable();
    if (index < 0 || index >= kRoomCount) return nullptr;
    const auto& entry = table[static_cast<std::size_t>(index)];
    return entry ? &*entry : nullptr;
}

}  // namespace play
