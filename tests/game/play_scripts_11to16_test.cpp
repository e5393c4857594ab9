// Room scripts of rooms 11 to 16 on their real room files: taps on the
// spots from the heroine's cell, the use action of their close-ups and the
// panels' buttons.

#include "engine/core/Menu.h"
#include "play/interactions/Conventions.h"
#include "play_fixture.h"

using namespace engine;
using play_test::PlayTest;

namespace {

class PlayScripts : public PlayTest {
protected:
    // A room opened as the stair opens it, its intro over.
    GamePlayScene* room(int r, int entry = 0) {
        GamePlayScene* p = open(r, entry);
        harness->advanceSeconds(5.0);
        return p;
    }
    // Puts the heroine on (x, y) as a finished drag leaves her.
    static void standAt(GamePlayScene* p, int x, int y) {
        BirdClass* hero = p->heroine();
        hero->gridX = x;
        hero->gridY = y;
        hero->sprite->setPosition(BirdClass::cornerFor(play::kPlayerTag, x, y));
    }
    // The spot piece on (x, y) (of `kind` when several share the cell).
    static BirdClass* spotAt(GamePlayScene* p, int x, int y, int kind = 0) {
        for (BirdClass* piece : p->boardPieces) {
            const int k = piece->kind();
            if (piece->gridX != x || piece->gridY != y || k < 100 || k == play::kPlayerTag) continue;
            if (kind == 0 || k == kind) return piece;
        }
        return nullptr;
    }
    void tapSpot(GamePlayScene* p, int x, int y, int kind = 0) {
        BirdClass* spot = spotAt(p, x, y, kind);
        ASSERT_NE(spot, nullptr) << "no spot on (" << x << ", " << y << ")";
        harness->touchDown(centreOf(spot));
        harness->touchUp(centreOf(spot));
        harness->advanceFrames(1);
    }
    // The heroine on (hx, hy) taps the spot on (x, y).
    void tapFrom(GamePlayScene* p, int hx, int hy, int x, int y, int kind = 0) {
        standAt(p, hx, hy);
        tapSpot(p, x, y, kind);
    }
    // Selects the bar's item `id` (false when it is not held).
    static bool select(GamePlayScene* p, int id) {
        for (std::size_t i = 0; i < p->heldItems.size(); ++i)
            if (p->heldItems[i]->itemId() == id) {
                p->itemSelectState = static_cast<int>(i) + 1;
                return true;
            }
        return false;
    }
    static bool holds(GamePlayScene* p, int id) {
        for (int i : bar(p))
            if (i == id) return true;
        return false;
    }
    static Node* closeUp(GamePlayScene* p) { return p->getChildByTag(play::kCloseUpTag); }
    // The file of the close-up's picture (its first button's normal image).
    static std::string closeUpPicture(GamePlayScene* p) {
        Node* layer = closeUp(p);
        if (!layer) return {};
        for (Node* c : layer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c))
                for (Node* i : m->getChildren())
                    if (auto* b = dynamic_cast<MenuItemImage*>(i))
                        return b->getNormalImage() ? b->getNormalImage()->getFileName() : std::string();
        return {};
    }
    // Presses panel button k `times` times, letting a frame run after each.
    void press(GamePlayScene* p, int k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            MenuItemImage* b = p->panelButtons[static_cast<std::size_t>(k - 1)];
            ASSERT_NE(b, nullptr);
            b->activate();
            harness->advanceFrames(1);
        }
    }
    // A tap on the close-up's picture.
    void tapCloseUp(GamePlayScene* p) {
        Node* layer = closeUp(p);
        ASSERT_NE(layer, nullptr);
        for (Node* c : layer->getChildren())
            if (auto* m = dynamic_cast<Menu*>(c))
                if (m != p->panelMenu)
                    for (Node* i : m->getChildren())
                        if (auto* b = dynamic_cast<MenuItemImage*>(i)) {
                            b->activate();
                            harness->advanceFrames(1);
                            return;
                        }
        FAIL() << "the close-up has no picture";
    }
    // A tap on the board beside any close-up.
    void tapBoard() {
        harness->touchDown(Vec2(625, 300));
        harness->touchUp(Vec2(625, 300));
        harness->advanceFrames(1);
    }
    static std::string texture(Sprite* s) { return s ? s->getFileName() : std::string(); }
};

}  // namespace

// --- room 11 ----------------------------------------------------------------------------

