/*
 * Checks and converts what both ends of the plant link are configured with. parse_broker and
 * broker_url turn an address into its parts and back. PlantTopics checks prefix and machine once,
 * keeps them joined as a base, and builds and takes apart MQTT topics with it; sheet_topic_allowed
 * is the test for both the machine and incoming sheet topics. read_credentials reads the login
 * from a private file and wipes its buffer. An unusable setting throws PlantLinkError, while a
 * topic that does not fit just yields false or nothing.
 */
#include "collection/plant_link.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "collection/sheet_store.h"

namespace qel {

namespace {

constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;

[[noreturn]] void bad_broker(std::string_view url) {
    throw PlantLinkError("broker '" + std::string(url) + "': expected mqtt://host[:port] or mqtts://host[:port]");
}

// What MQTT brokers take as UTF-8 in a topic: sound sequences without control characters
// (U+0000-U+001F, U+007F-U+009F) or noncharacters (U+FDD0-U+FDEF, U+xFFFE, U+xFFFF).
bool mqtt_utf8(std::string_view text) {
    // MQTT gives a string's length in 16 bits, so 65535 bytes is the most.
    if (text.size() >= 65536) return false;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence(text, i);
        if (n == 0) return false;
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        // The shifted mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. So C3 A9 gives 3, then (3 << 6) | 0x29 = U+00E9.
        uint32_t code = n == 1 ? byte(0) : byte(0) & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) code = (code << 6) | (byte(k) & 0x3F);
        // The last test looks at the low 16 bits only, so it catches the final two code points of
        // every plane, U+1FFFF as well as U+FFFF.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) ||
            (code & 0xFFFE) == 0xFFFE)
            return false;
        i += n;
    }
    return true;
}

bool one_level(std::string_view level) {
    // The length 4 is given because the set holds a NUL, where a plain C string would end.
    return !level.empty() && level.find_first_of(std::string_view("+#/\0", 4)) == std::string_view::npos &&
           mqtt_utf8(level);
}

}  // namespace

BrokerAddress parse_broker(std::string_view url) {
    BrokerAddress broker;
    std::string_view rest;
    if (url.starts_with("mqtt://")) {
        rest = url.substr(7);
        broker.port = kPlainPort;
    } else if (url.starts_with("mqtts://")) {
        rest = url.substr(8);
        broker.port = kTlsPort;
        broker.tls = true;
    } else {
        bad_broker(url);
    }
    std::string_view port;
    if (rest.starts_with('[')) {  // an IPv6 address
        const size_t close = rest.find(']');
        // close == 1 is "[]", an empty address.
        if (close == std::string_view::npos || close == 1) bad_broker(url);
        // "[::1]:1884" has its bracket at 4: the host is "::1", the rest ":1884" and the port
        // "1884". The host is kept without brackets.
        broker.host = std::string(rest.substr(1, close - 1));
        rest = rest.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) bad_broker(url);
        if (!rest.empty()) port = rest.substr(1);
        // Checks the characters only, not that they form an address.
        if (broker.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) bad_broker(url);
    } else {
        // Splits at the first colon, so an IPv6 address without brackets fails: "::1" leaves an
        // empty host, "fe80::1" the port ":1".
        const size_t colon = rest.find(':');
        broker.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) port = rest.substr(colon + 1);
        if (broker.host.empty() ||
            broker.host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                std::string::npos)
            bad_broker(url);
    }
    if (rest.ends_with(':')) bad_broker(url);  // a colon without a port
    if (!port.empty()) {
        int value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The number must use up the whole text: "1883/" stops early and is refused, as are 0 and
        // 65536.
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) bad_broker(url);
        broker.port = value;
    }
    return broker;
}

std::string broker_url(const BrokerAddress& broker) {
    // Only an IPv6 host holds a colon, and it gets its brackets back. The port is written even
    // when it is the default.
    const bool v6 = broker.host.find(':') != std::string::npos;
    return std::string(broker.tls ? "mqtts://" : "mqtt://") + (v6 ? "[" + broker.host + "]" : broker.host) + ":" +
           std::to_string(broker.port);
}

bool sheet_topic_allowed(std::string_view topic) { return topic_allowed(topic) && one_level(topic); }

bool machine_sheet(std::string_view machine, std::string_view sheet_topic) {
    // The strict size test comes first, so the index is in range. For "MAC01" the underscore must
    // stand at position 5, which keeps out "MAC011_1d".
    return sheet_topic.size() > machine.size() && sheet_topic[machine.size()] == '_' &&
           iequals(sheet_topic.substr(0, machine.size()), machine);
}

