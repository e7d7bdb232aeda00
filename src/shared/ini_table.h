// The whole-file INI table reader, one set of tables for the whole library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class Module;

struct IniSection {
    std::string name;
    std::string upper_name;
    int16_t first = 0;
    int16_t last = 0;  // 0 while the section has no entries
};

struct IniEntry {
    std::string key;
    std::string upper_key;
    std::string value;
};

struct IniTableState {
    static constexpr int kMaxSections = 1000;
    static constexpr int kMaxEntries = 10000;
    std::vector<IniSection> sections;  // record 0 collects entries before the first header
    std::vector<IniEntry> entries;     // record 0 unused; entries 1..count
    int16_t section_count = 0;
    int16_t entry_count = 0;
    std::string loaded_path;
    bool loaded = false;
};

// Loads a whole file into the tables. Failures while the lines are read are not
// caught here: they pass to the caller, which reports them under its own name.
bool OpenIni(Module& module, const std::string& file_name, bool resolve_path, bool message);
[[nodiscard]] std::string FindeIniEintrag(Module& module, const std::string& section, const std::string& key,
                                          bool message);
[[nodiscard]] std::string InputIniString(Module& module, const std::string& section, const std::string& key,
                                         bool message);
[[nodiscard]] bool InputIniBoolean(Module& module, const std::string& section, const std::string& key, bool message);
void CloseIni(Module& module);

}  // namespace qel