TEST_F(PlayScripts, Room11TheVesselHeatsOnceTheFireBurnsUnderIt) {
    GamePlayScene* p = room(11);
    give(p, {128, 130});
    select(p, 130);
    tapFrom(p, 6, 6, 6, 7);  // the vessel now holds item 130
    EXPECT_EQ(p->stageState[3], 2);
    select(p, 128);
    tapFrom(p, 5, 6, 5, 7);  // the fire, lit with the cold vessel on it
    EXPECT_EQ(p->stageState[2], 3);
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 0);  // item 102 burnt with it
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.4);
    EXPECT_EQ(p->stageState[3], 2);
    harness->advanceSeconds(0.2);
    EXPECT_EQ(p->stageState[3], 3);
    EXPECT_EQ(texture(p->roomSprites[13]), "g_s12_4_3.png");
    EXPECT_TRUE(p->touchEnabled);

    tapFrom(p, 5, 6, 5, 7);  // the burning fire gives nothing back
    harness->advanceSeconds(0.5);
    EXPECT_FALSE(holds(p, 102));
    tapFrom(p, 6, 6, 6, 7);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 131));
    EXPECT_EQ(p->stageState[3], 0);
}

TEST_F(PlayScripts, Room11SteamClearsACoverAndItsCell) {
    GamePlayScene* p = room(11);
    give(p, {131});
    select(p, 131);
    EXPECT_NE(p->gridAt(3, 2), 0);
    tapFrom(p, 3, 3, 3, 2);
    EXPECT_FALSE(holds(p, 131));
    EXPECT_FALSE(p->touchEnabled);
    harness->advanceSeconds(1.6);
    EXPECT_TRUE(p->touchEnabled);
    EXPECT_EQ(p->stageState[8], 1);
    EXPECT_EQ(p->gridAt(3, 2), 0);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 129));
    // The cleared spot now turns item 129 into item 130.
    select(p, 129);
    tapFrom(p, 3, 3, 3, 2);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{130});
}

TEST_F(PlayScripts, Room11CollectibleUnderTheFirstCover) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        setKey("collection_12", owned ? 1 : 0);
        GamePlayScene* p = room(11);
        give(p, {131});
        select(p, 131);
        tapFrom(p, 1, 3, 1, 2);
        harness->advanceSeconds(1.6);
        if (!owned) {
            EXPECT_NE(p->gridAt(1, 2), 0);
            EXPECT_EQ(p->roomSprites[14]->getOpacity(), 255);
            setKey("sound", 0);
            tapFrom(p, 1, 3, 1, 2);
            setKey("sound", 1);
            EXPECT_EQ(GamePlayScene::storedInt("collection_12"), 1);
            EXPECT_EQ(p->stageState[11], 1);
        } else {
            EXPECT_EQ(p->roomSprites[14]->getOpacity(), 0);
        }
        EXPECT_EQ(p->gridAt(1, 2), 0);
        EXPECT_EQ(spotAt(p, 1, 2)->kind(), 123);
    }
}

TEST_F(PlayScripts, Room11PickupsAndTheLadderSpot) {
    GamePlayScene* p = room(11);
    tapFrom(p, 1, 6, 1, 7);
    tapFrom(p, 1, 6, 1, 7);  // once only
    tapFrom(p, 7, 6, 7, 7);
    tapFrom(p, 4, 5, 4, 4);  // from above: nothing
    tapFrom(p, 5, 6, 5, 7);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), (std::vector<int>{128, 129, 102}));
    select(p, 128);
    tapFrom(p, 5, 6, 5, 7);  // with item 102 taken the fire cannot be lit
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_TRUE(holds(p, 128));
    select(p, 102);
    tapFrom(p, 5, 6, 5, 7);  // put back
    EXPECT_EQ(p->roomSprites[8]->getOpacity(), 255);
    EXPECT_EQ(p->stageState[2], 0);
    tapFrom(p, 4, 3, 4, 4);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 103));
    EXPECT_EQ(spotAt(p, 4, 4)->kind(), play::kLadderSpotTag);
    // A second tap there is the ladder spot's.
    tapFrom(p, 4, 3, 4, 4);
    EXPECT_EQ(p->stageState[5], 1);
}

// --- rooms 12 and 13 --------------------------------------------------------------------

TEST_F(PlayScripts, Room12LockOpensOnSixFiveFourThenGivesTheSaw) {
    GamePlayScene* p = room(12);
    tapFrom(p, 4, 5, 4, 6);
    EXPECT_EQ(closeUpPicture(p), "c_s13_2_1.png");
    press(p, 1, 6);
    press(p, 2, 5);
    press(p, 3, 3);
    EXPECT_EQ(texture(p->digitSprites[2]), "c_s9_s3.png");
    EXPECT_EQ(playedEffects("kachi10.wav"), 14u);
    press(p, 3);
    EXPECT_EQ(playedEffects("chari05_b.wav"), 1u);
    EXPECT_EQ(texture(p->roomSprites[7]), "g_s13_4_2.png");
    press(p, 3);  // the gate is shut while the lock opens
    EXPECT_EQ(p->panelCells[2], 4);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_EQ(p->stageState[1], 1);
    tapFrom(p, 4, 5, 4, 6);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(bar(p), std::vector<int>{132});
    EXPECT_EQ(texture(p->roomSprites[7]), "g_s13_4_3.png");
}

