#pragma once
// What the play board knows of each room index, as data: its file, title,
// code, stair place, carried items, collectible, intro text, entry ad, music
// and the per-frame hook of the few rooms that need one.

#include <optional>

class GamePlayScene;

namespace play {

enum class EntryAd {
    None,          // room 0
    Interstitial,  // every other room
    VideoFirst,    // the full-screen video until `milestoneKey` is set
};

enum class MusicRule {
    KeepOrStart,  // the main theme unless music is already playing
    OnEntry,      // `musicFile` when entered through entry number `musicEntry`
    Stop,         // the background music stops
};

struct RoomInfo {
    int index = 0;
    const char* stageFile = nullptr;  // the room file
    const char* title = nullptr;      // shown as it stands
    int roomCode = 0;
    int stairPlace = 0;               // written to "lastPlayStageNumber"; 0: not written
    bool carriesItems = false;        // the bar is rebuilt from "item_01" to "item_06"
    const char* collectionKey = nullptr;  // null: neither box nor mark shows
    const char* introFile = nullptr;      // null: no intro pages
    EntryAd entryAd = EntryAd::Interstitial;
    const char* milestoneKey = nullptr;   // for EntryAd::VideoFirst
    MusicRule music = MusicRule::KeepOrStart;
    const char* musicFile = nullptr;
    int musicEntry = 0;
    void (GamePlayScene::*frameHook)() = nullptr;  // run by the per-frame update
};

inline constexpr int kRoomCount = 46;  // indexes 0 to 45
inline constexpr const char* kMainTheme = "Deep_Search.mp3";

// The room of an index, or null for 40 and anything outside 0 to 45.
const RoomInfo* roomInfo(int index);

}  // namespace play
