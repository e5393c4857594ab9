// Set-up of room 14. State slots not listed start at 0.

#include "engine/core/Action.h"
#include "play/board/rooms/SetupHelpers.h"

namespace play {

namespace {
// Describes one room as data and leaves its collectible card to a hook, because the card exists
// only while it has not been taken and needs an endless movement. The hook adds the card as
// picture slot 21, which the room's own list leaves free, then starts the movement on that sprite.
constexpr int kHidden = 0;

// The collectible card floats up and down by 30 points, 10 s each way,
// while it has not been taken.
void floatRoom14CardWhileNotOwned(GamePlayScene& scene) {
    if (setup::stored("collection_14") != 0) return;
    setup::addPictures(scene, {{21, "s15_card.png", fromCentre(270, -255), 22}});
    // The sprite can be looked up only after addPictures has filled slot 21; if there is none, the
    // hook stops before using it.
    engine::Sprite* card = scene.roomSprites[21];
    if (!card) return;
    // MoveTo takes absolute positions, so the card's own x is reused to keep the motion vertical.
    const float x = card->getPositionX(), h = scene.winSize.height;
    auto* up = engine::MoveTo::create(10.0, engine::Vec2(x, h / 2 - 225));
    auto* down = engine::MoveTo::create(10.0, engine::Vec2(x, h / 2 - 255));
    // The card starts at 255 below the centre, rises to 225 below and returns, so a 20 s round
    // ends where it began and repeats without a jump.
    card->runAction(engine::RepeatForever::create(engine::Sequence::create(up, down)));
}
}  // namespace

std::vector<RoomSetup> rooms14() {
    std::vector<RoomSetup> rooms;

    {
        RoomSetup& r = rooms.emplace_back();
        r.room = 14;
        // Slots 12 to 14 share one spot. The torch fire at (-270, 160), 20 above cell (1, 5),
        // together with 90-point cells, puts x 225 halfway between columns 6 (180) and 7 (270).
        r.pictures = {{0, "s15_w1.png", boardCentre(), 3},
                      {1, "sd14_3.png", boardCentre(), 2},
                      {2, "sd14_2.png", boardCentre(), 5},
                      {3, "sd14_1.png", boardCentre(), 22},
                      {4, "g_s14_0.png", cellAt(5, 6), 6},
                      {5, "g_z_31.png", cellAt(1, 7), 16},
                      {6, "g_z_31.png", cellAt(1, 5), 18},
                      {7, "g_z_31.png", cellAt(7, 7), 16},
                      {8, "g_z_31.png", cellAt(7, 5), 18},
                      {9, "g_z_09.png", cellAt(4, 5), 18},
                      {10, "g_z_16.png", cellAt(2, 3), 20},
                      {11, "g_z_20.png", cellAt(2, 3), 20},
                      {12, "g_s14_1.png", fromCentre(225, -40), 20},
                      {13, "g_s14_2.png", fromCentre(225, -40), 20},
                      {14, "g_s14_3.png", fromCentre(225, -40), 20},
                      {15, "g_z_32.png", cellAt(1, 7), 16},
                      {16, "g_z_33.png", cellAt(1, 5), 18},
                      {17, "g_z_32.png", cellAt(7, 7), 16, kHidden},
                      {18, "g_z_32.png", cellAt(7, 5), 18},
                      {20, "g_z_41.png", cellAt(3, 3), 20}};
        r.loops = {{0, {"s15_w1.png", "s15_w2.png", "s15_w3.png", "s15_w4.png", "s15_w5.png", "s15_w6.png"}, 0.2}};
        // The lit torch of slot 6, 20 points above its holder.
        r.particles = {setup::emitter(0, "particle_texture_1.plist", fromCentre(-270, 160), 18)};
        r.state = {{7, 2}};
        r.ownedSlot = 11;
        r.hook = floatRoom14CardWhileNotOwned;
    }

    return rooms;
}

}  // namespace play
