/*
 * Follows one finger and turns its events into calls on the play scene. The finger's id is kept
 * from touch-down to release, and later events with another id are dropped. The scene's answer to
 * the touch-down decides whether the moves and the release reach it. The drag axis lives in the
 * scene: this layer reads it and picks a direction itself only while it is 0.
 */
#include "play/board/GamePlayLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "play/board/GamePlayScene.h"

using namespace engine;

GamePlayLayer* GamePlayLayer::create(GamePlayScene* owner) {
    return createWith(new GamePlayLayer(owner), &GamePlayLayer::init);
}

bool GamePlayLayer::init() {
    if (!Layer::init()) return false;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool GamePlayLayer::onTouchBegan(Touch* touch, Event*) {
    if (activeTouch != -1) return false;
    activeTouch = touch->getID();
    lastTouch = touch->getLocation();
    refused = !owner_ || !owner_->touchBlock(lastTouch);
    // A refused touch is claimed too: only then does its end arrive here, where release sets
    // activeTouch back to -1.
    return true;
}

void GamePlayLayer::onTouchMoved(Touch* touch, Event*) {
    if (touch->getID() != activeTouch || !owner_) return;
    const Vec2 p = touch->getLocation();
    lastTouch = p;
    if (refused) return;
    switch (owner_->dragAxis) {
        case 0:
            // The vertical distance is tested first, so a diagonal move of 20 points across and 15
            // up goes to moveBlock_Y.
            if (std::fabs(p.y - owner_->touchStartPos.y) > kDeadZone)
                owner_->moveBlock_Y(p);
            else if (std::fabs(p.x - owner_->touchStartPos.x) > kDeadZone)
                owner_->moveBlock_X(p);
            break;
        case 1: owner_->moveBlock_X(p); break;
        case 2: owner_->moveBlock_Y(p); break;
        default: break;
    }
}

void GamePlayLayer::onTouchEnded(Touch* touch, Event*) {
    if (touch->getID() != activeTouch) return;
    release(touch);
}

void GamePlayLayer::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getID() != activeTouch) return;
    // Not a tap: the drag ends as at a release, no object answers.
    if (owner_ && !refused) owner_->touchKind = 0;
    release(touch);
}

void GamePlayLayer::release(Touch* touch) {
    // Cleared before the early return, so a refused touch also frees the layer for the next
    // finger.
    activeTouch = -1;
    lastTouch = touch->getLocation();
    if (refused || !owner_ || owner_->touchEndState == 9) return;
    owner_->moveBlockCancel(lastTouch);
}
