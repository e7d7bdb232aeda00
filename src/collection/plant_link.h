// The plant link: the data collection's sheets carried over an MQTT broker, one machine's
// sheets under one topic of the plant. What both ends share: the broker's address, the
// topics, which sheet topics may travel, the credentials file and the payload limit.
//
//   <Prefix>/<Machine>/sheets/<sheet topic>    a live sheet, the bytes of its file (retained)
//   <Prefix>/<Machine>/archive/<sheet topic>   an archived sheet, the same form (retained)
//   <Prefix>/<Machine>/state                   "online", or "offline" as the publisher's will
//
// An empty retained payload deletes a sheet.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "collection/csv.h"

namespace qel {

// A plant link setting that cannot be used; what() says which and why (never a password).
class PlantLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BrokerAddress {
    std::string host;
    int port = 0;
    bool tls = false;
    bool operator==(const BrokerAddress&) const = default;
};

// "mqtt://host[:port]" (port 1883 when left out) or "mqtts://host[:port]" (TLS, 8883); the
// host a name, an IPv4 address or an IPv6 one in brackets ("mqtt://[::1]:1884"). Anything
// else fails with PlantLinkError: "broker 'http://x': expected mqtt://host[:port] or
// mqtts://host[:port]".
[[nodiscard]] BrokerAddress parse_broker(std::string_view url);
// The address as parse_broker reads it ("mqtt://127.0.0.1:1883").
[[nodiscard]] std::string broker_url(const BrokerAddress& broker);

// A sheet topic the plant link carries: one that may name a sheet file (topic_allowed) and
// is one level of an MQTT topic, so no "+", "#" or NUL, and valid UTF-8. Both ends refuse the
// same topics.
[[nodiscard]] bool sheet_topic_allowed(std::string_view topic);
// Whether a sheet topic is one of the machine's: "MAC01_1d" of "MAC01". Letters match
// without regard to ASCII case, as sheet file names do.
[[nodiscard]] bool machine_sheet(std::string_view machine, std::string_view sheet_topic);

enum class SheetKind { live, archived };

struct SheetAddress {
    SheetKind kind = SheetKind::live;
    std::string topic;
    bool operator==(const SheetAddress&) const = default;
};

// The topics of one machine under the plant's prefix.
class PlantTopics {
public:
    // Fails with PlantLinkError for a prefix that is empty, has an empty level, a wildcard
    // or NUL or is not UTF-8, and for a machine that is not an allowed sheet topic.
    PlantTopics(std::string prefix, std::string machine);

    [[nodiscard]] std::string sheet(SheetKind kind, std::string_view sheet_topic) const;
    [[nodiscard]] std::string state() const { return m_base + "state"; }
    // The subscription to every topic of the machine.
    [[nodiscard]] std::string all() const { return m_base + "#"; }
    // The sheet an MQTT topic of this machine carries; nothing for its state, for other
    // machines' topics and for refused sheet topics.
    [[nodiscard]] std::optional<SheetAddress> sheet_of(std::string_view mqtt_topic) const;
    [[nodiscard]] const std::string& machine() const { return m_machine; }

private:
    std::string m_machine;
    std::string m_base;  // "<prefix>/<machine>/"
};

inline constexpr std::string_view kStateOnline = "online";
inline constexpr std::string_view kStateOffline = "offline";
inline constexpr std::string_view kSheetContentType = "text/csv; charset=utf-8";
// A sheet payload larger than a reader takes of a sheet file is refused at both ends.
inline constexpr size_t kMaxSheetPayloadBytes = kMaxSheetBytes;

struct Credentials {
    std::string user;
    std::string password;
    Credentials() = default;
    Credentials(const Credentials&) = default;
    Credentials& operator=(const Credentials&) = default;
    // The password's bytes are wiped, so no freed memory keeps it.
    ~Credentials();
};

// Reads a credentials file: lines "user=NAME" and "password=SECRET" (blank lines and lines
// starting with "#" are skipped). Fails with PlantLinkError when the file is not a regular
// file, when anyone but its owner may read, write or run it (any group or other permission
// bit), when it cannot be read, when a line is neither of the two, and when one is missing.
// A message names the file and the line's number, never what a line holds.
[[nodiscard]] Credentials read_credentials(const std::filesystem::path& file);

}  // namespace qel
