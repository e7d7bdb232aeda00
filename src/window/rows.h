// The rows of a window part: per row a description, two value labels and the bar
// under the first, and what each label was last written from, so that an unchanged
// value is neither looked up, formatted nor written again.
#pragma once

#include <utility>

#include "base/indexed.h"
#include "panel/control.h"
#include "panel/shown.h"

namespace qel {

class Procedure;

class WindowRows {
public:
    static constexpr int kRows = 10;
    // The patterns a value label is written with.
    enum Pattern { kCount = 1, kTime = 2, kPercent = 3 };

    // Adds the rows' children to the window at their design places, hidden, in the
    // design font.
    void add_to(PictureBox& window);

    // Rows 1 to 10; 9 outside.
    [[nodiscard]] Label& BeschText(int r) const { return *m_besch[r]; }
    [[nodiscard]] Label& Wert1(int r) const { return *m_wert1[r]; }
    [[nodiscard]] Shape& Wert1Shape(int r) const { return *m_wert1_shape[r]; }
    [[nodiscard]] Label& Wert2(int r) const { return *m_wert2[r]; }

    // Writes value column 1 or 2 of row r only when its value or pattern changed since
    // it was last written.
    void fill(int r, int column, Pattern pattern, double value);
    // Row r's description as last looked up: by text key and texts version.
    [[nodiscard]] ShownCaption& description_shown(int r) { return m_text_shown[r]; }
    // Blanks every row's texts and hides the bars, each row one step of p; the next fill
    // writes the values again.
    void blank(Procedure& p);

private:
    // What each value label shows, beside the value it was formatted from.
    using ShownValue = Shown<std::pair<Pattern, double>>;
    Indexed<ShownValue, 1, kRows> m_shown1, m_shown2;
    Indexed<ShownCaption, 1, kRows> m_text_shown;
    Indexed<Label*, 1, kRows> m_besch, m_wert1, m_wert2;
    Indexed<Shape*, 1, kRows> m_wert1_shape;
};

}  // namespace qel
