// The info panel's formulas with this shift's numbers put in for their letters, so that
// every figure can be checked by hand. Made here, without Qt, so that the dump, the
// scripts and the window show the same texts; the library's labels keep their letters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "efficiency/figure_table.h"

namespace qel {

class Key;
class Label;
class PanelRuntime;
class PictureBox;

// The formula of figure row `row` as mode reads it, each letter right of its "=" replaced
// by the figure it stands for, then " = " and what the screen shows for the row (shown(i):
// the text of figure row i's value label). Counts are whole numbers, L as the screen shows
// it, times in seconds (in the clock form where the screen shows times, numbers mode's
// time rows). A row with nothing to put in (no data, a division by zero) is what the screen
// shows for it; a formula without letters stays as it is.
[[nodiscard]] std::string formula_with_numbers(const FigureTable& figures, FigureMode mode, int row,
                                               const std::function<std::string(int)>& shown);

struct FormulaRow {
    int row = 0;
    const Label* label = nullptr;  // the row's InfoText
    std::string text;              // formula_with_numbers
};

// The efficiency picture's info panel and every figure row's formula with numbers.
struct FormulaPanel {
    const PictureBox* surface = nullptr;  // InfoHinterPic; null when the picture is not shown
    const Label* heading = nullptr;       // InfoText(10)
    const Key* look = nullptr;            // an info key, whose face a key beside them takes
    std::vector<FormulaRow> rows;
};
// texts: each row's text is made (else only its label is named).
[[nodiscard]] FormulaPanel formula_panel(PanelRuntime& panel, bool texts = true);
// The dump's "formulas" object ({"on": the runtime's switch, "rows": {"11": text, ...}});
// null when the efficiency picture is not shown.
[[nodiscard]] Json formulas_json(PanelRuntime& panel);

}  // namespace qel
