// The efficiency picture's layout (BildInit after the configuration) and its show work.
#include <string>
#include <utility>

#include "efficiency/main_picture_effi.h"
#include "shared/error_report.h"
#include "shared/ini_values.h"
#include "shared/procedure.h"
#include "shared/scaling.h"
#include "window/window.h"

namespace qel {

namespace {
float as_float(double v) { return static_cast<float>(v); }
Value symbol_value(const Picture& picture) { return picture ? Value(*picture) : Value(); }

// The colour of a figure row's text and value.
int32_t row_colour(const ColourScheme& c, int row) {
    switch (row) {
        case 11: return c.BlauFarbe;
        case 12:
        case 21:
        case 22: return c.GruenFarbe;
        case 13:
        case 14:
        case 23:
        case 24:
        case 25: return c.RotFarbe;
        case 26:
        case 27: return c.GelbFarbe;
        default: return c.TextFarbe;
    }
}
}  // namespace

void MainPictureEffi::bild_init(Procedure& p, bool value) {
    configure(p, value);
    Layout(p);
}

void MainPictureEffi::place_first_shift_key(Procedure& p) {
    // On a 1024 screen the fixed place of 1280 would put the keys over the group boxes
    // and the window column: there they are scaled from the design like the rest.
    if (module().screen.Aufloesung == 1024) place(p, SchichtTaste(1), 0, 0, 0, 0, true);
    else ShiftPicture::place_first_shift_key(p);
}

void MainPictureEffi::Layout(Procedure& p) {
    Module& m = module();
    const ScreenValues& s = m.screen;
    const bool small = s.Aufloesung == 800;
    const float px = s.TwipsProPixelX;
    auto top_of = [](const Control& c) { return as_float(c.top()); };
    auto set_left = [&](Control& c, double left) { p.step([&] { c.set("Left", left); }); };

    place_header(p);

    // Group 1: the first two rows from the design, the others at their pitch.
    for (Control* c : {&ÜberText(10), &BeschText(11), &BeschText(12), &Wert(11), &Wert(12)})
        place(p, *c, 0, 0, 0, 0, true);
    for (int i = 13; i <= 15; ++i) {
        const double pitch = BeschText(12).top() - BeschText(11).top();
        place(p, BeschText(i), 0, 0, as_float(BeschText(i - 1).top() + pitch), 0, true);
        place(p, Wert(i), 0, 0, top_of(BeschText(i)), 0, true);
    }

    // Sizes that depend on the screen; the window parts read the shared ones.
    if (small) {
        for (int b : {10, 20}) p.step([&] { Balken(b).set("FrameWidth", 1); });
        m.effi.TastenHoehe = 255;
        m.effi.DuennerRahmen = true;
        m_column.set_frame_width(1);
    } else {
        // The key height scales with the rows: unscaled, the keys would reach into the
        // first row below a group's or a window part's title on a 1024 screen.
        m.effi.TastenHoehe = s.Aufloesung == 1024 ? KorrekturTwipPix(m, 435.0f * s.FaktorY, false, 0, 15, 15) : 435;
        m_column.set_frame_width(2);
    }
    const float key_height = m.effi.TastenHoehe;
    const double frame = m_column.frame_width() * px;

    // The group keys stand over the value column: the info key flush with its right
    // edge, the number key flush with its left, the percent key filling the gap.
    place(p, InfoTaste(10), key_height, 0, 0, 0, false);
    place(p, NummerTaste(10), key_height, 0, 0, 0, false);
    place(p, ProzentTaste(10), key_height, 0, 0, 0, false);
    set_left(InfoTaste(10), Wert(11).left() + Wert(11).width() + frame - InfoTaste(10).width());
    set_left(NummerTaste(10), Wert(11).left() - frame);
    set_left(ProzentTaste(10), NummerTaste(10).left() + NummerTaste(10).width() + px);
    p.step([&] { ProzentTaste(10).set("Width", InfoTaste(10).left() - ProzentTaste(10).left() - px); });

    // A bar spans the text and the value column; its drawing surface fills it.
    const float bar_left = as_float(ÜberText(10).left());
    const float bar_width = as_float(Wert(11).left() + Wert(11).width() - ÜberText(10).left());
    auto place_bar = [&](int b, float top) {
        place(p, Balken(b), 0, bar_left, top, bar_width, false);
        place(p, BalkenPic(b), as_float(Balken(b).height()), 0, 0, as_float(Balken(b).width()), false);
    };
    place_bar(10, top_of(BeschText(15)) + 495.0f * s.FaktorY);

    // Groups 2 and 3 repeat group 1's distances below their headings.
    const double row_start = BeschText(11).top() - ÜberText(10).top();
    const double row_pitch = BeschText(12).top() - BeschText(11).top();
    auto place_rows = [&](int group, int first, int last) {
        for (int i = first; i <= last; ++i) {
            const float top = as_float(ÜberText(group).top() + row_start + (i - first) * row_pitch);
            place(p, BeschText(i), 0, 0, top, 0, true);
            place(p, Wert(i), 0, 0, top_of(BeschText(i)), 0, true);
        }
    };
    place(p, ÜberText(20), 0, 0, 0, 0, true);
    place(p, InfoTaste(20), key_height, as_float(InfoTaste(10).left()), 0, 0, false);
    place(p, NummerTaste(20), key_height, as_float(NummerTaste(10).left()), 0, 0, false);
    place(p, ProzentTaste(20), key_height, as_float(ProzentTaste(10).left()), 0, as_float(ProzentTaste(10).width()),
          false);
    place_rows(20, 21, 29);
    place_bar(20, as_float(BeschText(29).top() + (Balken(10).top() - BeschText(15).top())));

    place(p, ÜberText(40), 0, 0, 0, 0, true);
    place(p, InfoTaste(40), key_height, as_float(InfoTaste(10).left()), 0, 0, false);
    place_rows(40, 41, 43);

    // The info panel over the window column; each line at the height of its row.
    PictureBox& panel = InfoHinterPic();
    place(p, panel, 0, 8175.0f * s.FaktorX, 0, 0, false);
    if (small) {
        p.step([&] { panel.set("Height", panel.height() + 2 * s.TwipsProPixelY); });
        p.step([&] { panel.set("Width", KorrekturTwipPix(m, 10860.0f * s.FaktorX, true, 0, 15, 15)); });
    }
    const int32_t heading = m.colours.UeberschriftFarbe;
    place(p, InfoText(10), 0, 0, as_float(ÜberText(10).top() - panel.top()), 0, true);
    p.step([&] { InfoText(10).set("ForeColor", heading); });
    for (int i : kFigureRows) place(p, InfoText(i), 0, 0, as_float(Wert(i).top() - panel.top()), 0, true);

    for (int w = 1; w <= 5; ++w) {
        set_left(Window(w), panel.left());
        p.step([&] { Window(w).set("Width", panel.width()); });
    }

    alarm_and_reject_rows(p);
    const ColourScheme& c = m.colours;
    p.step([&] { set("BackColor", c.Hintergrund); });
    p.step([&] { Überschrift().set("BackColor", c.Hintergrund); });

    for (int g : kGroups) p.step([&] { ÜberText(g).set("ForeColor", heading); });
    p.step([&] { InfoText(10).set("ForeColor", heading); });
    for (int i : kFigureRows) p.step([&] { InfoText(i).set("ForeColor", heading); });
    for (int i : kFigureRows) {
        const int32_t colour = row_colour(c, i);
        p.step([&] { BeschText(i).set("ForeColor", colour); });
        p.step([&] { Wert(i).set("ForeColor", colour); });
    }
    for (int b : {10, 20}) p.step([&] { BalkenPic(b).set("BackColor", c.Hintergrund); });
    p.step([&] { panel.set("BackColor", c.Hintergrund); });

    colour_shift_keys(p, c.Hintergrund);
    for (Key* key : {&NummerTaste(10), &NummerTaste(20), &ProzentTaste(10), &ProzentTaste(20), &InfoTaste(10),
                     &InfoTaste(20), &InfoTaste(40)}) {
        p.step([&] { key->set("BackgroundColour", c.Hintergrund); });
        p.step([&] { key->set("FaceColour", c.TastenFarbe); });
        p.step([&] { key->set("LightColour", c.HellFarbe); });
        p.step([&] { key->set("ShadowColour", c.DunkelFarbe); });
    }

    // The info panel's sunken frame along its own edge.
    p.step([&] {
        Rahmen(panel, 0, 0, to_int16(panel.width()), to_int16(panel.height()), c.DunkelFarbe, c.HellFarbe,
               static_cast<int16_t>(m.effi.DuennerRahmen ? -1 : 0));
    });

    p.step([&] { m.effi.ZeilenStart = to_int16(BeschText(11).top() - ÜberText(10).top()); });
    p.step([&] { m.effi.ZeilenAbstand = to_int16(BeschText(12).top() - BeschText(11).top()); });
    p.step([&] { m_column.set_frame_gap(to_int16(m_column.frame_width() * s.TwipsProPixelY)); });
    p.step([&] { m_column.set_part_gap(to_int16(NummerTaste(20).top() - (Balken(10).top() + Balken(10).height()))); });

    archive_key_symbol(p);
}

void MainPictureEffi::bild_show(Procedure& p, bool value) {
    Module& m = module();
    auto file = [&](const char* prefix, const char* extension) {
        return OcxName + "\\" + OcxName + prefix + m.screen.AufloesungText + extension;
    };
    BildShowWert = value;
    // A picture that left for another screen keeps the module-wide flag set, so that it
    // subscribes no more while it is taken down; a picture shown anew does subscribe.
    m.BildBeendet = false;
    read_footer_keys(p);
    p.step([&] { set("Picture", symbol_value(LadeBild(m, file(m.HinterBde ? "Effi_H_" : "Effi_F_", ".bmp")))); });

    EffiShared& e = m.effi;
    const std::pair<Picture*, const char*> symbols[] = {
        {&e.InfoBild, "Info_"},     {&e.UhrBild, "Clock_"},        {&e.ProzentBild, "Procent_"},
        {&e.NummerBild, "Number_"}, {&e.PfeilHochBild, "EffiUp_"}, {&e.PfeilRunterBild, "EffiDown_"},
        {&e.PlusBild, "EffiPl_"},   {&e.MinusBild, "EffiMi_"},
    };
    for (const auto& symbol : symbols) p.step([&] { *symbol.first = LadeBild(m, file(symbol.second, ".gif")); });
    const std::pair<Key*, const Picture*> keys[] = {
        {&InfoTaste(10), &e.InfoBild},       {&InfoTaste(20), &e.InfoBild},       {&InfoTaste(40), &e.InfoBild},
        {&ProzentTaste(10), &e.ProzentBild}, {&ProzentTaste(20), &e.ProzentBild}, {&NummerTaste(10), &e.NummerBild},
        {&NummerTaste(20), &e.UhrBild},
    };
    for (const auto& [key, picture] : keys) {
        Key& k = *key;
        const Picture& symbol = *picture;
        p.step([&] { k.set("Symbol", symbol_value(symbol)); });
        p.step([&] { k.set("Redraw", true); });
    }

    read_selected_shift(p);

    // The operator's presets; anything out of range takes the default, without a message.
    auto preset = [&](const std::string& key) {
        int16_t v = 0;
        p.step([&] { v = LoadIniInteger(m, kPresetsSection, key, kPresetsFile, false, false); });
        return v;
    };
    for (int w = 1; w <= 5; ++w) {
        int16_t status = preset("WindowModus" + std::to_string(w));
        if (status != 1 && status != 2) status = 1;
        p.step([&] { Window(w).let("AnzeigeStatus", status); });
        int16_t rows = preset("WindowRows" + std::to_string(w));
        if (rows < 1 || rows > 10) rows = 3;
        if (w == 4) rows = 6;  // the chart window keeps the height of six rows
        p.step([&] { Window(w).let("AnzahlZeilen", rows); });
    }
    p.step([&] { InitWindows(); });

    int16_t mode = preset("Modus");
    if (mode != 0 && mode != 1) mode = 0;
    // -1 makes the stored mode a change, so keys, values and windows all follow it.
    m.ProzentModus = -1;
    p.step([&] { ModusGeändert(mode, false); });

    p.step([&] { WindowPositionieren(); });
    p.step([&] { TexteAnzeigen(); });
    // InfoModus outlives the picture: a picture built anew opens its panel as it was left.
    info_panel_follows(p);
    p.step([&] {
        if (JetztAnzeigen) JetztAnzeigen();
    });
    p.step([&] { NeueSchicht(); });
}

}  // namespace qel
