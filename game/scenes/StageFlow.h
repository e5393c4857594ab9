#pragma once
// The way on from a room: the progress table of the rooms with an exit, the
// clear pose of each, and the pictures a play scene drops from the texture
// cache when it is left for good (cleared or by the HUD back button).

#include <string>
#include <vector>

#include "play/board/RoomSetup.h"

namespace stage_flow {

// One room with an exit. Clearing it while "latestStage" holds `before`
// stores `after` (its stair place) and sets `milestone` to 2; replays store
// nothing. `nextRoom` is the first room of the next stage step.
struct ProgressRow {
    int room;
    int before;
    int after;
    const char* milestone;  // null: none
    int nextRoom;
};

const std::vector<ProgressRow>& progressTable();
// The row of a room, or null for a room without an exit.
const ProgressRow* progressRow(int room);

// The heroine's clear pose in a room: 1, 2 or 3 (BirdClass::animation_clear_0N).
int clearPose(int room);

// Pictures every play scene loads, and those of one room (empty for a room
// that has none or an index that names no room).
const std::vector<std::string>& sharedTextures();
const std::vector<std::string>& roomTextures(int room);
// Drops the shared pictures, then the room's, from the texture cache.
void removePlaySceneTextures(int room);

// The stored integers, and the same with one key given another value (the
// entry number a door is about to store).
play::KeyReader storedKeys();
play::KeyReader storedKeysWith(const std::string& key, int value);
// Every picture a room's build asks for with the keys as `keys` gives them,
// and what it then shows on its own (its loops, the heroine's idle loop),
// sorted, each once: nothing that build cannot show.
std::vector<std::string> roomBuildPictures(int room, const play::KeyReader& keys);
// What preloadRoom decodes: the room's build pictures with the stored keys.
std::vector<std::string> roomPreloadList(int room);
// The pictures the room's close-ups show (their lock panels' digits too),
// sorted: decoded ahead once the room is built, so that opening one decodes
// nothing.
const std::vector<std::string>& roomCloseUpPictures(int room);
// Starts decoding a room's pictures ahead of building it.
void preloadRoom(int room);

// The stored ad counter after a return to the stage select: 0 to 3 count
// up, 4 wraps to 0; any other value stays as it is.
int nextAdCount(int count);

}  // namespace stage_flow
