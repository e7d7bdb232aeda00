/*
 * Runs repeating timers against a clock, without waiting by itself. Each slot holds an interval,
 * an action and a due time, which is empty while the timer is stopped. Starting, stopping and
 * ticking report the time to the next due timer through the wake callback, and tick() then runs
 * what is due.
 */
#include "qt/panel_pump.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qel {

namespace {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PanelPump::PanelPump(PumpIntervals intervals, Clock clock) : m_clock(clock ? std::move(clock) : steady_seconds) {
    slot(PumpTimer::Settle).interval = intervals.settle;
    slot(PumpTimer::Poll).interval = intervals.poll;
    slot(PumpTimer::Clock).interval = intervals.clock;
    slot(PumpTimer::Simulator).interval = intervals.simulator;
}

void PanelPump::on(PumpTimer timer, std::function<void()> action) { slot(timer).action = std::move(action); }

void PanelPump::start(PumpTimer timer) {
    Slot& s = slot(timer);
    // Starting a running timer keeps its due time, so repeated starts can't put it off; stop it
    // first to begin a new interval.
    if (s.due) return;
    s.due = now() + s.interval;
    wake();
}

void PanelPump::stop(PumpTimer timer) {
    if (!slot(timer).due) return;
    slot(timer).due.reset();
    wake();
}

bool PanelPump::is_active(PumpTimer timer) const { return slot(timer).due.has_value(); }

void PanelPump::tick() {
    // Read once, so a timer that falls due while the actions run waits for the next tick.
    const double at = now();
    // Each due timer once: an action may start or stop timers, and a timer it starts
    // waits for its interval.
    std::array<bool, 4> ran{};
    for (;;) {
        Slot* next = nullptr;
        size_t index = 0;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot& s = m_slots[i];
            if (ran[i] || !s.due || *s.due > at) continue;
            // Earliest due goes first. The search begins anew after each action, since that action
            // may have stopped another timer.
            if (!next || *s.due < *next->due) {
                next = &s;
                index = i;
            }
        }
        if (!next) break;
        ran[index] = true;
        const double due = *next->due + next->interval;
        // Keeps the rhythm when slightly late and drops missed runs: with interval 1 and due 5, a
        // tick at 5.3 gives 6, one at 7.5 gives 8.5. Set before the action, so that the action can
        // stop its own timer.
        next->due = due > at ? due : at + next->interval;
        if (next->action) next->action();
    }
    wake();
}

std::optional<double> PanelPump::next_due() const {
    std::optional<double> first;
    for (const Slot& s : m_slots)
        if (s.due && (!first || *s.due < *first)) first = s.due;
    if (!first) return std::nullopt;
    // An overdue timer gives 0, not a negative wait.
    return std::max(0.0, *first - now());
}

void PanelPump::on_wake(std::function<void(std::optional<double>)> wake) {
    m_wake = std::move(wake);
    // Reports at once, so timers started before the callback was set are not missed.
    this->wake();
}

void PanelPump::wake() const {
    if (m_wake) m_wake(next_due());
}

}  // namespace qel
