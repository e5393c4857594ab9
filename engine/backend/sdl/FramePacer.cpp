/*
 * Computes wake-up times purely from the times passed in; it neither reads the clock nor sleeps.
 * start() must come first, then one frameDone or frameSkipped per frame.
 */
#include "engine/backend/sdl/FramePacer.h"

#include "engine/services/Log.h"

namespace engine {

void FramePacer::start(Clock::time_point now, bool vsync) {
    vsync_ = vsync;
    early_ = 0;
    frameStart_ = now;
    deadline_ = now + tick_;
}

FramePacer::Clock::time_point FramePacer::frameDone(Clock::time_point now) {
    if (vsync_) {
        // With a 16 ms tick, a present less than 15 ms after the frame began counts as early.
        const Clock::time_point shortest = frameStart_ + tick_ - tick_ / 16;
        if (now >= shortest) {
            early_ = 0;
            frameStart_ = now;
            return now;
        }
        if (++early_ < kEarlyFramesBeforeTimer) {
            frameStart_ = shortest;
            return shortest;
        }
        ENGINE_LOGI("platform", "the display's vsync does not hold the frame rate: frames are paced by a timer");
        vsync_ = false;
        // Falls through to the timer code, so this frame is already paced by its deadline.
        deadline_ = frameStart_ + tick_;
    }
    if (now > deadline_ + tick_ * kLateTicks) {
        // Far behind (the machine was busy, a breakpoint): start afresh.
        deadline_ = now + tick_;
        return now;
    }
    const Clock::time_point due = deadline_;
    // Steps from the old deadline, not from `now`, so a frame 3 ms late does not delay those after
    // it.
    deadline_ += tick_;
    return now < due ? due : now;
}

FramePacer::Clock::time_point FramePacer::frameSkipped(Clock::time_point now) {
    if (!vsync_) return frameDone(now);
    // Lasts a full tick and leaves early_ untouched.
    const Clock::time_point due = frameStart_ + tick_;
    if (now > due + tick_ * kLateTicks) {
        frameStart_ = now;
        return now;
    }
    frameStart_ = now < due ? due : now;
    return frameStart_;
}

}  // namespace engine
