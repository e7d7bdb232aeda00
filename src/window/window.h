// Window: one window part of the efficiency picture. A title strip with five keys
// and up to ten rows of a description and two value columns (counts or times,
// as numbers or percentages with a bar), or the production chart instead of the
// rows. The container configures it through its properties, builds it with
// Init, and hears of key presses through three events; the window never changes
// its own configuration in answer to them.
//
// Every property is a member of the shared member table, reached by name by the
// container; each runs under its report name ("W Let AnzahlZeilen") with the
// failure rule. The typed Let_<name> / Get_<name> calls run the same members.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/indexed.h"
#include "chart/prod_verlauf.h"
#include "panel/control.h"
#include "shared/member_control.h"
#include "shared/module.h"

namespace qel {

class Procedure;

// Row r (1..10) of data part teil (1..5) of FensterDaten; fails with 9 outside.
[[nodiscard]] const DatenZeile& fenster_zeile(const Module& module, int teil, int zeile);

class Window : public MemberControlOf<PictureBox> {
public:
    static constexpr int kRows = 10;

    Window(Module& module, std::string name = "Window", int index = -1);

    // ---- Properties ----
    // Each typed call runs the member's own Let or Get (its report name, its failure rule).
    void Let_NeueSchicht(std::string& address) { run_let(*m_neue_schicht, address); }
    [[nodiscard]] int16_t Get_MaxHoehe() { return to_int16(run_get(member_named("MaxHoehe"))); }
    [[nodiscard]] int16_t Get_ZeilenHöhe() { return to_int16(run_get(member_named("ZeilenHöhe"))); }
    void Let_TasteEnabled(bool v) { run_let(*m_taste_enabled, v); }
    [[nodiscard]] bool Get_TasteEnabled() const { return taste_enabled(); }
    void Let_PlusEnabled(bool v) { run_let(*m_plus_enabled, v); }
    [[nodiscard]] bool Get_PlusEnabled() const { return plus_enabled(); }
    void Let_MinusEnabled(bool v) { run_let(*m_minus_enabled, v); }
    [[nodiscard]] bool Get_MinusEnabled() const { return minus_enabled(); }
    void Let_AnzeigeStatus(int16_t v) { run_let(*m_anzeige_status, v); }
    [[nodiscard]] int16_t Get_AnzeigeStatus() const { return anzeige_status(); }
    void Let_MaxZeilen(int16_t v) { run_let(*m_max_zeilen, v); }
    [[nodiscard]] int16_t Get_MaxZeilen() const { return max_zeilen(); }
    void Let_DatenTeil(int16_t v) { run_let(*m_daten_teil, v); }
    [[nodiscard]] int16_t Get_DatenTeil() const { return daten_teil(); }
    void Let_NeueDaten(bool v) { run_let(member_named("NeueDaten"), v); }
    void Let_MitProzent(bool v) { run_let(*m_mit_prozent, v); }
    [[nodiscard]] bool Get_MitProzent() const { return mit_prozent(); }
    void Let_MaxWertNummer(int32_t v) { run_let(*m_max_wert_nummer, v); }
    [[nodiscard]] int32_t Get_MaxWertNummer() const { return max_wert_nummer(); }
    void Let_MaxWertZeit(int32_t v) { run_let(*m_max_wert_zeit, v); }
    [[nodiscard]] int32_t Get_MaxWertZeit() const { return max_wert_zeit(); }
    void Let_SpaltenStatus1(int16_t v) { run_let(*m_spalten_status1, v); }
    [[nodiscard]] int16_t Get_SpaltenStatus1() const { return spalten_status1(); }
    void Let_SpaltenStatus2(int16_t v) { run_let(*m_spalten_status2, v); }
    [[nodiscard]] int16_t Get_SpaltenStatus2() const { return spalten_status2(); }
    void Let_AnzahlZeilen(int16_t v) { run_let(*m_anzahl_zeilen, v); }
    [[nodiscard]] int16_t Get_AnzahlZeilen() const { return anzahl_zeilen(); }
    // True builds the window (once it is built, false only stores the flag).
    void Let_Init(bool v) { run_let(*m_init, v); }
    // Reading true also sets AngewandterModus to -1: the next ModusGeändert applies the mode.
    [[nodiscard]] bool Get_Init() { return to_flag(run_get(*m_init)); }
    // Fonts are kept as font_value text ("name|size|bold").
    void Let_ÜberFont(const Font& font) { run_let(*m_über_font, font_value(font)); }
    void Let_TextFont(const Font& font) { run_let(*m_text_font, font_value(font)); }
    void Let_ModusGeändert(bool v) { run_let(member_named("ModusGeändert"), v); }
    // Blanks every row's texts and hides the bars, whatever the value.
    void Let_NoneAnzeigen(bool v) { run_let(member_named("NoneAnzeigen"), v); }
    [[nodiscard]] int16_t Get_WebHeight() { return to_int16(run_get(member_named("WebHeight"))); }
    [[nodiscard]] int16_t Get_WebWidth() { return to_int16(run_get(member_named("WebWidth"))); }
    // Appends the window's sections to the help description file DateiName;
    // HilfePosition ends as the next free section number, also when nothing could be written.
    void Let_HilfeAngefordert(int16_t Index, int16_t Top, int16_t Left, int16_t& HilfePosition,
                              const std::string& DateiName, bool value);
    // By name a member takes one value: the container hands the running section number
    // in as HilfePosition, sets HilfeAngefordert to the file name and reads the number
    // back; the window gives its own index, top and left.
    void Let_HilfePosition(int16_t v) { run_let(*m_hilfe_position, v); }
    [[nodiscard]] int16_t Get_HilfePosition() const { return to_int16(m_hilfe_position->value); }
    void Let_HilfeAngefordertDatei(const std::string& DateiName) {
        run_let(member_named("HilfeAngefordert"), DateiName);
    }
    void Let_Terminate(bool& v) { run_let(member_named("Terminate"), v); }
    // The runtime destroys the window: the common termination step.
    void Terminate();

