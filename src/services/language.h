// Language texts: Texts/<language number>.txt in the project, UTF-8 lines "key=text".
// Lines starting with '#' or ';' and lines without '=' are skipped; the first of equal
// keys wins; a key and its text keep everything but the line end (the key loses
// blanks around it).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shared/ports.h"

namespace qel {

class LanguageStore : public LanguageTexts {
public:
    // names: the languages of Runtime.ini [Languages] (number, name).
    LanguageStore(std::filesystem::path texts_dir, int current, std::vector<std::pair<int, std::string>> names = {});

    void set_current(int language) {
        m_current = language;
        ++m_version;
    }
    [[nodiscard]] int current() const { return m_current; }
    // The name [Languages] gives the current language ("" when it gives none).
    [[nodiscard]] std::string name() const;

    // The text of key in the current language, a leading "@" dropped. A key without a
    // text (or a language without a texts file) gives the key itself without the "@",
    // so a missing translation shows on the screen; the empty key gives "".
    std::string Text(const std::string& key) override;

    // Right-to-left for the current language: the texts file's "direction" key decides
    // ("rtl" / "ltr"); without one, a language named "العربية" or "Arabic" is right-to-left.
    [[nodiscard]] bool right_to_left() const;

    // Forgets the texts read so far (the files changed).
    void reload() {
        m_loaded.clear();
        ++m_version;
    }
    [[nodiscard]] unsigned long version() const override { return m_version; }

private:
    const std::map<std::string, std::string>& texts(int language) const;

    std::filesystem::path m_dir;
    int m_current;
    unsigned long m_version = 0;
    std::vector<std::pair<int, std::string>> m_names;
    mutable std::map<int, std::map<std::string, std::string>> m_loaded;  // read on first use
};

}  // namespace qel
