// The runtime's process variables: values from Runtime.ini [Variables] and the
// scripts; the library's writes are logged as `var-write`.
#pragma once

#include <map>
#include <string>

#include "services/event_log.h"
#include "shared/ports.h"

namespace qel {

class VariableStore : public HmiVariableService {
public:
    explicit VariableStore(EventLog& log) : m_log(log) {}

    // An initial or scripted value; not logged.
    void define(const std::string& name, Variant value);
    [[nodiscard]] bool has(const std::string& name) const { return m_values.count(name) != 0; }

    // A name the runtime does not know fails with Invalid procedure call (5), source
    // "HmiVariableService", as the original runtime refused it.
    Variant ReadVariable(const std::string& name) override;
    // Defines the variable when it is new; every write is logged (`var-write`: name, value).
    void WriteVariable(const std::string& name, const Value& value) override;

    [[nodiscard]] const std::map<std::string, Variant>& all() const { return m_values; }

private:
    EventLog& m_log;
    std::map<std::string, Variant> m_values;
};

}  // namespace qel
