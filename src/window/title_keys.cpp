/*
 * Creates the five title strip keys and shows the display mode by holding one of the two mode keys
 * down. add_to must come first, since latch_mode and the accessors dereference the pointers it
 * sets.
 */
#include "window/title_keys.h"

#include "shared/procedure.h"
#include "window/design.h"

namespace qel {

void TitleKeys::add_to(PictureBox& window) {
    using window_design::place;
    // The percent key lies beneath the number key, which a window without
    // percentages widens over both places.
    m_prozent_taste = &place(window.add<Key>("ProzentTaste"), 8520, 0, 885, 435, false);
    m_nummer_taste = &place(window.add<Key>("NummerTaste"), 7635, 0, 870, 435, false);
    m_taste_klein_gross = &place(window.add<Key>("TasteKleinGross"), 0, 0, 480, 435, true);
    m_taste_plus = &place(window.add<Key>("TastePlus"), 495, 0, 480, 435, true);
    m_taste_minus = &place(window.add<Key>("TasteMinus"), 990, 0, 480, 435, true);
}

void TitleKeys::latch_mode(Procedure& p, int16_t modus) {
    auto latch = [&](Key& key, bool pressed) {
        p.step([&] {
            // Pressed alone decides whether anything is written, so Selectable has to change
            // together with it. Redraw comes last, after both states are set.
            if (to_flag(key.get("Pressed")) == pressed) return;
            key.set("Pressed", pressed);
            key.set("Selectable", !pressed);
            key.set("Redraw", true);
        });
    };
    latch(NummerTaste(), modus == 0);
    latch(ProzentTaste(), modus != 0);
}

}  // namespace qel
