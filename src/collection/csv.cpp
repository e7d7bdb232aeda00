#include "collection/csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "base/text.h"
#include "services/host_files.h"
#include "services/literal.h"

namespace qel {

namespace {

constexpr int kMaxRow = 1048576;

constexpr bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F; }

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

bool has_control(std::string_view s) {
    for (char c : s)
        if (is_control(static_cast<unsigned char>(c))) return true;
    return false;
}

bool needs_quotes(std::string_view field) {
    if (field.empty()) return false;
    // A reader drops a byte order mark at the start of the file, so a first cell starting
    // with one would lose it.
    if (field.starts_with("\xEF\xBB\xBF")) return true;
    if (field.front() == ' ' || field.back() == ' ' || field.front() == '\t' || field.back() == '\t') return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

Value Sheet::cell(int column, int row) const {
    if (row < 1 || column < 1 || row > row_count()) return Value();
    const auto& cells = rows[static_cast<size_t>(row - 1)];
    if (column > static_cast<int>(cells.size())) return Value();
    return cells[static_cast<size_t>(column - 1)];
}

namespace {

// The error Sheet::set fails with, 0 when the cell may be set.
int set_error(int column, int row, const Value& value) {
    if (column < 1 || row < 1 || column > kMaxSheetColumns || row > kMaxSheetRows) return err::Subscript;
    // A reader stops at a control byte, so the rows after it would be lost on the next write.
    if (value.is_text() && has_control(value.raw_text())) return err::InvalidCall;
    return 0;
}

void set_in_row(std::vector<Value>& cells, int column, Value value) {
    if (column > static_cast<int>(cells.size())) {
        if (value.is_empty()) return;
        cells.resize(static_cast<size_t>(column));
    }
    cells[static_cast<size_t>(column - 1)] = std::move(value);
    while (!cells.empty() && cells.back().is_empty()) cells.pop_back();
}

}  // namespace

void Sheet::set(int column, int row, Value value) {
    if (const int error = set_error(column, row, value)) raise(error);
    if (value.is_empty() && row > row_count()) return;
    if (row > row_count()) rows.resize(static_cast<size_t>(row));
    set_in_row(rows[static_cast<size_t>(row - 1)], column, std::move(value));
}

Value cell_value(std::string_view field) {
    std::string_view t = trim(field);
    if (t.empty() || t == "empty") return Value();
    // Most cells are whole numbers: digits alone are no date or time, and up to 15 of
    // them read exactly as the general parse reads them.
    if (const size_t sign = t.front() == '-' ? 1 : 0; t.size() > sign && t.size() - sign <= 15) {
        double whole = 0;
        size_t i = sign;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) whole = whole * 10 + (t[i] - '0');
        if (i == t.size()) return Value::number(sign ? -whole : whole);
    }
    double v = 0;
    if (parse_date_time(t, v)) return Value::date(v);
    if (parse_decimal(t, v)) return Value::number(v);
    return Value::text(std::string(field));
}

std::string cell_field(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Empty: return "";
        case Value::Kind::Number: {
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.raw_number());
            return ec == std::errc() ? std::string(buf, end) : format_plain(value.raw_number());
        }
        case Value::Kind::Boolean: return value.raw_number() != 0.0 ? "true" : "false";
        case Value::Kind::Date: return to_text(value);
        case Value::Kind::Text: return value.raw_text();
    }
    return "";
}

namespace {

// The bytes an unquoted field stops at: its end, a quote or a control byte.
constexpr auto kEndsUnquoted = [] {
    std::array<bool, 256> ends{};
    for (int c = 0; c < 256; ++c) ends[static_cast<size_t>(c)] = is_control(static_cast<unsigned char>(c));
    ends[','] = ends['\r'] = ends['\n'] = ends['"'] = true;
    return ends;
}();

constexpr bool is_special(unsigned char c) { return c < 0x20 || c == '"' || c == 0x7F; }

// Whether one of the 8 bytes of w is special: the top bit of each byte below 0x20, equal
// to a quote or to DEL is set (bytes above one of those may be flagged too, by the borrow).
constexpr uint64_t special_bytes(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101u, high = 0x8080808080808080u;
    auto zero_bytes = [](uint64_t x) { return (x - ones) & ~x & high; };
    return ((w - ones * 0x20) & ~w & high) | zero_bytes(w ^ (ones * '"')) | zero_bytes(w ^ (ones * 0x7F));
}

// Where the first byte below 0x20, a quote or DEL lies in [p, p + n), n when none: the
// bytes that may end a record early or make it faulty (line ends among them). Where the
// compiler has SSE2, blocks of 64 bytes are tested at once and the one that holds such
// a byte 16 at a time; the rest goes 8 bytes at a time (all of it elsewhere), the last
// few bytes one by one.
size_t first_special(const char* p, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x1F), quote = _mm_set1_epi8('"'), del = _mm_set1_epi8(0x7F);
    auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    // Bytes v <= 0x1F (unsigned) are those where the smaller of v and 0x1F is v.
    auto is_below = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, below), v); };
    auto is_quote_or_del = [&](__m128i v) { return _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, del)); };
    for (; i + 64 <= n; i += 64) {
        const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
        // One test of the smallest byte in each lane finds the low ones of all four.
        const __m128i found = _mm_or_si128(is_below(_mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d))),
                                           _mm_or_si128(_mm_or_si128(is_quote_or_del(a), is_quote_or_del(b)),
                                                        _mm_or_si128(is_quote_or_del(c), is_quote_or_del(d))));
        if (_mm_movemask_epi8(found)) break;
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i v = load(i);
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(is_below(v), is_quote_or_del(v))))
            return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (special_bytes(w)) break;
    }
    for (; i < n; ++i)
        if (is_special(static_cast<unsigned char>(p[i]))) return i;
    return n;
}

