// The efficiency figures as texts and bars, and the "none" display.
#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "window/window.h"

namespace qel {

namespace {
constexpr const char* kNone = "none";
}  // namespace

double MainPictureEffi::ProzentBerechnung(int32_t wert, int32_t basis) {
    Procedure p(module(), "E ProzentBerechnung");
    double result = 0.0;
    p.step([&] { result = percent_of(wert, basis); });
    return result;
}

void MainPictureEffi::WerteAnzeigen() {
    Module& m = module();
    Procedure p(m, "E WerteAnzeigen");
    if (!DatenFehler) {
        // Each figure's text, empty where its computation failed; held by the figure
        // as last made, so an unchanged one is neither formatted nor copied.
        static const std::string kEmpty;
        Indexed<const std::string*, 10, 50> Texte;
        for (const std::string*& t : Texte) t = &kEmpty;
        const FigureMode mode{m.ProzentModus != 0, (m.MainPictureStatus & 2) != 0};
        auto percent = [&](int32_t wert, int32_t basis) { return ProzentBerechnung(wert, basis); };
        // Formatting is the costly part: a figure that did not change keeps its text.
        for (int i : kFigureRows) p.step([&] { Texte[i] = &m_figures.text(i, mode, percent); });
        for (int i : kFigureRows)
            p.step([&] {
                Label& label = Wert(i);
                const Value& caption = label.caption();
                if (!caption.is_text() || caption.raw_text() != *Texte[i]) label.set("Caption", *Texte[i]);
            });

        // One stacked bar: the first two boundaries as shares of base, the last box up to the width.
        auto balken = [&](int bar, auto first, auto second, int32_t base, const std::array<int32_t, 3>& colours) {
            PictureBox* pic = nullptr;
            double w = 0, h = 0;
            float ende1 = 0, ende2 = 0;
            p.step([&] {
                pic = &BalkenPic(bar);
                w = pic->width();
                h = pic->height();
            });
            p.step([&] { ende1 = static_cast<float>(base >= 1 ? w * first() / base : 0.0); });
            p.step([&] { ende2 = static_cast<float>(ende1 + (base >= 1 ? w * second() / base : 0.0)); });
            if (!pic) return;
            p.step([&] {
                const BarBoxes boxes{{ende1, ende2, w, h}, colours};
                // The same boxes on an untouched surface: nothing to repaint.
                if (m_figures.shows_bar(bar, boxes, pic->drawing().size())) return;
                if (!pic->drawing().empty()) pic->clear_drawing();
                pic->draw_box(0, 0, ende1, h, colours[0]);
                pic->draw_box(ende1, 0, ende2, h, colours[1]);
                pic->draw_box(ende2, 0, w, h, colours[2]);
                m_figures.bar_drawn(bar, boxes, pic->drawing().size());
            });
        };
        balken(
            10, [&] { return m_figures[12].Zahl; }, [&] { return m_figures[13].Zahl; }, m_figures.z_base(),
            {Farben.GruenFarbe, Farben.RotFarbe, Farben.TextFarbe});
        balken(
            20, [&] { return static_cast<double>(m_figures[22].Zeit); },
            [&] {
                // C + D + E is a 32-bit sum: Overflow when it does not fit.
                return static_cast<double>(
                    to_int32(static_cast<double>(m_figures[23].Zeit) + m_figures[24].Zeit + m_figures[25].Zeit));
            },
            m_figures.shift_time(), {Farben.GruenFarbe, Farben.RotFarbe, Farben.GelbFarbe});
    }
    for (int w : {1, 2, 3, 5}) p.step([&] { Window(w).let("NeueDaten", Value(true)); });
}

void MainPictureEffi::blank_windows(Procedure& p) {
    for (int w = 1; w <= 5; ++w) p.step([&] { Window(w).let("NoneAnzeigen", Value(true)); });
}

void MainPictureEffi::FehlerAnzeigen(bool& alle) {
    Procedure p(module(), "E FehlerAnzeigen");
    show_header_faults(p, alle);
    if (alle || DatenFehler) {
        for (int i = 10; i <= 50; ++i) {
            if (i == 10 || i == 20)
                p.step([&] {
                    PictureBox& bar = BalkenPic(i);
                    if (!bar.drawing().empty()) bar.clear_drawing();
                });
            else if ((i >= 11 && i <= 15) || (i >= 21 && i <= 29) || (i >= 41 && i <= 43))
                p.step([&] { Wert(i).change("Caption", kNone); });
        }
        blank_windows(p);
    }
    if (alle || DatumFehler || ZeitFehler || DatenFehler) m_chart.set_renewal_due(true);
}

}  // namespace qel
