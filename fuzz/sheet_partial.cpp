// A sheet file read as a link reads it, only up to the last row its cells need, gives
// those cells as the whole file read and parsed does, and the same fault where that lies
// within the rows read.
#include <algorithm>

#include "collection/csv.h"
#include "fuzz_support.h"

using namespace qel;

namespace {

// "A1:C3;B7": the rectangles a link's item names; none that reads gives A1.
SheetNeeds needs_of(std::string_view ranges) {
    SheetNeeds needs;
    while (!ranges.empty()) {
        const size_t end = std::min(ranges.find(';'), ranges.size());
        const std::string_view range = ranges.substr(0, end);
        ranges.remove_prefix(std::min(end + 1, ranges.size()));
        const size_t colon = range.find(':');
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!parse_cell_ref(range.substr(0, colon), c1, r1)) continue;
        if (colon == std::string_view::npos) c2 = c1, r2 = r1;
        else if (!parse_cell_ref(range.substr(colon + 1), c2, r2)) continue;
        // Far cells add nothing but time.
        if (std::max({c1, c2, r1, r2}) > 300) continue;
        needs.add(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
    }
    if (needs.bands.empty()) needs.add(1, 1, 1, 1);
    return needs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Parts parts(data, size);
    const SheetNeeds needs = needs_of(parts.next());
    const auto file = fuzz::scratch_dir() / "partial.csv";
    fuzz::write_bytes(file, parts.rest());

    std::string part, whole;
    bool part_cut = false, whole_cut = false;
    if (!read_sheet_text(file, part, part_cut, needs.last_row()) || !read_sheet_text(file, whole, whole_cut))
        fuzz::fail("the file cannot be read");
    if (!whole.starts_with(part)) fuzz::fail("the part read is not the start of the file");
    const Sheet some = parse_sheet_cells(part, needs);
    const Sheet all = parse_sheet(whole);
    if (some.row_count() > needs.last_row()) fuzz::fail("rows read past the last one needed");

    for (size_t b = 0, first = 1; b < needs.bands.size(); first = static_cast<size_t>(needs.bands[b++].last_row) + 1)
        for (int r = static_cast<int>(first); r <= needs.bands[b].last_row; ++r)
            for (int c = 1; c <= static_cast<int>(needs.bands[b].columns.size()); ++c)
                if (needs.needed(c, r) && !(some.cell(c, r) == all.cell(c, r)))
                    fuzz::fail("cell " + std::to_string(c) + "," + std::to_string(r) + " reads as '" +
                               cell_field(some.cell(c, r)) + "', whole '" + cell_field(all.cell(c, r)) + "'");
    // A fault before the last row needed ends both reads there.
    const bool fault_within = !all.fault.empty() && all.row_count() < needs.last_row();
    if (some.fault != (fault_within ? all.fault : std::string()))
        fuzz::fail("the part read says '" + some.fault + "', the whole '" + all.fault + "'");
    return 0;
}
