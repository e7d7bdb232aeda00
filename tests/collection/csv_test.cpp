#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collection/csv.h"
#include "services/literal.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(CellValue, TypesFieldsAsTheSheetMeansThem) {
    struct Row {
        const char* field;
        Value expected;
    };
    const Row rows[] = {
        {"1000", Value::number(1000)},
        {"-5", Value::number(-5)},
        {"0.25", Value::number(0.25)},
        {"1e3", Value::number(1000)},
        {"2024-06-14", Value::date(serial_from_civil(2024, 6, 14))},
        {"06:00:00", Value::date(0.25)},
        {"2024-06-14 06:00:00", Value::date(serial_from_civil(2024, 6, 14) + 0.25)},
        {"2024-06-14T18:00:00", Value::date(serial_from_civil(2024, 6, 14) + 0.75)},
        {"", Value()},
        {"empty", Value()},
        {"Wrapper A", Value::text("Wrapper A")},
        {"2024-02-30", Value::text("2024-02-30")},  // no such day
        {"25:00:00", Value::text("25:00:00")},      // no such time of day
        {"inf", Value::text("inf")},
        {"nan", Value::text("nan")},
        {"0x10", Value::text("0x10")},
        {"true", Value::text("true")},
        {"12 pcs", Value::text("12 pcs")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(cell_value(row.field), row.expected);
    }
}

TEST(ParseCellRef, ColumnsAndRows) {
    struct Row {
        const char* ref;
        bool ok;
        int column, row;
    };
    const Row rows[] = {
        {"A1", true, 1, 1},       {"Q25", true, 17, 25}, {"b7", true, 2, 7},         {"AA10", true, 27, 10},
        {"XFD1", true, 16384, 1}, {"XFE1", false, 0, 0},  // beyond the last column
        {"A0", false, 0, 0},      {"7", false, 0, 0},    {"B", false, 0, 0},         {"ABCD1", false, 0, 0},
        {"B-1", false, 0, 0},     {"", false, 0, 0},     {"A99999999", false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ref);
        int c = 0, r = 0;
        ASSERT_EQ(parse_cell_ref(row.ref, c, r), row.ok);
        if (row.ok) {
            EXPECT_EQ(c, row.column);
            EXPECT_EQ(r, row.row);
        }
    }
}

