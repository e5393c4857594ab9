#pragma once
// Small helpers for the room set-up hooks: stored keys read as steps,
// pictures that only some stored values make (through the same loader), and
// the breakable rocks of the cave rooms.

#include <cstdio>
#include <utility>
#include <vector>

#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"

namespace play::setup {

inline int stored(const char* key) { return GamePlayScene::storedInt(key); }

// A stored key read as a step from 0 to `top`: 0 and 1 to top - 1 stand as
// they are, any other value (larger or below 0) is `top`.
inline int keyStep(const char* key, int top) {
    const int v = stored(key);
    if (v == 0) return 0;
    return v > 0 && v < top ? v : top;
}

// Makes the pictures and loops that a stored value decided on.
inline void addPictures(GamePlayScene& scene, std::vector<Picture> pictures, std::vector<Loop> loops = {}) {
    RoomSetup extra;
    extra.room = -1;
    extra.pictures = std::move(pictures);
    extra.loops = std::move(loops);
    applyRoomSetup(scene, extra);
}

inline void fillPanelCells(GamePlayScene& scene, int from, int to, int value) {
    for (int i = from; i <= to; ++i) scene.panelCells[static_cast<std::size_t>(i)] = value;
}

// A particle system made, placed and restarted as its file says.
inline Particles emitter(int slot, const char* file, Place at, int z) {
    Particles p;
    p.slot = slot;
    p.file = file;
    p.at = at;
    p.z = z;
    return p;
}
// The same, switched off: it runs but shows nothing until a script gives
// it a particle life.
inline Particles emitterOff(int slot, const char* file, Place at, int z) {
    Particles p = emitter(slot, file, at, z);
    p.life = 0.0f;
    p.lifeVar = 0.0f;
    return p;
}

// Shows another picture in a slot that the table made.
inline void swapPicture(GamePlayScene& scene, int slot, const char* file) {
    if (engine::Sprite* s = scene.roomSprites[static_cast<std::size_t>(slot)]) s->setTexture(file);
}

// A rock that a pickaxe breaks: while its key holds 0 it stands, with its
// picture in `slot`; once the key is set it is gone for good.
struct Rock {
    int slot;
    int x, y;
    int z;
    int stateIndex;  // stageState: 0 standing, 1 gone
};

// `keyFormat` takes the rock's number; `blocks` also walls the cell of a
// standing rock.
inline void placeRocks(GamePlayScene& scene, const char* keyFormat, int firstNumber, const char* file,
                       const std::vector<Rock>& rocks, bool blocks) {
    std::vector<Picture> standing;
    int number = firstNumber;
    for (const Rock& r : rocks) {
        char key[32];
        std::snprintf(key, sizeof key, keyFormat, number++);
        const bool gone = stored(key) != 0;
        scene.stageState[static_cast<std::size_t>(r.stateIndex)] = gone ? 1 : 0;
        if (gone) continue;
        standing.push_back({r.slot, file, cellAt(r.x, r.y), r.z});
        if (blocks) scene.collisionGrid[static_cast<std::size_t>(cell(r.x, r.y))] = 1;
    }
    addPictures(scene, std::move(standing));
}

}  // namespace play::setup
