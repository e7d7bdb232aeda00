// The info panel: a surface over the window column with the formula of each figure row
// beside it, open while the module's InfoModus is on.
#pragma once

#include "base/indexed.h"
#include "efficiency/figure_table.h"

namespace qel {

class Label;
class PictureBox;
class Procedure;

// The formula the info panel gives figure row `row` in mode, in letters ("" for no figure row).
[[nodiscard]] const char* formula_text(int row, FigureMode mode);

class InfoPanel {
public:
    // The surface (InfoHinterPic) and its texts (InfoText: 10 the heading, then the figure rows).
    void hold(PictureBox& surface) { m_surface = &surface; }
    void hold(int row, Label& text) { m_texts[row] = &text; }
    [[nodiscard]] PictureBox& surface() const;
    [[nodiscard]] Label& text(int row) const;

    // Each figure row's formula as mode reads it, one step through p each.
    void show_formulas(Procedure& p, FigureMode mode) const;
    // Opens or closes the panel, one step through p.
    void show(Procedure& p, bool open) const;

private:
    PictureBox* m_surface = nullptr;
    Indexed<Label*, 10, 50> m_texts{};
};

}  // namespace qel