TEST(ParseSheet, QuotingAndLineEnds) {
    Sheet s = parse_sheet("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",,5\n\n7");
    EXPECT_EQ(s.fault, "");
    ASSERT_EQ(s.row_count(), 4);
    EXPECT_EQ(s.cell(1, 1), Value::text("a"));
    EXPECT_EQ(s.cell(2, 1), Value::text("b,c"));
    EXPECT_EQ(s.cell(3, 1), Value::text("say \"hi\""));
    EXPECT_EQ(s.cell(1, 2), Value::text("two\nlines"));
    EXPECT_EQ(s.cell(2, 2), Value());
    EXPECT_EQ(s.cell(3, 2), Value::number(5));
    EXPECT_EQ(s.cell(1, 3), Value());  // an empty line is an empty row
    EXPECT_EQ(s.cell(1, 4), Value::number(7));
    EXPECT_EQ(s.cell(9, 9), Value());  // beyond the sheet
}

// Each bad file keeps the rows before the first unsound record.
TEST(ParseSheet, MalformedFilesAreReadAsFarAsTheyAreSound) {
    struct Row {
        const char* name;
        std::string text;
        int sound_rows;
        bool faulty;
    };
    const Row rows[] = {
        {"ragged rows are sound", "1,2,3\n4\n5,6,7,8,9\n", 3, false},
        {"unclosed quote", "1,2\n\"open,3\n4,5\n", 1, true},
        {"text after closing quote", "1\n\"a\"b,2\n", 1, true},
        {"stray quote in a field", "1\nab\"c\n", 1, true},
        {"NUL byte", std::string("1,2\n3,\0,4\n5\n", 11), 1, true},
        {"other control byte", "1\n\x01\n", 1, true},
        {"only binary", std::string("\0\0\xff\xfe", 4), 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sheet s = parse_sheet(row.text);
        EXPECT_EQ(s.row_count(), row.sound_rows);
        EXPECT_EQ(!s.fault.empty(), row.faulty) << s.fault;
    }
}

// A reader of some cells (the file read up to the last needed row, only the needed
// cells parsed) sees them as the whole parse does, and Empty elsewhere.
TEST(ParseSheetCells, NeededCellsReadAsTheWholeParseReadsThem) {
    struct Range {
        int first_column, first_row, last_column, last_row;
    };
    struct Row {
        const char* name;
        std::string text;
        std::vector<Range> needs;
    };
    const Row rows[] = {
        {"skipped quoted fields span lines and hold commas",
         "h,\"a\nb,\"\"c\",d\n1,2,3\n\"x\n\ny\",\"z,\"\"\n\",4\n5,6,7\n8\n",
         {{1, 2, 1, 3}, {3, 4, 3, 4}}},
        {"ragged rows, a needed column beyond a short row", "1\n2,3,4,5,6\n\n7,8\n9,10,11\n", {{2, 1, 4, 5}}},
        {"a needed row after unneeded ones", "a,b\nc,d\ne,\"f\ng\"\ni,j\n", {{2, 4, 2, 4}}},
        {"a fault in a skipped field ends the sheet", "1,2,3\n4,5,\"open\n6,7,8\n", {{1, 1, 1, 3}}},
        {"a control byte in a skipped row", "1\n\x01,2\n3\n", {{1, 1, 1, 1}, {1, 3, 1, 3}}},
        {"a fault after the last needed row is not read", "1,2\n3,4\n5\"\n", {{1, 1, 2, 2}}},
        {"lone CR and CRLF line ends", "1,2\r3,4\r\n\"5\r\n6\",7\r8\r\n", {{1, 2, 2, 4}}},
        {"a byte order mark and Windows-1252", "\xEF\xBB\xBF\xe4,1\nx,\"\xe4\"\n", {{1, 1, 1, 1}, {2, 2, 2, 2}}},
        {"needs beyond the file", "1,2\n", {{3, 1, 5, 9}}},
        {"overlapping rectangles need their own cells only",
         "1,2,3\n4,5,6\n7,8,9\n10,11,12\n13\n",
         {{2, 3, 3, 4}, {1, 1, 2, 3}, {1, 2, 1, 2}, {3, 5, 3, 5}}},
        {"no line end at the end", "1,2\n3,\"4\n5\"", {{2, 2, 2, 2}}},
        {"a quoted line break just past 64 KiB", std::string(65533, 'x') + ",\"1\n2\"\n3\n", {{1, 2, 1, 2}}},
        {"a quoted line break in the second piece the reader takes",
         std::string(16381, 'x') + ",\"1\n2\"\n3\n",
         {{1, 2, 1, 2}}},
        {"a quoted line break in the third piece the reader takes",
         std::string(49149, 'x') + ",\"1\n2\"\n3\n",
         {{1, 2, 1, 2}}},
    };
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SheetNeeds needs;
        for (const Range& r : row.needs) needs.add(r.first_column, r.first_row, r.last_column, r.last_row);
        write_file(dir.path() / "t.csv", row.text);
        std::string head;
        bool cut = true;
        ASSERT_TRUE(read_sheet_text(dir.path() / "t.csv", head, cut, needs.last_row()));
        EXPECT_FALSE(cut);
        const Sheet whole = parse_sheet(row.text);
        const Sheet some = parse_sheet_cells(head, needs);
        int last_column = 0;
        for (const Range& r : row.needs) last_column = std::max(last_column, r.last_column);
        for (int r = 1; r <= needs.last_row() + 1; ++r)
            for (int c = 1; c <= last_column + 1; ++c) {
                bool needed = false;
                for (const Range& n : row.needs)
                    needed =
                        needed || (c >= n.first_column && c <= n.last_column && r >= n.first_row && r <= n.last_row);
                EXPECT_EQ(needs.needed(c, r), needed) << "column " << c << ", row " << r;
                EXPECT_EQ(some.cell(c, r), needed ? whole.cell(c, r) : Value()) << "column " << c << ", row " << r;
            }
    }
}

// Where the text a reader needs for `records` records ends, found byte by byte: after
// the line feed, outside quotes, that ends the last of them.
size_t records_end(std::string_view text, int records) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == '\n' && !quoted && --records == 0) return i + 1;
    }
    return text.size();
}

