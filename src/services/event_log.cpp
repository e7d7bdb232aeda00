/*
 * Appends log entries in order and hands out views of them; nothing is removed, so the start mark
 * stays within the list.
 */
#include "services/event_log.h"

namespace qel {

const Value* LogEntry::field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

void EventLog::add(std::string kind, std::vector<std::pair<std::string, Value>> fields) {
    m_entries.push_back({std::move(kind), std::move(fields)});
}

std::span<const LogEntry> EventLog::since_start() const {
    return std::span<const LogEntry>(m_entries).subspan(m_start);
}

// The pointers lead into the entry list, which the next add may move.
std::vector<const LogEntry*> EventLog::of_kind(std::string_view kind) const {
    std::vector<const LogEntry*> out;
    for (const auto& e : m_entries)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

}  // namespace qel
