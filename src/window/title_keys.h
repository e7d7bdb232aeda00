// The five keys of a window part's title strip: the arrow that collapses and expands
// the window, plus and minus for its rows, and the number and percent keys that head
// column 1 and choose between plain values and percentages.
#pragma once

#include <cstdint>

#include "panel/control.h"

namespace qel {

class Procedure;

class TitleKeys {
public:
    // Adds the keys to the window at their design places.
    void add_to(PictureBox& window);

    [[nodiscard]] Key& TasteKleinGross() const { return *m_taste_klein_gross; }
    [[nodiscard]] Key& TastePlus() const { return *m_taste_plus; }
    [[nodiscard]] Key& TasteMinus() const { return *m_taste_minus; }
    [[nodiscard]] Key& NummerTaste() const { return *m_nummer_taste; }
    [[nodiscard]] Key& ProzentTaste() const { return *m_prozent_taste; }

    // Latches the key of the display mode in force (0: values, otherwise percentages):
    // it stays pressed and is not selectable, the other offers itself. One step of p per
    // key; a key already as it should be is not written.
    void latch_mode(Procedure& p, int16_t modus);

private:
    Key* m_taste_klein_gross = nullptr;
    Key* m_taste_plus = nullptr;
    Key* m_taste_minus = nullptr;
    Key* m_nummer_taste = nullptr;
    Key* m_prozent_taste = nullptr;
};

}  // namespace qel
