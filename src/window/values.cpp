// The value table: title, descriptions, values as numbers, times or percentages,
// the rows that have something to show, and the bars under the column-1 values.
#include "base/indexed.h"
#include "shared/procedure.h"
#include "window/window.h"

namespace qel {

double Window::ProzentBerechnung(int32_t Wert, int32_t Basis) {
    Procedure p(m_module, "W ProzentBerechnung");
    double result = 0;
    p.step([&] { result = percent_of(Wert, Basis); });
    return result;
}

void Window::WerteAnzeigen() {
    Module& m = m_module;
    Indexed<Indexed<bool, 1, 2>, 1, kRows> HatWert;  // per row, per column
    // The members as they were set (each holds a value its Let converted already);
    // nothing below sets them.
    const int16_t teil = m_daten_teil(), status1 = m_spalten_status1(), status2 = m_spalten_status2();
    const bool with_percent = m_mit_prozent();
    const int32_t max_nummer = m_max_wert_nummer(), max_zeit = m_max_wert_zeit();

    {
        Procedure p(m, "W WerteAnzeigen a");
        // A text is looked up only when its key or the language changed since it was shown.
        const Value version(static_cast<double>(m_language ? m_language->texts_version() : 0));
        // The title's key follows from DatenTeil alone.
        p.step([&] {
            m_title_shown.show(*m_über_text, Value(teil), version,
                               [&] { return m_language->LanguageText(title_key()); });
        });
        if (status1 == 3) return;
        for (int r = 1; r <= kRows; ++r) {
            ShownCaption& shown = m_rows.description_shown(r);
            const std::string* key = nullptr;
            (void)attempt([&] { key = &fenster_zeile(m, teil, r).Text; });
            bool same = false;
            if (key) (void)attempt([&] { same = shown.shows_key(BeschText(r), *key, version); });
            if (same) continue;
            shown.forget();
            std::string text;
            const bool found = p.step([&] { text = m_language->LanguageText(fenster_zeile(m, teil, r).Text); });
            if (p.step([&] { BeschText(r).change_caption(text); }) && found && key)
                shown.remember(Value(*key), version, text);
        }
    }
    {
        Procedure p(m, "W WerteAnzeigen b");
        const bool percent = m.ProzentModus == 1 && with_percent;
        for (int r = 1; r <= kRows; ++r) {
            p.step([&] {
                const DatenZeile& z = fenster_zeile(m, teil, r);
                if (status1 == 1) {
                    HatWert[r][1] = z.Zahl != 0;
                    if (percent)
                        m_rows.fill(r, 1, WindowRows::kPercent, ProzentBerechnung(to_int32(z.Zahl), max_nummer));
                    else m_rows.fill(r, 1, WindowRows::kCount, z.Zahl);
                } else if (status1 == 2) {
                    HatWert[r][1] = z.Zeit != 0;
                    if (percent) m_rows.fill(r, 1, WindowRows::kPercent, ProzentBerechnung(z.Zeit, max_zeit));
                    else m_rows.fill(r, 1, WindowRows::kTime, z.Zeit);
                }
            });
        }
    }
    {
        Procedure p(m, "W WerteAnzeigen c");
        for (int r = 1; r <= kRows; ++r) {
            p.step([&] {
                const DatenZeile& z = fenster_zeile(m, teil, r);
                if (status2 == 1) {
                    HatWert[r][2] = z.Zahl != 0;
                    m_rows.fill(r, 2, WindowRows::kCount, z.Zahl);
                } else if (status2 == 2) {
                    HatWert[r][2] = z.Zeit != 0;
                    m_rows.fill(r, 2, WindowRows::kTime, z.Zeit);
                }
            });
        }
    }
    using Placement = Control::Placement;
    {
        Procedure p(m, "W WerteAnzeigen d");
        for (int r = 1; r <= kRows; ++r) {
            const bool shown = HatWert[r][1] || HatWert[r][2];
            p.step([&] { BeschText(r).change(Placement::Visible, shown); });
            p.step([&] { Wert1(r).change(Placement::Visible, shown); });
            if (status2 > 0) p.step([&] { Wert2(r).change(Placement::Visible, shown); });
        }
    }
    {
        Procedure p(m, "W WerteAnzeigen e");
        for (int r = 1; r <= kRows; ++r) {
            if (!with_percent) {
                p.step([&] { Wert1Shape(r).change(Placement::Visible, false); });
                continue;
            }
            Shape* bar = nullptr;
            double W = 0;
            const DatenZeile* z = nullptr;
            if (!p.step([&] {
                    bar = &Wert1Shape(r);
                    W = Wert1(r).width();
                    z = &fenster_zeile(m, teil, r);
                }))
                continue;
            bool visible = false;
            p.step([&] {
                if (status1 == 1) {
                    if (max_nummer < 1) return;
                    int32_t w = to_int32(W * z->Zahl / max_nummer);
                    if (W < w) w = to_int32(W);
                    // A bar has no negative width: it keeps the width it had.
                    if (w < 0) raise(err::InvalidCall);
                    bar->change(Placement::Width, w);
                } else {
                    if (max_zeit < 1) return;
                    int32_t w = to_int32(W * z->Zeit / max_zeit);
                    if (w <= 1) return;  // one twip or less is no bar worth showing
                    visible = true;
                    if (W < w) w = to_int32(W);
                    bar->change(Placement::Width, w);
                }
            });
            // A count bar is shown whenever there is a reference, also when its width was refused.
            if (status1 == 1 && max_nummer >= 1) visible = true;
            p.step([&] { bar->change(Placement::Visible, visible); });
        }
    }
}

}  // namespace qel
