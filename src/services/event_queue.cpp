#include "services/event_queue.h"

#include <exception>

namespace qel {

void EventQueue::post(Event event) {
    if (m_count == m_ring.size()) {
        // Twice the slots, the pending events first in their order.
        std::vector<Pending> grown(m_ring.empty() ? 8 : m_ring.size() * 2);
        for (size_t i = 0; i < m_count; ++i) grown[i] = std::move(m_ring[(m_head + i) & (m_ring.size() - 1)]);
        m_ring = std::move(grown);
        m_head = 0;
    }
    Pending& slot = m_ring[(m_head + m_count) & (m_ring.size() - 1)];
    slot.sequence = m_next++;
    slot.run = std::move(event);
    ++m_count;
}

bool EventQueue::run_one(uint64_t before) {
    if (m_count == 0 || m_ring[m_head].sequence >= before) return false;
    // Taken out first: the event may post others, or run the queue itself.
    Event event = std::move(m_ring[m_head].run);
    m_head = (m_head + 1) & (m_ring.size() - 1);
    --m_count;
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
    return empty();
}

}  // namespace qel
