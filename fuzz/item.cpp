// Items: taken within the limits, or refused with 5 or 52.
#include "collection/sheet_store.h"
#include "fuzz_support.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string item(reinterpret_cast<const char*>(data), size);
    try {
        ParsedItem parsed = parse_item(item);
        if (!topic_allowed(parsed.topic)) fuzz::fail("a refused topic was taken");
        long cells = 0;
        // Columns and rows count from 1 and both ends belong to the range, so a single cell has
        // equal first and last values.
        for (const auto& r : parsed.ranges) {
            if (r.first_column < 1 || r.first_row < 1 || r.first_column > r.last_column || r.first_row > r.last_row ||
                r.last_column > kMaxSheetColumns)
                fuzz::fail("a range outside the sheet");
            // Widened before the multiplication, so the product is formed as a long. Ranges that
            // overlap count in full each time: the same 2 by 3 block given twice adds 12.
            cells += static_cast<long>(r.columns()) * r.rows();
        }
        if (cells > kMaxItemCells) fuzz::fail("too many cells");
    } catch (const RuntimeError& e) {
        if (e.number != err::InvalidCall && e.number != err::BadFileName)
            fuzz::fail("refused with " + std::to_string(e.number));
    }
    return 0;
}
