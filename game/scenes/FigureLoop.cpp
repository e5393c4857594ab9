/*
 * Rebuilds the endless frame loop of a story figure: both entry points stop the action under a
 * tag, list their frame files and hand them to one helper, which starts the new loop under the
 * same tag.
 */
#include "scenes/FigureLoop.h"

#include "engine/core/Action.h"
#include "engine/core/Sprite.h"

namespace scenes {

namespace {
void runLoop(engine::Sprite* figure, engine::Animation anim, int tag) {
    engine::Animate* animate = engine::Animate::create(anim);
    if (!animate) return;
    engine::RepeatForever* loop = engine::RepeatForever::create(animate);
    if (!loop) return;
    loop->setTag(tag);
    figure->runAction(loop);
}
}  // namespace

void changeFigureLoop(engine::Sprite* figure, const std::string& family) {
    if (!figure) return;
    figure->stopActionByTag(kFigureLoopTag);
    engine::Animation anim;
    // Family k_d gives k_d1.png, k_d2.png, k_d3.png and so on; eight frames at 0.5 s make a 4 s
    // cycle.
    for (int n : {1, 2, 3, 2, 1, 2, 4, 2}) anim.frames.push_back(family + std::to_string(n) + ".png");
    anim.delayPerUnit = 0.5;
    runLoop(figure, std::move(anim), kFigureLoopTag);
}

void changeTwoFrameLoop(engine::Sprite* figure, const std::string& first, const std::string& second,
                        double frameSeconds, int tag) {
    if (!figure) return;
    figure->stopActionByTag(tag);
    engine::Animation anim;
    anim.frames = {first, second};
    anim.delayPerUnit = frameSeconds;
    runLoop(figure, std::move(anim), tag);
}

}  // namespace scenes