    // ---- Events, raised synchronously from the key handlers ----
    std::function<void()> TasteClick;
    std::function<void(bool& Plus, bool& Minus)> PlusMinusClick;
    std::function<void(int16_t& NeuerModus)> AnzeigeModus;

    // ---- Procedures ----
    void HinterGrundErzeugen();
    void Rahmen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow, int32_t lit, bool fill,
                int32_t fill_colour);
    void PfeileAnzeigen();
    void PlusMinusAnzeigen();
    void WerteAnzeigen();
    [[nodiscard]] double ProzentBerechnung(int32_t Wert, int32_t Basis);
    void TasteKleinGross_Click();
    void TastePlus_Click();
    void TasteMinus_Click();
    void NummerTaste_Click();
    void ProzentTaste_Click();

    // ---- Children ----
    [[nodiscard]] Label& ÜberText() const { return *m_über_text; }
    // Rows 1 to 10; 9 outside.
    [[nodiscard]] Label& BeschText(int r) const { return *m_besch[r]; }
    [[nodiscard]] Label& Wert1(int r) const { return *m_wert1[r]; }
    [[nodiscard]] Shape& Wert1Shape(int r) const { return *m_wert1_shape[r]; }
    [[nodiscard]] Label& Wert2(int r) const { return *m_wert2[r]; }
    [[nodiscard]] PictureBox& Wert2Pic() const { return *m_wert2_pic; }
    [[nodiscard]] Image& Wert2Sym() const { return *m_wert2_sym; }
    [[nodiscard]] Key& TasteKleinGross() const { return *m_taste_klein_gross; }
    [[nodiscard]] Key& TastePlus() const { return *m_taste_plus; }
    [[nodiscard]] Key& TasteMinus() const { return *m_taste_minus; }
    [[nodiscard]] Key& NummerTaste() const { return *m_nummer_taste; }
    [[nodiscard]] Key& ProzentTaste() const { return *m_prozent_taste; }
    [[nodiscard]] qel::ProdVerlauf& ProdVerlauf() const { return *m_prod_verlauf; }
    [[nodiscard]] LanguageSelect& VWLanguage() const { return *m_language; }

    // ---- Internal state, visible for the container's dump and tests ----
    [[nodiscard]] int16_t RahmenBreite() const { return m_rahmen_breite; }
    [[nodiscard]] int16_t AngewandterModus() const { return m_angewandter_modus; }

private:
    Module& m_module;

    // Registers the member table.
    void declare_window_members();

