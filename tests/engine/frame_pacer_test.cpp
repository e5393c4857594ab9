// The window's frame pacing on a made-up clock: frames start on their 60 Hz
// deadlines by one sleep each, late frames do not rush, and vsync that does
// not wait gives way to the timer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/backend/sdl/FramePacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr Clock::duration kTick = std::chrono::nanoseconds(1000000000 / 60);

// Runs frames on a made-up clock: each frame works `work`, then (vsync) the
// present waits for the next vblank, then the program sleeps until the
// pacer's answer and wakes `oversleep` late. Returns each frame's start.
struct PacedRun {
    Clock::duration work = milliseconds(3);
    Clock::duration oversleep = microseconds(0);
    bool vsync = false;
    bool vsyncWaits = false;            // the present really waits for the display
    Clock::duration vblank = kTick;     // the display's period
    std::vector<Clock::duration> stalls;  // extra work on frame i (when non-zero)
    int presentEvery = 1;  // frames in between present nothing (they equal the last)

    int sleeps = 0;
    std::vector<Clock::duration> starts;

    void go(FramePacer& pacer, int frames) {
        Clock::time_point t{};
        const Clock::time_point origin = t;
        pacer.start(t, vsync);
        for (int i = 0; i < frames; ++i) {
            starts.push_back(t - origin);
            t += work;
            if (std::size_t(i) < stalls.size()) t += stalls[std::size_t(i)];
            const bool presents = i % presentEvery == 0;
            if (presents && vsync && vsyncWaits && pacer.vsync()) {
                const auto since = (t - origin) % vblank;
                if (since != Clock::duration::zero()) t += vblank - since;
            }
            const Clock::time_point wake = presents ? pacer.frameDone(t) : pacer.frameSkipped(t);
            ASSERT_GE(wake, t) << "frame " << i;
            if (wake > t) {
                ++sleeps;
                t = wake + oversleep;
            }
        }
    }
};

TEST(FramePacer, TimerStartsEveryFrameOnItsDeadlineWithOneSleep) {
    struct Case {
        const char* name;
        Clock::duration work, oversleep;
    } cases[] = {
        {"light frames", milliseconds(1), microseconds(0)},
        {"heavy frames", milliseconds(15), microseconds(0)},
        {"a coarse sleep, a millisecond late", milliseconds(3), microseconds(1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer(kTick);
        PacedRun run;
        run.work = c.work;
        run.oversleep = c.oversleep;
        run.go(pacer, 600);
        ASSERT_EQ(run.starts.size(), 600u);
        EXPECT_EQ(run.sleeps, 600);  // every frame is followed by one sleep
        for (std::size_t i = 0; i < run.starts.size(); ++i) {
            // Never early, and a late wake-up does not add up over the frames.
            const Clock::duration due = kTick * int(i);
            ASSERT_GE(run.starts[i], due) << "frame " << i;
            ASSERT_LE(run.starts[i], due + c.oversleep) << "frame " << i;
        }
    }
}

TEST(FramePacer, FramesBehindCatchUpWithoutARushAfterAStall) {
    struct Case {
        const char* name;
        Clock::duration stall;
        int atOnce;  // frames after the stall that start without a sleep
    } cases[] = {
        // Up to five ticks late the count holds: the frames it missed come
        // back to back until the deadlines are met again.
        {"two ticks late", kTick * 2, 2},
        // Further behind, the count starts afresh from the frame after it.
        {"a second late", milliseconds(1000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer(kTick);
        PacedRun run;
        run.stalls.assign(11, Clock::duration::zero());
        run.stalls[10] = c.stall;
        run.go(pacer, 40);
        EXPECT_EQ(run.sleeps, 40 - c.atOnce);
        // Then one tick apart again.
        for (std::size_t i = 11 + std::size_t(c.atOnce) + 1; i < run.starts.size(); ++i)
            ASSERT_EQ(run.starts[i] - run.starts[i - 1], kTick) << "frame " << i;
    }
}

TEST(FramePacer, VsyncThatWaitsPacesAloneAndVsyncThatDoesNotGivesWayToTheTimer) {
    {
        SCOPED_TRACE("vsync waits for a 60 Hz display");
        FramePacer pacer(kTick);
        PacedRun run;
        run.vsync = run.vsyncWaits = true;
        run.go(pacer, 600);
        EXPECT_TRUE(pacer.vsync());
        EXPECT_EQ(run.sleeps, 0);
        for (std::size_t i = 1; i < run.starts.size(); ++i)
            ASSERT_EQ(run.starts[i] - run.starts[i - 1], kTick) << "frame " << i;
    }
    {
        SCOPED_TRACE("vsync asked for, the present comes back at once");
        FramePacer pacer(kTick);
        PacedRun run;
        run.vsync = true;
        run.go(pacer, 600);
        EXPECT_FALSE(pacer.vsync());
        // The frames before the timer takes over are no shorter than a tick
        // less a sixteenth; from then on they hold the tick.
        for (std::size_t i = 1; i < run.starts.size(); ++i) {
            const Clock::duration gap = run.starts[i] - run.starts[i - 1];
            ASSERT_GE(gap, kTick - kTick / 16) << "frame " << i;
            if (i > std::size_t(FramePacer::kEarlyFramesBeforeTimer)) {
                ASSERT_EQ(gap, kTick) << "frame " << i;
            }
        }
    }
    for (int every : {2, 5, 1000}) {
        SCOPED_TRACE("vsync, and frames that present nothing but one in " + std::to_string(every));
        FramePacer pacer(kTick);
        PacedRun run;
        run.vsync = run.vsyncWaits = true;
        run.presentEvery = every;
        run.go(pacer, 600);
        EXPECT_TRUE(pacer.vsync()) << "a frame that presents nothing says nothing about vsync";
        for (std::size_t i = 1; i < run.starts.size(); ++i)
            ASSERT_EQ(run.starts[i] - run.starts[i - 1], kTick) << "frame " << i;
    }
    {
        SCOPED_TRACE("the timer, and frames that present nothing");
        FramePacer pacer(kTick);
        PacedRun run;
        run.presentEvery = 3;
        run.go(pacer, 120);
        for (std::size_t i = 0; i < run.starts.size(); ++i) ASSERT_EQ(run.starts[i], kTick * int(i)) << "frame " << i;
    }
    {
        SCOPED_TRACE("a missed vblank now and then is not a vsync that fails");
        FramePacer pacer(kTick);
        PacedRun run;
        run.vsync = run.vsyncWaits = true;
        run.stalls.assign(300, Clock::duration::zero());
        for (std::size_t i = 5; i < run.stalls.size(); i += 7) run.stalls[i] = milliseconds(15);
        run.go(pacer, 300);
        EXPECT_TRUE(pacer.vsync());
        EXPECT_EQ(run.sleeps, 0);
    }
}

}  // namespace