// The bytes that end or spoil a record are looked for many at a time; each of them, at
// each place around the edges of those blocks in a line longer than one, is found as a
// reading byte by byte finds it: by the reader of the file and by the parse of some cells.
TEST(ParseSheetCells, SpecialBytesAreFoundWhereverTheyLieInALongLine) {
    struct Special {
        const char* name;
        std::string bytes;
    };
    const Special specials[] = {
        {"line feed", "\n"},
        {"CR LF", "\r\n"},
        {"lone CR", "\r"},
        {"quote", "\""},
        {"doubled quote", "\"\""},
        {"NUL", std::string(1, '\0')},
        {"control byte", "\x01"},
        {"last control byte", "\x1F"},
        {"tab, kept in a field", "\t"},
        {"DEL", "\x7F"},
    };
    // Row 2 is the long one: skipped whole, or after its first field.
    struct Needs {
        const char* name;
        bool second_row;
    };
    const Needs needs_rows[] = {{"A1 and A3", false}, {"A1:A3", true}};
    // What follows the special and the filler after it: more records, a last line
    // without a line end, a line end and nothing more.
    const char* const tails[] = {",5\n7\n8\n", ",5", "\n"};
    // Plain bytes next to the special ones in value, and text that is not UTF-8.
    const std::string filler = "0 !#~\x80\xA2\xFF\x9F\xE4";
    auto fill = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += filler[i % filler.size()];
        return s;
    };
    TempDir dir;
    const auto file = dir.path() / "t.csv";
    for (const Special& special : specials)
        for (size_t offset = 0; offset <= 130; ++offset)
            for (size_t after : {size_t{0}, size_t{80}})
                for (const char* tail : tails) {
                    const std::string text = "1,2\n3," + fill(offset) + special.bytes + fill(after) + tail;
                    SCOPED_TRACE(std::string(special.name) + ", offset " + std::to_string(offset) + ", " +
                                 std::to_string(after) + " after, tail " + std::to_string(tail - tails[0]));
                    // A new file each time: rewriting one in place waits for the disk.
                    std::filesystem::remove(file);
                    write_file(file, text);
                    std::string head;
                    bool cut = true;
                    ASSERT_TRUE(read_sheet_text(file, head, cut, 3));
                    EXPECT_FALSE(cut);
                    ASSERT_EQ(head, text.substr(0, records_end(text, 3)));
                    const Sheet whole = parse_sheet(text);
                    for (const Needs& n : needs_rows) {
                        SCOPED_TRACE(std::string("needs ") + n.name);
                        SheetNeeds needs;
                        needs.add(1, 1, 1, 1);
                        needs.add(1, 3, 1, 3);
                        if (n.second_row) needs.add(1, 2, 1, 2);
                        const Sheet some = parse_sheet_cells(head, needs);
                        // A fault after the last needed row is not read.
                        const bool fault_read = !whole.fault.empty() && whole.row_count() < needs.last_row();
                        EXPECT_EQ(some.fault, fault_read ? whole.fault : "");
                        EXPECT_EQ(some.row_count(), std::min(whole.row_count(), needs.last_row()));
                        for (int r = 1; r <= 4; ++r)
                            for (int c = 1; c <= 3; ++c)
                                EXPECT_EQ(some.cell(c, r), needs.needed(c, r) ? whole.cell(c, r) : Value())
                                    << "column " << c << ", row " << r;
                    }
                }
}

TEST(ParseSheet, TextThatIsNotUtf8IsTakenAsWindows1252) {
    Sheet s = parse_sheet("Z\xe4hler,\xef\xbb\xbfok\n");
    EXPECT_EQ(s.cell(1, 1), Value::text("Z\xc3\xa4hler"));
    EXPECT_EQ(parse_sheet("\xef\xbb\xbf"
                          "5")
                  .cell(1, 1),
              Value::number(5));  // a BOM is not part of A1
}

TEST(ReadSheet, AHugeFileIsCutAtWholeRows) {
    TempDir dir;
    std::string line = std::string(400, 'x') + ",10\n";  // long rows: the byte limit comes before the row limit
    std::string text;
    while (text.size() <= kMaxSheetBytes + line.size()) text += line;
    write_file(dir.path() / "big.csv", text);
    Sheet s = read_sheet(dir.path() / "big.csv");
    EXPECT_NE(s.fault.find("MiB"), std::string::npos) << s.fault;
    EXPECT_EQ(s.row_count(), static_cast<int>(kMaxSheetBytes / line.size()));
    EXPECT_EQ(s.cell(2, s.row_count()), Value::number(10));  // the last row read is whole
}

TEST(ParseSheet, StopsAtTheRowLimit) {
    std::string text;
    for (int i = 0; i <= kMaxSheetRows; ++i) text += "1\n";
    Sheet s = parse_sheet(text);
    EXPECT_EQ(s.row_count(), kMaxSheetRows);
    EXPECT_FALSE(s.fault.empty());
}

TEST(ReadSheet, AMissingFileIsAnEmptySheet) {
    TempDir dir;
    Sheet s = read_sheet(dir.path() / "none.csv");
    EXPECT_EQ(s.row_count(), 0);
    EXPECT_FALSE(s.fault.empty());
}