TEST_F(PlayScripts, Room12TheSawLastsForBothCutsInEitherOrder) {
    for (const bool doorFirst : {true, false}) {
        SCOPED_TRACE(doorFirst ? "door first" : "spot 13 first");
        setKey("stage_13_door", 0);
        setKey("stage_13_take", 0);
        GamePlayScene* p = room(12);
        give(p, {132});
        auto door = [&] { tapFrom(p, 6, 5, 6, 6); };
        auto spot13 = [&] { tapFrom(p, 2, 7, 2, 6); };
        select(p, 132);
        doorFirst ? door() : spot13();
        harness->advanceSeconds(0.5);
        EXPECT_TRUE(holds(p, 132));
        EXPECT_EQ(p->itemSelectState, 0);
        select(p, 132);
        doorFirst ? spot13() : door();
        harness->advanceSeconds(0.5);
        EXPECT_EQ(bar(p), std::vector<int>{133});
        EXPECT_EQ(GamePlayScene::storedInt("stage_13_door"), 1);
        EXPECT_EQ(GamePlayScene::storedInt("stage_13_take"), 1);
        EXPECT_EQ(p->gridAt(6, 6), 0);
    }
}

TEST_F(PlayScripts, Room12CollectibleFromTheCutSpotsCloseUp) {
    GamePlayScene* p = room(12);
    give(p, {132});
    select(p, 132);
    tapFrom(p, 2, 7, 2, 6);
    tapFrom(p, 2, 7, 2, 6);
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_2.png");
    tapCloseUp(p);
    EXPECT_EQ(GamePlayScene::storedInt("collection_13"), 1);
    EXPECT_EQ(p->stageState[5], 1);
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_1.png");
    tapCloseUp(p);  // inert now
    EXPECT_EQ(closeUpPicture(p), "c_s13_3_1.png");
    // Water for the device: item 133 at the stream.
    tapBoard();
    EXPECT_EQ(closeUp(p), nullptr);
    select(p, 133);
    tapFrom(p, 1, 3, 1, 4);
    harness->advanceSeconds(0.5);
    EXPECT_TRUE(holds(p, 134));
    EXPECT_FALSE(holds(p, 133));
}

TEST_F(PlayScripts, Room12SecretButtonAnswersOnlyOnceFound) {
    for (const int found : {0, 1, 2}) {
        SCOPED_TRACE(found);
        setKey("stage_14_secretBtn", found);
        GamePlayScene* p = room(12);
        tapFrom(p, 3, 5, 3, 6);
        EXPECT_EQ(GamePlayScene::storedInt("stage_14_secretBtn"), found == 1 ? 2 : found);
        EXPECT_EQ(playedEffects("contact02.mp3"), found == 1 ? 1u : 0u);
        audio->clear();
    }
}

TEST_F(PlayScripts, Room13DeviceShortsWithWaterOnly) {
    GamePlayScene* p = room(13, 1);
    tapFrom(p, 5, 4, 5, 5);
    EXPECT_EQ(playedEffects("electricity1.mp3"), 1u);
    EXPECT_NE(p->gridAt(3, 5), 0);
    give(p, {134});
    select(p, 134);
    tapFrom(p, 5, 4, 5, 5);
    EXPECT_TRUE(bar(p).empty());
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_denki"), 1);
    EXPECT_EQ(p->roomSprites[2]->getOpacity(), 0);
    for (auto [x, y] : {std::pair{2, 5}, {2, 6}, {2, 7}, {3, 5}, {4, 5}}) EXPECT_EQ(p->gridAt(x, y), 0);
}

TEST_F(PlayScripts, Room13PanelDrainsTheWaterAndHidesASecondCombination) {
    setKey("stage_20_secretBtn", 2);
    GamePlayScene* p = room(13, 1);
    tapFrom(p, 4, 6, 4, 7);
    ASSERT_EQ(closeUpPicture(p), "c_s13_4_1.png");
    press(p, 1);
    press(p, 5);  // 2 1 1 1 2: the hidden button
    EXPECT_EQ(GamePlayScene::storedInt("stage_14_secretBtn"), 1);
    EXPECT_EQ(texture(p->panelButtons[0]->getNormalImage()), "c_s13_4_3.png");
    harness->advanceSeconds(0.35);
    EXPECT_EQ(closeUp(p), nullptr);
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_water"), 0);

    tapFrom(p, 4, 6, 4, 7);  // the panel keeps its cells
    EXPECT_EQ(texture(p->panelButtons[0]->getNormalImage()), "c_s13_4_3.png");
    press(p, 2);  // 2 2 1 1 2: the water
    EXPECT_EQ(GamePlayScene::storedInt("stage_13_water"), 1);
    EXPECT_EQ(p->stageState[2], 0);
    harness->advanceSeconds(0.35);
    EXPECT_EQ(p->stageState[2], 1);
    EXPECT_EQ(playedEffects("water01_d.wav"), 1u);
    EXPECT_EQ(closeUp(p), nullptr);
}
