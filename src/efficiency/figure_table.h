// The efficiency figures of the last good notification, the text each figure row shows
// in the current mode, and the two bars as last drawn of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/indexed.h"
#include "base/value.h"
#include "panel/shown.h"
#include "shared/module.h"

namespace qel {

// The indexes of the figure rows: 11..15 counts, 21..29 times, 41..43 key figures.
inline constexpr int kFigureRows[] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42, 43};
// The group headings (and their keys' indexes).
inline constexpr int kGroups[] = {10, 20, 40};

// How the figures are shown: in percent (ProzentModus), X and W of Y (MainPictureStatus bit 1).
struct FigureMode {
    bool percent = false;
    bool of_y = false;
};

// The three boxes of one stacked bar: its two boundaries and its size, and their colours.
struct BarBoxes {
    std::array<double, 4> bounds{};  // e1, e2, w, h
    std::array<int32_t, 3> colours{};
    bool operator==(const BarBoxes&) const = default;
};

class FigureTable {
public:
    // Figure row 11..43 (Zahl for counts and key figures, Zeit in seconds for times).
    [[nodiscard]] DatenZeile& operator[](int row) { return m_rows[row]; }
    [[nodiscard]] const DatenZeile& operator[](int row) const { return m_rows[row]; }
    // Z as a whole number, the counts' base.
    [[nodiscard]] int32_t z_base() const { return m_z_base; }
    void set_z_base(int32_t z) { m_z_base = z; }
    // The shift's length in seconds, the times' base.
    [[nodiscard]] int32_t shift_time() const { return m_shift_time; }
    void set_shift_time(int32_t seconds) { m_shift_time = seconds; }

    // The text of a figure row in mode; formatted again only when what it is made of
    // changed. percent(value, base) is the picture's percentage; when it or the
    // formatting fails, nothing is kept and the failure passes on.
    template <class Percent>
    const std::string& text(int row, FigureMode mode, Percent&& percent) {
        const Source s = source(row, mode);
        return m_shown[row].text_of(s, [&] {
            int32_t value = 0, base = 0;
            if (!percent_operands(row, s, value, base)) return plain_text(row, s);
            return format_fixed(percent(value, base), 1);
        });
    }

    // Bar 10 or 20 shows boxes already and its surface holds what that drawing left (ops).
    [[nodiscard]] bool shows_bar(int bar, const BarBoxes& boxes, size_t ops) const {
        const Shown<BarBoxes, size_t>& drawn = m_bars[bar];
        return drawn.same(boxes) && drawn.text() == ops;
    }
    void bar_drawn(int bar, const BarBoxes& boxes, size_t ops) { m_bars[bar].keep(boxes, ops); }

private:
    // What a figure's text is made from.
    struct Source {
        bool percent = false;
        bool of_y = false;  // X and W as percentages of Y
        double value = 0.0;
        double base = 0.0;
        bool operator==(const Source&) const = default;
    };
    [[nodiscard]] Source source(int row, FigureMode mode) const;
    // The value and base of a row shown as a percentage; false for a text made without one.
    [[nodiscard]] bool percent_operands(int row, const Source& s, int32_t& value, int32_t& base) const;
    [[nodiscard]] std::string plain_text(int row, const Source& s) const;

    Indexed<DatenZeile, 10, 50> m_rows{};
    int32_t m_z_base = 0;
    int32_t m_shift_time = 0;
    Indexed<Shown<Source>, 10, 50> m_shown{};
    Indexed<Shown<BarBoxes, size_t>, 10, 20> m_bars{};
};

}  // namespace qel
