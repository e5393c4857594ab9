#pragma once
// The mine carts' rails as data: the row and stops from the board's rules, with
// how the cart moves between them; the cart's handling and the room pictures'
// composer both read it.

#include "play/board/BoardRules.h"

namespace play {

struct CartRail : board::CartRail {
    int rightMark;   // the cell whose block says it is at its right stop
    float slide;     // points between the stops
    double seconds;
    int frames;
};
inline constexpr CartRail kCartRails[] = {
    {board::kCartRails[0], 5, 270, 1.0, 9},
    {board::kCartRails[1], 6, 180, 0.75, 8},
};

inline const CartRail* cartRail(int room) {
    for (const CartRail& r : kCartRails)
        if (r.room == room) return &r;
    return nullptr;
}

}  // namespace play
