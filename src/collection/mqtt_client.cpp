/*
 * Runs one libmosquitto client on a private thread and turns its callbacks into queued events.
 * run() connects, loops and retries there; the on_... handlers update the shared state, and what
 * the owner must hear goes through post(), which also raises an eventfd. The owner watches that
 * descriptor and calls dispatch(), which takes the queue and runs the owner's callbacks on the
 * calling thread. Publishing and subscribing go straight to libmosquitto from the caller's thread.
 * One mutex guards the queue, the subscription list and the flags that waits look at, and
 * `changed` wakes those waits. finish() and the destructor both stop the thread through end().
 */
#include "collection/mqtt_client.h"

#include "collection/mosquitto_library.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace qel {

namespace {

// The client's first use of this is in its constructor, so a library that cannot be loaded shows
// there as an exception, before the thread exists.
const MosquittoLibrary& lib() { return mosquitto_library(); }

constexpr std::chrono::seconds kFirstRetry{1};
constexpr std::chrono::seconds kLongestRetry{30};
// The longest the thread's loop sleeps: publications from other threads and a stop wake it
// at once; a stop while the broker has not answered a connect yet waits this long.
constexpr int kLoopMs = 1000;

// The error number counts only for MOSQ_ERR_ERRNO. It is passed in because errno may have changed
// by the time the text is made.
std::string failure(int rc, int error_number) {
    switch (rc) {
        case MOSQ_ERR_ERRNO: return std::strerror(error_number);
        case MOSQ_ERR_EAI: return "host not found";
        case MOSQ_ERR_TLS:
            return "TLS failed (the broker's certificate does not check out against the CA file, or the broker does "
                   "not speak TLS)";
        case MOSQ_ERR_CONN_LOST: return "closed by the broker";
        default: return lib().mosquitto_strerror(rc);
    }
}

}  // namespace

// libmosquitto keeps a pointer to this object and hands it to the callbacks, so it lives on the
// heap at a fixed address.
struct MqttClient::Impl {
    // `arrived` fills message, `state` fills connected and reason, `refused` fills reason only.
    struct Event {
        enum Kind { arrived, state, refused } kind = state;
        std::optional<MqttMessage> message;
        bool connected = false;
        std::string reason;
    };

    MqttSettings settings;
    Callbacks callbacks;
    // Set under the mutex in on_connect(), so that subscribe() sees it in step with the
    // subscription list; elsewhere it is read without the lock.
    std::atomic<bool> connected{false};
    mosquitto* mosq = nullptr;
    int wakeup = -1;  // eventfd: events wait

    std::mutex mutex;
    std::condition_variable changed;  // stopping, a publication acknowledged, the connection lost
    std::deque<Event> events;
    std::vector<std::string> subscriptions;
    std::string refusal;  // the broker's reason when it refused the connection
    std::chrono::seconds retry = kFirstRetry;
    std::set<int> answered;      // subscriptions the broker acknowledged
    bool subscribed = false;     // the subscriptions were sent on this connection
    // A count, not a flag: a wait compares it with the value it started from, so earlier failures
    // do not end it.
    unsigned long failures = 0;  // attempts that failed and connections that broke
    std::atomic<bool> stopping{false};
    // Totals over the client's whole life; a new connection does not reset them.
    std::atomic<unsigned long long> handed{0}, acked{0};
    std::thread thread;

    Impl(MqttSettings s, Callbacks c) : settings(std::move(s)), callbacks(std::move(c)) {}

