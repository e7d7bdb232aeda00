// A CSV reader as a spreadsheet program reads RFC 4180, to read reports back with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel::testing {

using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 as a spreadsheet program reads it: CRLF records, quoted fields may hold
// commas, quotes (doubled) and line breaks.
inline Rows read_csv(std::string_view text, bool& bom) {
    bom = text.starts_with("\xEF\xBB\xBF");
    if (bom) text.remove_prefix(3);
    Rows rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = rows.back().back();
        if (quoted) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            rows.emplace_back(1);
        } else {
            field += c;  // a bare CR or LF would land here: the comparison finds it
        }
    }
    if (rows.back() == std::vector<std::string>(1)) rows.pop_back();
    return rows;
}

}  // namespace qel::testing
