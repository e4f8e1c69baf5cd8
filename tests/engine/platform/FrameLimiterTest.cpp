#include "engine/platform/FrameLimiter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::FrameLimiter;

// Simulates a loop on a fake clock: each frame takes `work` seconds, then waits as told, and the
// wake-up comes `latency` late. Returns the average presented frame rate over `frames`.
double AverageFps(FrameLimiter& limiter, double work, double latency, int frames) {
    double now = 0.0;
    limiter.FramePresented(now);
    double start = now;
    for (int i = 0; i < frames; ++i) {
        now += work;
        double wait = limiter.WaitSeconds(now);
        if (wait > 0.0) now += wait + latency;
        limiter.FramePresented(now);
    }
    return frames / (now - start);
}

TEST(FrameLimiter, TargetsGiveTheirPeriods) {
    struct Case {
        int fps;
        double period;
    };
    for (Case c : {Case{30, 1.0 / 30}, Case{60, 1.0 / 60}, Case{90, 1.0 / 90}, Case{120, 1.0 / 120},
                   Case{0, 0.0}, Case{-5, 0.0}}) {
        FrameLimiter l(c.fps);
        EXPECT_DOUBLE_EQ(l.Period(), c.period) << c.fps;
        EXPECT_EQ(l.Target(), c.fps > 0 ? c.fps : 0);
    }
}

TEST(FrameLimiter, FastFramesAreHeldToTheTargetRate) {
    for (int fps : {30, 60, 90, 120}) {
        FrameLimiter l(fps);
        EXPECT_NEAR(AverageFps(l, 0.001, 0.0, 600), fps, fps * 1e-6) << fps;
    }
}

TEST(FrameLimiter, WakeUpLatencyIsMadeUpOnTheNextFrame) {
    // 0.3 ms late on every wake: a "sleep the remainder" limiter would run at 1 / (1/60 + 0.0003)
    // = 58.9 fps; the deadline grid keeps the average on 60.
    FrameLimiter l(60);
    EXPECT_NEAR(AverageFps(l, 0.002, 0.0003, 600), 60.0, 0.05);
}

TEST(FrameLimiter, SlowFramesAreNeverDelayed) {
    FrameLimiter l(60);
    double now = 0.0;
    l.FramePresented(now);
    now += 0.05;  // a frame three periods long
    EXPECT_DOUBLE_EQ(l.WaitSeconds(now), 0.0);
    l.FramePresented(now);
    // The schedule restarted from the slow frame: the next deadline is one period after it, not a
    // burst of catch-up frames.
    EXPECT_NEAR(l.NextDeadline(), now + 1.0 / 60.0, 1e-12);
    EXPECT_NEAR(l.WaitSeconds(now + 0.004), 1.0 / 60.0 - 0.004, 1e-12);
}

TEST(FrameLimiter, UnlimitedNeverWaitsAndANewTargetRestarts) {
    FrameLimiter l(0);
    l.FramePresented(1.0);
    EXPECT_DOUBLE_EQ(l.WaitSeconds(1.0), 0.0);
    l.SetTarget(30);
    EXPECT_DOUBLE_EQ(l.WaitSeconds(1.0), 0.0);  // nothing presented on the new schedule yet
    l.FramePresented(1.0);
    EXPECT_NEAR(l.WaitSeconds(1.0), 1.0 / 30.0, 1e-12);
}

}  // namespace