PlantTopics::PlantTopics(std::string prefix, std::string machine) : m_machine(std::move(machine)) {
    bool prefix_ok = !prefix.empty();
    // Runs while at <= size so that a trailing slash is noticed: in "plant/" the second round
    // starts at 6, the end, and finds an empty level.
    for (size_t at = 0; prefix_ok && at <= prefix.size();) {
        const size_t slash = std::min(prefix.find('/', at), prefix.size());
        prefix_ok = one_level(std::string_view(prefix).substr(at, slash - at));
        at = slash + 1;
    }
    if (!prefix_ok)
        throw PlantLinkError("prefix '" + prefix +
                             "': expected topic levels joined by '/', none empty, without '+', '#' or control "
                             "characters");
    if (!sheet_topic_allowed(m_machine))
        throw PlantLinkError("machine '" + m_machine +
                             "': not a topic a sheet may have (empty, '/', '\\', '..', '+', '#' or a control "
                             "character)");
    // The closing slash keeps machines apart: the base of "MAC01" is no prefix of a topic of
    // "MAC011".
    m_base = prefix + "/" + m_machine + "/";
}

// Joins without checking; a sheet topic that sheet_topic_allowed refuses would give a topic that
// sheet_of does not read back.
std::string PlantTopics::sheet(SheetKind kind, std::string_view sheet_topic) const {
    return m_base + (kind == SheetKind::live ? "sheets/" : "archive/") + std::string(sheet_topic);
}

std::optional<SheetAddress> PlantTopics::sheet_of(std::string_view mqtt_topic) const {
    if (!mqtt_topic.starts_with(m_base)) return std::nullopt;
    std::string_view rest = mqtt_topic.substr(m_base.size());
    SheetAddress address;
    if (rest.starts_with("sheets/")) {
        rest.remove_prefix(7);
    } else if (rest.starts_with("archive/")) {
        rest.remove_prefix(8);
        address.kind = SheetKind::archived;
    } else {
        return std::nullopt;
    }
    // Also turns away deeper topics such as "sheets/a/b", as the rest must be a single level.
    if (!sheet_topic_allowed(rest)) return std::nullopt;
    address.topic = std::string(rest);
    return address;
}

// explicit_bzero, because a compiler may drop an ordinary memset on memory about to be freed.
Credentials::~Credentials() { explicit_bzero(password.data(), password.size()); }

Credentials read_credentials(const std::filesystem::path& file) {
    const std::string name = "credentials file '" + file.string() + "'";
    // Opened first and then looked at, so what is checked is what is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw PlantLinkError(name + ": " + std::strerror(errno));
    // Closes the file on every way out, exceptions included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw PlantLinkError(name + ": " + std::strerror(errno));
    // The file was opened with O_NONBLOCK, so a FIFO without a writer gets as far as this check
    // and does not hang the open.
    if (!S_ISREG(st.st_mode)) throw PlantLinkError(name + ": not a regular file");
    // 0600 & 077 is 0 and passes; 0640 leaves 040 and is refused.
    if (st.st_mode & 077)
        throw PlantLinkError(name + ": others than its owner may use it (chmod 600 '" + file.string() + "')");
    if (st.st_size > 64 * 1024) throw PlantLinkError(name + ": larger than a credentials file can be");
    Credentials credentials;
    // Full size from the start, so the buffer never has to grow and leave an unwiped copy of the
    // password behind.
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    while (have < text.size()) {
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            explicit_bzero(text.data(), text.size());
            throw PlantLinkError(name + ": " + std::strerror(errno));
        }
        // The file got shorter since fstat; what was read is used.
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    text.resize(have);
    bool has_user = false, has_password = false;
    int number = 0;
    // A bad line is noted and thrown only later, so that the buffer is wiped first.
    std::string fault;
    for (size_t at = 0; at < text.size() && fault.empty();) {
        // A last line without a newline ends at the end of the text.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Trimming serves this test only. Values keep their spaces, and a space before "user="
        // makes the line a fault.
        if (trim(line).empty() || trim(line).starts_with('#')) continue;
        if (line.starts_with("user=")) {
            // When a key is repeated, the last line wins.
            credentials.user = std::string(line.substr(5));
            has_user = true;
        } else if (line.starts_with("password=")) {
            credentials.password = std::string(line.substr(9));
            has_password = true;
        } else {
            fault = name + ": line " + std::to_string(number) + " is neither user=... nor password=...";
        }
    }
    explicit_bzero(text.data(), text.size());
    if (!fault.empty()) throw PlantLinkError(fault);
    // The user must not be empty, but an empty password is accepted as long as its line is there.
    if (!has_user || credentials.user.empty()) throw PlantLinkError(name + ": no line user=...");
    if (!has_password) throw PlantLinkError(name + ": no line password=...");
    return credentials;
}

}  // namespace qel
