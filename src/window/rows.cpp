/*
 * Creates the controls of the ten value rows and writes numbers into them, skipping writes that
 * would change nothing. add_to has to run first, because the other methods reach the labels
 * through the pointers it stores. fill compares pattern and value with its record for the label,
 * and blank clears both the texts and those records.
 */
#include "window/rows.h"

#include "shared/procedure.h"
#include "window/design.h"

namespace qel {

namespace {

// Equal to the label height, so rows touch without a gap: row 1 starts at 510, row 10 at 510 + 405
// * 9 = 4155.
constexpr int kRowPitch = 405;

std::string format(WindowRows::Pattern pattern, double value) {
    switch (pattern) {
        case WindowRows::kCount: return format_fixed(value, 0);
        // format_hms takes a fraction of a day: 5400 seconds become 0.0625.
        case WindowRows::kTime: return format_hms(value / 86400.0);
        default: return format_fixed(value, 1);
    }
}

}  // namespace

void WindowRows::add_to(PictureBox& window) {
    using window_design::place;
    const Font design;
    for (int r = 1; r <= kRows; ++r) {
        const double top = 510 + kRowPitch * (r - 1);
        m_besch[r] = &place(window.add<Label>("BeschText", r), 30, top, 7530, 405, false);
        m_wert1[r] = &place(window.add<Label>("Wert1", r), 7665, top, 1710, 405, false);
        m_wert1[r]->set("Alignment", 2);
        m_wert1_shape[r] = &place(window.add<Shape>("Wert1Shape", r), 0, 0, 0, 120, false);
        m_wert2[r] = &place(window.add<Label>("Wert2", r), 9480, top, 1305, 405, false);
        m_wert2[r]->set("Alignment", 2);
        for (Label* l : {m_besch[r], m_wert1[r], m_wert2[r]}) apply_font(*l, design);
    }
}

void WindowRows::fill(int r, int column, Pattern pattern, double value) {
    ShownValue& shown = (column == 1 ? m_shown1 : m_shown2)[r];
    if (shown.same({pattern, value})) return;
    std::string text = format(pattern, value);
    (column == 1 ? Wert1(r) : Wert2(r)).change_caption(Value(text));
    // Recorded only after the caption was written; if that fails, the old record stays and the
    // next fill tries again.
    shown.keep({pattern, value}, std::move(text));
}

void WindowRows::blank(Procedure& p) {
    for (int r = 1; r <= kRows; ++r) {
        p.step([&] {
            BeschText(r).change("Caption", "");
            Wert1(r).change("Caption", "");
            Wert2(r).change("Caption", "");
            Wert1Shape(r).change("Visible", false);
        });
        // Outside the step, so the records are dropped even if blanking a label failed.
        m_shown1[r].forget();
        m_shown2[r].forget();
    }
}

}  // namespace qel
