#pragma once
// One piece of the board: the heroine, a block, an invisible interaction
// spot, a ladder spot or the cart. The piece's kind is the tag of its
// picture; the piece remembers its cell.

#include "engine/core/Action.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class BirdClass : public engine::Layer {
public:
    static constexpr int kPieceAnimationTag = 500;

    static BirdClass* create();
    bool init() override;

    // Makes the picture of `kind` for the cell (column, row as floats, 1 to
    // 7), places it and, for the heroine, starts her idle loop. Kind 95
    // makes nothing.
    void birdBlockIndividual(const engine::Vec2& cell, int kind);

    // Idle loops, played for good; each stops every action of the picture.
    // They do not mirror the picture: the caller does.
    void animation_right();
    void animation_left();
    void animation_up();
    void animation_down();

    // The kind (the picture's tag), or -1 without a picture.
    int kind() const { return sprite ? sprite->getTag() : engine::kInvalidTag; }
    // The picture's file for a kind; empty for 95 and unknown kinds.
    static const char* pictureFor(int kind);
    // Points the picture stands above (or below) a block of the same cell.
    static int heightAdjustment(int kind);
    // The lower-left corner of a piece of `kind` in cell (x, y).
    static engine::Vec2 cornerFor(int kind, int x, int y);

    engine::Sprite* sprite = nullptr;
    engine::Sprite* marker = nullptr;
    int markerLayout = 0;
    int gridX = 0;
    int gridY = 0;
    engine::Animate* currentAnimate = nullptr;

private:
    BirdClass() = default;
    void idleLoop(const char* first, const char* second);
};
