/*
 * Creates the number, percent and info keys on the picture and latches them up or down to match
 * the display mode and the info panel. The pointers kept here start out null, so add_to has to run
 * before an accessor or a show method is used.
 */
#include "efficiency/row_keys.h"

#include "efficiency/figure_table.h"
#include "panel/control.h"
#include "shared/procedure.h"

namespace qel {

namespace {

// Latches a key up or down; a key already there is not touched at all. Mode keys
// offer themselves for pressing exactly when they are up.
void latch(Key& key, bool pressed, bool mode_key) {
    if (to_flag(key.get("Pressed")) == pressed) return;
    key.set("Pressed", pressed);
    if (mode_key) key.set("Selectable", !pressed);
    // Asked for last, when Pressed and Selectable already hold their new values.
    key.set("Redraw", true);
}

}  // namespace

void RowKeys::add_to(Control& picture) {
    auto key = [&](const char* base, int index, double left, double top, double width) -> Key* {
        Key& k = picture.add<Key>(base, index);
        k.set_placement(left, top, width, 435);
        k.set("FontSize", 8.25);
        return &k;
    };
    m_number[10] = key("NummerTaste", 10, 6225, 3570, 630);
    m_percent[10] = key("ProzentTaste", 10, 6870, 3570, 630);
    m_info[10] = key("InfoTaste", 10, 7515, 3570, 480);
    m_number[20] = key("NummerTaste", 20, 6225, 6850, 630);
    m_percent[20] = key("ProzentTaste", 20, 6870, 6855, 630);
    m_info[20] = key("InfoTaste", 20, 7515, 6855, 480);
    // Group 40 gets an info key only, which is why show_mode runs over 10 and 20 and must not be
    // given 40.
    m_info[40] = key("InfoTaste", 40, 7515, 11760, 480);
}

Key& RowKeys::number(int group) const { return deref(m_number[group]); }
Key& RowKeys::percent(int group) const { return deref(m_percent[group]); }
Key& RowKeys::info(int group) const { return deref(m_info[group]); }

void RowKeys::show_mode(Procedure& p, bool percent_on) const {
    for (int g : {10, 20}) {
        p.step([&] { latch(number(g), !percent_on, true); });
        p.step([&] { latch(percent(g), percent_on, true); });
    }
}

void RowKeys::show_info(Procedure& p, bool open) const {
    // Passes false for mode_key, so an info key stays selectable while it is down and can be
    // pressed again.
    for (int g : kGroups) p.step([&] { latch(info(g), open, false); });
}

}  // namespace qel
