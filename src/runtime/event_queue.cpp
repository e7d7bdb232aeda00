/*
 * Each event carries a rising sequence number, so a run can stop at the events posted before it
 * began.
 */
#include "runtime/event_queue.h"

#include <exception>

namespace qel {

void EventQueue::post(std::function<void()> event) { m_events.push_back({m_next++, std::move(event)}); }

bool EventQueue::run_one(uint64_t before) {
    if (m_events.empty() || m_events.front().sequence >= before) return false;
    // Taken off the queue before it runs, because the event may itself post or run others.
    auto event = std::move(m_events.front().run);
    m_events.pop_front();
    try {
        if (event) event();
    } catch (const std::exception& e) {
        if (on_failure) on_failure(e.what());
    } catch (...) {
        if (on_failure) on_failure("unknown failure");
    }
    return true;
}

void EventQueue::process_pending() {
    const uint64_t before = m_next;
    while (run_one(before)) {}
}

bool EventQueue::settle() {
    for (size_t ran = 0; ran < kSettleLimit; ++ran)
        if (!run_one(UINT64_MAX)) return true;
    // Still true when the last allowed event emptied the queue.
    return m_events.empty();
}

}  // namespace qel
