// The window's timers as one schedule: each runs its action once its interval has passed
// on the pump's clock. The window wakes the pump when the next one is due; tests drive
// the clock themselves and call tick(), so no test waits for real time.
#pragma once

#include <array>
#include <functional>
#include <optional>

namespace qel {

enum class PumpTimer {
    Settle,     // pending user-interface events of the runtime; runs only while there are some
    Poll,       // the slow poll of the sheets, beside the store's own folder watch
    Clock,      // the header's clock and the freshness mark
    Simulator,  // the demo simulator's step
};

// Seconds between two runs of each timer.
struct PumpIntervals {
    double settle = 0.040;
    double poll = 10;
    double clock = 1;
    double simulator = 1;
};

class PanelPump {
public:
    // Seconds on a clock that never goes back; the steady clock by default.
    using Clock = std::function<double()>;

    explicit PanelPump(PumpIntervals intervals = {}, Clock clock = {});

    // The action a timer runs when it is due (one at a time: replaces the last).
    void on(PumpTimer timer, std::function<void()> action);
    // Due one interval from now; a timer that runs already keeps its time.
    void start(PumpTimer timer);
    void stop(PumpTimer timer);
    [[nodiscard]] bool is_active(PumpTimer timer) const;

    // Runs each timer that is due now, earliest first, once however many of its
    // intervals passed; it is then due an interval after its last due time (an interval
    // from now when it fell further behind).
    void tick();
    // Seconds until the next timer is due (0 when one is overdue), none when none runs.
    [[nodiscard]] std::optional<double> next_due() const;
    // Told the new next_due() whenever it may have changed (the window's timer follows it).
    void on_wake(std::function<void(std::optional<double>)> wake);

    [[nodiscard]] double now() const { return m_clock(); }

private:
    struct Slot {
        double interval = 0;
        std::optional<double> due;
        std::function<void()> action;
    };
    Slot& slot(PumpTimer t) { return m_slots[static_cast<size_t>(t)]; }
    [[nodiscard]] const Slot& slot(PumpTimer t) const { return m_slots[static_cast<size_t>(t)]; }
    void wake() const;

    Clock m_clock;
    std::array<Slot, 4> m_slots;
    std::function<void(std::optional<double>)> m_wake;
};

}  // namespace qel
