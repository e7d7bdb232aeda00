// The runtime's user-interface event queue: data notifications are posted here and
// run one after the other, as the panel's single user-interface thread runs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "shared/ports.h"

namespace qel {

// A posted event: a callable run once. A small one (a notification's is a weak
// pointer and a number) is held in place, a larger one on the heap: the common events
// need no allocation of their own. An empty std::function makes an empty event.
class Event {
public:
    Event() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Event>>>
    Event(F&& f) {  // NOLINT(google-explicit-constructor): post() takes any callable
        using T = std::decay_t<F>;
        if constexpr (std::is_same_v<T, std::function<void()>>)
            if (!f) return;
        if constexpr (sizeof(T) <= kSize && alignof(T) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<T>) {
            new (m_store) T(std::forward<F>(f));
            m_ops = &kOps<T>;
        } else {
            new (m_store) Boxed<T>{std::make_unique<T>(std::forward<F>(f))};
            m_ops = &kOps<Boxed<T>>;
        }
    }
    Event(Event&& other) noexcept { take(other); }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            reset();
            take(other);
        }
        return *this;
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { reset(); }

    explicit operator bool() const { return m_ops != nullptr; }
    void operator()() { m_ops->run(m_store); }

private:
    static constexpr size_t kSize = 48;
    struct Ops {
        void (*run)(void*);
        void (*relocate)(void* from, void* to) noexcept;  // moves into to and ends from
        void (*destroy)(void*) noexcept;
    };
    template <class T>
    static constexpr Ops kOps{
        [](void* p) { (*static_cast<T*>(p))(); },
        [](void* from, void* to) noexcept {
            new (to) T(std::move(*static_cast<T*>(from)));
            static_cast<T*>(from)->~T();
        },
        [](void* p) noexcept { static_cast<T*>(p)->~T(); },
    };
    template <class T>
    struct Boxed {
        std::unique_ptr<T> f;
        void operator()() { (*f)(); }
    };
    void take(Event& other) noexcept {
        if (!other.m_ops) return;
        other.m_ops->relocate(other.m_store, m_store);
        m_ops = std::exchange(other.m_ops, nullptr);
    }
    void reset() noexcept {
        if (m_ops) std::exchange(m_ops, nullptr)->destroy(m_store);
    }

    alignas(std::max_align_t) unsigned char m_store[kSize];
    const Ops* m_ops = nullptr;
};

class EventQueue : public EventPump {
public:
    // At most this many events run in one settle(), so a feedback loop (an event that
    // keeps posting events) cannot hang the panel.
    static constexpr size_t kSettleLimit = 100000;

    void post(Event event);
    // Runs the events that were pending when it was called; events they post wait for
    // the next call. May be called from inside an event (DoEvents in a handler).
    void process_pending();
    // Runs events until none are left or kSettleLimit ran; false when the limit
    // stopped it (the rest stays pending).
    bool settle();
    [[nodiscard]] bool empty() const { return m_pending.empty(); }
    [[nodiscard]] size_t pending() const { return m_pending.size(); }
    void DoEvents() override { process_pending(); }

    // An event that throws does not stop the queue; the failure's text goes here.
    std::function<void(const std::string&)> on_failure;

private:
    struct Pending {
        uint64_t sequence = 0;
        Event run;
    };
    // Runs the front event; false when there is none older than `before`.
    bool run_one(uint64_t before);

    std::deque<Pending> m_pending;  // in posting order
    uint64_t m_next = 0;
};

}  // namespace qel
