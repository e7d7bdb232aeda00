// Window: one window part of the efficiency picture. A title strip with five keys
// and up to ten rows of a description and two value columns (counts or times,
// as numbers or percentages with a bar), or the production chart instead of the
// rows. The container configures it through its properties, builds it with
// Init, and hears of key presses through three events; the window never changes
// its own configuration in answer to them.
//
// Every property is a member of the shared member table, reached by name by the
// container; each runs under its report name ("W Let AnzahlZeilen") with the
// failure rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/prod_verlauf.h"
#include "panel/control.h"
#include "shared/member_control.h"
#include "shared/module.h"
#include "window/rows.h"
#include "window/title_keys.h"

namespace qel {

class Procedure;

// Row r (1..10) of data part teil (1..5) of FensterDaten; fails with 9 outside.
[[nodiscard]] const DatenZeile& fenster_zeile(const Module& module, int teil, int zeile);

class Window : public MemberControlOf<PictureBox> {
public:
    static constexpr int kRows = WindowRows::kRows;

    Window(Module& module, std::string name = "Window", int index = -1);

    // ---- Properties: the members declared below, reached by name (let, get_member) ----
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
    [[nodiscard]] Label& BeschText(int r) const { return m_rows.BeschText(r); }
    [[nodiscard]] Label& Wert1(int r) const { return m_rows.Wert1(r); }
    [[nodiscard]] Shape& Wert1Shape(int r) const { return m_rows.Wert1Shape(r); }
    [[nodiscard]] Label& Wert2(int r) const { return m_rows.Wert2(r); }
    [[nodiscard]] PictureBox& Wert2Pic() const { return *m_wert2_pic; }
    [[nodiscard]] Image& Wert2Sym() const { return *m_wert2_sym; }
    [[nodiscard]] Key& TasteKleinGross() const { return m_keys.TasteKleinGross(); }
    [[nodiscard]] Key& TastePlus() const { return m_keys.TastePlus(); }
    [[nodiscard]] Key& TasteMinus() const { return m_keys.TasteMinus(); }
    [[nodiscard]] Key& NummerTaste() const { return m_keys.NummerTaste(); }
    [[nodiscard]] Key& ProzentTaste() const { return m_keys.ProzentTaste(); }
    [[nodiscard]] qel::ProdVerlauf& ProdVerlauf() const { return *m_prod_verlauf; }
    [[nodiscard]] LanguageSelect& VWLanguage() const { return *m_language; }

    // ---- Internal state, visible for the container's dump and tests ----
    [[nodiscard]] int16_t RahmenBreite() const { return m_rahmen_breite; }
    [[nodiscard]] int16_t AngewandterModus() const { return m_angewandter_modus; }

private:
    Module& m_module;

