// The plant broker as the sheet store's source: the retained sheets of the machine the
// panel shows, kept as they came and parsed, as the folder's files are, for the cells the
// connected links name. The MQTT client's descriptor is the one trigger: it is readable
// when something came, and every check of the store first takes what came.
//
// A sheet's payload over the sheet size limit is refused (logged as `refused`, the sheet
// stays as it was); an empty payload deletes the sheet. A topic names a live sheet, else an
// archived one, matched without regard to ASCII case as file names are.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/mqtt_client.h"
#include "collection/plant_link.h"
#include "collection/sheet_source.h"
#include "collection/sheet_store.h"
#include "services/event_log.h"

namespace qel {

struct BrokerSettings {
    std::string broker;  // mqtt://host[:port] or mqtts://host[:port]
    std::string prefix;
    std::filesystem::path ca_file;      // for mqtts
    std::filesystem::path credentials;  // empty: none
};

class BrokerSheets : public SheetSource {
public:
    using Clock = std::chrono::system_clock;

    // What the quality marks need: the connection, the shown machine's state and when the
    // shown sheets came.
    struct State {
        bool connected = false;
        Clock::time_point connection_since{};  // when it was made or last broke
        std::string reason;                    // why the last attempt failed ("" when connected)
        std::string machine;                   // its data topic; "" before one is shown
        std::string machine_state;             // "online", "offline" or "" (not known)
        Clock::time_point machine_since{};     // when that state came
    };

    // Starts connecting at once. Fails with PlantLinkError for a broker address, prefix,
    // CA file or credentials file that cannot be used.
    BrokerSheets(const BrokerSettings& settings, EventLog& log);

    // Reads the sheets of this machine (a data topic, "MAC01") from now on, dropping those
    // of the one before; nothing when it is shown already.
    void show_machine(const std::string& machine);
    // Waits (at most `wait`) until every retained message of the shown machine has come, and
    // takes them; false when the broker did not answer in time.
    bool sync(std::chrono::milliseconds wait);
    // The machine's archived sheet topics, as file names ("<topic>.csv").
    [[nodiscard]] std::vector<std::string> archived_names() const;
    [[nodiscard]] const State& state() const { return m_state; }
    // When the topic's sheet last came (the epoch when it has none).
    [[nodiscard]] Clock::time_point arrived(const std::string& topic) const;

    void set_items(std::vector<ParsedItem> items) override;
    void begin_check() override;
    const SheetReading* read(const std::string& topic) override;
    [[nodiscard]] Sheet sheet(const std::string& topic) const override;
    [[nodiscard]] size_t kept_sheets() const override;
    [[nodiscard]] unsigned long data_version(const std::string& topic) const override;
    [[nodiscard]] std::shared_ptr<const Sheet> read_cells(const std::string& topic) const override;
    [[nodiscard]] int descriptor() const override { return m_client->descriptor(); }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Kept {
        std::string payload;
        Clock::time_point arrived{};
        SheetNeeds needs;      // the parse's
        SheetReading reading;  // null sheet: not parsed for the current payload and needs
    };
    using Sheets = std::map<std::string, Kept, NoCase>;

    void take(const MqttMessage& message);
    void connection(bool connected, const std::string& reason);
    [[nodiscard]] const Kept* find(const std::string& topic) const;

    EventLog& m_log;
    std::string m_prefix;
    std::optional<PlantTopics> m_topics;
    State m_state;
    Sheets m_live, m_archived;
    std::map<std::string, SheetNeeds, NoCase> m_needs;  // of the connected items, by topic
    unsigned long m_versions = 0;
    std::unique_ptr<MqttClient> m_client;  // last: its callbacks use the rest
};

}  // namespace qel
