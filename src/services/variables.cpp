/*
 * Keeps variables in a map by exact, case-sensitive name; scripted values enter silently, while
 * library writes also go to the log.
 */
#include "services/variables.h"

namespace qel {

void VariableStore::define(const std::string& name, Variant value) { m_values[name] = std::move(value); }

Variant VariableStore::ReadVariable(const std::string& name) {
    // Looks up with find because operator[] would create the unknown variable instead of refusing
    // it.
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        RuntimeError e(err::InvalidCall, "Unknown variable '" + name + "'", "HmiVariableService");
        e.where = name;
        throw e;
    }
    return it->second;
}

void VariableStore::WriteVariable(const std::string& name, const Value& value) {
    m_values[name] = value;
    m_log.add("var-write", {{"name", Value::text(name)}, {"value", value}});
}

}  // namespace qel
