// The window parts of the efficiency picture: configuration, stacking, their events.
#include <string>

#include "base/indexed.h"
#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "window/window.h"

namespace qel {

namespace {

// How the picture configures window parts 1 to 4.
struct WindowSetup {
    int16_t MaxZeilen;
    int16_t DatenTeil;
    bool MitProzent;
    int16_t SpaltenStatus1;
    int16_t SpaltenStatus2;
};
constexpr WindowSetup kSetups[] = {
    {4, 1, false, 1, 0},   // four sheet values
    {10, 2, false, 1, 0},  // rejects
    {10, 3, true, 2, 1},   // alarms: time with percentage and bar, and count
    {6, 4, false, 3, 0},   // production chart
};

constexpr int kWindowChart = 4;

}  // namespace

void MainPictureEffi::InitWindows() {
    Procedure p(module(), "E InitWindows");
    p.step([&] { Window(5).let("DatenTeil", 5); });
    p.step([&] { Window(5).let("MaxWertNummer", 500); });
    p.step([&] { Window(5).let("MaxWertZeit", 5000); });
    p.step([&] { Window(5).let("MaxZeilen", 10); });
    for (int i = 1; i <= 4; ++i) {
        const WindowSetup& s = kSetups[i - 1];
        p.step([&] { Window(i).let("MaxZeilen", s.MaxZeilen); });
        p.step([&] { Window(i).let("DatenTeil", s.DatenTeil); });
        p.step([&] { Window(i).let("MitProzent", s.MitProzent); });
        p.step([&] { Window(i).let("SpaltenStatus1", s.SpaltenStatus1); });
        p.step([&] { Window(i).let("SpaltenStatus2", s.SpaltenStatus2); });
    }
    for (int i = 1; i <= m_column.count(); ++i) {
        p.step([&] { Window(i).let("Init", true); });
        p.step([&] { Window(i).change("Visible", true); });
        // The chart window keeps its rows: its minus key never works.
        p.step([&] { Window(i).let("MinusEnabled", m_column.member16(i, "AnzahlZeilen") > 1 && i != kWindowChart); });
    }
}

void MainPictureEffi::WindowPositionieren() {
    Procedure p(module(), "E WindowPositionieren");
    const int n = m_column.count();
    int16_t h = 0;
    int16_t y = 0;
    int16_t count = 0;
    Indexed<int16_t, 1, 10> oben{};
    Indexed<bool, 1, 10> dehnbar{};
    p.step([&] { h = to_int16(InfoHinterPic().height()); });

    // Stacking: the gap below an expanded window part, or between an expanded and a
    // collapsed one, is stretchable; two collapsed ones sit a frame apart.
    auto place = [&](int i) {
        p.step([&] {
            oben[i] = to_int16(InfoTaste(10).top() + y);
            y = to_int16(y + Window(i).height());
        });
    };
    for (int i = 1; i <= n - 1; ++i) {
        place(i);
        p.step([&] {
            if (!m_column.is_collapsed(i) || !m_column.is_collapsed(i + 1)) {
                y = to_int16(y + m_column.part_gap());
                dehnbar[i + 1] = true;
                ++count;
            } else {
                y = to_int16(y + m_column.frame_gap());
            }
        });
    }
    place(n);

    bool hangs = false;
    p.step([&] { hangs = h - y >= m_column.member16(1, "ZeilenHöhe"); });
    if (hangs) {
        for (int i = 1; i <= n; ++i) p.step([&] { Window(i).change("Top", oben[i]); });
    } else {
        // The stretchable gaps share what is left (or missing) in whole pixel steps;
        // the last window part ends at the column's bottom whatever the remainder.
        double add = 0;
        int16_t k = 0;
        for (int i = 1; i <= n; ++i) {
            p.step([&] {
                if (!dehnbar[i]) return;
                const PictureBox& column = InfoHinterPic();
                const double share = ((column.height() + column.top() - add) - (oben[n] + Window(n).height())) /
                                     static_cast<double>(count - k);
                add += KorrekturTwipPix(module(), static_cast<float>(share), false, 1280, 15, 15);
                ++k;
            });
            p.step([&] { oben[i] = to_int16(oben[i] + add); });
            p.step([&] {
                if (i < n) {
                    Window(i).change("Top", oben[i]);
                } else {
                    const PictureBox& column = InfoHinterPic();
                    Window(n).change("Top", column.top() + column.height() - Window(n).height());
                }
            });
        }
    }

    // Key permissions against the free space of the stack as it hangs.
    const int free = h - y;
    for (int i = 1; i <= n; ++i) {
        p.step([&] {
            int extra = 0;
            if (i >= 2 && i <= n - 1 && m_column.is_collapsed(i)) {
                if (m_column.is_collapsed(i - 1)) extra += m_column.part_gap();
                if (m_column.is_collapsed(i + 1)) extra += m_column.part_gap();
            } else if (i == n && n >= 2 && m_column.is_collapsed(n) && m_column.is_collapsed(n - 1)) {
                extra = m_column.part_gap();
            }
            if (m_column.is_collapsed(i))
                Window(i).let("TasteEnabled", m_column.member16(i, "MaxHoehe") - Window(i).height() <= free - extra);
        });
        p.step([&] {
            Window(i).let("PlusEnabled", free >= m_column.member16(i, "ZeilenHöhe") &&
                                             m_column.member16(i, "AnzahlZeilen") < m_column.member16(i, "MaxZeilen"));
        });
    }
}

void MainPictureEffi::Window_TasteClick(int16_t& Index) {
    Procedure p(module(), "E Window_TasteClick");
    int16_t status = 0;
    p.step([&] {
        if (!m_column.is_collapsed(Index)) status = 1;
        else if (to_flag(Window(Index).get_member("TasteEnabled"))) status = 2;
    });
    if (status == 0) return;
    p.step([&] { save_preset("WindowModus" + std::to_string(Index), status); });
    p.step([&] { Window(Index).let("AnzeigeStatus", status); });
    p.step([&] { WindowPositionieren(); });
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
    p.step([&] {
        if (!Minus) return;
        const int16_t rows = m_column.member16(Index, "AnzahlZeilen");
        if (rows > 1) Window(Index).let("AnzahlZeilen", rows - 1);
        if (m_column.member16(Index, "AnzahlZeilen") <= 1) Window(Index).let("MinusEnabled", false);
    });
    p.step([&] { WindowPositionieren(); });
    p.step([&] { save_preset("WindowRows" + std::to_string(Index), m_column.member16(Index, "AnzahlZeilen")); });
}

void MainPictureEffi::Window_AnzeigeModus(int16_t&, int16_t& NeuerModus) {
    Procedure p(module(), "E Window_AnzeigeModus");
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
