// The keys of the figure groups: number and percent (groups 10 and 20) choose the
// display mode, info (10, 20 and 40) opens the info panel. A key is latched down while
// its mode is on.
#pragma once

#include "base/indexed.h"

namespace qel {

class Control;
class Key;
class Procedure;

class RowKeys {
public:
    // Adds the keys to the picture at their design places (twips on the 1280-pixel screen).
    void add_to(Control& picture);
    [[nodiscard]] Key& number(int group) const;   // NummerTaste
    [[nodiscard]] Key& percent(int group) const;  // ProzentTaste
    [[nodiscard]] Key& info(int group) const;     // InfoTaste

    // Latches the active mode's keys down, where they offer themselves no more, and the
    // other mode's up; one step through p each.
    void show_mode(Procedure& p, bool percent) const;
    // Latches the info keys down while the info panel is open; one step through p each.
    void show_info(Procedure& p, bool open) const;

private:
    Indexed<Key*, 10, 20> m_number{};
    Indexed<Key*, 10, 20> m_percent{};
    Indexed<Key*, 10, 40> m_info{};
};

}  // namespace qel
