/*
 * Gathers the scripts of all room groups into one table indexed by room number, built at the first
 * call of roomScript and unchanged afterwards. Rooms that no group describes keep a default entry,
 * and numbers outside the table share an entry without a block, so callers get a usable reference
 * for any number.
 */
#include "play/interactions/RoomScripts.h"

#include <array>

#include "engine/services/Log.h"
#include "play/board/RoomTable.h"

namespace play {

namespace {

std::array<RoomScript, kRoomCount> buildTable() {
    std::array<RoomScript, kRoomCount> table{};
    for (int i = 0; i < kRoomCount; ++i) table[static_cast<std::size_t>(i)].room = i;
    table[40].hasBlock = false;
    for (auto group : {scripts0to4, scripts5to7, scripts8to10, scripts11to13, scripts14, scripts15to16, scripts17,
                       scripts18to20, scripts21to22, scripts23to24, scripts25to39, scripts41to42, scripts43to45}) {
        for (const RoomScript& s : group()) {
            if (s.room < 0 || s.room >= kRoomCount) {
                ENGINE_LOGW("play", "room script for room %d ignored: no such room", s.room);
                continue;
            }
            // The whole entry is replaced, not merged: if two groups list the same room, the later
            // one wins.
            table[static_cast<std::size_t>(s.room)] = s;
        }
    }
    return table;
}

}  // namespace

const RoomScript& roomScript(int room) {
    static const std::array<RoomScript, kRoomCount> table = buildTable();
    static const RoomScript none = [] {
        RoomScript r;
        r.room = -1;
        r.hasBlock = false;
        return r;
    }();
    if (room < 0 || room >= kRoomCount) return none;
    return table[static_cast<std::size_t>(room)];
}

}  // namespace play
