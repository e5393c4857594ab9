#pragma once
// What the play scene asks of the stage flow: the pictures of the room a
// door or passage leads to, and the scenes past the play scene (the true
// ending's lead-in, the stage select). The play scene declares them here;
// the stage flow (scenes/PlaySceneExit.cpp) defines them, as it defines the
// scene's own clear and leaving (GamePlayScene::gameClear and the steps
// after it), so the play scene includes nothing of the screens above it.

#include <string>
#include <vector>

#include "play/board/RoomSetup.h"

namespace engine {
class Scene;
}

namespace play {

// Starts decoding a room's pictures ahead of building it.
void preloadRoom(int room);
// The pictures preloadRoom decodes for a room.
std::vector<std::string> roomPreloadList(int room);
// The pictures a room's build asks for with the keys as `keys` gives them.
std::vector<std::string> roomBuildPictures(int room, const KeyReader& keys);
// The pictures a room's close-ups show, decoded ahead once it is built.
const std::vector<std::string>& roomCloseUpPictures(int room);
// The true ending's lead-in; null when it cannot be made.
engine::Scene* trueEndingScene();
// The stage select; null when it cannot be made.
engine::Scene* stageSelectScene();

}  // namespace play
