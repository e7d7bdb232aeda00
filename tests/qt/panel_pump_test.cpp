// The window's timers as one schedule on a clock the test moves.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qt/panel_pump.h"

namespace qel {
namespace {

// Runs PanelPump on a hand-moved clock, so no test waits. The fixture gives each timer an action
// that appends its letter to ran; pass() moves the time and ticks once, and the tests compare the
// letters and the time to the next due timer.
struct Fixture {
    double now = 0;
    // Reads now through this, so now is declared first and a Fixture must stay where it was built.
    PanelPump pump{{0.040, 10, 1, 1}, [this] { return now; }};
    std::string ran;  // the timers' letters in the order they ran
    Fixture() {
        pump.on(PumpTimer::Settle, [this] { ran += 's'; });
        pump.on(PumpTimer::Poll, [this] { ran += 'p'; });
        pump.on(PumpTimer::Clock, [this] { ran += 'c'; });
        pump.on(PumpTimer::Simulator, [this] { ran += 'm'; });
    }
    void pass(double seconds) {
        now += seconds;
        pump.tick();
    }
};

TEST(PanelPump, TimersRunWhenDueOnItsClockEarliestFirstAndOncePerTick) {
    Fixture f;
    f.pump.start(PumpTimer::Poll);
    f.now = 0.5;
    f.pump.start(PumpTimer::Clock);  // due at 1.5
    f.pump.start(PumpTimer::Simulator);
    // 1.4, just short of the 1.5 at which both timers are due.
    f.pass(0.9);
    EXPECT_EQ(f.ran, "") << "nothing is due before its interval";
    f.pass(0.2);
    EXPECT_EQ(f.ran, "cm");
    f.ran.clear();
    f.pass(9.0);  // 10.6: the clock missed eight seconds, the poll fell due at 10
    EXPECT_EQ(f.ran, "cmp") << "earliest first, each once however many intervals passed";
    ASSERT_TRUE(f.pump.next_due().has_value());
    // next_due() counts from now: the clock is due at 11.6, and the missed seconds are not made
    // up.
    EXPECT_NEAR(*f.pump.next_due(), 1.0, 1e-9) << "fallen behind: due an interval after the tick that ran it";
}

TEST(PanelPump, StartKeepsARunningTimersTimeAndStopEndsIt) {
    Fixture f;
    f.pump.start(PumpTimer::Clock);
    f.now = 0.8;
    // A second start at 0.8 leaves the due time at 1.
    f.pump.start(PumpTimer::Clock);
    EXPECT_TRUE(f.pump.is_active(PumpTimer::Clock));
    f.pass(0.3);
    EXPECT_EQ(f.ran, "c") << "still due at 1, not at 1.8";
    f.pump.stop(PumpTimer::Clock);
    EXPECT_FALSE(f.pump.is_active(PumpTimer::Clock));
    f.pass(5);
    EXPECT_EQ(f.ran, "c");
}

TEST(PanelPump, ATimerStartedByAnActionWaitsItsIntervalAndTheWakeFollowsTheSchedule) {
    Fixture f;
    std::optional<double> woken;
    f.pump.on_wake([&](std::optional<double> seconds) { woken = seconds; });
    EXPECT_EQ(woken, std::nullopt) << "no timer runs";
    // Replaces the fixture's action: the clock's letter appears once per run, not twice.
    f.pump.on(PumpTimer::Clock, [&] {
        f.ran += 'c';
        f.pump.start(PumpTimer::Settle);
    });
    f.pump.on(PumpTimer::Settle, [&] {
        f.ran += 's';
        f.pump.stop(PumpTimer::Settle);  // as the window's settle timer does once the queue is empty
    });
    f.pump.start(PumpTimer::Clock);
    EXPECT_EQ(woken, 1.0);
    f.pass(1.0);
    EXPECT_EQ(f.ran, "c") << "the settle timer started in this tick is not due yet";
    ASSERT_TRUE(woken.has_value());
    EXPECT_NEAR(*woken, 0.040, 1e-9);
    f.pass(0.040);
    EXPECT_EQ(f.ran, "cs");
    ASSERT_TRUE(woken.has_value());
    // The clock ran on time at 1.0 and is due at 2.0; now is 1.04.
    EXPECT_NEAR(*woken, 0.960, 1e-9) << "the clock's next second";
}

}  // namespace
}  // namespace qel
