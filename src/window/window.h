// Window: one window part of the efficiency picture. A title strip with five keys
// and up to ten rows of a description and two value columns (counts or times,
// as numbers or percentages with a bar), or the production chart instead of the
// rows. The container configures it through its properties, builds it with
// Init, and hears of key presses through three events; the window never changes
// its own configuration in answer to them.
//
// Every property is a pair of member functions Let_<name> / Get_<name>; each runs
// under its report name ("W Let AnzahlZeilen") with the failure rule. The table
// window_members() lists them all by name for the container's late binding.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    void Let_NeueSchicht(std::string& address);
    [[nodiscard]] int16_t Get_MaxHoehe();
    [[nodiscard]] int16_t Get_ZeilenHöhe();
    void Let_TasteEnabled(bool v);
    [[nodiscard]] bool Get_TasteEnabled();
    void Let_PlusEnabled(bool v);
    [[nodiscard]] bool Get_PlusEnabled();
    void Let_MinusEnabled(bool v);
    [[nodiscard]] bool Get_MinusEnabled();
    void Let_AnzeigeStatus(int16_t v);
    [[nodiscard]] int16_t Get_AnzeigeStatus();
    void Let_MaxZeilen(int16_t v);
    [[nodiscard]] int16_t Get_MaxZeilen();
    void Let_DatenTeil(int16_t v);
    [[nodiscard]] int16_t Get_DatenTeil();
    void Let_NeueDaten(bool v);
    void Let_MitProzent(bool v);
    [[nodiscard]] bool Get_MitProzent();
    void Let_MaxWertNummer(int32_t v);
    [[nodiscard]] int32_t Get_MaxWertNummer();
    void Let_MaxWertZeit(int32_t v);
    [[nodiscard]] int32_t Get_MaxWertZeit();
    void Let_SpaltenStatus1(int16_t v);
    [[nodiscard]] int16_t Get_SpaltenStatus1();
    void Let_SpaltenStatus2(int16_t v);
    [[nodiscard]] int16_t Get_SpaltenStatus2();
    void Let_AnzahlZeilen(int16_t v);
    [[nodiscard]] int16_t Get_AnzahlZeilen();
    // True builds the window (once it is built, false only stores the flag).
    void Let_Init(bool v);
    // Reading true also sets AngewandterModus to -1: the next ModusGeändert applies the mode.
    [[nodiscard]] bool Get_Init();
    void Let_ÜberFont(const Font& font);
    void Let_TextFont(const Font& font);
    void Let_ModusGeändert(bool v);
    // Blanks every row's texts and hides the bars, whatever the value.
    void Let_NoneAnzeigen(bool v);
    [[nodiscard]] int16_t Get_WebHeight();
    [[nodiscard]] int16_t Get_WebWidth();
    // Appends the window's sections to the help description file DateiName;
    // HilfePosition ends as the next free section number, also when nothing could be written.
    void Let_HilfeAngefordert(int16_t Index, int16_t Top, int16_t Left, int16_t& HilfePosition,
                              const std::string& DateiName, bool value);
    // By name a member takes one value: the container hands the running section number
    // in as HilfePosition, sets HilfeAngefordert to the file name and reads the number
    // back; the window gives its own index, top and left.
    void Let_HilfePosition(int16_t v) { m_hilfe_position = v; }
    [[nodiscard]] int16_t Get_HilfePosition() const { return m_hilfe_position; }
    void Let_HilfeAngefordertDatei(const std::string& DateiName);
    void Let_Terminate(bool& v);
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
    [[nodiscard]] Label& BeschText(int r) const;
    [[nodiscard]] Label& Wert1(int r) const;
    [[nodiscard]] Shape& Wert1Shape(int r) const;
    [[nodiscard]] Label& Wert2(int r) const;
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
    [[nodiscard]] const Font& title_font() const { return m_über_font; }
    [[nodiscard]] const Font& row_font() const { return m_text_font; }

private:
    Module& m_module;

    // Registers the table as the window's members.
    void declare_window_members();

    // Stored properties, all zero, false or empty at creation.
    std::string m_neue_schicht;
    bool m_taste_enabled = false;
    bool m_plus_enabled = false;
    bool m_minus_enabled = false;
    int16_t m_anzeige_status = 0;
    int16_t m_max_zeilen = 0;
    int16_t m_daten_teil = 0;
    bool m_mit_prozent = false;
    int32_t m_max_wert_nummer = 0;
    int32_t m_max_wert_zeit = 0;
    int16_t m_spalten_status1 = 0;
    int16_t m_spalten_status2 = 0;
    int16_t m_anzahl_zeilen = 0;
    bool m_init = false;   // the stored flag
    bool m_built = false;  // there is no way back from built
    Font m_über_font, m_text_font;
    int16_t m_rahmen_breite = 0;
    int16_t m_angewandter_modus = 0;
    int16_t m_hilfe_position = 0;

    // What each value label shows, beside the value it was formatted from, so that an
    // unchanged value is neither formatted nor written again.
    struct Shown {
        bool valid = false;
        int kind = 0;  // the pattern the text came from
        double value = 0.0;
    };
    std::array<Shown, kRows + 1> m_shown1{}, m_shown2{};
    // The title and the row descriptions as last looked up: by text key and texts version.
    ShownCaption m_title_shown;
    std::array<ShownCaption, kRows + 1> m_text_shown{};

    Label* m_über_text = nullptr;
    std::array<Label*, kRows + 1> m_besch{}, m_wert1{}, m_wert2{};
    std::array<Shape*, kRows + 1> m_wert1_shape{};
    PictureBox* m_wert2_pic = nullptr;
    Image* m_wert2_sym = nullptr;
    Key* m_taste_klein_gross = nullptr;
    Key* m_taste_plus = nullptr;
    Key* m_taste_minus = nullptr;
    Key* m_nummer_taste = nullptr;
    Key* m_prozent_taste = nullptr;
    qel::ProdVerlauf* m_prod_verlauf = nullptr;
    LanguageSelect* m_language = nullptr;

    void build();
    void enable_key(std::string_view report, Key& key, bool& stored, bool v);
    void column_headers(Procedure& p);
    [[nodiscard]] std::string title_key() const;
    void fill_column(int r, int column, int pattern, double value);
    void show_bar(int r, double width_of_label, double width);
};

// One member of the window as its container reaches it by name. get is empty for
// a set-only member, set for a get-only one. Fonts travel as font_value text.
// Each function reports under the member's own report name ("W Let AnzahlZeilen").
struct WindowMember {
    std::string_view name;
    // The report names of the member's Let and Get ("W Let AnzahlZeilen"); empty
    // where the member cannot be set or read by name.
    std::string let_report, get_report;
    std::function<Value(Window&)> get;
    std::function<void(Window&, const Value&)> set;
};
// Every property of the window, in the order of its interface. HilfeAngefordert
// takes arguments and is listed without a Value setter.
[[nodiscard]] const std::vector<WindowMember>& window_members();

}  // namespace qel