    // The members that keep a value hold it in the member table (so the dump shows it
    // and a changed value counts as a write); all are zero, false or empty at creation.
    Member* m_neue_schicht = nullptr;
    Member* m_taste_enabled = nullptr;
    Member* m_plus_enabled = nullptr;
    Member* m_minus_enabled = nullptr;
    Member* m_anzeige_status = nullptr;
    Member* m_max_zeilen = nullptr;
    Member* m_daten_teil = nullptr;
    Member* m_mit_prozent = nullptr;
    Member* m_max_wert_nummer = nullptr;
    Member* m_max_wert_zeit = nullptr;
    Member* m_spalten_status1 = nullptr;
    Member* m_spalten_status2 = nullptr;
    Member* m_anzahl_zeilen = nullptr;
    Member* m_init = nullptr;
    Member* m_über_font = nullptr;
    Member* m_text_font = nullptr;
    Member* m_hilfe_position = nullptr;
    [[nodiscard]] bool taste_enabled() const { return to_flag(m_taste_enabled->value); }
    [[nodiscard]] bool plus_enabled() const { return to_flag(m_plus_enabled->value); }
    [[nodiscard]] bool minus_enabled() const { return to_flag(m_minus_enabled->value); }
    [[nodiscard]] int16_t anzeige_status() const { return to_int16(m_anzeige_status->value); }
    [[nodiscard]] int16_t max_zeilen() const { return to_int16(m_max_zeilen->value); }
    [[nodiscard]] int16_t daten_teil() const { return to_int16(m_daten_teil->value); }
    [[nodiscard]] bool mit_prozent() const { return to_flag(m_mit_prozent->value); }
    [[nodiscard]] int32_t max_wert_nummer() const { return to_int32(m_max_wert_nummer->value); }
    [[nodiscard]] int32_t max_wert_zeit() const { return to_int32(m_max_wert_zeit->value); }
    [[nodiscard]] int16_t spalten_status1() const { return to_int16(m_spalten_status1->value); }
    [[nodiscard]] int16_t spalten_status2() const { return to_int16(m_spalten_status2->value); }
    [[nodiscard]] int16_t anzahl_zeilen() const { return to_int16(m_anzahl_zeilen->value); }

    bool m_built = false;  // there is no way back from built
    int16_t m_rahmen_breite = 0;
    int16_t m_angewandter_modus = 0;

    // The members' Lets and Gets, each run under the member's report name.
    void let_neue_schicht(Procedure& p, Member& m, const Value& v);
    Value get_max_hoehe(Procedure& p, const Member& m);
    Value get_zeilen_hoehe(Procedure& p, const Member& m);
    void let_taste_enabled(Procedure& p, Member& m, const Value& v);
    void let_plus_enabled(Procedure& p, Member& m, const Value& v);
    void let_minus_enabled(Procedure& p, Member& m, const Value& v);
    void let_anzeige_status(Procedure& p, Member& m, const Value& v);
    void let_int16(Procedure& p, Member& m, const Value& v);
    void let_int32(Procedure& p, Member& m, const Value& v);
    void let_flag(Procedure& p, Member& m, const Value& v);
    void let_neue_daten(Procedure& p, Member& m, const Value& v);
    void let_anzahl_zeilen(Procedure& p, Member& m, const Value& v);
    void let_init(Procedure& p, Member& m, const Value& v);
    Value get_init(Procedure& p, const Member& m);
    void let_über_font(Procedure& p, Member& m, const Value& v);
    void let_text_font(Procedure& p, Member& m, const Value& v);
    void let_modus_geändert(Procedure& p, Member& m, const Value& v);
    void let_none_anzeigen(Procedure& p, Member& m, const Value& v);
    Value get_web_height(Procedure& p, const Member& m);
    Value get_web_width(Procedure& p, const Member& m);
    void let_hilfe_angefordert(Procedure& p, Member& m, const Value& v);
    void let_terminate(Procedure& p, Member& m, const Value& v);

    // What each value label shows, beside the value it was formatted from, so that an
    // unchanged value is neither formatted nor written again.
    struct Shown {
        bool valid = false;
        int kind = 0;  // the pattern the text came from
        double value = 0.0;
    };
    Indexed<Shown, 1, kRows> m_shown1, m_shown2;
    // The title and the row descriptions as last looked up: by text key and texts version.
    ShownCaption m_title_shown;
    Indexed<ShownCaption, 1, kRows> m_text_shown;

    Label* m_über_text = nullptr;
    // The rows' children, rows 1 to 10 (9 outside).
    Indexed<Label*, 1, kRows> m_besch, m_wert1, m_wert2;
    Indexed<Shape*, 1, kRows> m_wert1_shape;
    PictureBox* m_wert2_pic = nullptr;
    Image* m_wert2_sym = nullptr;
    Key* m_taste_klein_gross = nullptr;
    Key* m_taste_plus = nullptr;
    Key* m_taste_minus = nullptr;
    Key* m_nummer_taste = nullptr;
    Key* m_prozent_taste = nullptr;
    qel::ProdVerlauf* m_prod_verlauf = nullptr;
    LanguageSelect* m_language = nullptr;

    void build(Procedure& p);
    void enable_key(Procedure& p, Key& key, Member& m, const Value& v);
    void help_sections(Procedure& p, int16_t Index, int16_t Top, int16_t Left, int16_t& HilfePosition,
                       const std::string& DateiName);
    void column_headers(Procedure& p);
    [[nodiscard]] std::string title_key() const;
    void fill_column(int r, int column, int pattern, double value);
    void show_bar(int r, double width_of_label, double width);
};

}  // namespace qel
