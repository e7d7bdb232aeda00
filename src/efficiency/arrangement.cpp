// The efficiency picture's window procedures: their set-up and stacking (the column's), their events.
#include <string>

#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "window/window.h"

namespace qel {

void MainPictureEffi::InitWindows() {
    Procedure p(module(), "E InitWindows");
    m_column.set_up(p);
}

void MainPictureEffi::WindowPositionieren() {
    Procedure p(module(), "E WindowPositionieren");
    // The info surface and the info key of group 10 go in with the call, since the column stacks
    // the windows but holds neither of these two.
    m_column.arrange(p, InfoHinterPic(), InfoTaste(10));
}

void MainPictureEffi::Window_TasteClick(int16_t& Index) {
    Procedure p(module(), "E Window_TasteClick");
    int16_t status = 0;
    // Status 1 is for a window that is open, 2 for a collapsed one whose TasteEnabled flag is set.
    // A collapsed window without that flag keeps 0, and the click then ends without saving or
    // restacking.
    p.step([&] {
        if (!m_column.is_collapsed(Index)) status = 1;
        else if (to_flag(Window(Index).get_member("TasteEnabled"))) status = 2;
    });
    if (status == 0) return;
    p.step([&] { save_preset("WindowModus" + std::to_string(Index), status); });
    // Both the new status and the restacking belong inside this call: chart_follows reads the size
    // of window 4 before and after them, and builds a new chart address only when the two differ.
    chart_follows(p, [&] {
        p.step([&] { Window(Index).let("AnzeigeStatus", status); });
        p.step([&] { WindowPositionieren(); });
    });
}

void MainPictureEffi::Window_PlusMinusClick(int16_t& Index, bool& Plus, bool& Minus) {
    Procedure p(module(), "E Window_PlusMinusClick");
    p.step([&] {
        const int16_t rows = m_column.member16(Index, "AnzahlZeilen");
        if (Plus && rows < m_column.member16(Index, "MaxZeilen") && to_flag(Window(Index).get_member("PlusEnabled"))) {
            Window(Index).let("AnzahlZeilen", rows + 1);
            Window(Index).let("MinusEnabled", true);
        }
    });
    // The row count is read afresh because the plus step may just have raised it. From 2 rows a
    // minus click leads to 1 and turns MinusEnabled off; at 1 row the count stays as it is.
    p.step([&] {
        if (!Minus) return;
        const int16_t rows = m_column.member16(Index, "AnzahlZeilen");
        if (rows > 1) Window(Index).let("AnzahlZeilen", rows - 1);
        if (m_column.member16(Index, "AnzahlZeilen") <= 1) Window(Index).let("MinusEnabled", false);
    });
    p.step([&] { WindowPositionieren(); });
    // The count is read back from the window, so the preset holds what the window really shows,
    // even when neither key changed anything.
    p.step([&] { save_preset("WindowRows" + std::to_string(Index), m_column.member16(Index, "AnzahlZeilen")); });
}

void MainPictureEffi::Window_AnzeigeModus(int16_t&, int16_t& NeuerModus) {
    Procedure p(module(), "E Window_AnzeigeModus");
    // The index plays no part: whichever window asks, the new mode goes to the picture as a whole.
    p.step([&] { ModusGeändert(NeuerModus, false); });
}

void MainPictureEffi::Rahmen(PictureBox& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow,
                             int32_t lit, int16_t thin) {
    Procedure p(module(), "E Rahmen");
    FrameEdges(p, surface, x1, y1, x2, y2, shadow, lit, thin != 0);
}

void MainPictureEffi::end_windows() {
    // A step of the footer's departure: a window that cannot be ended does not keep the others.
    Procedure p(module(), variant().prefix, "Fußzeile_TasteClick");
    for (int i = 1; i <= 5; ++i) p.step([&] { Window(i).let("Terminate", true); });
}

}  // namespace qel
