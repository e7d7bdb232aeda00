// The value syntax of Runtime.ini [Variables], scenario scripts and data sheet cells.
#pragma once

#include <string_view>

#include "base/value.h"

namespace qel {

// A script or [Variables] value: an integer (1, -5, 0x808000), true / false, a number
// with a point (0.5, 1e3), a quoted text ("Wrapper A", with \" and \\ inside), a list
// of integers in brackets ([16720, 69, 0] -> Array2D of one row), a date 2024-06-14,
// a time 06:00:00, a date-time 2024-06-14 06:00:00 (Date values), or `empty`.
// Throws std::invalid_argument with a readable reason for anything else.
[[nodiscard]] Variant parse_literal(std::string_view text);

// A decimal number as a sheet writes it: optional sign, digits with an optional
// "." fraction, optional exponent. No blanks, no "inf"/"nan", no hex.
[[nodiscard]] bool parse_decimal(std::string_view text, double& out);

// A whole number as parse_decimal reads it ("3", "2.0", "1e2") that an int holds; false
// for a fraction or anything out of range.
[[nodiscard]] bool parse_whole(std::string_view text, int& out);

// ISO date "2024-06-14", time "06:00:00" (hours 0-23) or date-time
// "2024-06-14 06:00:00" / "2024-06-14T06:00:00" as a date serial (days since
// 1899-12-30, the time as the fraction). False for anything else, such as 2024-02-30.
[[nodiscard]] bool parse_date_time(std::string_view text, double& serial);

}  // namespace qel
