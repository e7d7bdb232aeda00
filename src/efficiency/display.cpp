// The efficiency figures as texts and bars, and the "none" display.
#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "window/window.h"

namespace qel {

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kNone = "none";

bool is_time(int i) { return i >= 21 && i <= 29; }
}  // namespace

double MainPictureEffi::ProzentBerechnung(int32_t wert, int32_t basis) {
    Procedure p(module(), "E ProzentBerechnung");
    double result = 0.0;
    if (basis >= 1)
        p.step([&] {
            // value × 100 is a 32-bit product on the platform: it overflows above 21474836.
            const int32_t hundredfold = to_int32(static_cast<double>(wert) * 100.0);
            result = hundredfold / static_cast<double>(basis);
        });
    return result;
}

MainPictureEffi::FigureSource MainPictureEffi::figure_source(int i) const {
    const DatenZeile& k = Kennzahlen[i];
    FigureSource s;
    if (i >= 41) {  // J, K and L read the same in both modes
        s.value = k.Zahl;
        return s;
    }
    s.percent = module().ProzentModus != 0;
    s.value = is_time(i) ? k.Zeit : k.Zahl;
    if (!s.percent) return s;
    if (i == 11) s.value = 0;  // always "100"
    else if (is_time(i)) s.base = SchichtZeit;
    else if ((i == 13 || i == 14) && (module().MainPictureStatus & 2)) {
        s.of_y = true;
        s.base = Kennzahlen[12].Zahl;
    } else s.base = ZBasis;
    return s;
}

std::string MainPictureEffi::figure_text(int i, const FigureSource& s) {
    const DatenZeile& k = Kennzahlen[i];
    if (i == 41 || i == 42) return format_fixed(k.Zahl / 10, 1) + " %";
    if (i == 43) {
        const double l = k.Zahl;
        return format_fixed(l, l > 0 && l <= 10 ? 2 : l > 10 && l < 100 ? 1 : 0);
    }
    if (!s.percent) return is_time(i) ? format_hms(k.Zeit / kSecondsPerDay) : format_fixed(k.Zahl, 0);
    if (i == 11) return "100";
    if (is_time(i)) return format_fixed(ProzentBerechnung(k.Zeit, SchichtZeit), 1);
    const int32_t base = s.of_y ? to_int32(s.base) : ZBasis;
    return format_fixed(ProzentBerechnung(to_int32(k.Zahl), base), 1);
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
        for (int i : kFigureRows)
            p.step([&] {
                ShownFigure& shown = m_shown[i];
                const FigureSource source = figure_source(i);
                // Formatting is the costly part: a figure that did not change keeps its text.
                if (!shown.valid || !(shown.source == source)) {
                    shown.valid = false;
                    shown.text = figure_text(i, source);
                    shown.source = source;
                    shown.valid = true;
                }
                Texte[i] = &shown.text;
            });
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
                DrawnBar now{{ende1, ende2, w, h}, colours, 0};
                DrawnBar& last = m_drawn[bar];
                // The same boxes on an untouched surface: nothing to repaint.
                now.ops = last.ops;
                if (last.ops != 0 && pic->drawing().size() == last.ops && now == last) return;
                if (!pic->drawing().empty()) pic->clear_drawing();
                pic->draw_box(0, 0, ende1, h, colours[0]);
                pic->draw_box(ende1, 0, ende2, h, colours[1]);
                pic->draw_box(ende2, 0, w, h, colours[2]);
                now.ops = pic->drawing().size();
                last = now;
            });
        };
        balken(
            10, [&] { return Kennzahlen[12].Zahl; }, [&] { return Kennzahlen[13].Zahl; }, ZBasis,
            {Farben.GruenFarbe, Farben.RotFarbe, Farben.TextFarbe});
        balken(
            20, [&] { return static_cast<double>(Kennzahlen[22].Zeit); },
            [&] {
                // C + D + E is a 32-bit sum: Overflow when it does not fit.
                return static_cast<double>(
                    to_int32(static_cast<double>(Kennzahlen[23].Zeit) + Kennzahlen[24].Zeit + Kennzahlen[25].Zeit));
            },
            SchichtZeit, {Farben.GruenFarbe, Farben.RotFarbe, Farben.GelbFarbe});
    }
    for (int w : {1, 2, 3, 5}) p.step([&] { Window(w).let("NeueDaten", Value(true)); });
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
        for (int w = 1; w <= 5; ++w) p.step([&] { Window(w).let("NoneAnzeigen", Value(true)); });
    }
    if (alle || DatumFehler || ZeitFehler || DatenFehler) ChartErneuern = true;
}

}  // namespace qel
