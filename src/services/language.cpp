/*
 * Looks up a key's text in a per-language table that is parsed on first use and then kept. Text
 * and right_to_left both reach it through texts with the current number, so switching languages
 * clears nothing, while edited files show only after reload.
 */
#include "services/language.h"

#include <sstream>

#include "base/text.h"
#include "services/host_files.h"

namespace qel {

LanguageStore::LanguageStore(std::filesystem::path texts_dir, int current,
                             std::vector<std::pair<int, std::string>> names)
    : m_dir(std::move(texts_dir)), m_current(current), m_names(std::move(names)) {}

std::string LanguageStore::name() const {
    for (const auto& [number, name] : m_names)
        if (number == m_current) return name;
    return "";
}

const std::map<std::string, std::string>& LanguageStore::texts(int language) const {
    auto found = m_loaded.find(language);
    if (found != m_loaded.end()) return found->second;
    // The entry is made before the file is read, so a language without texts keeps an empty table
    // and its file is not tried again until reload.
    auto& table = m_loaded[language];
    // A file that is missing, not a regular file or too large holds no texts.
    std::istringstream in(read_whole_file(m_dir / (std::to_string(language) + ".txt")).bytes);
    std::string line;
    bool first_line = true;
    while (std::getline(in, line)) {
        // Left in place, the byte order mark would become part of the first key or hide a leading
        // '#'.
        if (first_line && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first_line = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key(trim(std::string_view(line).substr(0, eq)));
        if (key.empty()) continue;
        // The first '=' splits the line, so "a=b=c" gives key "a" the text "b=c". emplace leaves
        // an earlier equal key untouched.
        table.emplace(std::move(key), line.substr(eq + 1));
    }
    return table;
}

std::string LanguageStore::Text(const std::string& key) {
    std::string bare = !key.empty() && key.front() == '@' ? key.substr(1) : key;
    if (bare.empty()) return "";
    const auto& table = texts(m_current);
    auto it = table.find(bare);
    return it != table.end() ? it->second : bare;
}

bool LanguageStore::right_to_left() const {
    const auto& table = texts(m_current);
    auto it = table.find("direction");
    if (it != table.end()) {
        auto d = trim(it->second);
        if (iequals(d, "rtl")) return true;
        if (iequals(d, "ltr")) return false;
    }
    // Also reached when "direction" holds neither of the two values.
    std::string n(trim(name()));
    return n == "العربية" || iequals(n, "Arabic");
}

}  // namespace qel