// Skips the rest of a record none of whose fields are kept, when it holds nothing but
// plain fields: then pos goes past its line end and fields counts them. False, with
// nothing changed, when the rest needs reading field by field (a quote, a control byte,
// a lone CR, or more fields than a row may have).
bool skip_plain_record(std::string_view text, size_t& pos, size_t& fields) {
    const size_t n = text.size();
    // The first special byte must be the line end (CR LF or LF), or there is none.
    const size_t stop = pos + first_special(text.data() + pos, n - pos);
    size_t next = n;
    if (stop < n) {
        if (text[stop] == '\n') next = stop + 1;
        else if (text[stop] == '\r' && stop + 1 < n && text[stop + 1] == '\n') next = stop + 2;
        else return false;
    }
    // The commas matter only for the limit, which a short rest cannot reach.
    size_t more = 1;
    if (fields + (stop - pos) + 1 > static_cast<size_t>(kMaxSheetColumns)) {
        more += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos),
                                               text.begin() + static_cast<std::ptrdiff_t>(stop), ','));
        if (fields + more > static_cast<size_t>(kMaxSheetColumns)) return false;
    }
    fields += more;
    pos = next;
    return true;
}

// The one parser: everything when needs is null, else only the needed cells. Each row is
// handed to take as soon as it is read; the result is why parsing stopped early ("" when
// the whole text was sound).
template <class Take>
std::string parse_rows(std::string_view text, const SheetNeeds* needs, Take&& take) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t pos = 0;
    const size_t n = text.size();
    int row_count = 0;
    auto stop = [&](std::string why) { return "row " + std::to_string(row_count + 1) + ": " + why; };
    auto band = needs ? needs->bands.begin() : std::vector<SheetNeeds::Band>::const_iterator();
    std::string quoted;  // a quoted field's text, reused
    while (pos < n) {
        if (row_count >= kMaxSheetRows) return stop("more than " + std::to_string(kMaxSheetRows) + " rows");
        if (needs && row_count >= needs->last_row()) return {};
        if (needs && band->last_row <= row_count) ++band;
        // The columns this row needs: all of them for a whole parse.
        const std::vector<bool>* columns = needs ? &band->columns : nullptr;
        const size_t kept_columns = columns ? columns->size() : static_cast<size_t>(kMaxSheetColumns);
        const bool row_needed = kept_columns > 0;
        std::vector<Value> cells;
        if (columns && row_needed) cells.reserve(kept_columns);
        size_t fields = 0;
        bool record_done = false;
        // Once no later field of the record is kept, plain fields are skipped a line at a time.
        bool try_skip = needs != nullptr;
        while (!record_done) {
            if (try_skip && (!row_needed || fields >= kept_columns)) {
                if (skip_plain_record(text, pos, fields)) break;
                try_skip = false;  // read field by field from here
            }
            const bool keep = fields < kept_columns && (!columns || (*columns)[fields]);
            std::string_view field;
            if (pos < n && text[pos] == '"') {
                ++pos;
                bool closed = false;
                quoted.clear();
                while (pos < n) {
                    char c = text[pos];
                    if (c == '"') {
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            if (keep) quoted += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    if (is_control(static_cast<unsigned char>(c))) { return stop("control byte in a field"); }
                    if (keep) quoted += c;
                    ++pos;
                }
                if (!closed) { return stop("a quoted field is not closed"); }
                if (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    return stop("text after a closing quote");
                }
                field = quoted;
            } else {
                const size_t start = pos;
                while (pos < n && !kEndsUnquoted[static_cast<unsigned char>(text[pos])]) ++pos;
                if (pos < n && text[pos] == '"') { return stop("a quote inside an unquoted field"); }
                if (pos < n && is_control(static_cast<unsigned char>(text[pos]))) {
                    return stop("control byte in a field");
                }
                field = text.substr(start, pos - start);
            }
            if (fields >= static_cast<size_t>(kMaxSheetColumns)) {
                return stop("more than " + std::to_string(kMaxSheetColumns) + " columns");
            }
            ++fields;
            if (keep) {
                cells.push_back(valid_utf8(field) ? cell_value(field) : cell_value(cp1252_to_utf8(field)));
            } else if (row_needed && fields <= kept_columns) {
                cells.emplace_back();
            }
            if (pos >= n) {
                record_done = true;
            } else if (text[pos] == ',') {
                ++pos;
            } else {
                pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
                record_done = true;
            }
        }
        while (!cells.empty() && cells.back().is_empty()) cells.pop_back();
        take(std::move(cells));
        ++row_count;
    }
    return {};
}

