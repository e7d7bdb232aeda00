// The column of window parts: their configuration and their stacking over the info panel's area.
#include "efficiency/window_column.h"

#include "base/indexed.h"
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

void WindowColumn::set_up(Procedure& p) const {
    p.step([&] { part(5).let("DatenTeil", 5); });
    p.step([&] { part(5).let("MaxWertNummer", 500); });
    p.step([&] { part(5).let("MaxWertZeit", 5000); });
    p.step([&] { part(5).let("MaxZeilen", 10); });
    for (int i = 1; i <= 4; ++i) {
        const WindowSetup& s = kSetups[i - 1];
        p.step([&] { part(i).let("MaxZeilen", s.MaxZeilen); });
        p.step([&] { part(i).let("DatenTeil", s.DatenTeil); });
        p.step([&] { part(i).let("MitProzent", s.MitProzent); });
        p.step([&] { part(i).let("SpaltenStatus1", s.SpaltenStatus1); });
        p.step([&] { part(i).let("SpaltenStatus2", s.SpaltenStatus2); });
    }
    for (int i = 1; i <= m_count; ++i) {
        p.step([&] { part(i).let("Init", true); });
        p.step([&] { part(i).change("Visible", true); });
        // The chart window keeps its rows: its minus key never works.
        p.step([&] { part(i).let("MinusEnabled", member16(i, "AnzahlZeilen") > 1 && i != kWindowChart); });
    }
}

Window& WindowColumn::part(int i) const { return deref(m_parts[i]); }

int16_t WindowColumn::member16(int i, std::string_view member) const { return to_int16(part(i).get_member(member)); }

void WindowColumn::arrange(Procedure& p, const PictureBox& area, const Control& top) const {
    const int n = m_count;
    int16_t h = 0;
    int16_t y = 0;
    int16_t count = 0;
    Indexed<int16_t, 1, 10> oben{};
    Indexed<bool, 1, 10> dehnbar{};
    p.step([&] { h = to_int16(area.height()); });

    // Stacking: the gap below an expanded window part, or between an expanded and a
    // collapsed one, is stretchable; two collapsed ones sit a frame apart.
    auto place = [&](int i) {
        p.step([&] {
            oben[i] = to_int16(top.top() + y);
            y = to_int16(y + part(i).height());
        });
    };
    for (int i = 1; i <= n - 1; ++i) {
        place(i);
        p.step([&] {
            if (!is_collapsed(i) || !is_collapsed(i + 1)) {
                y = to_int16(y + m_part_gap);
                dehnbar[i + 1] = true;
                ++count;
            } else {
                y = to_int16(y + m_frame_gap);
            }
        });
    }
    place(n);

    bool hangs = false;
    p.step([&] { hangs = h - y >= member16(1, "ZeilenHöhe"); });
    if (hangs) {
        for (int i = 1; i <= n; ++i) p.step([&] { part(i).change("Top", oben[i]); });
    } else {
        // The stretchable gaps share what is left (or missing) in whole pixel steps;
        // the last window part ends at the column's bottom whatever the remainder.
        double add = 0;
        int16_t k = 0;
        for (int i = 1; i <= n; ++i) {
            p.step([&] {
                if (!dehnbar[i]) return;
                const double share = ((area.height() + area.top() - add) - (oben[n] + part(n).height())) /
                                     static_cast<double>(count - k);
                add += KorrekturTwipPix(p.module(), static_cast<float>(share), false, 1280, 15, 15);
                ++k;
            });
            p.step([&] { oben[i] = to_int16(oben[i] + add); });
            p.step([&] {
                if (i < n) {
                    part(i).change("Top", oben[i]);
                } else {
                    part(n).change("Top", area.top() + area.height() - part(n).height());
                }
            });
        }
    }

    // Key permissions against the free space of the stack as it hangs.
    const int free = h - y;
    for (int i = 1; i <= n; ++i) {
        p.step([&] {
            int extra = 0;
            if (i >= 2 && i <= n - 1 && is_collapsed(i)) {
                if (is_collapsed(i - 1)) extra += m_part_gap;
                if (is_collapsed(i + 1)) extra += m_part_gap;
            } else if (i == n && n >= 2 && is_collapsed(n) && is_collapsed(n - 1)) {
                extra = m_part_gap;
            }
            if (is_collapsed(i))
                part(i).let("TasteEnabled", member16(i, "MaxHoehe") - part(i).height() <= free - extra);
        });
        p.step([&] {
            part(i).let("PlusEnabled",
                        free >= member16(i, "ZeilenHöhe") && member16(i, "AnzahlZeilen") < member16(i, "MaxZeilen"));
        });
    }
}

}  // namespace qel
