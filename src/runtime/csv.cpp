/*
 * Turns comma-separated text into a Sheet of typed cells and back. Reading runs from read_sheet
 * through read_sheet_text, which limits the bytes, to parse_sheet, which splits the records and
 * types each field. Writing runs from write_sheet through format_sheet, which takes each cell's
 * text from cell_field. Malformed text is reported in Sheet::fault while the rows before it are
 * kept, so a caller has to look at both. Rows and columns count from 1, and both parse_sheet and
 * Sheet::set drop empty cells at the end of a row.
 */
#include <algorithm>
#include <array>
#include "runtime/csv.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "base/text.h"
#include "runtime/host_files.h"
#include "runtime/literal.h"

namespace qel {

namespace {

// The highest row parse_cell_ref accepts. It has seven digits, which is why that function takes at
// most seven.
constexpr int kMaxRow = 1048576;

// Works on raw bytes, before the encoding is decided, so bytes from 0x80 up have to pass here.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F; }

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        // C0, C1, F5 and above, and a stray continuation byte start no sequence, so they fall
        // through to false.
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        // A sequence cut off by the end fails: a lone 0xDC wants one more byte, but 1 <= 1 holds.
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// Decided per field, so one Windows-1252 field does not change how its neighbours are read.
std::string as_utf8(std::string field) { return valid_utf8(field) ? field : cp1252_to_utf8(field); }

bool needs_quotes(std::string_view field) {
    // front() and back() below are undefined on an empty view.
    if (field.empty()) return false;
    if (field.front() == ' ' || field.back() == ' ' || field.front() == '\t' || field.back() == '\t') return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

// Any position outside the stored cells reads as Empty, including the ones trimmed from the end of
// a row.
Value Sheet::cell(int column, int row) const {
    if (row < 1 || column < 1 || row > row_count()) return Value();
    const auto& cells = rows[static_cast<size_t>(row - 1)];
    if (column > static_cast<int>(cells.size())) return Value();
    return cells[static_cast<size_t>(column - 1)];
}

// Raises Subscript outside the sheet limits, and otherwise grows the sheet just as far as the cell
// needs. Clearing the last filled cell shortens its row, but the number of rows stays.
void Sheet::set(int column, int row, Value value) {
    if (column < 1 || row < 1 || column > kMaxSheetColumns || row > kMaxSheetRows) raise(err::Subscript);
    // Clearing a cell beyond the last row must not add rows.
    if (value.is_empty() && row > row_count()) return;
    if (row > row_count()) rows.resize(static_cast<size_t>(row));
    auto& cells = rows[static_cast<size_t>(row - 1)];
    if (column > static_cast<int>(cells.size())) {
        if (value.is_empty()) return;
        cells.resize(static_cast<size_t>(column));
    }
    cells[static_cast<size_t>(column - 1)] = std::move(value);
    while (!cells.empty() && cells.back().is_empty()) cells.pop_back();
}

// The type comes from the field's text alone, as quotes are already gone: a quoted 12 is a Number
// too. Blank fields and the word empty give Empty.
Value cell_value(std::string_view field) {
    std::string_view t = trim(field);
    if (t.empty() || t == "empty") return Value();
    double v = 0;
    // Dates come before numbers, so a field that both parsers accept becomes a Date.
    if (parse_date_time(t, v)) return Value::date(v);
    if (parse_decimal(t, v)) return Value::number(v);
    // Text keeps its outer blanks; the trimmed view serves the tests above only.
    return Value::text(std::string(field));
}

std::string cell_field(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Empty: return "";
        case Value::Kind::Number: {
            char buf[64];
            // Without a precision, to_chars writes the shortest digits that read back as the same
            // double.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.raw_number());
            return ec == std::errc() ? std::string(buf, end) : format_plain(value.raw_number());
        }
        // cell_value has no Boolean result, so the type does not survive a write and a read.
        case Value::Kind::Boolean: return value.raw_number() != 0.0 ? "true" : "false";
        case Value::Kind::Date: return to_text(value);
        case Value::Kind::Text: return value.raw_text();
    }
    return "";
}

Sheet parse_sheet(std::string_view text) {
    Sheet sheet;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t pos = 0;
    const size_t n = text.size();
    // The row being read is not yet in the sheet, hence the + 1: with 4 rows stored, the fault
    // names row 5.
    auto stop = [&](std::string why) { sheet.fault = "row " + std::to_string(sheet.row_count() + 1) + ": " + why; };
    while (pos < n) {
        // Tested only while text remains, so a file with exactly the maximum number of rows
        // passes, final line break included.
        if (sheet.row_count() >= kMaxSheetRows) {
            stop("more than " + std::to_string(kMaxSheetRows) + " rows");
            return sheet;
        }
        std::vector<std::string> fields;
        bool record_done = false;
        while (!record_done) {
            std::string field;
            if (pos < n && text[pos] == '"') {
                ++pos;
                bool closed = false;
                while (pos < n) {
                    char c = text[pos];
                    if (c == '"') {
                        // A doubled quote stands for one quote and leaves the field open.
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            field += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    if (is_control(static_cast<unsigned char>(c))) {
                        stop("control byte in a field");
                        return sheet;
                    }
                    field += c;
                    ++pos;
                }
                if (!closed) {
                    stop("a quoted field is not closed");
                    return sheet;
                }
                // Only a comma, a line break or the end may follow; even a blank here is a fault.
                if (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    stop("text after a closing quote");
                    return sheet;
                }
            } else {
                const size_t start = pos;
                while (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    char c = text[pos];
                    if (c == '"') {
                        stop("a quote inside an unquoted field");
                        return sheet;
                    }
                    if (is_control(static_cast<unsigned char>(c))) {
                        stop("control byte in a field");
                        return sheet;
                    }
                    ++pos;
                }
                field.assign(text.substr(start, pos - start));
            }
            if (fields.size() >= static_cast<size_t>(kMaxSheetColumns)) {
                stop("more than " + std::to_string(kMaxSheetColumns) + " columns");
                return sheet;
            }
            fields.push_back(std::move(field));
            if (pos >= n) {
                record_done = true;
            } else if (text[pos] == ',') {
                ++pos;
            } else {
                // CR LF counts as one line break, since taking CR alone would add an empty row
                // after each record.
                pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
                record_done = true;
            }
        }
        std::vector<Value> cells;
        cells.reserve(fields.size());
        for (auto& f : fields) cells.push_back(cell_value(as_utf8(std::move(f))));
        while (!cells.empty() && cells.back().is_empty()) cells.pop_back();
        // A blank line is stored as a row without cells, so later rows keep their numbers.
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

// Returns false only if the file cannot be opened. Reading stops one byte past the limit, and that
// extra byte is how an oversized file is told from one that just fits.
bool read_sheet_text(const std::filesystem::path& file, std::string& text, bool& cut) {
    std::ifstream in(file, std::ios::binary);
    cut = false;
    text.clear();
    if (!in) return false;
    // In chunks: a sheet is small, and a huge file is read only up to the limit.
    std::array<char, 1 << 16> chunk;
    while (text.size() <= kMaxSheetBytes) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        size_t n = static_cast<size_t>(in.gcount());
        if (n == 0) break;
        // The loop condition keeps the difference at 1 or more, so the unsigned subtraction cannot
        // wrap.
        text.append(chunk.data(), std::min(n, kMaxSheetBytes + 1 - text.size()));
    }
    if (text.size() > kMaxSheetBytes) {
        // Only whole records of the part that is read.
        cut = true;
        // With a limit of 8, "ab\ncd\nefg" has its last line break at index 5 and is cut to 6
        // bytes. Without any line break nothing is kept.
        size_t last = text.rfind('\n', kMaxSheetBytes - 1);
        text.resize(last == std::string::npos ? 0 : last + 1);
    }
    return true;
}

Sheet read_sheet(const std::filesystem::path& file) {
    std::string text;
    bool cut = false;
    if (!read_sheet_text(file, text, cut)) {
        Sheet none;
        none.fault = "cannot open " + file.string();
        return none;
    }
    Sheet sheet = parse_sheet(text);
    // A fault from parsing names a row and takes precedence over the size message.
    if (cut && sheet.fault.empty()) sheet.fault = "file larger than " + std::to_string(kMaxSheetBytes >> 20) + " MiB";
    return sheet;
}

// Each row ends in CR LF, the last one too, and a row without cells becomes a blank line. Quotes
// inside a quoted field are doubled, as parse_sheet expects.
std::string format_sheet(const Sheet& sheet) {
    std::string out;
    for (const auto& cells : sheet.rows) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c) out += ',';
            std::string field = cell_field(cells[c]);
            if (needs_quotes(field)) {
                out += '"';
                for (char ch : field) {
                    if (ch == '"') out += '"';
                    out += ch;
                }
                out += '"';
            } else {
                out += field;
            }
        }
        out += "\r\n";
    }
    return out;
}

void write_sheet(const std::filesystem::path& file, const Sheet& sheet) {
    std::error_code ec;
    // The error code is not looked at here: if the folder is still missing, the replacement below
    // fails and raises.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!replace_file_atomically(file, format_sheet(sheet))) raise(err::PathNotFound);
}

// Letters count in base 26 with A as 1, so "AB12" gives column 1 * 26 + 2 = 28 and row 12. column
// and row are written only on success.
bool parse_cell_ref(std::string_view ref, int& column, int& row) {
    size_t i = 0;
    int col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        if (i >= 3) return false;
        char up = static_cast<char>(ref[i] & ~0x20);
        col = col * 26 + (up - 'A' + 1);
        ++i;
    }
    // Letters and digits are both required. Seven digits at most keep r below 10,000,000, so the
    // int cannot overflow.
    if (i == 0 || col > kMaxSheetColumns || i == ref.size() || ref.size() - i > 7) return false;
    int r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return false;
        r = r * 10 + (ref[i] - '0');
    }
    if (r < 1 || r > kMaxRow) return false;
    column = col;
    row = r;
    return true;
}

}  // namespace qel
