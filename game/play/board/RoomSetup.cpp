/*
 * Turns a room's data into sprites, looping animations, particle systems and state values in the
 * play scene. The group functions run once, on the first lookup, and their set-ups stay in a table
 * that later lookups point into. Applying a set-up goes through pictures, loops, particles, state
 * and the collectible flag, with the hook last. Loops need the sprites that the pictures have just
 * put in roomSprites, and the hook can override whatever came before it. Key tests are read while
 * applying, so one set-up can look different from one entry to the next.
 */
#include "play/board/RoomSetup.h"

#include <map>

#include "engine/core/Action.h"
#include "engine/services/Log.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"

using namespace engine;

namespace play {

bool KeyTest::holds() const { return holds(GamePlayScene::storedInt); }

// A null key fails under every operator, Zero and NotEquals included, so a default test neither
// hides a picture nor swaps its file. A key never written reads as 0: keyZero holds for it, and so
// does keyIsNot with 3.
bool KeyTest::holds(const KeyReader& read) const {
    if (!key) return false;
    const int v = read(key);
    switch (op) {
        case Op::NonZero: return v != 0;
        case Op::Zero: return v == 0;
        case Op::Equals: return v == value;
        case Op::NotEquals: return v != value;
    }
    return false;
}

// Cell (4, 4) lies 50 above the window's centre and cells are 90 apart, so cell (1, 6) gives W/2 -
// 270, H/2 + 230. placeRoomLadders uses the same formula; the two must stay in step. BoardCentre
// ignores x and y.
Point placePoint(const GamePlayScene& scene, const Place& place) {
    const float w = scene.winSize.width, h = scene.winSize.height;
    switch (place.from) {
        case Place::From::BoardCentre: return {w / 2, h / 2 + 93};
        case Place::From::Cell: return {w / 2 + 90 * (place.x - 4), h / 2 + 50 + 90 * (place.y - 4)};
        case Place::From::Centre: return {w / 2 + place.x, h / 2 + place.y};
    }
    return {w / 2, h / 2};
}

// The table is not changed after it is built, so a returned pointer stays valid. If two groups
// supply the same room, the later one replaces the earlier.
const RoomSetup* roomSetup(int room) {
    static const std::map<int, RoomSetup> table = [] {
        std::map<int, RoomSetup> t;
        for (auto* group : {&rooms0to4, &rooms5to7, &rooms8to10, &rooms11to13, &rooms14, &rooms15to16, &rooms17,
                            &rooms18to20, &rooms21to22, &rooms23to24, &rooms25to39, &rooms41to42, &rooms43to45})
            for (RoomSetup& s : group()) {
                const int r = s.room;
                // Only logged: the set-up is stored all the same.
                if (!roomInfo(r)) ENGINE_LOGE("rooms", "set-up for room %d, which does not exist", r);
                t[r] = std::move(s);
            }
        return t;
    }();
    auto it = table.find(room);
    return it == table.end() ? nullptr : &it->second;
}

void applyRoomSetup(GamePlayScene& scene, const RoomSetup& setup) {
    for (const Picture& p : setup.pictures) {
        if (p.slot < 0 || p.slot >= static_cast<int>(scene.roomSprites.size())) continue;
        const char* file = p.otherFile && p.otherWhen.holds() ? p.otherFile : p.file;
        Sprite* s = file ? Sprite::create(file) : nullptr;
        // A picture that is absent or fails to load still fills its slot with an empty sprite, so
        // code that uses the slot finds an object there.
        if (!s) s = Sprite::create();
        if (!s) continue;
        const Point at = placePoint(scene, p.at);
        s->setPosition(at.x, at.y);
        // hiddenWhen wins over the picture's own opacity. The hidden sprite is still created and
        // added, so raising its opacity later is enough to show it.
        s->setOpacity(static_cast<std::uint8_t>(p.hiddenWhen.holds() ? 0 : p.opacity));
        scene.addChild(s, p.z);
        scene.roomSprites[static_cast<std::size_t>(p.slot)] = s;
    }
    for (const Loop& l : setup.loops) {
        Sprite* s = l.slot >= 0 && l.slot < 36 ? scene.roomSprites[static_cast<std::size_t>(l.slot)] : nullptr;
        if (!s || l.frames.empty()) continue;
        Animation a;
        for (const char* f : l.frames) a.frames.emplace_back(f);
        a.delayPerUnit = l.delay;
        a.loops = kRepeatForever;
        a.restoreOriginalFrame = true;
        Animate* anim = Animate::create(a);
        if (!anim) continue;
        anim->setTag(l.tag);
        s->runAction(anim);
    }
    for (const Particles& p : setup.particles) {
        if (p.slot < 0 || p.slot >= static_cast<int>(scene.roomParticles.size())) continue;
        ParticleSystem* ps = ParticleSystem::create(p.file);
        if (!ps) continue;
        ps->resetSystem();
        const Point at = placePoint(scene, p.at);
        ps->setPosition(at.x, at.y);
        // An unset optional keeps the value from the particle file. The test is on the optional,
        // not the number, so a given 0 is applied.
        if (p.life) ps->setLife(*p.life);
        if (p.lifeVar) ps->setLifeVar(*p.lifeVar);
        if (p.angle) ps->setAngle(*p.angle);
        if (p.speed) ps->setSpeed(*p.speed);
        scene.addChild(ps, p.z);
        scene.roomParticles[static_cast<std::size_t>(p.slot)] = ps;
    }
    for (const auto& [index, value] : setup.state)
        if (index >= 0 && index < static_cast<int>(scene.stageState.size()))
            scene.stageState[static_cast<std::size_t>(index)] = value;
    // Written after the state pairs, so it replaces a pair for the same index. A room without a
    // collectible key gets 0.
    if (setup.ownedSlot >= 0) {
        const RoomInfo* info = roomInfo(setup.room);
        const bool owned = info && info->collectionKey && GamePlayScene::storedInt(info->collectionKey) != 0;
        scene.stageState[static_cast<std::size_t>(setup.ownedSlot)] = owned ? 1 : 0;
    }
    if (setup.hook) setup.hook(scene);
}

}  // namespace play
