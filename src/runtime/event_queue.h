// The runtime's user-interface event queue: data notifications are posted here and
// run one after the other, as the panel's single user-interface thread runs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "shared/ports.h"

namespace qel {

class EventQueue : public EventPump {
public:
    // At most this many events run in one settle(), so a feedback loop (an event that
    // keeps posting events) cannot hang the panel.
    static constexpr size_t kSettleLimit = 100000;

    void post(std::function<void()> event);
    // Runs the events that were pending when it was called; events they post wait for
    // the next call. May be called from inside an event (DoEvents in a handler).
    void process_pending();
    // Runs events until none are left or kSettleLimit ran; false when the limit
    // stopped it (the rest stays pending).
    bool settle();
    [[nodiscard]] bool empty() const { return m_events.empty(); }
    [[nodiscard]] size_t pending() const { return m_events.size(); }
    void DoEvents() override { process_pending(); }

    // An event that throws does not stop the queue; the failure's text goes here.
    std::function<void(const std::string&)> on_failure;

private:
    struct Pending {
        uint64_t sequence;
        std::function<void()> run;
    };
    // Runs the front event; false when there is none older than `before`.
    bool run_one(uint64_t before);

    std::deque<Pending> m_events;
    uint64_t m_next = 0;
};

}  // namespace qel