Sheet parse(std::string_view text, const SheetNeeds* needs) {
    Sheet sheet;
    if (needs) sheet.rows.reserve(static_cast<size_t>(needs->last_row()));
    sheet.fault = parse_rows(text, needs, [&](std::vector<Value>&& cells) { sheet.rows.push_back(std::move(cells)); });
    return sheet;
}

}  // namespace

void SheetNeeds::split_after(int row) {
    if (row <= 0) return;
    if (row > last_row()) {
        bands.push_back({row, {}});
        return;
    }
    auto band = std::lower_bound(bands.begin(), bands.end(), row, [](const Band& b, int r) { return b.last_row < r; });
    if (band->last_row == row) return;
    Band before = *band;
    before.last_row = row;
    bands.insert(band, std::move(before));
}

void SheetNeeds::add(int first_column, int first_row, int last_column, int last_row) {
    if (first_column < 1 || first_row < 1 || first_column > last_column || first_row > last_row) return;
    split_after(first_row - 1);
    split_after(last_row);
    int band_first = 1;
    for (Band& band : bands) {
        if (band_first >= first_row && band.last_row <= last_row) {
            if (static_cast<int>(band.columns.size()) < last_column)
                band.columns.resize(static_cast<size_t>(last_column));
            for (int c = first_column; c <= last_column; ++c) band.columns[static_cast<size_t>(c - 1)] = true;
        }
        band_first = band.last_row + 1;
    }
}

bool SheetNeeds::needed(int column, int row) const {
    if (column < 1 || row < 1 || row > last_row()) return false;
    auto band = std::lower_bound(bands.begin(), bands.end(), row, [](const Band& b, int r) { return b.last_row < r; });
    return column <= static_cast<int>(band->columns.size()) && band->columns[static_cast<size_t>(column - 1)];
}

Sheet parse_sheet(std::string_view text) { return parse(text, nullptr); }

Sheet parse_sheet_cells(std::string_view text, const SheetNeeds& needs) { return parse(text, &needs); }

namespace {

// Opens a sheet file without blocking (a FIFO at its name would hold the panel in the
// open) and without following a symbolic link at its name, unless it leads to a file
// inside the same folder, as the drive map allows; that file is opened without following
// again. So an entry swapped for a link to elsewhere after it was found is refused.
int open_sheet(const std::filesystem::path& file) {
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    const int fd = ::open(file.c_str(), kFlags);
    if (fd >= 0 || errno != ELOOP) return fd;
    std::error_code folder_error, target_error;
    const auto folder = std::filesystem::canonical(file.has_parent_path() ? file.parent_path() : ".", folder_error);
    const auto target = std::filesystem::canonical(file, target_error);
    if (folder_error || target_error) return -1;
    if (std::mismatch(folder.begin(), folder.end(), target.begin(), target.end()).first != folder.end()) return -1;
    // FIXME: a folder on the way to the target swapped for a link after the check is still followed.
    return ::open(target.c_str(), kFlags);
}

}  // namespace