    void post(Event event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        // Written after the event is queued, so a woken owner finds it. The write fails only with
        // the counter full, and then the descriptor is readable anyway.
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeup, &one, sizeof one);
    }

    void on_connect(int reason) {
        if (reason != 0) {
            std::lock_guard lock(mutex);
            // Only the text is kept here. The loop ends soon after with a less telling error, and
            // run() puts this reason in its place.
            refusal = lib().mosquitto_reason_string(reason);
            return;
        }
        std::vector<std::string> patterns;
        {
            // Connected as the patterns are taken: a subscription made later is sent by subscribe().
            std::lock_guard lock(mutex);
            retry = kFirstRetry;
            refusal.clear();
            patterns = subscriptions;
            connected = true;
        }
        // Sent from the copy with the mutex free, so other threads are not held up by the network
        // calls.
        for (const auto& pattern : patterns)
            lib().mosquitto_subscribe_v5(mosq, nullptr, pattern.c_str(), 1, 0, nullptr);
        {
            std::lock_guard lock(mutex);
            // Set only once all patterns are sent: wait_for_retained() relies on its repeated
            // subscription following them to the broker.
            subscribed = true;
            changed.notify_all();
        }
        post({Event::state, std::nullopt, true, {}});
    }

    // Records every id, asked for or not: the answer may come before wait_for_retained() has the
    // mutex back to look for it.
    void on_subscribed(int mid) {
        std::lock_guard lock(mutex);
        answered.insert(mid);
        changed.notify_all();
    }

    void on_message(const mosquitto_message& m, const mosquitto_property* properties) {
        MqttMessage message;
        // Everything is copied, because libmosquitto frees the message when the callback returns.
        message.topic = m.topic;
        if (m.payloadlen > 0) message.payload.assign(static_cast<const char*>(m.payload), m.payloadlen);
        message.retained = m.retain;
        char* type = nullptr;
        // The library allocates the string and the caller must free it.
        if (lib().mosquitto_property_read_string(properties, MQTT_PROP_CONTENT_TYPE, &type, false)) {
            message.content_type = type;
            std::free(type);
        }
        post({Event::arrived, std::move(message), false, {}});
    }

    void on_published(int reason) {
        // In MQTT 5, reason codes from 128 up are failures: 16 (no matching subscribers) passes,
        // 135 (not authorized) is reported.
        if (reason >= 128) post({Event::refused, std::nullopt, false, lib().mosquitto_reason_string(reason)});
        // A refused publication counts as acknowledged too, otherwise finish() would wait for it
        // in vain. Its event is queued first, so whoever sees the count can dispatch the reason.
        ++acked;
        // The lock closes a gap: a waiter that tested its condition before the count rose is
        // asleep, and so reachable, by the time of the notify.
        std::lock_guard lock(mutex);
        changed.notify_all();
    }

    // Waits before the next attempt; false when asked to stop meanwhile.
    bool wait_to_retry() {
        std::unique_lock lock(mutex);
        const auto wait = retry;
        // 16 s doubled is 32 s, cut to 30: the waits run 1, 2, 4, 8, 16, 30, 30 s.
        retry = std::min(retry * 2, kLongestRetry);
        // wait_for gives the condition's last value, so other notifications on `changed` do not
        // shorten the wait; only a stop does.
        return !changed.wait_for(lock, wait, [&] { return stopping.load(); });
    }

    void run() {
        const auto& broker = settings.broker;
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                // A refusal from an earlier attempt must not be given as the reason for this one.
                refusal.clear();
            }
            // Without blocking: a host that does not answer would hold the thread, and so a
            // stop, until the system gives up on the connect; the loop waits for it instead.
            int rc = lib().mosquitto_connect_bind_async(mosq, broker.host.c_str(), broker.port,
                                                        settings.keep_alive_seconds, nullptr);
            // Taken at once, before another call can overwrite errno.
            int error_number = errno;
            const bool reached = rc == MOSQ_ERR_SUCCESS;
            while (rc == MOSQ_ERR_SUCCESS && !stopping) {
                // The library's callbacks run inside this call, on this thread. Any result but
                // success means the connection attempt or the connection is over.
                rc = lib().mosquitto_loop(mosq, kLoopMs, 1);
                error_number = errno;
            }
            // Leaves before `connected` is cleared, so that the code after the loop still knows to
            // send a DISCONNECT.
            if (stopping) break;
            // The old value tells a broken session from a failed attempt: "connection lost: closed
            // by the broker" against plain "closed by the broker".
            const bool had_session = connected.exchange(false);
            std::string reason = failure(rc, error_number);
            {
                std::lock_guard lock(mutex);
                subscribed = false;
                if (reached && !refusal.empty()) reason = "refused: " + refusal;
            }
            post({Event::state, std::nullopt, false, had_session ? "connection lost: " + reason : reason});
            {
                // After the post: a wait that ends here finds the reason to dispatch.
                std::lock_guard lock(mutex);
                ++failures;
                changed.notify_all();
            }
            if (!wait_to_retry()) break;
        }
        if (connected.exchange(false)) {
            // A DISCONNECT, so the broker drops the will; bounded, the broker may be gone.
            lib().mosquitto_disconnect_v5(mosq, 0, nullptr);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            // Keeps the loop going so the DISCONNECT gets out. The time is checked between rounds
            // and a round may sleep 1 s, so this can take nearly 2 s.
            while (lib().mosquitto_loop(mosq, kLoopMs, 1) == MOSQ_ERR_SUCCESS &&
                   std::chrono::steady_clock::now() < until) {}
        }
    }

    // May run twice, from finish() and again from the destructor: by then `connected` is false and
    // the thread is joined, so nothing is left to do.
    void end() {
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so wait_to_retry() cannot miss it between testing the flag and
            // falling asleep.
            stopping = true;
            changed.notify_all();
        }
        // Its DISCONNECT wakes the loop (the broker drops the will).
        if (connected) lib().mosquitto_disconnect_v5(mosq, 0, nullptr);
        if (thread.joinable()) thread.join();
    }

    ~Impl() {
        // The thread must be gone first, as it uses both the handle and the eventfd. A constructor
        // that failed halfway also ends here, hence the checks.
        end();
        if (mosq) lib().mosquitto_destroy(mosq);
        if (wakeup >= 0) ::close(wakeup);
    }
};

