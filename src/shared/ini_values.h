// Single INI values through the private-profile functions.
#pragma once

#include <cstdint>
#include <string>

#include "base/value.h"

namespace qel {

class Module;

// 16-bit value of a key; -1 when file, section or key is missing (message when asked).
[[nodiscard]] int16_t LoadIniInteger(Module& module, const std::string& section, const std::string& key,
                                     const std::string& file, bool resolve_path, bool message);
// Text of a key, at most 254 characters; "" when missing or empty (message when asked).
[[nodiscard]] std::string LoadIniString(Module& module, const std::string& section, const std::string& key,
                                        const std::string& file, bool resolve_path, bool message);
// Writes a value (number, text or flag); the write's success as a 16-bit integer.
int16_t SaveIni(Module& module, const Value& value, const std::string& section, const std::string& key,
                const std::string& file, bool resolve_path);

}  // namespace qel
