// The column of window parts beside the figures: the parts, how many are in use, and
// the spacing the layout gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/indexed.h"

namespace qel {

class Control;
class PictureBox;
class Procedure;
class Window;

class WindowColumn {
public:
    // Window part i (1..5), as the picture created it.
    void hold(int i, Window& part) { m_parts[i] = &part; }
    [[nodiscard]] Window& part(int i) const;

    // The parts in use from the top (FensterAnzahl): 4 with the production chart, else 3.
    [[nodiscard]] int16_t count() const { return m_count; }
    void set_count(int16_t n) { m_count = n; }
    // The frame width in pixels (RahmenBreite) and in twips (RahmenAbstand), the gap of
    // two collapsed parts.
    [[nodiscard]] int16_t frame_width() const { return m_frame_width; }
    void set_frame_width(int16_t pixels) { m_frame_width = pixels; }
    [[nodiscard]] int16_t frame_gap() const { return m_frame_gap; }
    void set_frame_gap(int16_t twips) { m_frame_gap = twips; }
    // The normal gap between two parts (FensterAbstand), in twips.
    [[nodiscard]] int16_t part_gap() const { return m_part_gap; }
    void set_part_gap(int16_t twips) { m_part_gap = twips; }

    // Configures each part for what it shows (values, rejects, alarms, the production
    // chart, part 5) and starts the parts in use, one step through p each.
    void set_up(Procedure& p) const;
    // Stacks the parts in use from the top of top (the first info key) down the area
    // (the info panel's surface), one step through p each: a collapsed part sits a frame
    // below a collapsed one, any other pair a part gap apart; when the stack does not
    // leave a row's height free, those gaps share the area's height in whole pixels and
    // the last part ends at its bottom. Then each part's keys are allowed what the space
    // left free permits (TasteEnabled of a collapsed part, PlusEnabled).
    void arrange(Procedure& p, const PictureBox& area, const Control& top) const;

    // AnzeigeStatus 1; any other status lays a part out expanded.
    [[nodiscard]] bool is_collapsed(int i) const { return member16(i, "AnzeigeStatus") == 1; }
    // A member of part i as a 16-bit number.
    [[nodiscard]] int16_t member16(int i, std::string_view member) const;

private:
    Indexed<Window*, 1, 5> m_parts{};
    int16_t m_count = 0;
    int16_t m_frame_width = 0;
    int16_t m_frame_gap = 0;
    int16_t m_part_gap = 0;
};

}  // namespace qel
