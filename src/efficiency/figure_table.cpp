/*
 * Decides which stored numbers an efficiency figure depends on and how it reads as text. A source
 * holds the value and, in percent mode, its base; percent_operands supplies the pair to divide,
 * and plain_text covers the figures that need no division.
 */
#include "efficiency/figure_table.h"

namespace qel {

namespace {
constexpr double kSecondsPerDay = 86400.0;

bool is_time(int i) { return i >= 21 && i <= 29; }
}  // namespace

FigureTable::Source FigureTable::source(int i, FigureMode mode) const {
    const DatenZeile& k = m_rows[i];
    Source s;
    if (i >= 41) {  // J, K and L read the same in both modes
        s.value = k.Zahl;
        return s;
    }
    s.percent = mode.percent;
    s.value = is_time(i) ? k.Zeit : k.Zahl;
    if (!s.percent) return s;
    if (i == 11) s.value = 0;  // always "100"
    else if (is_time(i)) s.base = m_shift_time;
    else if ((i == 13 || i == 14) && mode.of_y) {
        s.of_y = true;
        s.base = m_rows[12].Zahl;
    } else s.base = m_z_base;
    return s;
}

bool FigureTable::percent_operands(int i, const Source& s, int32_t& value, int32_t& base) const {
    // False leaves value and base untouched; the figure's text then comes from plain_text.
    if (!s.percent || i == 11) return false;
    const DatenZeile& k = m_rows[i];
    if (is_time(i)) {
        value = k.Zeit;
        base = m_shift_time;
    } else {
        base = s.of_y ? to_int32(s.base) : m_z_base;
        value = to_int32(k.Zahl);
    }
    return true;
}

std::string FigureTable::plain_text(int i, const Source& s) const {
    const DatenZeile& k = m_rows[i];
    // The stored number is in tenths of a percent: 853 reads as 85.3.
    if (i == 41 || i == 42) return format_fixed(k.Zahl / 10, 1) + " %";
    if (i == 43) {
        const double l = k.Zahl;
        // Small rates get more decimals: two up to and including 10, one below 100, and none from
        // 100 on or at zero and below.
        return format_fixed(l, l > 0 && l <= 10 ? 2 : l > 10 && l < 100 ? 1 : 0);
    }
    if (!s.percent) return is_time(i) ? format_hms(k.Zeit / kSecondsPerDay) : format_fixed(k.Zahl, 0);
    // In percent mode this is right for row 11 alone, so percent_operands has to be asked first
    // for the other rows.
    return "100";
}

}  // namespace qel
