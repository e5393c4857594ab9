#pragma once
// The mine carts' rails as data: the row each runs along and the cart's two
// stops; the cart's handling and the room pictures' composer both read it.

namespace play {

struct CartRail {
    int room;
    int row;
    int leftStop, rightStop;  // the cart's left cell at each stop
    int rightMark;            // the cell whose block says it is at its right stop
    float slide;              // points between the stops
    double seconds;
    int frames;
};
inline constexpr CartRail kCartRails[] = {
    {3, 5, 2, 5, 5, 270, 1.0, 9},
    {4, 3, 3, 5, 6, 180, 0.75, 8},
};

inline const CartRail* cartRail(int room) {
    for (const CartRail& r : kCartRails)
        if (r.room == room) return &r;
    return nullptr;
}

}  // namespace play
