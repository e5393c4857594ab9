// The tap scripts of rooms 25 to 39 (the stage of fifteen rooms behind the
// cage): the cage, the ladder parts, the secret door, the collectible, the
// passages, the water switch and the way to the true ending.

#include "engine/core/Harness.h"
#include "play/board/BoardRules.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

// Puts the heroine beside one spot in a room with an empty file, taps the spot and checks what the
// tap changed: saved keys, the item bar, sprites, the collision grid, the exit flag and the sounds
// played. Keys carry earlier progress, so a test sets them before it calls room(), which builds
// the scene; give(), select() and tapCell() then act on it in that order. Sounds add up from one
// room() call to the next, so a count that stays the same after another tap shows that the spot
// was already used up.
class PlayScriptsStage21 : public PlayTest {
protected:
    // A room with an empty file: the heroine on (hx, hy) and a spot of
    // `spot` kind on (sx, sy).
    GamePlayScene* room(int room, int hx, int hy, int spot, int sx, int sy) {
        // The sounds are cleared last, so later counts leave out whatever opening the room played.
        // A second call in the same test opens the room anew and restarts the counts, so the
        // caller has to take the new pointer.
        GamePlayScene* p = openReady(room);
        addPiece(p, play::kPlayerTag, hx, hy);
        addPiece(p, spot, sx, sy);
        audio->clear();
        return p;
    }
    // Columns count from 1 and a cell is 90 points wide and high, so at(2, 5) is (90 * 1 + 50, 90
    // * 5 + 225) = (140, 675). Rows grow upwards: (2, 4) is below (2, 5).
    static Vec2 at(int x, int y) { return Vec2(90.0f * float(x - 1) + 50, 90.0f * float(y) + 225); }
    // The short default wait leaves an animation and its touch lock still running, so a test can
    // check them. Pass 1.0 or more where the outcome comes at the end of the animation.
    void tapCell(int x, int y, double settle = 0.1) {
        harness->tap(at(x, y));
        harness->advanceSeconds(settle);
    }
    void select(int k) {
        harness->tap(slot(k));
        harness->advanceSeconds(0.5);
    }
    // A missing sprite also reads as 0, so an expected 0 means hidden or absent, while an expected
    // 255 proves that the sprite is there.
    static std::uint8_t opacity(GamePlayScene* p, int k) {
        Sprite* s = p->roomSprites[std::size_t(k)];
        return s ? s->getOpacity() : 0;
    }
    static std::string picture(GamePlayScene* p, int k) {
        Sprite* s = p->roomSprites[std::size_t(k)];
        return s ? s->getFileName() : std::string();
    }
};

// --- room 25 ------------------------------------------------------------------------

struct Side {
    const char* name;
    int hx, hy;
};

// The cage on (2, 5) is tried from its four neighbours, since the result must not depend on the
// side she stands on.
class CageSides : public PlayScriptsStage21, public ::testing::WithParamInterface<Side> {};

TEST_P(CageSides, TheKeyUnlocksTheCageAndASecondTapOpensTheExit) {
    const Side c = GetParam();
    GamePlayScene* p = room(25, c.hx, c.hy, 301, 2, 5);
    give(p, {101});
    select(1);
    tapCell(2, 5);
    // The key counts the steps: 0 shut, 1 unlocked, 2 open. The first tap uses up item 101 but
    // leaves the exit shut, and the second needs no item.
    EXPECT_EQ(key("stage_21_ori"), 1) << c.name;
    EXPECT_TRUE(bar(p).empty()) << c.name;
    EXPECT_EQ(opacity(p, 4), 0) << c.name;
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u) << c.name;
    EXPECT_EQ(p->exitOpen, 0) << c.name;

    tapCell(2, 5);
    EXPECT_EQ(key("stage_21_ori"), 2) << c.name;
    EXPECT_EQ(p->exitOpen, 1) << c.name;
    EXPECT_EQ(opacity(p, 3), 0) << c.name;
    EXPECT_EQ(playedEffects("crash09.wav"), 1u) << c.name;

    // Open, the cage takes no more taps.
    tapCell(2, 5);
    // Both counts cover the whole test, so the third tap added no crash, and none of the three
    // taps fell back to the rattle of a locked cage.
    EXPECT_EQ(playedEffects("crash09.wav"), 1u) << c.name;
    EXPECT_EQ(playedEffects("metal1.mp3"), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Room25, CageSides,
                         ::testing::Values(Side{"below", 2, 4}, Side{"left", 1, 5}, Side{"right", 3, 5},
                                           Side{"above", 2, 6}),
                         [](const ::testing::TestParamInfo<Side>& i) { return std::string(i.param.name); });

