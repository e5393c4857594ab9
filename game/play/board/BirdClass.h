#pragma once
// One piece of the board: the heroine, a block, an invisible interaction
// spot, a ladder spot or the cart. The piece's kind is the tag of its
// picture; the piece remembers its cell.

#include <vector>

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

    // One-shots, played once. Each stops the idle loop first (the pickaxe
    // and sickle members facing up and down stop everything) and ends by
    // shifting the picture where its pose needs and starting an idle loop.
    void animation_push_R();
    void animation_push_L();
    void animation_pickaxe_L();
    void animation_pickaxe_R();
    void animation_pickaxe_UP();
    void animation_pickaxe_DOWN();
    // The sickle swings close the board gate until they end.
    void animation_kama_L();
    void animation_kama_R();
    void animation_kama_UP();
    void animation_kama_DOWN();
    void animation_squat_R();
    void animation_squat_L();
    void animation_squat_UP();
    void animation_squat_DOWN();
    void animation_hand_R();
    void animation_hand_L();
    void animation_hand_UP();
    void animation_hand_DOWN();
    void animation_water_R();
    void animation_water_L();
    void animation_water_UP();
    void animation_water_DOWN();
    void animation_fishing();
    // As animation_fishing, the mask staying where it was.
    void animation_fishing_mask();
    void animation_fishing_2();
    void animation_taimatu_left();
    void animation_taimatu_right();
    void animation_taimatu_left_2();
    void animation_taimatu_right_2();
    void animation_taimatu_up();
    void animation_taimatu_down();
    void animation_clear_01();
    void animation_clear_02();
    void animation_clear_03();
    // Lying down: runs by itself, untagged, with no end step; the picture
    // stays on "gc_30.png".
    void animation_DOWN_stage_06();

    // The finale loops: no first frame, and the facing is left alone.
    void animation_23_ending();
    void animation_23_ending_walk();
    void animation_23_ending_walk2();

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

    // How a one-shot runs (see BirdClass.cpp).
    enum class Idle { Right, Left, Up, Down };
    struct OneShot {
        std::vector<const char*> frames;
        double delay = 0.2;
        bool stopAll = false;     // stop every action of the picture first
        bool closesGate = false;  // touchEnabled false until the end step
        engine::Vec2 shift;       // moved there at once
        bool firstFrame = false;  // the first file shown before the frames
        bool moves = false;       // a 0.3 s move to `moveTo` runs with the frames
        engine::Vec2 moveTo;      // relative to the position at the call
        engine::Vec2 endShift;    // relative to where the end step finds it
        bool markerStays = false; // the mask moves back by `endShift`
        Idle end = Idle::Down;
    };
    void playOneShot(const OneShot& shot);
    void startIdle(Idle idle);

private:
    BirdClass() = default;
    void idleLoop(const char* first, const char* second);
    // A two-picture loop at 0.5 s a picture, for good, tagged 500.
    void startLoop(const char* first, const char* second);
    void finaleLoop(std::vector<const char*> frames, double delay, bool stopAll);
};
