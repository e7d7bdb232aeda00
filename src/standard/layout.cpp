// The standard picture's controls, their layout and the show work.
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "standard/main_picture_norm.h"

namespace qel {

namespace {
// Unscaled and shared by both groups: production row 7 has its text at 4950 + 6 * 585 = 8460,
// still above the time rows, which begin at 9990.
constexpr int kPitch = 585;  // design twips from one row to the next
}  // namespace

// Creates three controls for each row and keeps plain pointers to them in m_prod and m_zeit, which
// Layout and the accessors use. Positions and widths are unscaled until bild_init has run.
MainPictureNorm::MainPictureNorm(Module& module, std::string name)
    : ShiftPicture("MainPictureNorm", std::move(name), module, kStandardVariant) {
    declare("BackColor", 0x808000);
    declare("Picture", Value());

    // Design layout; BildInit scales it to the screen.
    auto make_row = [&](Row& row, const char* text_name, const char* counter_name, const char* bar_name, int i,
                        int text_top, int bar_top, int text_key) {
        int step = kPitch * (i - 1);
        row.text = &add<LanguageLabel>(text_name, i);
        row.text->set_placement(285, text_top + step, 5950, 540);
        row.text->set("TextKey", "@QEL_MainPicture." + std::to_string(text_key));
        row.text->set("ForeColor", 0xFFFFFF);
        set_font(*row.text, 20.25);
        row.counter = &add<Label>(counter_name, i);
        row.counter->set_placement(6345, text_top + step, 2145, 540);
        row.counter->set("Alignment", 1);
        row.counter->set("ForeColor", 0xFFFFFF);
        set_font(*row.counter, 20.25);
        row.bar = &add<Shape>(bar_name, i);
        // Row 1 is the base the other rows are measured against, so it starts at the full 8610;
        // the rest start short until WerteAnzeigen computes their widths.
        row.bar->set_placement(8640, bar_top + step, i == 1 ? 8610 : 600, 360);
    };
    for (int i = 1; i <= kProdRows; ++i) {
        make_row(m_prod[i], "ProdBeschriftung", "ProdZähler", "ProdBalken", i, 4950, 5040, 9 + i);
        if (i == 7) m_prod[7].text->set("Width", 5955);
    }
    for (int i = 1; i <= kZeitRows; ++i)
        make_row(m_zeit[i], "ZeitBeschriftung", "ZeitZähler", "ZeitBalken", i, 9990, 10080, 19 + i);
    add_footer_and_selector();

    for (auto& v : AlteWerte) v = Value(-1);
}

LanguageLabel& MainPictureNorm::ProdBeschriftung(int i) const { return *m_prod[i].text; }
Label& MainPictureNorm::ProdZähler(int i) const { return *m_prod[i].counter; }
Shape& MainPictureNorm::ProdBalken(int i) const { return *m_prod[i].bar; }
LanguageLabel& MainPictureNorm::ZeitBeschriftung(int i) const { return *m_zeit[i].text; }
Label& MainPictureNorm::ZeitZähler(int i) const { return *m_zeit[i].counter; }
Shape& MainPictureNorm::ZeitBalken(int i) const { return *m_zeit[i].bar; }

void MainPictureNorm::bild_init(Procedure& p, bool value) {
    configure(p, value);
    Layout(p);
}

// Scales the design to the screen and then colours it. Rows must be placed from the top down,
// because each takes its top from the row above as already placed.
void MainPictureNorm::Layout(Procedure& p) {
    const ScreenValues& s = module().screen;
    place_header(p);

    // Row 1 from the design; the rows below keep the design pitch, snapped to whole pixels.
    auto place_row = [&](const Row& row, float top_text, float top_counter, float top_bar) {
        // A 0 stands for the control's own design measure, so row 1 keeps its place and is just
        // scaled.
        place(p, *row.text, 0, 0, top_text, 0, true);
        place(p, *row.counter, 0, 0, top_counter, 0, true);
        place(p, *row.bar, 0, 0, top_bar, 0, false);
    };
    place_row(m_prod[1], 0, 0, 0);
    place_row(m_zeit[1], 0, 0, 0);
    // At FaktorY 0.5 the pitch is 292.5 twips, or 19.5 pixels of 15 twips, so without snapping the
    // rows would fall between pixels.
    auto below = [&](const Control& above) {
        return static_cast<float>(
            KorrekturTwipPix(module(), static_cast<float>(above.top()) + kPitch * s.FaktorY, false, 0, 15, 15));
    };
    // Text, counter and bar each follow their own kind one row up, which keeps their offsets. If a
    // computation fails, its top stays 0 and the control falls back to its design place.
    auto place_below = [&](const Row& row, const Row& above) {
        float t1 = 0, t2 = 0, t3 = 0;
        p.step([&] { t1 = below(*above.text); });
        place(p, *row.text, 0, 0, t1, 0, true);
        p.step([&] { t2 = below(*above.counter); });
        place(p, *row.counter, 0, 0, t2, 0, true);
        p.step([&] { t3 = below(*above.bar); });
        place(p, *row.bar, 0, 0, t3, 0, false);
    };
    for (int i = 2; i <= kProdRows; ++i) place_below(m_prod[i], m_prod[i - 1]);
    for (int i = 2; i <= kZeitRows; ++i) place_below(m_zeit[i], m_zeit[i - 1]);

    for (int i = 4; i <= kProdRows; ++i)
        p.step([&] {
            // Replaces the constructor's key with one for the machine: row 4 goes from
            // @QEL_MainPicture.13 to the same with MaschinenName and a dot before the 13.
            ProdBeschriftung(i).set("TextKey", "@QEL_MainPicture." + MaschinenName + "." + std::to_string(9 + i));
        });

    const int32_t bg = Farben.Hintergrund;
    p.step([&] { set("BackColor", bg); });
    p.step([&] { Überschrift().set("BackColor", bg); });

    auto colour_row = [&](const Row& row, int32_t colour) {
        p.step([&] { row.text->set("BackColor", bg); });
        p.step([&] { row.text->set("ForeColor", colour); });
        p.step([&] { row.counter->set("ForeColor", colour); });
        p.step([&] { row.bar->set("BorderColor", colour); });
        p.step([&] { row.bar->set("FillColor", colour); });
    };
    // Indexed by row less one: production rows 1 to 3 take the first three, time rows 1 to 4 take
    // all four, so equal row numbers share a colour.
    const int32_t colours[] = {Farben.BlauFarbe, Farben.GruenFarbe, Farben.RotFarbe, Farben.GelbFarbe};
    for (int i = 1; i <= 3; ++i) colour_row(m_prod[i], colours[i - 1]);
    for (int i = 1; i <= 4; ++i) colour_row(m_zeit[i], colours[i - 1]);
    // The optional rows keep their design colours.
    for (int i = 4; i <= kProdRows; ++i) p.step([&] { m_prod[i].text->set("BackColor", bg); });
    for (int i = 5; i <= kZeitRows; ++i) p.step([&] { m_zeit[i].text->set("BackColor", bg); });

    colour_shift_keys(p, bg);
    archive_key_symbol(p);
}

void MainPictureNorm::bild_show(Procedure& p, bool value) {
    Module& m = module();
    BildShowWert = value;
    read_footer_keys(p);
    p.step([&] {
        const char* kind = BildHinterBde ? "Norm_H_" : "Norm_F_";
        // With BildHinterBde set the file name is OcxName, then Norm_H_, AufloesungText and .bmp.
        // When no picture comes back, an empty value removes the old background.
        Picture picture = LadeBild(m, OcxName + "\\" + OcxName + kind + m.screen.AufloesungText + ".bmp");
        set("Picture", picture ? Value(*picture) : Value());
    });
    p.step([&] {
        if (JetztAnzeigen) JetztAnzeigen();
    });
    // A step of its own, so the subscription still happens when the picture or JetztAnzeigen has
    // failed.
    p.step([&] { NeueSchicht(); });
}

}  // namespace qel