bool read_sheet_text(const std::filesystem::path& file, std::string& text, bool& cut, int last_row) {
    cut = false;
    text.clear();
    // Plain system calls: a stream costs more than the read of a small sheet.
    const int fd = open_sheet(file);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A whole read takes the file at once, not twice its size by growing.
    if (last_row == 0) text.reserve(std::min(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), kMaxSheetBytes + 1));
    // In chunks, from 16 KiB growing to 64 KiB: the rows a reader needs are mostly near
    // the top, and a huge file is read only up to the limit. The text takes of a chunk
    // only what is needed.
    std::array<char, 1 << 16> chunk;
    size_t want = 1 << 14;
    // Records ended so far; a quote toggles, so "" inside a quoted field leaves it open.
    int records = 0;
    bool quoted = false;
    while (text.size() <= kMaxSheetBytes) {
        const ssize_t got = ::read(fd, chunk.data(), want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        want = std::min(want * 2, chunk.size());
        const size_t had = text.size();
        const size_t n = std::min(static_cast<size_t>(got), kMaxSheetBytes + 1 - had);
        size_t take = n;
        bool done = false;
        // Only line feeds count: a lone CR also ends a record, and reading on is harmless.
        const size_t end = last_row > 0 ? std::min(n, kMaxSheetBytes - had) : 0;
        for (size_t at = 0; at < end && !done;) {
            const std::string_view rest(chunk.data() + at, end - at);
            const size_t line = std::min(rest.find('\n'), rest.size());
            // Most lines hold no quote at all.
            if (std::memchr(rest.data(), '"', line) &&
                std::count(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(line), '"') % 2)
                quoted = !quoted;
            at += line + 1;
            if (line < rest.size() && !quoted && ++records == last_row) {
                take = at;
                done = true;
            }
        }
        text.append(chunk.data(), take);
        if (done) return true;
    }
    if (text.size() > kMaxSheetBytes) {
        // Only whole records of the part that is read.
        cut = true;
        size_t last = text.rfind('\n', kMaxSheetBytes - 1);
        text.resize(last == std::string::npos ? 0 : last + 1);
    }
    return true;
}

namespace {

// Reads a file whole as read_sheet does, parsing it with parse: the fault of the read.
template <class Parse>
std::string read_whole(const std::filesystem::path& file, Parse&& parse) {
    std::string text;
    bool cut = false;
    if (!read_sheet_text(file, text, cut)) return "cannot open " + file.string();
    std::string fault = parse(std::string_view(text));
    if (cut && fault.empty()) fault = "file larger than " + std::to_string(kMaxSheetBytes >> 20) + " MiB";
    return fault;
}

void append_row(std::string& out, const std::vector<Value>& cells) {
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

void write_sheet_text(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A reader would take only the first part of a larger file.
    if (text.size() > kMaxSheetBytes) raise(err::PathFileAccess);
    if (!replace_file_atomically(file, text)) raise(err::PathNotFound);
}

}  // namespace

Sheet read_sheet(const std::filesystem::path& file) {
    Sheet sheet;
    sheet.fault = read_whole(file, [&](std::string_view text) {
        sheet = parse_sheet(text);
        return sheet.fault;
    });
    return sheet;
}

std::string format_sheet(const Sheet& sheet) {
    std::string out;
    for (const auto& cells : sheet.rows) append_row(out, cells);
    return out;
}

std::string format_sheet_with_cell(std::string_view text, int column, int row, const Value& value, std::string& fault) {
    const int error = set_error(column, row, value);
    std::string out;
    // Once it is too large to be written, only the rest of the text's faults matter.
    auto add = [&](const std::vector<Value>& cells) {
        if (out.size() <= kMaxSheetBytes) append_row(out, cells);
    };
    out.reserve(std::min(text.size() + text.size() / 16 + 64, kMaxSheetBytes + 1));
    int rows = 0;
    fault = parse_rows(text, nullptr, [&](std::vector<Value>&& cells) {
        if (++rows == row && !error) set_in_row(cells, column, value);
        add(cells);
    });
    if (!fault.empty()) return {};
    if (error) raise(error);
    if (rows < row && !value.is_empty()) {
        std::vector<Value> cells;
        for (; rows < row - 1; ++rows) add(cells);
        set_in_row(cells, column, value);
        add(cells);
    }
    return out;
}

void write_sheet(const std::filesystem::path& file, const Sheet& sheet) { write_sheet_text(file, format_sheet(sheet)); }

std::string write_sheet_cell(const std::filesystem::path& from, const std::filesystem::path& file, int column, int row,
                             const Value& value) {
    std::string text;
    const auto with_cell = [&](std::string_view sheet) {
        std::string fault;
        text = format_sheet_with_cell(sheet, column, row, value, fault);
        return fault;
    };
    if (std::string fault = from.empty() ? with_cell({}) : read_whole(from, with_cell); !fault.empty()) return fault;
    write_sheet_text(file, text);
    return {};
}

std::string cell_ref(int column, int row) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

bool parse_cell_ref(std::string_view ref, int& column, int& row) {
    size_t i = 0;
    int col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        if (i >= 3) return false;
        char up = static_cast<char>(ref[i] & ~0x20);
        col = col * 26 + (up - 'A' + 1);
        ++i;
    }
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
