// The runtime's event log: everything the panel did that a test, a script or
// the dump looks at afterwards (messages, errors, variable and ini writes,
// link subscriptions, navigations, traces, screen changes, help).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/value.h"

namespace qel {

struct LogEntry {
    std::string kind;
    std::vector<std::pair<std::string, Value>> fields;
    // The first field of that name; nullptr when the entry has none.
    [[nodiscard]] const Value* field(std::string_view name) const;
};

class EventLog {
public:
    void add(std::string kind, std::vector<std::pair<std::string, Value>> fields = {});
    [[nodiscard]] const std::vector<LogEntry>& entries() const { return m_entries; }
    // Entries from here on are "since the start" (the runtime calls it when it creates the host).
    void mark_start() { m_start = m_entries.size(); }
    [[nodiscard]] size_t start_index() const { return m_start; }
    [[nodiscard]] std::span<const LogEntry> since_start() const;
    // The entries of one kind, in the order they happened.
    [[nodiscard]] std::vector<const LogEntry*> of_kind(std::string_view kind) const;

private:
    std::vector<LogEntry> m_entries;
    size_t m_start = 0;
};

}  // namespace qel
