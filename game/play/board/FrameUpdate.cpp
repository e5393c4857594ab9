// The per-frame update: the two timers, the frame hook of the rooms that
// have one (room 8's lift, room 16's lamp hold, room 44's strips) and the
// hint window's next-page arrow.

#include "engine/core/Action.h"
#include "play/board/BirdClass.h"
#include "play/board/Dragging.h"
#include "play/board/GamePlayScene.h"
#include "play/board/RoomTable.h"

using namespace engine;

void GamePlayScene::update(float dt) {
    stageTimer += dt;
    hintTimer += dt;
    // The hook runs after both timers have advanced, so its thresholds are compared with times
    // that already include this frame.
    if (const play::RoomInfo* info = play::roomInfo(getGameModeTag()))
        if (info->frameHook) (this->*info->frameHook)();

    if (hintWindowOpen == 1) {
        // With no hint shown the timer is pinned at 0 every frame, so the second before the arrow
        // appears counts from the moment shownHint leaves 0.
        if (shownHint == 0) {
            hintTimer = 0;
            if (nextPageArrow) nextPageArrow->setOpacity(0);
        } else if (hintTimer > 1.0f) {
            if (nextPageArrow) nextPageArrow->setOpacity(255);
        }
    }
}

// The shake advances through stageState[4]. An even phase acts in one frame: it moves on to the
// odd number, which has no case here, and a delayed step brings the next even one 0.2 seconds
// later. Phase 4, for example, becomes 5, shifts the picture 5 points right and turns into 6,
// which centres it again. Phase 12 lands in default and ends the run.
void GamePlayScene::updateLiftShake() {
    int& phase = stageState[4];
    const int floor = stageState[2];
    auto stepTo = [this](int next) {
        Action* step = Sequence::create(DelayTime::create(0.2), CallFunc::create([this, next] { stageState[4] = next; }));
        step->setTag(play::kLiftShakeStepTag);
        runAction(step);
    };
    auto shakeTo = [this](float dx) {
        if (roomSprites[8]) roomSprites[8]->setPositionX(winSize.width / 2 + dx);
    };
    switch (phase) {
        case 1:
            // Phase 1 waits for its step: a second one is not started.
            if (floor >= 2 && floor <= 6 && !getActionByTag(play::kLiftShakeStepTag)) stepTo(2);
            break;
        case 2: phase = 3; stepTo(4); break;
        case 4: phase = 5; stepTo(6); shakeTo(5); break;
        case 6: phase = 7; stepTo(8); shakeTo(0); break;
        case 8: phase = 9; stepTo(10); shakeTo(-5); break;
        case 10: phase = 11; stepTo(12); shakeTo(0); break;
        default: break;
    }

    if (stageTimer <= 4.0f) return;
    static constexpr const char* kFloorSigns[] = {"g_s9_2_2.png", "g_s9_2_3.png", "g_s9_2_4.png", "g_s9_2_5.png",
                                                  "g_s9_2_8.png"};
    // Floors 1 to 5 index the table one lower, so floor 3 shows g_s9_2_4.png. Floor 6 has its own
    // picture, set only while stageState[5] is 0.
    if (floor >= 1 && floor <= 5) {
        stageState[9] = floor;
        if (roomSprites[9]) roomSprites[9]->setTexture(kFloorSigns[floor - 1]);
    } else if (floor == 6) {
        stageState[9] = 6;
        if (stageState[5] == 0) {
            stageState[5] = 1;
            if (roomSprites[9]) roomSprites[9]->setTexture("g_s9_2_6.png");
        }
    }
}

void GamePlayScene::updateLampHold() {
    if (stageState[6] != 1 || touchKind != play::kHoldTouchKind) return;
    BirdClass* hero = heroine();
    if (!hero || hero->gridX != 3 || hero->gridY != 3) return;
    // stageState[11] latches the first sound, which would otherwise play again on every frame past
    // 0.2 seconds.
    if (stageTimer > 0.2f && stageState[11] == 0) {
        stageState[11] = 1;
        playSound("card-put1.mp3");
    }
    if (stageTimer > 2.0f) {
        if (Sprite* dark = roomSprites[14]) {
            dark->setTexture(stageState[3] != 0 ? "sd16_zb.png" : "sd16_z.png");
            dark->setOpacity(255);
        }
        if (roomSprites[13]) roomSprites[13]->setOpacity(0);
        for (int y = 5; y <= 7; ++y) play::freeCell(*this, 4, y);
        // Clearing both values makes the guard at the top return from the next frame on, so the
        // completion runs once per hold.
        stageState[6] = 0;
        touchKind = 0;
        playSound("card-put1.mp3");
    }
}

void GamePlayScene::updateScrollingStrips() {
    Sprite* strips[3] = {roomSprites[11], roomSprites[12], roomSprites[13]};
    for (Sprite* s : strips)
        if (!s) return;
    for (Sprite* s : strips) s->setPositionX(s->getPositionX() - 0.5f);
    strips[1]->setPositionY(strips[0]->getPositionY());
    strips[2]->setPositionY(strips[0]->getPositionY());
    // At most one strip wraps a frame; it goes right behind the strip before
    // it in the row, measured by both strips' own widths.
    for (int i = 0; i < 3; ++i) {
        Sprite* s = strips[i];
        const float width = s->getContentSize().width;
        // With strips 100 points wide, one wraps when its position is left of -60. If the strip
        // before it stands at 140, it lands at 140 + 50 + 50 - 5 = 235, 5 points closer than edge
        // to edge.
        if (s->getPositionX() < -(width / 2) - 10) {
            // Adding 2 modulo 3 steps back one place in the ring, so strip 0 goes behind strip 2.
            Sprite* before = strips[(i + 2) % 3];
            s->setPositionX(before->getPositionX() + before->getContentSize().width / 2 + width / 2 - 5);
            break;
        }
    }
}