// A reader is handed a file found a moment ago; an entry swapped for a symbolic link
// since then is followed only where the drive map would follow it.
TEST(ReadSheet, ASymbolicLinkIsFollowedOnlyWithinItsFolder) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path sheets = dir.path() / "Sheets";
    write_file(sheets / "Real.csv", "7\n");
    write_file(sheets / "sub" / "Deep.csv", "8\n");
    write_file(dir.path() / "outside" / "secret.csv", "666\n");
    fs::create_symlink("Real.csv", sheets / "Alias.csv");
    fs::create_symlink("sub/Deep.csv", sheets / "Below.csv");
    fs::create_symlink(dir.path() / "outside" / "secret.csv", sheets / "Out.csv");
    fs::create_symlink("../outside/secret.csv", sheets / "Up.csv");
    fs::create_symlink("Out.csv", sheets / "Chain.csv");
    const struct {
        const char* entry;
        bool read;
        const char* why;
    } rows[] = {
        {"Alias.csv", true, "a file beside it"},          {"Below.csv", true, "a file in a folder inside"},
        {"Out.csv", false, "an absolute link outside"},   {"Up.csv", false, "a relative link outside"},
        {"Chain.csv", false, "a link to a link outside"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::string text;
        bool cut = false;
        EXPECT_EQ(read_sheet_text(sheets / row.entry, text, cut), row.read);
        EXPECT_EQ(text.find("666"), std::string::npos);
    }
}

TEST(WriteSheet, RoundTripsValuesAndQuotesWhatNeedsIt) {
    TempDir dir;
    Sheet s;
    s.set(1, 1, Value::number(0.1));
    s.set(2, 1, Value::text("a,b"));
    s.set(3, 1, Value::text("say \"hi\""));
    s.set(1, 2, Value::date(serial_from_civil(2024, 6, 14)));
    s.set(2, 2, Value::date(0.25));
    s.set(3, 2, Value::date(serial_from_civil(2024, 6, 14) + 0.75));
    s.set(4, 3, Value::text(" padded "));
    auto file = dir.path() / "sub" / "s.csv";
    write_sheet(file, s);
    Sheet back = read_sheet(file);
    EXPECT_EQ(back.fault, "");
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            EXPECT_EQ(back.cell(c, r), s.cell(c, r));
        }
    // Nothing but the sheet is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WriteSheet, AReaderOfTheOldFileReadsItWhole) {
    TempDir dir;
    auto file = dir.path() / "s.csv";
    write_file(file, "old,sheet\n");
    std::ifstream reader(file, std::ios::binary);  // opened before the rewrite
    Sheet s;
    s.set(1, 1, Value::text("new"));
    write_sheet(file, s);
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "old,sheet\n");
    EXPECT_EQ(read_file(file), "new\r\n");
}

TEST(WriteSheet, TextsAReaderCouldTakeOtherwiseAreQuotedAndReadBack) {
    const std::string texts[] = {
        "\xEF\xBB\xBFtag",  // a reader drops a byte order mark at the start of the file
        "\xEF\xBB\xBF",
        "a\tb\r\nc",  // tab, CR and LF are kept inside quotes
    };
    TempDir dir;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Sheet s;
        s.set(1, 1, Value::text(text));
        s.set(2, 1, Value::number(1));
        s.set(1, 2, Value::number(5));
        write_sheet(dir.path() / "s.csv", s);
        Sheet back = read_sheet(dir.path() / "s.csv");
        EXPECT_EQ(back.fault, "");
        EXPECT_EQ(back.cell(1, 1), Value::text(text));
        EXPECT_EQ(back.cell(2, 1), Value::number(1));
        EXPECT_EQ(back.cell(1, 2), Value::number(5));
    }
}

TEST(WriteSheet, ASheetLargerThanAReaderTakesIsRefusedAndTheFileKept) {
    TempDir dir;
    auto file = dir.path() / "s.csv";
    write_file(file, "old\n");
    Sheet s;
    for (int r = 1; r <= 5; ++r) s.set(1, r, Value::text(std::string(kMaxSheetBytes / 4, 'x')));
    try {
        write_sheet(file, s);
        ADD_FAILURE() << "written";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::PathFileAccess); }
    EXPECT_EQ(read_file(file), "old\n");
}

