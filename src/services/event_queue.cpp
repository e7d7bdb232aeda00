/*
 * Runs posted events in posting order; their rising sequence numbers let a pass stop before the
 * events it caused itself.
 */
#include "services/event_queue.h"

#include <exception>

namespace qel {

void EventQueue::post(Event event) { m_pending.push_back({m_next++, std::move(event)}); }

bool EventQueue::run_one(uint64_t before) {
    if (m_pending.empty() || m_pending.front().sequence >= before) return false;
    // Taken out first: the event may post others, or run the queue itself.
    Event event = std::move(m_pending.front().run);
    m_pending.pop_front();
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
    // With m_next at 7, events up to 6 run now and those posted meanwhile, from 7 on, wait.
    const uint64_t before = m_next;
    while (run_one(before)) {}
}

bool EventQueue::settle() {
    for (size_t ran = 0; ran < kSettleLimit; ++ran)
        if (!run_one(UINT64_MAX)) return true;
    // Reaching the limit just as the queue empties still counts as settled.
    return empty();
}

}  // namespace qel