MqttClient::MqttClient(MqttSettings settings, Callbacks callbacks)
    : m(std::make_unique<Impl>(std::move(settings), std::move(callbacks))) {
    // The parameter has been moved from; the settings now live in Impl.
    auto& s = m->settings;
    if (s.keep_alive_seconds < 5)
        throw PlantLinkError("keep-alive of " + std::to_string(s.keep_alive_seconds) + " s: at least 5 s");
    if (s.broker.tls) {
        if (s.ca_file.empty()) throw PlantLinkError("broker '" + broker_url(s.broker) + "': TLS needs a CA file");
        if (!std::ifstream(s.ca_file)) throw PlantLinkError("CA file '" + s.ca_file.string() + "': cannot be read");
    }
    // Nonblocking, so dispatch() returns at once when no event waits.
    m->wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m->wakeup < 0) throw PlantLinkError(std::string("MQTT client: ") + std::strerror(errno));
    // No client id, so the library makes one up, and a clean session: the broker remembers no
    // subscriptions, which is why on_connect() sends them each time.
    m->mosq = lib().mosquitto_new(nullptr, true, m.get());
    if (!m->mosq) throw PlantLinkError(std::string("MQTT client: ") + std::strerror(errno));
    // The properties, reason codes and subscription options used here exist only in version 5, and
    // it must be chosen before connecting.
    lib().mosquitto_int_option(m->mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Needed because the loop runs on a thread the library did not start, while other threads call
    // into the same handle.
    lib().mosquitto_threaded_set(m->mosq, true);
    if (s.broker.tls) {
        lib().mosquitto_tls_set(m->mosq, s.ca_file.c_str(), nullptr, nullptr, nullptr, nullptr);
        lib().mosquitto_tls_opts_set(m->mosq, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr);
    }
    if (s.credentials) {
        lib().mosquitto_username_pw_set(m->mosq, s.credentials->user.c_str(), s.credentials->password.c_str());
        s.credentials.reset();  // libmosquitto holds its own copy
    }
    if (s.will)
        lib().mosquitto_will_set_v5(m->mosq, s.will->topic.c_str(), static_cast<int>(s.will->payload.size()),
                                    s.will->payload.data(), 1, true, nullptr);
    lib().mosquitto_connect_v5_callback_set(m->mosq,
                                            [](mosquitto*, void* self, int reason, int, const mosquitto_property*) {
                                                static_cast<Impl*>(self)->on_connect(reason);
                                            });
    lib().mosquitto_message_v5_callback_set(
        m->mosq, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property* properties) {
            static_cast<Impl*>(self)->on_message(*message, properties);
        });
    lib().mosquitto_subscribe_v5_callback_set(
        m->mosq, [](mosquitto*, void* self, int mid, int, const int*, const mosquitto_property*) {
            static_cast<Impl*>(self)->on_subscribed(mid);
        });
    lib().mosquitto_publish_v5_callback_set(m->mosq,
                                            [](mosquitto*, void* self, int, int reason, const mosquitto_property*) {
                                                static_cast<Impl*>(self)->on_published(reason);
                                            });
    // Last, since the thread uses the handle at once and all options and callbacks must be in
    // place.
    m->thread = std::thread([this] { m->run(); });
}

// Defined here, where Impl is complete; the header only declares it.
MqttClient::~MqttClient() = default;