TEST_F(PlayScriptsStage21, Room25CageRattlesWithAnotherItemWhichStaysSelected) {
    GamePlayScene* p = room(25, 2, 4, 301, 2, 5);
    give(p, {102});
    select(1);
    tapCell(2, 5);
    EXPECT_EQ(key("stage_21_ori"), 0);
    EXPECT_EQ(playedEffects("metal1.mp3"), 1u);
    // A refused item must stay both in the bar and selected; only the right one is consumed.
    EXPECT_TRUE(play::selected(*p, 102));
    EXPECT_EQ(bar(p).size(), 1u);
    EXPECT_EQ(p->exitOpen, 0);

    // Nothing selected: the same rattle.
    play::clearSelection(*p);
    tapCell(2, 5);
    EXPECT_EQ(playedEffects("metal1.mp3"), 2u);
    EXPECT_EQ(key("stage_21_ori"), 0);
}

TEST_F(PlayScriptsStage21, Room25PlateIsTakenOnceFromBelowOnly) {
    GamePlayScene* p = room(25, 4, 5, 302, 5, 5);
    tapCell(5, 5, 1.0);  // from the side: nothing
    EXPECT_EQ(key("stage_21_plate"), 0);
    EXPECT_TRUE(bar(p).empty());

    // Opened again with her on (5, 4), below the spot, because the first part left her at its side
    // on (4, 5).
    p = room(25, 5, 4, 302, 5, 5);
    tapCell(5, 5, 1.0);
    EXPECT_EQ(key("stage_21_plate"), 1);
    EXPECT_EQ(bar(p), std::vector<int>{102});
    EXPECT_EQ(picture(p, 2), "g_z_14.png");
    tapCell(5, 5, 1.0);
    EXPECT_EQ(bar(p).size(), 1u);
    // One sound over two taps: the second neither gives the plate again nor plays the taking
    // sound.
    EXPECT_EQ(playedEffects("close03.wav"), 1u);
}

// --- rooms 26 to 29 -------------------------------------------------------------------

TEST_F(PlayScriptsStage21, LadderPartsKeyAndCollectibleAreEachTakenOnce) {
    struct Case {
        int room, kind, hx, hy, sx, sy;
        const char* key;
        int item;  // 0: the collectible
    };
    const Case cases[] = {
        {26, 301, 7, 1, 7, 2, "stage_21_1_key", 101},    {27, 302, 4, 5, 5, 5, "stage_21_2_rope", 103},
        {28, 301, 2, 4, 2, 5, "stage_21_3_rope", 103},   {28, 302, 6, 4, 6, 5, "stage_21_3_plate", 102},
        {28, 302, 5, 5, 6, 5, "stage_21_3_plate", 102},  {29, 301, 3, 3, 3, 4, "collection_21", 0},
    };
    for (const Case& c : cases) {
        // The plate of room 28 appears twice in the table, once from below and once from the left.
        // Without this reset the second case would find it already taken.
        setKey(c.key, 0);
        GamePlayScene* p = room(c.room, c.hx, c.hy, c.kind, c.sx, c.sy);
        tapCell(c.sx, c.sy, 1.0);
        EXPECT_EQ(key(c.key), 1) << c.room << " " << c.key;
        // Room 28 has two things to take, and its plate (kind 302) keeps its state in slot 2. The
        // other cases use slot 1, also the rope of room 27, which is kind 302 too.
        EXPECT_EQ(p->stageState[c.kind == 302 && c.room == 28 ? 2 : 1], 1) << c.room << " " << c.key;
        // The collectible sets its key but never enters the bar, so its case expects 0 items
        // before and after the second tap.
        const std::size_t held = c.item ? 1u : 0u;
        EXPECT_EQ(bar(p).size(), held) << c.room << " " << c.key;
        if (c.item) {
            EXPECT_EQ(bar(p).front(), c.item) << c.room;
        }
        tapCell(c.sx, c.sy, 1.0);
        EXPECT_EQ(bar(p).size(), held) << c.room << " " << c.key << ": taken twice";
    }
}

