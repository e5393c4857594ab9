#pragma once
// Paces the window's frames to a fixed tick without spinning: the pacer only
// says until when to sleep; the caller sleeps once.
//
// Timer: frame n starts at its own deadline, start + n ticks, so the rate
// holds on average whatever the grain of each sleep; a frame that comes more
// than five ticks late starts the count afresh instead of rushing the frames
// it missed.
//
// Vsync: the present already waited for the display, so the next frame starts
// at once. A present that did not wait (the frame took less than a tick less
// a sixteenth) is padded to that length; when eight frames in a row needed
// it, vsync does not hold the tick here and the pacer goes over to the timer
// for good (vsync() turns false, and the caller turns vsync off).

#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration tick = std::chrono::nanoseconds(1000000000 / 60)) : tick_(tick) {}

    // Starts the count at `now`, paced by vsync or by the timer.
    void start(Clock::time_point now, bool vsync);
    // The frame was presented at `now`: the time to sleep until before the
    // next frame starts (`now` itself when it may start at once).
    Clock::time_point frameDone(Clock::time_point now);
    // The frame presented nothing (it equals the last one): it did not wait
    // for the display, and that says nothing about vsync. It lasts its tick.
    Clock::time_point frameSkipped(Clock::time_point now);

    bool vsync() const { return vsync_; }
    Clock::duration tick() const { return tick_; }

    static constexpr int kLateTicks = 5;
    static constexpr int kEarlyFramesBeforeTimer = 8;

private:
    Clock::duration tick_;
    bool vsync_ = false;
    Clock::time_point deadline_{};     // timer: when the coming frame is due
    Clock::time_point frameStart_{};   // vsync: when the frame just presented began
    int early_ = 0;                    // vsync: presents in a row that did not wait
};

}  // namespace engine
