/*
 * Reads one part through the link into the caller's Variant and lends out its array, valid only
 * while that Variant stays unchanged.
 */
#include "shiftdata/take_part.h"

#include "shared/ports.h"

namespace qel {

namespace {
bool fits(const Variant& part, const PartShape& shape) {
    const Array2D* a = std::get_if<Array2D>(&part);
    // Bounds are inclusive: 1 column and 6 rows need upper bounds 0 and 5.
    return a && !a->is_empty() && a->upper_column() == shape.columns - 1 && a->upper_row() == shape.rows - 1 &&
           !a->at(0, 0).is_empty();
}
}  // namespace

const Array2D* detail::good_part(const Procedure& p, ShiftDataLink* link, const PartShape& shape, bool& fault,
                                 Variant& part) {
    const bool read = attempt(p, [&] { part = deref(link).ReadPart(shape.index, shape.mode, 1, 0); });
    if (!read || !fits(part, shape) || fault) {
        fault = true;
        return nullptr;
    }
    return &as_array(part);
}

}  // namespace qel
