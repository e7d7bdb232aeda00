// A small MQTT 5 client over libmosquitto for the plant link. It keeps one connection to
// one broker on a thread of its own, connecting again after a break with a growing wait
// (1 s, doubled up to 30 s, back to 1 s once connected), and hands what arrives to its
// owner's thread: descriptor() becomes readable, dispatch() runs the callbacks there.
//
// TLS always checks the broker's certificate against the CA file and its name against the
// host; there is no way to skip that. The password is handed to libmosquitto only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "collection/plant_link.h"

namespace qel {

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
    std::string content_type;  // "" when the message has none
};

struct MqttSettings {
    BrokerAddress broker;
    std::filesystem::path ca_file;  // required for TLS
    std::optional<Credentials> credentials;
    int keep_alive_seconds = 10;
    // Published retained with QoS 1 by the broker when the connection breaks without a
    // DISCONNECT (a killed program, a lost network).
    std::optional<MqttMessage> will;
};

struct MqttPublication {
    bool retained = true;
    bool sheet = false;  // gives the sheets' content type
    std::optional<uint32_t> expiry_seconds;
};

class MqttClient {
public:
    struct Callbacks {
        std::function<void(const MqttMessage&)> message;
        // Connected (true), or an attempt failed or the connection broke (false) with the
        // broker's or the system's reason ("connection refused", "not authorized").
        std::function<void(bool connected, const std::string& reason)> state;
        // The broker refused a publication ("Not authorized": its ACL).
        std::function<void(const std::string& reason)> refused;
    };

    // Starts connecting at once. Fails with PlantLinkError for settings that cannot work:
    // TLS without a readable CA file, a keep-alive under 5 s.
    MqttClient(MqttSettings settings, Callbacks callbacks);
    // Ends the connection with a DISCONNECT (the broker drops the will) and the thread.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Publishes with QoS 1. False while not connected (nothing is queued then: the owner
    // sends the current state again after the next connect) and for a topic or payload
    // libmosquitto refuses.
    bool publish(const std::string& topic, std::string_view payload, const MqttPublication& how = {});
    // Subscribes with QoS 1, now when connected and again after every connect.
    void subscribe(const std::string& pattern);
    // Ends a subscription made by subscribe().
    void unsubscribe(const std::string& pattern);
    // Waits (at most `wait`, or until an attempt to connect fails) for a connection and
    // then until the broker has sent every retained message of the subscriptions (it
    // answers a repeated subscription, which sends nothing retained, only after them);
    // their callbacks wait for dispatch(). True when all came.
    bool wait_for_retained(std::chrono::milliseconds wait);
    [[nodiscard]] bool connected() const;
    // Whether the broker acknowledged every publication handed over so far.
    [[nodiscard]] bool acknowledged() const;
    // Waits (at most `wait`) until every publication is acknowledged, then disconnects
    // cleanly; the client stays disconnected. True when all were acknowledged.
    bool finish(std::chrono::milliseconds wait);

    // Readable while callbacks wait to run; dispatch() runs them on the calling thread.
    [[nodiscard]] int descriptor() const;
    void dispatch();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace qel
