// Data sheet files: a spreadsheet-compatible CSV grid (RFC 4180 quoting, "," between
// fields, LF or CRLF between records). Row 1 of the file is sheet row 1, its first
// field column A. Cells are typed when read: numbers, ISO dates / times / date-times
// (Date values), `empty` or an empty field (Empty), everything else text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"

namespace qel {

// What a reader takes from one sheet file at most; the rest is left unread so that a
// runaway file cannot take the panel's memory.
inline constexpr size_t kMaxSheetBytes = 16u << 20;
inline constexpr int kMaxSheetRows = 100000;
inline constexpr int kMaxSheetColumns = 16384;  // column XFD

struct Sheet {
    std::vector<std::vector<Value>> rows;  // rows[r - 1][c - 1]
    // Why reading stopped early ("" when the whole file was sound).
    std::string fault;

    // Columns and rows from 1; a cell beyond the sheet is Empty.
    [[nodiscard]] Value cell(int column, int row) const;
    // Grows the sheet as needed; fails with Subscript out of range (9) outside the limits
    // and with Invalid procedure call (5) for a text holding a control byte (a reader
    // would stop there).
    void set(int column, int row, Value value);
    [[nodiscard]] int row_count() const { return static_cast<int>(rows.size()); }
};

// The typed value of one field as written in a sheet file.
[[nodiscard]] Value cell_value(std::string_view field);
// The field a value is written as (unquoted); cell_value(cell_field(v)) gives v back for
// numbers, dates and texts that do not read as something else.
[[nodiscard]] std::string cell_field(const Value& value);

// Parses sheet text as far as it is sound: a record with a NUL or another control
// byte, a stray or unclosed quote ends the sheet before that record (Sheet::fault
// says why). Rows may have different lengths. Fields that are not UTF-8 are taken as
// Windows-1252 text. Never throws for bad content.
[[nodiscard]] Sheet parse_sheet(std::string_view text);
// The cells a reader needs: those of the rectangles added, nothing else. Rows run in
// bands that need the same columns, so a reader finds a row's columns at once.
struct SheetNeeds {
    struct Band {
        int last_row = 0;           // the band holds the rows after the previous band's, up to this one
        std::vector<bool> columns;  // needed in each of its rows (index 0 is column A); empty: none
        bool operator==(const Band&) const = default;
    };
    std::vector<Band> bands;  // in row order
    // Adds the rectangle between two cells (columns and rows from 1, first <= last).
    void add(int first_column, int first_row, int last_column, int last_row);
    [[nodiscard]] bool needed(int column, int row) const;
    [[nodiscard]] int last_row() const { return bands.empty() ? 0 : bands.back().last_row; }
    bool operator==(const SheetNeeds&) const = default;

private:
    // Makes row the last of a band.
    void split_after(int row);
};
// Parses only the needed cells: each equals its cell in parse_sheet(text), every other
// cell is Empty. Fields and rows that are not needed are still scanned for what ends the
// sheet there; parsing stops after the last needed row (and says no fault after it).
[[nodiscard]] Sheet parse_sheet_cells(std::string_view text, const SheetNeeds& needs);
// The first kMaxSheetBytes of a file, cut after its last whole line when the file is
// longer (cut = true). With last_row > 0 reading stops after that many records (line
// breaks inside quotes do not end one), which parse_sheet_cells needs no more than.
// False when the file cannot be opened, is no regular file (a FIFO, a device), or is a
// symbolic link leading out of its folder.
[[nodiscard]] bool read_sheet_text(const std::filesystem::path& file, std::string& text, bool& cut, int last_row = 0);
// Reads and parses a sheet file (at most kMaxSheetBytes of it); a missing or
// unreadable file gives an empty sheet with a fault.
[[nodiscard]] Sheet read_sheet(const std::filesystem::path& file);
[[nodiscard]] std::string format_sheet(const Sheet& sheet);
// format_sheet of parse_sheet(text) with one cell set by Sheet::set, made a row at a time:
// no more than the text and the result are held. Fails as Sheet::set does, unless the text
// has a fault (then that is set and the result is empty). A result larger than
// kMaxSheetBytes, which no write takes, stops growing just past that size.
[[nodiscard]] std::string format_sheet_with_cell(std::string_view text, int column, int row, const Value& value,
                                                 std::string& fault);
// Writes the sheet to a temporary file beside it and renames it over the old one, so a
// reader sees either the old or the new sheet, never half a file. Creates the folder.
// Fails with Path not found (76) when the file cannot be written, with Path/File access
// error (75) when it would be larger than kMaxSheetBytes (the file is left as it was).
void write_sheet(const std::filesystem::path& file, const Sheet& sheet);
// write_sheet(file, s) for the sheet s read_sheet(from) gives with one cell set, without
// holding s (an empty from: the sheet is empty). The read's fault when it had one, and then
// nothing is written; "" when written.
[[nodiscard]] std::string write_sheet_cell(const std::filesystem::path& from, const std::filesystem::path& file,
                                           int column, int row, const Value& value);

// "Q25" -> column 17, row 25. Letters in either case, rows from 1, within the limits above.
[[nodiscard]] bool parse_cell_ref(std::string_view ref, int& column, int& row);
// Column 17, row 25 -> "Q25".
[[nodiscard]] std::string cell_ref(int column, int row);

}  // namespace qel