bool MqttClient::publish(const std::string& topic, std::string_view payload, const MqttPublication& how) {
    // The size limit also keeps the later cast to int from overflowing.
    if (!m->connected || payload.size() > MQTT_MAX_PAYLOAD) return false;
    mosquitto_property* properties = nullptr;
    if (how.sheet) lib().mosquitto_property_add_string(&properties, MQTT_PROP_CONTENT_TYPE, kSheetContentType.data());
    if (how.expiry_seconds)
        lib().mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, *how.expiry_seconds);
    // Counted first: the acknowledgement may come before the call returns.
    ++m->handed;
    const int rc = lib().mosquitto_publish_v5(m->mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                              payload.data(), 1, how.retained, properties);
    // The library does not take over the property list, so it is freed whether or not the call
    // worked.
    lib().mosquitto_property_free_all(&properties);
    if (rc != MOSQ_ERR_SUCCESS) --m->handed;
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::subscribe(const std::string& pattern) {
    bool now = false;
    {
        // List and flag are handled under one lock: either on_connect() copies the new pattern or
        // this call sees `connected` and sends it, never neither.
        std::lock_guard lock(m->mutex);
        m->subscriptions.push_back(pattern);
        now = m->connected;
    }
    if (now) lib().mosquitto_subscribe_v5(m->mosq, nullptr, pattern.c_str(), 1, 0, nullptr);
}

void MqttClient::unsubscribe(const std::string& pattern) {
    {
        std::lock_guard lock(m->mutex);
        // Drops every equal entry, and does so first, so a reconnect does not bring the
        // subscription back.
        std::erase(m->subscriptions, pattern);
    }
    if (m->connected) lib().mosquitto_unsubscribe_v5(m->mosq, nullptr, pattern.c_str(), nullptr);
}

bool MqttClient::wait_for_retained(std::chrono::milliseconds wait) {
    // One deadline for both waits: of 5 s, a connection that takes 2 s leaves 3 s for the answer.
    const auto until = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(m->mutex);
    // An attempt that fails meanwhile ends the wait: nothing comes before the next one.
    const unsigned long failures = m->failures;
    m->changed.wait_until(lock, until, [&] { return m->subscribed || m->stopping || m->failures != failures; });
    if (!m->subscribed) return false;
    if (m->subscriptions.empty()) return true;
    // The last pattern, copied because the list may change while the mutex is free.
    const std::string pattern = m->subscriptions.back();
    int mid = 0;
    // The network thread needs the mutex to record the answer.
    lock.unlock();
    const int rc =
        lib().mosquitto_subscribe_v5(m->mosq, &mid, pattern.c_str(), 1, MQTT_SUB_OPT_SEND_RETAIN_NEVER, nullptr);
    lock.lock();
    if (rc != MOSQ_ERR_SUCCESS) return false;
    // A stop also ends the wait, so the answer is looked for once more.
    const bool came = m->changed.wait_until(lock, until, [&] {
        return m->answered.count(mid) > 0 || m->stopping.load();
    }) && m->answered.count(mid) > 0;
    m->answered.clear();
    return came;
}

bool MqttClient::connected() const { return m->connected; }

// True when nothing was ever handed over (0 >= 0).
bool MqttClient::acknowledged() const { return m->acked.load() >= m->handed.load(); }

bool MqttClient::finish(std::chrono::milliseconds wait) {
    bool all = false;
    {
        std::unique_lock lock(m->mutex);
        // A lost connection ends the wait early; with 5 handed over and 3 acknowledged the result
        // is then false.
        all = m->changed.wait_for(lock, wait, [&] { return acknowledged() || !m->connected; }) && acknowledged();
    }
    // Called with the mutex released, because end() locks it and the joined thread may need it.
    m->end();
    return all;
}

int MqttClient::descriptor() const { return m->wakeup; }

void MqttClient::dispatch() {
    uint64_t count = 0;
    // Reset before the queue is taken: an event posted in between raises the descriptor again, at
    // worst for an empty round. The other way round its wakeup would be lost.
    [[maybe_unused]] auto n = ::read(m->wakeup, &count, sizeof count);
    std::deque<Impl::Event> events;
    {
        std::lock_guard lock(m->mutex);
        // Swapped out so that callbacks run without the mutex and may themselves call subscribe()
        // or unsubscribe(), which lock it.
        events.swap(m->events);
    }
    for (auto& event : events) {
        switch (event.kind) {
            case Impl::Event::arrived:
                if (m->callbacks.message) m->callbacks.message(*event.message);
                break;
            case Impl::Event::state:
                if (m->callbacks.state) m->callbacks.state(event.connected, event.reason);
                break;
            case Impl::Event::refused:
                if (m->callbacks.refused) m->callbacks.refused(event.reason);
                break;
        }
    }
}

}  // namespace qel