TEST_F(PlayScriptsStage21, Room27RopeFreesItsCellAndTheSecretDoorSlidesOpen) {
    GamePlayScene* p = room(27, 4, 5, 302, 5, 5);
    // The cell is blocked by hand, so the 0 read after the tap can only come from the script
    // freeing it.
    p->collisionGrid[play::cell(5, 5)] = 1;
    tapCell(5, 5, 1.0);
    EXPECT_EQ(p->collisionGrid[play::cell(5, 5)], 0);
    EXPECT_EQ(opacity(p, 2), 0);

    p = room(27, 2, 5, 303, 2, 6);
    p->collisionGrid[play::cell(2, 6)] = 1;
    tapCell(2, 6);
    EXPECT_EQ(key("stage_21_2_secret_door"), 1);
    EXPECT_EQ(p->collisionGrid[play::cell(2, 6)], 0);
    // Only 0.1 seconds have passed, so the door is still sliding and touches are locked. The cell
    // and the key, however, have already changed.
    EXPECT_FALSE(p->touchEnabled);
    EXPECT_EQ(playedEffects("goro03.mp3"), 1u);
    harness->advanceSeconds(0.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(opacity(p, 3), 0);
    tapCell(2, 6, 1.0);
    EXPECT_EQ(playedEffects("goro03.mp3"), 1u);
}

// --- the passages of rooms 33 and 36 ------------------------------------------------------

TEST_F(PlayScriptsStage21, Room33PassageOpensOnlyOnceTheWholeStairIsDone) {
    setKey("latestStage", 27);
    GamePlayScene* p = room(33, 3, 6, 301, 3, 7);
    // The wait is as long as the one that brings room 34 in the second half, so a wrongly started
    // passage would show up here as a new scene.
    tapCell(3, 7, 1.5);
    EXPECT_EQ(GamePlayScene::sharedScene(), p);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 33);
    EXPECT_EQ(playedEffects("door_op01.mp3"), 0u);

    setKey("latestStage", 28);
    p = room(33, 3, 6, 301, 3, 7);
    give(p, {103});
    tapCell(3, 7);
    EXPECT_EQ(playedEffects("door_op01.mp3"), 1u);
    // The held item must be in the saved keys before the scene changes; otherwise room 34 could
    // not find it.
    EXPECT_EQ(key("item_01"), 103);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.5);
    ASSERT_NE(GamePlayScene::sharedScene(), nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 34);
}

TEST_F(PlayScriptsStage21, Room36PassageLeadsToRoom37) {
    GamePlayScene* p = room(36, 4, 6, 301, 4, 7);
    tapCell(4, 7);
    EXPECT_EQ(playedEffects("door05.wav"), 1u);
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.5);
    ASSERT_NE(GamePlayScene::sharedScene(), nullptr);
    EXPECT_EQ(GamePlayScene::getGameModeTag(), 37);
}

// --- room 34 ----------------------------------------------------------------------------

TEST_F(PlayScriptsStage21, Room34WaterNeedsAllThreeSecretButtonsAndIsLetInOnce) {
    setKey("stage_10_secretBtn", 2);
    setKey("stage_14_secretBtn", 2);
    // A button counts only at 2. With values 2, 2 and 1 the water stays off, and raising the last
    // one to 2 is all that changes before the second try.
    setKey("stage_20_secretBtn", 1);
    GamePlayScene* p = room(34, 5, 5, 302, 5, 6);
    tapCell(5, 6, 1.0);
    EXPECT_EQ(key("stage21_water"), 0);
    EXPECT_EQ(playedEffects("bain.mp3"), 0u);

    setKey("stage_20_secretBtn", 2);
    p = room(34, 5, 5, 302, 5, 6);
    tapCell(5, 6, 1.0);
    // This key is spelled without an underscore after "stage", unlike the other keys of these
    // rooms, and it goes straight from 0 to 2.
    EXPECT_EQ(key("stage21_water"), 2);
    EXPECT_EQ(playedEffects("bain.mp3"), 1u);
    EXPECT_EQ(playedEffects("stream02.mp3"), 1u);
    EXPECT_EQ(picture(p, 5), "s_e5.png");
    EXPECT_EQ(picture(p, 3), "s_e6.png");
    EXPECT_EQ(opacity(p, 2), 0);
    EXPECT_EQ(opacity(p, 4), 0);
    tapCell(5, 6, 1.0);
    EXPECT_EQ(playedEffects("bain.mp3"), 1u);
}

// --- room 39 ----------------------------------------------------------------------------

TEST_F(PlayScriptsStage21, Room39FirstUpwardTapOpensTheWayLaterTapsOnlyReach) {
    GamePlayScene* p = room(39, 3, 4, 301, 3, 5);
    // Both the tapped cell and the one above it start blocked, because a single tap has to free
    // the two of them.
    p->collisionGrid[play::cell(3, 5)] = 1;
    p->collisionGrid[play::cell(3, 6)] = 1;
    tapCell(3, 5);
    EXPECT_EQ(key("stage_21_14_door_open"), 1);
    EXPECT_EQ(p->collisionGrid[play::cell(3, 5)], 0);
    EXPECT_EQ(p->collisionGrid[play::cell(3, 6)], 0);
    EXPECT_EQ(playedEffects("train-steam1.mp3"), 1u);
    // The new picture is checked only after this wait, while the key, the grid and the sound are
    // already settled 0.1 seconds after the tap.
    harness->advanceSeconds(0.3);
    EXPECT_EQ(picture(p, 1), "es_10c.png");
    EXPECT_EQ(opacity(p, 0), 255);
    EXPECT_TRUE(p->touchEnabled);
    tapCell(3, 5, 1.0);
    EXPECT_EQ(playedEffects("train-steam1.mp3"), 1u);
    EXPECT_EQ(key("stage_21_14_door_open"), 1);
}

}  // namespace
