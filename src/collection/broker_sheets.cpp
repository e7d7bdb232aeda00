/*
 * Keeps the raw payloads of one machine's sheets and parses them only when they are read. The
 * client's callbacks feed take, which files each payload as live or archived and discards the
 * parse it replaces. set_items says which cells are needed, and read parses just those and gives
 * the result a new version. The const queries report on that parse without starting one, except
 * sheet, which parses the whole payload itself.
 */
#include "collection/broker_sheets.h"

#include <algorithm>

namespace qel {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

MqttSettings client_settings(const BrokerSettings& settings) {
    MqttSettings s;
    s.broker = parse_broker(settings.broker);
    s.ca_file = settings.ca_file;
    if (!settings.credentials.empty()) s.credentials = read_credentials(settings.credentials);
    return s;
}

}  // namespace

// Topics that differ only in ASCII case are one map key, so "MAC01_A" and "mac01_a" share an
// entry, which keeps the spelling that came first.
bool BrokerSheets::NoCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

BrokerSheets::BrokerSheets(const BrokerSettings& settings, EventLog& log) : m_log(log), m_prefix(settings.prefix) {
    // The prefix is checked now, not when the first machine is shown.
    (void)PlantTopics(m_prefix, "M");
    m_state.connection_since = Clock::now();
    m_client = std::make_unique<MqttClient>(
        client_settings(settings),
        MqttClient::Callbacks{[this](const MqttMessage& m) { take(m); },
                              [this](bool connected, const std::string& reason) { connection(connected, reason); },
                              nullptr});
}

void BrokerSheets::show_machine(const std::string& machine) {
    if (m_topics && m_topics->machine() == machine) return;
    // Built before anything is changed: if this throws, the machine before stays subscribed with
    // its sheets.
    PlantTopics topics(m_prefix, machine);
    if (m_topics) m_client->unsubscribe(m_topics->all());
    // What is still on its way for the machine before is taken and dropped with it.
    m_client->dispatch();
    // m_needs is left alone, since it follows the connected items and not the machine.
    m_live.clear();
    m_archived.clear();
    m_state.machine = machine;
    m_state.machine_state.clear();
    m_state.machine_since = {};
    // Set before subscribing, because take drops messages while there are no topics and sorts them
    // by these.
    m_topics = std::move(topics);
    m_client->subscribe(m_topics->all());
}

bool BrokerSheets::sync(std::chrono::milliseconds wait) {
    // Without a machine this is false at once, with no waiting.
    const bool all = m_topics && m_client->wait_for_retained(wait);
    m_client->dispatch();
    return all;
}

void BrokerSheets::connection(bool connected, const std::string& reason) {
    // A repeated failure with the same reason is not logged again and leaves connection_since at
    // the first one; a new reason moves it.
    if (connected == m_state.connected && reason == m_state.reason) return;
    m_state.connected = connected;
    m_state.reason = reason;
    m_state.connection_since = Clock::now();
    if (connected) m_log.add("broker-connected", {});
    else m_log.add("broker-unreachable", {{"reason", Value::text(reason)}});
}

void BrokerSheets::take(const MqttMessage& message) {
    if (!m_topics) return;
    if (message.topic == m_topics->state()) {
        m_state.machine_state = message.payload;
        m_state.machine_since = Clock::now();
        return;
    }
    const auto address = m_topics->sheet_of(message.topic);
    if (!address) return;
    Sheets& sheets = address->kind == SheetKind::live ? m_live : m_archived;
    if (message.payload.empty()) {
        sheets.erase(address->topic);
        return;
    }
    if (message.payload.size() > kMaxSheetPayloadBytes) {
        m_log.add("refused",
                  {{"topic", Value::text(address->topic)},
                   {"reason", Value::text("larger than " + std::to_string(kMaxSheetPayloadBytes) + " bytes")}});
        return;
    }
    Kept& kept = sheets[address->topic];
    // Set before the payload is compared, so a sheet sent again unchanged still counts as newly
    // arrived.
    kept.arrived = Clock::now();
    // A sheet sent again as it was (a reconnect, a publisher's restart) changes nothing.
    if (kept.payload == message.payload) return;
    kept.payload = message.payload;
    // Only the parse is dropped. The old version number stays but data_version reports 0 until
    // read has parsed the new payload.
    kept.reading.sheet.reset();
}

void BrokerSheets::set_items(std::vector<ParsedItem> items) {
    m_needs.clear();
    for (const ParsedItem& item : items) {
        // Items on the same topic add to one set of needs. An item without ranges still makes an
        // entry, so its topic counts as needed.
        SheetNeeds& n = m_needs[item.topic];
        for (const auto& range : item.ranges)
            n.add(range.first_column, range.first_row, range.last_column, range.last_row);
    }
    // Readings no link needs are dropped.
    for (Sheets* sheets : {&m_live, &m_archived})
        for (auto& [topic, kept] : *sheets)
            if (!m_needs.count(topic)) kept.reading.sheet.reset();
}

void BrokerSheets::begin_check() { m_client->dispatch(); }

const BrokerSheets::Kept* BrokerSheets::find(const std::string& topic) const {
    // A live sheet hides an archived one of the same topic.
    if (auto it = m_live.find(topic); it != m_live.end()) return &it->second;
    if (auto it = m_archived.find(topic); it != m_archived.end()) return &it->second;
    return nullptr;
}

const SheetReading* BrokerSheets::read(const std::string& topic) {
    auto* kept = const_cast<Kept*>(find(topic));
    const auto needs = m_needs.find(topic);
    if (!kept || needs == m_needs.end()) return nullptr;
    // Parses again after a new payload or changed needs; otherwise the kept reading is returned
    // with its version unchanged.
    if (!kept->reading.sheet || !(kept->needs == needs->second)) {
        kept->needs = needs->second;
        // Each parse makes a new Sheet, so a caller still holding the one from read_cells keeps
        // its old cells intact.
        kept->reading.sheet = std::make_shared<const Sheet>(parse_sheet_cells(kept->payload, kept->needs));
        // One counter serves all topics and is raised before use, so the first version is 1 and 0
        // can mean no reading.
        kept->reading.version = ++m_versions;
    }
    return &kept->reading;
}

Sheet BrokerSheets::sheet(const std::string& topic) const {
    // The needs play no part here: the whole payload is parsed on each call and the result is not
    // kept.
    const Kept* kept = find(topic);
    return kept ? parse_sheet(kept->payload) : Sheet{};
}

size_t BrokerSheets::kept_sheets() const {
    size_t n = 0;
    for (const Sheets* sheets : {&m_live, &m_archived})
        for (const auto& [topic, kept] : *sheets) n += kept.reading.sheet != nullptr;
    return n;
}

unsigned long BrokerSheets::data_version(const std::string& topic) const {
    const Kept* kept = find(topic);
    return kept && kept->reading.sheet && m_needs.count(topic) ? kept->reading.version : 0;
}

std::shared_ptr<const Sheet> BrokerSheets::read_cells(const std::string& topic) const {
    const Kept* kept = find(topic);
    // Null until read has parsed the topic, even when its payload is here.
    return kept && m_needs.count(topic) ? kept->reading.sheet : nullptr;
}

std::vector<std::string> BrokerSheets::archived_names() const {
    std::vector<std::string> names;
    for (const auto& [topic, kept] : m_archived) names.push_back(topic + ".csv");
    return names;
}

BrokerSheets::Clock::time_point BrokerSheets::arrived(const std::string& topic) const {
    const Kept* kept = find(topic);
    return kept ? kept->arrived : Clock::time_point{};
}

}  // namespace qel
