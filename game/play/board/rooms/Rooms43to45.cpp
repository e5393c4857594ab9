// Set-ups of rooms 43 to 45: the last stage (the book and the door, the lift
// and the lock, the final room).

#include "engine/services/Log.h"
#include "engine/services/Texture.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomSetup.h"

namespace play {
namespace {

void addPicture(GamePlayScene& s, int room, const Picture& picture) {
    RoomSetup one;
    one.room = room;
    one.pictures = {picture};
    applyRoomSetup(s, one);
}

// Room 43: the book on its shelf and the door, which exists only while shut.
void bookAndDoor(GamePlayScene& s) {
    const int book = GamePlayScene::storedInt("stage_23_book");
    if (book == 0 || book == 1)
        addPicture(s, 43, {2, "g_s23_3.png", cellAt(6, 3), 10, book == 0 ? 255 : 0});
    else
        ENGINE_LOGW("rooms", "room 43: stage_23_book holds %d; no book picture", book);

    const int door = GamePlayScene::storedInt("stage_23_door");
    if (door == 0) {
        addPicture(s, 43, {3, "g_s23_1.png", cellAt(4, 7), 10});
        s.collisionGrid[cell(4, 7)] = 1;
    } else if (door == 1) {
        s.exitOpen = 1;
        s.collisionGrid[cell(4, 7)] = 0;
    }
}

// Room 44's lift: 0 at the top (platform on row 6), 1 at the bottom (row 2),
// 2 stopped in the middle (row 4). How far the platform has come down.
constexpr float kLiftDrop[] = {0, 360, 180};

// Room 44: the lift, the book on column 1, the lock's cover and the strip.
void liftBookAndStrip(GamePlayScene& s) {
    const float h = s.winSize.height;
    int lift = GamePlayScene::storedInt("stage_23_1_elevator");
    if (lift < 0 || lift > 2) {
        ENGINE_LOGW("rooms", "room 44: stage_23_1_elevator holds %d; the lift shows at the top", lift);
        lift = 0;
    }
    const float drop = kLiftDrop[lift];
    for (int platform : {2, 3})
        if (engine::Sprite* p = s.roomSprites[platform]) p->setPositionY(h / 2 + 93 - drop);
    if (engine::Sprite* weight = s.roomSprites[4]) weight->setPositionY(h / 2 - 267 + drop);
    // The cell the platform left is open below; the top cell is a drop while
    // the platform is not there.
    if (lift == 0) s.collisionGrid[cell(1, 2)] = 1;
    if (lift == 1) s.collisionGrid[cell(1, 6)] = 1;
    if (lift == 2) {
        s.collisionGrid[cell(1, 6)] = 1;
        s.collisionGrid[cell(1, 2)] = 1;
    }

    // The book: 1 on the platform, 2 on the lower spot, 3 on the middle spot
    // (beside the shaft, it stays put when the lift moves).
    engine::Sprite* spots[3] = {s.roomSprites[7], s.roomSprites[8], s.roomSprites[9]};
    auto showOnly = [&spots](int shown) {
        for (int i = 0; i < 3; ++i)
            if (spots[i]) spots[i]->setOpacity(i == shown ? 255 : 0);
    };
    int book = GamePlayScene::storedInt("stage_23_1_book");
    if (book < 0 || book > 3) {
        ENGINE_LOGW("rooms", "room 44: stage_23_1_book holds %d; no book shown", book);
        book = 0;
    }
    switch (book) {
        case 0: showOnly(-1); break;
        case 1:
        case 2:
            for (engine::Sprite* spot : spots)
                if (spot) spot->setPositionY(spot->getPositionY() - drop);
            if (book == 1) {
                showOnly(0);
                s.collisionGrid[cell(1, 6 - static_cast<int>(drop) / 90)] = 1;
            } else {
                showOnly(2);
                s.collisionGrid[cell(1, 2)] = 1;
            }
            break;
        case 3:
            showOnly(1);
            s.collisionGrid[cell(1, 4)] = 1;
            break;
    }

    // A solved lock keeps the way to the last room open.
    if (GamePlayScene::storedInt("stage_23_1_panel") == 2) {
        s.exitOpen = 1;
        if (s.roomSprites[1]) s.roomSprites[1]->setTexture("sd24_2_4.png");
    }

    // The strip: three copies side by side from the board centre.
    for (int i = 12; i <= 13; ++i) {
        engine::Sprite* before = s.roomSprites[static_cast<std::size_t>(i - 1)];
        engine::Sprite* strip = s.roomSprites[static_cast<std::size_t>(i)];
        if (before && strip)
            strip->setPosition(before->getPositionX() + before->getContentSize().width, h / 2 + 93);
    }
}

// Room 45: room 44's pictures are no longer needed.
void dropRoom44Pictures(GamePlayScene&) {
    for (const char* file : {"sd24_1.png", "sd24_2.png", "sd24_0.png", "sd24_w.png", "g_s24_1.png", "g_s24_2.png",
                             "g_s24_3.png", "g_s24_4.png", "g_s24_4b.png", "g_s24_7.png"})
        engine::TextureCache::instance().removeTextureForKey(file);
}

}  // namespace

std::vector<RoomSetup> rooms43to45() {
    std::vector<RoomSetup> rooms;

    rooms.push_back({43,
                     {
                         {0, "sd23_1.png", boardCentre(), 25},
                         {1, "sd23_2.png", boardCentre(), 1},
                         {9, "sd24_2b.png", boardCentre(), 26},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &bookAndDoor});

    rooms.push_back({44,
                     {
                         {0, "sd24_1.png", boardCentre(), 3},
                         {1, "sd24_2_1.png", boardCentre(), 1},
                         {2, "g_s24_1.png", boardCentre(), 10},
                         {3, "g_s24_2.png", boardCentre(), 25},
                         {4, "g_s24_3.png", fromCentre(0, -267), 10},
                         {5, "g_s24_4.png", cellAt(2, 5), 11, 255, {}, "g_s24_4b.png", keyNonZero("stage_23_1_panel")},
                         {6, "sd24_0.png", boardCentre(), 25},
                         {7, "g_s24_7.png", cellAt(1, 6), 15},
                         {8, "g_s24_7.png", cellAt(1, 4), 15},
                         {9, "g_s24_7.png", cellAt(1, 2), 15},
                         {11, "sd24_w.png", boardCentre(), 0},
                         {12, "sd24_w.png", boardCentre(), 0},
                         {13, "sd24_w.png", boardCentre(), 0},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &liftBookAndStrip});

    rooms.push_back({45,
                     {
                         {0, "sd25.png", boardCentre(), 3},
                         {1, "sd25_m.png", boardCentre(), 25},
                         {2, "sd25_1a.png", boardCentre(), 4},
                         {3, "e_1.png", fromCentre(0, 1794), 2},
                         {4, "e_2.png", fromCentre(0, 1038), 0},
                         {5, "e_3.png", fromCentre(0, 1238), 0},
                         {6, "e_1b.png", fromCentre(0, 638), 2},
                         {7, "e_1b.png", fromCentre(0, 890), 2},
                         {8, "e_1b.png", fromCentre(0, 1142), 2},
                     },
                     {},
                     {},
                     {},
                     -1,
                     &dropRoom44Pictures});

    return rooms;
}

}  // namespace play
