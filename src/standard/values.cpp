// The standard picture's values: data intake, counters and bars, "none" display.
#include "shared/procedure.h"
#include "shiftdata/take_part.h"
#include "standard/main_picture_norm.h"

namespace qel {

namespace {
constexpr float kBarBase = 8610.0f;      // design length of a base's bar
constexpr float kProdBarMax = 10335.0f;  // a production row may exceed its base by about a fifth
constexpr const char* kNone = "none   ";
using Placement = Control::Placement;

// The part's rows of B13..B18 in the order of the time counters 1..6.
constexpr int kZeitZeile[] = {0, 0, 2, 3, 4, 1, 5};

bool nonzero(const Value& v) { return to_double(v) != 0.0; }
}  // namespace

void MainPictureNorm::DatenQel_OnNewData() {
    Procedure p(module(), "D DatenQel_OnNewData");
    // A faulty part sets its own flag without a report; the other parts are still taken in.
    ZeitWerteFehler = false;
    take_part(p, DatenQel(), {0, 1, 6}, ZeitWerteFehler, [&](const Array2D& a) {
        for (int i = 1; i <= kZeitRows; ++i) (void)attempt(p, [&] { ZeitWerte[i] = a.at(0, kZeitZeile[i]); });
    });
    ProdBasisFehler = false;
    take_part(p, DatenQel(), {1, 1, 1}, ProdBasisFehler, [&](const Array2D& a) { ProdWerte[1] = a.at(0, 0); });
    ProdWerteFehler = false;
    take_part(p, DatenQel(), {2, 6, 1}, ProdWerteFehler, [&](const Array2D& a) {
        for (int i = 2; i <= kProdRows; ++i) (void)attempt(p, [&] { ProdWerte[i] = a.at(i - 2, 0); });
    });
    p.step([&] { WerteAnzeigen(); });
    p.step([&] {
        bool alle = false;
        FehlerAnzeigen(alle);
    });
}

void MainPictureNorm::WerteAnzeigen() {
    Procedure p(module(), "D WerteAnzeigen");
    const float faktor = module().screen.FaktorX;
    const double base_length = kBarBase * faktor;  // formed in single precision

    // A bar's new width; a value that cannot take part in the arithmetic leaves the bar as it is.
    auto size_bar = [&](Shape& bar, const Value& v, const Value& base, double max) {
        double length = base_length * to_double(v) / to_double(base);
        if (length > max) length = max;
        if (length < 0) length = 0;
        bar.change(Placement::Width, Value(to_int16(length)));
    };
    auto show_row = [&](Row& row) {
        row.text->change(Placement::Visible, true);
        row.counter->change(Placement::Visible, true);
        row.bar->change(Placement::Visible, true);
    };

    if (!(ProdBasisFehler && ProdWerteFehler)) {
        const double max = kProdBarMax * faktor;
        for (int i = 1; i <= kProdRows; ++i) {
            Row& row = m_prod[i];
            const Value& v = ProdWerte[i];
            if (i <= 3) p.step([&] { row.bar->change(Placement::Visible, nonzero(v)); });
            bool has_base = false;
            p.step([&] { has_base = to_double(ProdWerte[1]) >= 1; });
            if (!has_base) continue;
            p.step([&] { size_bar(*row.bar, v, ProdWerte[1], max); });
            bool changed = false;
            p.step([&] { changed = show_count(row, v); });
            // An optional row comes back the first time it has something to show.
            if (changed && i > 3)
                p.step([&] {
                    if (!row.bar->visible() && to_double(v) > 0) show_row(row);
                });
        }
    }

    if (!ZeitWerteFehler) {
        for (int i = 1; i <= kZeitRows; ++i) {
            Row& row = m_zeit[i];
            const Value& v = ZeitWerte[i];
            if (i <= 4) p.step([&] { row.bar->change(Placement::Visible, nonzero(v)); });
            bool has_base = false;
            p.step([&] { has_base = to_double(ZeitWerte[1]) >= 1.0 / 86400.0; });
            if (!has_base) continue;
            p.step([&] { size_bar(*row.bar, v, ZeitWerte[1], base_length); });
            bool differs = false;
            p.step([&] { differs = !loosely_equal(v, AlteWerte[i]); });
            if (!differs) continue;
            p.step([&] { row.counter->set("Caption", format_hms(to_double(v))); });
            AlteWerte[i] = v;
            if (i > 4)
                p.step([&] {
                    if (!row.bar->visible() && to_double(v) > 0) show_row(row);
                });
        }
    }
}

bool MainPictureNorm::show_count(Row& row, const Value& v) {
    // Formatting is most of an unchanged notification's cost: the value last shown is compared first.
    return row.shown.show(*row.counter, v, Value(), [&] { return to_text(v); });
}

void MainPictureNorm::FehlerAnzeigen(bool& alle) {
    Procedure p(module(), "D FehlerAnzeigen");
    auto hide = [&](Control& c) { p.step([&] { c.change("Visible", false); }); };
    if (alle || ProdBasisFehler || ProdWerteFehler) {
        for (int i = 1; i <= kProdRows; ++i) {
            Row& row = m_prod[i];
            p.step([&] { row.counter->change("Caption", kNone); });
            hide(*row.bar);
            if (i >= 4) {
                hide(*row.text);
                hide(*row.counter);
            }
        }
    }
    if (alle || ZeitWerteFehler) {
        for (int i = 1; i <= kZeitRows; ++i) {
            Row& row = m_zeit[i];
            p.step([&] { row.counter->change("Caption", kNone); });
            hide(*row.bar);
            AlteWerte[i] = Value(-1);
            if (i >= 5) {
                hide(*row.text);
                hide(*row.counter);
                hide(*row.bar);
            }
        }
    }
    show_header_faults(p, alle);
}

void MainPictureNorm::AlteWerteLoeschen() {
    for (int i = 1; i <= kZeitRows; ++i) AlteWerte[i] = Value(-1);
}

}  // namespace qel
