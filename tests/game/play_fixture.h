#pragma once
// Shared set-up for the play-scene tests: the front-screen fixture plus a
// host that records ad requests, rooms opened as the stair opens them, and
// pieces placed as the board building places them.

#include <string>
#include <vector>

#include "engine/core/Menu.h"
#include "play/board/BirdClass.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"
#include "play/items/ItemClass.h"
#include "scenes_fixture.h"

namespace play_test {

class PlayTest : public front_test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (const char* ad : {"displayInterstitial", "displayEndFullVideoAd"})
            host->registerVoid(ad, "()V", [this, ad] { ads.push_back(ad); });
    }

    // Opens a room the way the stair does: through its scene, run as the
    // first scene; one frame runs.
    GamePlayScene* open(int room, int entry = 0) {
        setKey("stage_move_bool", entry);
        engine::Scene* scene = GamePlayScene::sceneWithGameModeTag(room);
        if (!scene) return nullptr;
        director().runWithScene(scene);
        harness->advanceFrames(1);
        return GamePlayScene::sharedScene();
    }

    // The room as the stair (or a passage) opens it, its intro over.
    GamePlayScene* enter(int room, int entry = 0) {
        GamePlayScene* p = open(room, entry);
        harness->advanceSeconds(5);
        return p;
    }

    // Puts the heroine on (x, y) as a finished drag leaves her.
    static void standAt(GamePlayScene* p, int x, int y) {
        BirdClass* hero = p->heroine();
        p->setGridCell(hero->gridX, hero->gridY, 0);
        hero->gridX = x;
        hero->gridY = y;
        hero->sprite->setPosition(BirdClass::cornerFor(play::kPlayerTag, x, y));
        p->setGridCell(x, y, 1);
    }

    // A returning player: every room's tutorial already seen.
    static void markTutorialsSeen() {
        for (const char* k : {"tuto_01", "tuto_02", "tuto_03", "tuto_04", "tuto_05"}) setKey(k, 1);
    }

    // Opens a room entered through a door, with its board open and its room
    // file empty, so a test places the pieces it needs.
    GamePlayScene* openReady(int room) {
        if (const play::RoomInfo* info = play::roomInfo(room))
            overrideAsset(info->stageFile, front_test::plistArray(""));
        GamePlayScene* p = open(room, 1);
        harness->advanceSeconds(1.1);
        return p;
    }

    // A piece of `kind` on cell (x, y), as the board building adds it.
    static BirdClass* addPiece(GamePlayScene* scene, int kind, int x, int y) {
        BirdClass* piece = BirdClass::create();
        piece->birdBlockIndividual(engine::Vec2(float(x), float(y)), kind);
        piece->gridX = x;
        piece->gridY = y;
        scene->addChild(piece, 23 - y, kind);
        scene->boardPieces.pushBack(piece);
        return piece;
    }

    // The centre of a piece's picture (where a finger lands on it).
    static engine::Vec2 centreOf(const BirdClass* piece) {
        const engine::Sprite* s = piece->sprite;
        return s->getPosition() + engine::Vec2(s->getContentSize().width / 2, s->getContentSize().height / 2);
    }

    // The design point of item slot k (1 to 6).
    static engine::Vec2 slot(int k) { return engine::Vec2(320 - 270 + 108.0f * float(k - 1), 228); }

    static std::vector<int> bar(const GamePlayScene* p) {
        std::vector<int> ids;
        for (ItemClass* i : p->heldItems) ids.push_back(i->itemId());
        return ids;
    }

    // Puts items in the bar as a room entry restores them (no pop-in wait).
    static void give(GamePlayScene* p, std::initializer_list<int> ids) {
        for (int id : ids) p->appendHeldItem(id);
        p->item_sort_noEffect();
    }

    std::vector<std::string> ads;
};

}  // namespace play_test
