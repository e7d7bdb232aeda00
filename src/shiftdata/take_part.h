// Intake of one part of a delivered item: read it from the link, test its shape
// and first cell, and copy it only when it is good.
#pragma once

#include <cstdint>
#include <utility>

#include "base/value.h"
#include "shared/procedure.h"

namespace qel {

class ShiftDataLink;

// Where a part lies in the item and how the sheet delivers it when it is good.
struct PartShape {
    int32_t index = 0;  // the part's number in the item, from 0
    int columns = 1;    // expected columns and rows of the array
    int rows = 1;
    int32_t mode = -1;  // ReadPart's mode
};

namespace detail {
// Reads the part into part; its array when it is good and fault is not yet set, else
// null with fault set (also when reading fails).
const Array2D* good_part(const Procedure& p, ShiftDataLink* link, const PartShape& shape, bool& fault, Variant& part);
}  // namespace detail

// Reads the part from link and passes it to copy (called with a const Array2D&) when it
// is a non-empty array of the expected shape with a value in its first cell and fault is
// not yet set. Otherwise, or when reading or copying fails (also for a missing link),
// sets fault; the part is read even then. Clearing fault is the caller's: one flag may
// cover several parts, and then the first faulty part makes the later ones faulty too.
// Returns !fault. Nothing is reported; a standard-library exception's text is logged
// under p's name.
template <class Copy>
bool take_part(const Procedure& p, ShiftDataLink* link, const PartShape& shape, bool& fault, Copy&& copy) {
    Variant part;
    if (const Array2D* a = detail::good_part(p, link, shape, fault, part))
        if (!attempt(p, [&] { std::forward<Copy>(copy)(*a); })) fault = true;
    return !fault;
}

}  // namespace qel
