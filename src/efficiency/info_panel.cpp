// The efficiency picture's texts, its info panel and the number/percent mode.
#include <string>

#include "efficiency/main_picture_effi.h"
#include "shared/ini_values.h"
#include "shared/procedure.h"
#include "window/window.h"

namespace qel {

namespace {

// The formula of each figure in both modes; X and W in percent depend on the base.
struct Formula {
    // A row of kFigureRows; both the lookup in formula_text and the walk in show_formulas go by
    // it.
    int row;
    const char* numbers;
    const char* percent;
    const char* percent_of_y;  // nullptr: the same for both bases
};
// Has one entry for each index in kFigureRows. A new figure row needs an entry here too, or its
// info text is never written and formula_text gives "" for it.
constexpr Formula kFormulas[] = {
    {11, "Z = L * ( B + E + F + G )", "Z% = 100%", nullptr},
    {12, "Y", "Y% = 100% * Y / Z", nullptr},
    {13, "X", "X% = 100% * X / Z", "X% = 100% * X / Y"},
    {14, "W", "W% = 100% * W / Z", "W% = 100% * W / Y"},
    {15, "V = Z - Y - X", "V% = 100% * ( Z - Y - X ) / Z", nullptr},
    {21, "A = B + F + G", "A% = 100% * ( B + F + G ) / ( B + C + D + E + F + G )", nullptr},
    {22, "B", "B% = 100% * B / ( B + C + D + E + F + G )", nullptr},
    {23, "C", "C% = 100% * C / ( B + C + D + E + F + G )", nullptr},
    {24, "D", "D% = 100% * D / ( B + C + D + E + F + G )", nullptr},
    {25, "E", "E% = 100% * E / ( B + C + D + E + F + G )", nullptr},
    {26, "F", "F% = 100% * F / ( B + C + D + E + F + G )", nullptr},
    {27, "G", "G% = 100% * G / ( B + C + D + E + F + G )", nullptr},
    {28, "H", "H% = 100% * H / ( B + C + D + E + F + G )", nullptr},
    {29, "I", "I% = 100% * I / ( B + C + D + E + F + G )", nullptr},
    {41, "J = 100% * ( Y + W ) / ( L * ( B + E ) )", "J = 100% * ( Y + W ) / ( L * ( B + E ) )", nullptr},
    {42, "K = 100% * Y / ( L * ( B  + E + F + G ) )", "K = 100% * Y / ( L * ( B  + E + F + G ) )", nullptr},
    {43, "L", "L", nullptr},
};

// Index 21 gives "QEL_MainPicture.Effi.21".
std::string text_key(int index) { return "QEL_MainPicture.Effi." + std::to_string(index); }

}  // namespace

// The Y variant is taken only when percent and of_y are both on and the row has one: with both on,
// row 13 reads "X% = 100% * X / Y", while row 12 falls back to its percent text. The result points
// to a string literal, so it stays valid and nobody frees it.
const char* formula_text(int row, FigureMode mode) {
    for (const Formula& f : kFormulas)
        if (f.row == row) return !mode.percent ? f.numbers : (mode.of_y && f.percent_of_y ? f.percent_of_y : f.percent);
    return "";
}

// The pointers are null until hold has set them, so hold has to come before any use of the panel.
PictureBox& InfoPanel::surface() const { return deref(m_surface); }
Label& InfoPanel::text(int row) const { return deref(m_texts[row]); }

void InfoPanel::show_formulas(Procedure& p, FigureMode mode) const {
    for (const Formula& f : kFormulas) p.step([&] { text(f.row).change("Caption", formula_text(f.row, mode)); });
}

void InfoPanel::show(Procedure& p, bool open) const {
    p.step([&] { surface().change("Visible", open); });
}

// The result of SaveIni is dropped, so a refusal reported that way goes unnoticed here. bild_show
// reads the "Modus" preset back with the same section and file constants.
void MainPictureEffi::save_preset(const std::string& key, int16_t value) {
    (void)SaveIni(module(), Value(static_cast<int>(value)), kPresetsSection, key, kPresetsFile, false);
}

void MainPictureEffi::TexteAnzeigen() {
    Procedure p(module(), "E TexteAnzeigen");
    // The labels take the title's face and weight and keep their own size.
    using LabelOf = Label& (MainPictureEffi::*)(int) const;
    // Takes the label getter as a member pointer, so one lambda serves headings, row texts and
    // info texts. The lookup runs inside the step as well.
    auto title_font = [&](LabelOf label, int i) {
        p.step([&] {
            const LanguageLabel& title = Überschrift();
            Label& l = (this->*label)(i);
            l.change("FontBold", title.get("FontBold"));
            l.change("FontName", title.get("FontName"));
        });
    };
    // Indexes without a label, such as 16 to 19 or 30 to 39, match no branch. Group 10 also has
    // the info panel's single heading; 20 and 40 have none.
    for (int i = 10; i <= 50; ++i) {
        if (i == 10) {
            title_font(&MainPictureEffi::ÜberText, i);
            title_font(&MainPictureEffi::InfoText, i);
        } else if (i == 20 || i == 40) {
            title_font(&MainPictureEffi::ÜberText, i);
        } else if ((i >= 11 && i <= 15) || (i >= 21 && i <= 29) || (i >= 41 && i <= 43)) {
            title_font(&MainPictureEffi::BeschText, i);
            title_font(&MainPictureEffi::InfoText, i);
        }
    }
    // Must follow the loop above: the windows take their fonts from labels that already carry the
    // title's face.
    for (int w = 1; w <= 5; ++w) {
        p.step([&] { Window(w).let("TextFont", font_value(ÜberText(10))); });
        p.step([&] { Window(w).let("ÜberFont", font_value(BeschText(11))); });
    }
    // Index and key are separate because InfoText(10) needs a key of its own, 100; key 10 belongs
    // to the first group's heading.
    auto text = [&](LabelOf label, int i, int key) {
        p.step([&] { (this->*label)(i).change("Caption", VWLanguage().LanguageText(text_key(key))); });
    };
    for (int g : kGroups) {
        text(&MainPictureEffi::ÜberText, g, g);
        // Integer division finds the row's group: 27 / 10 * 10 is 20.
        for (int i : kFigureRows)
            if (i / 10 * 10 == g) text(&MainPictureEffi::BeschText, i, i);
    }
    text(&MainPictureEffi::InfoText, 10, 100);
    for (int w = 1; w <= 5; ++w) p.step([&] { Window(w).let("NeueDaten", true); });
    if (DatenFehler) blank_windows(p);
}

void MainPictureEffi::InfoTaste_Click(int16_t&) {
    Procedure p(module(), "E InfoTaste_Click");
    p.step([&] { InfoGedrückt(); });
}

// Flips the flag first, because info_panel_follows and InfoTexte both read the new state from the
// module.
void MainPictureEffi::InfoGedrückt() {
    Module& m = module();
    Procedure p(m, "E InfoGedrückt");
    m.InfoModus = !m.InfoModus;
    info_panel_follows(p);
}

// Brings keys and panel in line with InfoModus without changing it, which lets bild_show use it as
// well. The formulas are written before the panel opens, so it does not appear with those of an
// earlier mode.
void MainPictureEffi::info_panel_follows(Procedure& p) {
    Module& m = module();
    m_keys.show_info(p, m.InfoModus);
    if (m.InfoModus) p.step([&] { InfoTexte(); });
    m_info.show(p, m.InfoModus);
}

// Does nothing while the panel is closed; opening it fills the texts anyway. Bit 1 of the status
// chooses the base: status 3 gives of_y, status 1 does not.
void MainPictureEffi::InfoTexte() {
    Module& m = module();
    if (!m.InfoModus) return;
    Procedure p(m, "E InfoTexte");
    m_info.show_formulas(p, {m.ProzentModus != 0, (m.MainPictureStatus & 2) != 0});
}

void MainPictureEffi::NummerTaste_Click(int16_t&) {
    Procedure p(module(), "E NummerTaste_Click");
    p.step([&] { ModusGeändert(0, false); });
}

void MainPictureEffi::ProzentTaste_Click(int16_t&) {
    Procedure p(module(), "E ProzentTaste_Click");
    p.step([&] { ModusGeändert(1, false); });
}

// Choosing the current mode again neither writes the preset nor redraws. bild_show therefore sets
// ProzentModus to -1 first, to force a full pass. OhneWerte leaves out only the redrawing of the
// figures.
void MainPictureEffi::ModusGeändert(int16_t NeuerModus, bool OhneWerte) {
    Module& m = module();
    Procedure p(m, "E ModusGeändert");
    if (NeuerModus == m.ProzentModus) return;
    // Stored before the steps below, since InfoTexte reads the mode from the module.
    m.ProzentModus = NeuerModus;
    // A failed write still changes the screen; the next start uses the old preset.
    p.step([&] { save_preset("Modus", m.ProzentModus); });
    // As on the window parts, the mode that is on cannot be chosen again.
    m_keys.show_mode(p, m.ProzentModus != 0);
    if (!OhneWerte) p.step([&] { WerteAnzeigen(); });
    for (int w = 1; w <= 5; ++w) p.step([&] { Window(w).let("ModusGeändert", true); });
    // The window parts take the mode for their keys; without data they show none the less.
    if (DatenFehler) blank_windows(p);
    p.step([&] { InfoTexte(); });
}

}  // namespace qel