    // ---- The members, in the order of the window's interface ----
    // Stored members start as zero, false, empty or the design font. Three report names
    // are the odd ones the window has always used ("NeueSchicht Let", "Let
    // HilfeAngefordert", "Terminate Let Win"). HilfeAngefordert takes one value by name:
    // the container hands the running section number in as HilfePosition, sets
    // HilfeAngefordert to the file name and reads the number back.
    using W = Window;
    MemberField<std::string> m_neue_schicht{*this, "NeueSchicht", "NeueSchicht Let", "", &W::let_neue_schicht};
    MemberAction m_max_hoehe{*this, "MaxHoehe", "", "W Get MaxHoehe", nullptr, &W::get_max_hoehe};
    MemberAction m_zeilen_höhe{*this, "ZeilenHöhe", "", "W Get ZeilenHöhe", nullptr, &W::get_zeilen_hoehe};
    MemberField<bool> m_taste_enabled{*this, "TasteEnabled", "W Let TasteEnabled", "W Get TasteEnabled",
                                      &W::let_taste_enabled};
    MemberField<bool> m_plus_enabled{*this, "PlusEnabled", "W Let PlusEnabled", "W Get PlusEnabled",
                                     &W::let_plus_enabled};
    MemberField<bool> m_minus_enabled{*this, "MinusEnabled", "W Let MinusEnabled", "W Get MinusEnabled",
                                      &W::let_minus_enabled};
    MemberField<int16_t> m_anzeige_status{*this, "AnzeigeStatus", "W Let AnzeigeStatus", "W Get AnzeigeStatus",
                                          &W::let_anzeige_status};
    MemberField<int16_t> m_max_zeilen{*this, "MaxZeilen", "W Let MaxZeilen", "W Get MaxZeilen"};
    MemberField<int16_t> m_daten_teil{*this, "DatenTeil", "W Let DatenTeil", "W Get DatenTeil"};
    MemberAction m_neue_daten{*this, "NeueDaten", "W Let NeueDaten", "", &W::let_neue_daten};
    MemberField<bool> m_mit_prozent{*this, "MitProzent", "W Let MitProzent", "W Get MitProzent"};
    MemberField<int32_t> m_max_wert_nummer{*this, "MaxWertNummer", "W Let MaxWertNummer", "W Get MaxWertNummer"};
    MemberField<int32_t> m_max_wert_zeit{*this, "MaxWertZeit", "W Let MaxWertZeit", "W Get MaxWertZeit"};
    MemberField<int16_t> m_spalten_status1{*this, "SpaltenStatus1", "W Let SpaltenStatus1", "W Get SpaltenStatus1"};
    MemberField<int16_t> m_spalten_status2{*this, "SpaltenStatus2", "W Let SpaltenStatus2", "W Get SpaltenStatus2"};
    MemberField<int16_t> m_anzahl_zeilen{*this, "AnzahlZeilen", "W Let AnzahlZeilen", "W Get AnzahlZeilen",
                                         &W::let_anzahl_zeilen};
    // True builds the window (once it is built, false only stores the flag); reading
    // true also sets AngewandterModus to -1: the next ModusGeändert applies the mode.
    MemberField<bool> m_init{*this, "Init", "W Let Init", "W Get Init", &W::let_init, &W::get_init};
    MemberField<Font> m_über_font{*this, "ÜberFont", "W Let ÜberFont", "", &W::let_über_font};
    MemberField<Font> m_text_font{*this, "TextFont", "W Let TextFont", "", &W::let_text_font};
    MemberAction m_modus_geändert{*this, "ModusGeändert", "W Let ModusGeändert", "", &W::let_modus_geändert};
    // Blanks every row's texts and hides the bars, whatever the value.
    MemberAction m_none_anzeigen{*this, "NoneAnzeigen", "W Let NoneAnzeigen", "", &W::let_none_anzeigen};
    MemberAction m_web_height{*this, "WebHeight", "", "W Get WebHeight", nullptr, &W::get_web_height};
    MemberAction m_web_width{*this, "WebWidth", "", "W Get WebWidth", nullptr, &W::get_web_width};
    MemberField<int16_t> m_hilfe_position{*this, "HilfePosition", "W Let HilfePosition", "W Get HilfePosition"};
    // Appends the window's sections to the help description file named by the value, at
    // the window's own index, top and left; HilfePosition ends as the next free section
    // number, also when nothing could be written.
    MemberAction m_hilfe_angefordert{*this, "HilfeAngefordert", "Let HilfeAngefordert", "", &W::let_hilfe_angefordert};
    MemberAction m_terminate{*this, "Terminate", "Terminate Let Win", "", &W::let_terminate};

    bool m_built = false;  // there is no way back from built
    int16_t m_rahmen_breite = 0;
    int16_t m_angewandter_modus = 0;

    // The members' Lets and Gets, each run under the member's report name.
    void let_neue_schicht(Procedure& p, const Value& v);
    Value get_max_hoehe(Procedure& p);
    Value get_zeilen_hoehe(Procedure& p);
    void let_taste_enabled(Procedure& p, const Value& v);
    void let_plus_enabled(Procedure& p, const Value& v);
    void let_minus_enabled(Procedure& p, const Value& v);
    void let_anzeige_status(Procedure& p, const Value& v);
    void let_neue_daten(Procedure& p, const Value& v);
    void let_anzahl_zeilen(Procedure& p, const Value& v);
    void let_init(Procedure& p, const Value& v);
    Value get_init(Procedure& p);
    void let_über_font(Procedure& p, const Value& v);
    void let_text_font(Procedure& p, const Value& v);
    void let_modus_geändert(Procedure& p, const Value& v);
    void let_none_anzeigen(Procedure& p, const Value& v);
    Value get_web_height(Procedure& p);
    Value get_web_width(Procedure& p);
    void let_hilfe_angefordert(Procedure& p, const Value& v);
    void let_terminate(Procedure& p, const Value& v);

    // The title as last looked up: by text key and texts version.
    ShownCaption m_title_shown;
    WindowRows m_rows;
    TitleKeys m_keys;

    Label* m_über_text = nullptr;
    PictureBox* m_wert2_pic = nullptr;
    Image* m_wert2_sym = nullptr;
    qel::ProdVerlauf* m_prod_verlauf = nullptr;
    LanguageSelect* m_language = nullptr;

    void build(Procedure& p);
    void enable_key(Procedure& p, Key& key, MemberField<bool>& m, const Value& v);
    void help_sections(Procedure& p, int16_t Index, int16_t Top, int16_t Left, int16_t& HilfePosition,
                       const std::string& DateiName);
    void column_headers(Procedure& p);
    [[nodiscard]] std::string title_key() const;
};

}  // namespace qel
