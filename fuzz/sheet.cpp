// Sheet files: any bytes parse without fault or overrun; a reader of some cells sees
// them as the whole parse does; a sound sheet written back reads the same, and setting
// one cell changes that cell and no other; written a row at a time, it is the same text.
#include "base/text.h"
#include "collection/csv.h"
#include "fuzz_support.h"
#include "services/literal.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Parts parts(data, size);
    const std::string cell_ref = parts.next();
    // Texts inside are UTF-8, as a sheet reader gives them.
    const std::string value_text = cp1252_to_utf8(parts.next());
    const std::string_view text = parts.rest();
    Sheet sheet = parse_sheet(text);
    if (sheet.row_count() > kMaxSheetRows) fuzz::fail("too many rows");

    int column = 1, row = 1;
    if (!parse_cell_ref(cell_ref, column, row) || row > 200 || column > 200) column = row = 1;
    SheetNeeds needs;
    needs.add(column, 1, column + 1, row);
    needs.add(1, row, 1, row);
    const Sheet some = parse_sheet_cells(text, needs);
    for (int r = 1; r <= row; ++r)
        for (int c = 1; c <= column + 1; ++c)
            if (needs.needed(c, r) && !(some.cell(c, r) == sheet.cell(c, r)))
                fuzz::fail("needed cell " + std::to_string(c) + "," + std::to_string(r) + " reads as '" +
                           cell_field(some.cell(c, r)) + "', whole '" + cell_field(sheet.cell(c, r)) + "'");
    const Value value = cell_value(value_text);
    std::string fault, by_rows;
    bool refused = false;
    try {
        by_rows = format_sheet_with_cell(text, column, row, value, fault);
    } catch (const RuntimeError&) { refused = true; }
    if (fault != sheet.fault) fuzz::fail("a row at a time the fault is '" + fault + "', whole '" + sheet.fault + "'");
    Sheet changed = sheet;
    try {
        changed.set(column, row, value);
    } catch (const RuntimeError& e) {
        if (e.number != err::InvalidCall) fuzz::fail("set failed with " + std::to_string(e.number));
        if (!refused && fault.empty()) fuzz::fail("a row at a time the cell is set");
        return 0;
    }
    if (refused) fuzz::fail("a row at a time the cell is refused");
    const std::string written = format_sheet(changed);
    if (fault.empty() && by_rows != written) fuzz::fail("a row at a time the sheet is written otherwise");
    Sheet back = parse_sheet(written);
    if (!back.fault.empty()) fuzz::fail("a written sheet reads with a fault: " + back.fault);
    const int rows = std::max(back.row_count(), changed.row_count());
    for (int r = 1; r <= rows; ++r) {
        const size_t columns = std::max(r <= back.row_count() ? back.rows[static_cast<size_t>(r - 1)].size() : 0,
                                        r <= changed.row_count() ? changed.rows[static_cast<size_t>(r - 1)].size() : 0);
        for (int c = 1; c <= static_cast<int>(columns); ++c)
            if (!(back.cell(c, r) == changed.cell(c, r)))
                fuzz::fail("cell " + std::to_string(c) + "," + std::to_string(r) + " reads as '" +
                           cell_field(back.cell(c, r)) + "', written '" + cell_field(changed.cell(c, r)) + "'");
    }
    return 0;
}