TEST(SheetSet, RefusesATextWithAControlByteThatAReaderStopsAt) {
    std::vector<char> refused;
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\r' && c != '\n') refused.push_back(static_cast<char>(c));
    refused.push_back('\x7F');
    for (char c : refused) {
        SCOPED_TRACE(static_cast<int>(c));
        Sheet s;
        s.set(1, 1, Value::number(1));
        try {
            s.set(1, 2, Value::text(std::string("a") + c + "b"));
            ADD_FAILURE() << "taken";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::InvalidCall); }
        EXPECT_EQ(s.row_count(), 1);
    }
}

TEST(SheetSet, GrowsAndRefusesCellsBeyondTheLimits) {
    Sheet s;
    s.set(3, 2, Value::number(1));
    EXPECT_EQ(s.row_count(), 2);
    EXPECT_EQ(s.cell(3, 2), Value::number(1));
    s.set(50, 50, Value());  // an empty cell beyond the sheet adds nothing
    EXPECT_EQ(s.row_count(), 2);
    EXPECT_THROW(s.set(0, 1, Value::number(1)), RuntimeError);
    EXPECT_THROW(s.set(1, kMaxSheetRows + 1, Value::number(1)), RuntimeError);
}

// A cell written row by row leaves the file the whole sheet read, set and written leaves.
TEST(WriteSheetCell, LeavesWhatTheWholeSheetWriteLeaves) {
    struct Row {
        std::string text;
        const char* cell;
        Value value;
    };
    // Windows-1252 bytes grow as UTF-8: within what a reader takes, too large when written.
    std::string grows;
    for (int r = 0; r < 100; ++r) grows += std::string(100 << 10, '\xE9') + "\n";
    const Row large = {grows, "A1", Value::number(1)};
    const Row rows[] = {
        large,
        {"\"a,b\",c\r\n\"line\nbreak\",\"say \"\"hi\"\"\"\r\n", "B1", Value::number(2)},
        {"\"a,b\",c\r\n\"line\r\nbreak\",x\r\n", "A2", Value::text("new,\"quoted\"")},
        {"1,2\r\n3,4\r\n", "B2", Value::number(0.25)},
        {"1,2\n3\r4\n", "A3", Value::text(" padded")},
        {"\xEF\xBB\xBFx,y\n", "B1", Value::text("\xEF\xBB\xBFmark")},
        {"1\r\n", "C4", Value::date(0.25)},        // a missing row
        {"1,2\r\n3\r\n", "E2", Value::number(5)},  // a missing column
        {"1,2\r\n", "Z9", Value()},                // an empty cell past the end
        {"1,2,3\r\n4\r\n", "C1", Value()},         // the row loses its last field
        {"\"abc\",\"1\", 7 ,1.0,1e3,empty,,\r\n", "A2", Value::number(1)},
        {"caf\xE9,1\r\n,,\r\n", "B2", Value::text("\xC3\xA9t\xC3\xA9")},
        {"", "B2", Value::number(3)},
        {"a\r\n\r\n\r\nb", "A2", Value::text("x")},
        {"a\r\nb\"c\r\nd\r\n", "A1", Value::number(1)},  // a stray quote: nothing is written
        {"a\r\n\"open\r\n", "A5", Value::number(1)},     // an unclosed quote
        {"a,b\r\n", "A1", Value::text("bell\x07")},      // a text a reader would stop at
    };
    TempDir dir;
    const auto from = dir.path() / "from.csv", whole = dir.path() / "whole.csv", by_rows = dir.path() / "rows.csv";
    // What a write fails with or says: an error number, the read's fault, or "".
    auto outcome = [](auto&& write) -> std::string {
        try {
            return write();
        } catch (const RuntimeError& e) { return "error " + std::to_string(e.number); }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 60) + " " + row.cell);
        int column = 0, r = 0;
        ASSERT_TRUE(parse_cell_ref(row.cell, column, r));
        write_file(from, row.text);
        write_file(whole, "before");
        write_file(by_rows, "before");
        const std::string expected = outcome([&] {
            Sheet sheet = read_sheet(from);
            if (!sheet.fault.empty()) return sheet.fault;
            sheet.set(column, r, row.value);
            write_sheet(whole, sheet);
            return std::string();
        });
        EXPECT_EQ(outcome([&] { return write_sheet_cell(from, by_rows, column, r, row.value); }), expected);
        EXPECT_EQ(read_file(by_rows), read_file(whole));
    }
    // No file to read is an empty sheet.
    std::filesystem::remove(whole);
    Sheet empty;
    empty.set(2, 3, Value::number(1));
    write_sheet(whole, empty);
    EXPECT_EQ(write_sheet_cell({}, by_rows, 2, 3, Value::number(1)), "");
    EXPECT_EQ(read_file(by_rows), read_file(whole));
}

}  // namespace
}  // namespace qel
