// MainPictureEffi: the efficiency picture. Three groups of figures (counts, times,
// key figures) with two stacked bars, an info panel that explains each figure,
// and up to five window parts over the info panel's column.
//
// The procedures keep the system's names; each concern's state is a small class they
// delegate to: FigureTable (the figures, what each shows, the bars), RowKeys (the mode
// and info keys), InfoPanel, WindowColumn (the window parts and their spacing),
// DataRowKeys (the window data rows' text keys) and ChartPage (the production chart).
// The procedures, one file each:
//   main_picture_effi.cpp  configuration hooks, footer, links
//   controls.cpp           the child controls at their design places
//   layout.cpp             BildInit's layout, BildShow, SpracheGeandert
//   intake.cpp             DatenQel_OnNewData
//   display.cpp            WerteAnzeigen, ProzentBerechnung, FehlerAnzeigen
//   info_panel.cpp         TexteAnzeigen, the info panel, the display mode
//   arrangement.cpp        InitWindows, WindowPositionieren, the window events, Rahmen
//   chart_help.cpp         the chart address hand-over and the online help
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/indexed.h"
#include "efficiency/chart_address.h"
#include "efficiency/data_row_keys.h"
#include "efficiency/figure_table.h"
#include "efficiency/info_panel.h"
#include "efficiency/row_keys.h"
#include "efficiency/window_column.h"
#include "shared/member_control.h"
#include "shared/module.h"
#include "shiftdata/shift_picture.h"

namespace qel {

class Window;

class MainPictureEffi : public ShiftPicture {
public:
    explicit MainPictureEffi(Module& module, std::string name = "QEL_MainPictureExtEffi");

    // ---- Child controls (indexes as the system numbers them) ----
    [[nodiscard]] Label& ÜberText(int i) const;        // 10, 20, 40
    [[nodiscard]] Label& BeschText(int i) const;       // figure rows
    [[nodiscard]] Label& Wert(int i) const;            // figure rows
    [[nodiscard]] Label& InfoText(int i) const;        // 10 and the figure rows
    [[nodiscard]] Key& NummerTaste(int i) const;       // 10, 20
    [[nodiscard]] Key& ProzentTaste(int i) const;      // 10, 20
    [[nodiscard]] Key& InfoTaste(int i) const;         // 10, 20, 40
    [[nodiscard]] PictureBox& Balken(int i) const;     // 10, 20
    [[nodiscard]] PictureBox& BalkenPic(int i) const;  // 10, 20
    [[nodiscard]] PictureBox& InfoHinterPic() const;
    // The window parts 1..5, reached through their members by name.
    [[nodiscard]] qel::Window& Window(int i) const;

    // ---- Data intake ----
    void DatenQel_OnNewData() override;

    // ---- Calculation and display ----
    void WerteAnzeigen();
    [[nodiscard]] double ProzentBerechnung(int32_t wert, int32_t basis);
    void FehlerAnzeigen(bool& alle) override;
    // Every window part shows no values (the figures' "none").
    void blank_windows(Procedure& p);

    // ---- Info panel, texts and modes ----
    void TexteAnzeigen();
    void InfoTaste_Click(int16_t& Index);
    void InfoGedrückt();
    void InfoTexte();
    void NummerTaste_Click(int16_t& Index);
    void ProzentTaste_Click(int16_t& Index);
    void ModusGeändert(int16_t NeuerModus, bool OhneWerte);

    // ---- Window arrangement ----
    void InitWindows();
    void WindowPositionieren();
    void Window_TasteClick(int16_t& Index);
    void Window_PlusMinusClick(int16_t& Index, bool& Plus, bool& Minus);
    void Window_AnzeigeModus(int16_t& Index, int16_t& NeuerModus);
    // Frame lines on a surface: the four outer lines, the four inner ones unless thin.
    void Rahmen(PictureBox& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t shadow, int32_t lit,
                int16_t thin);

    // ---- Production chart and online help ----
    [[nodiscard]] std::string AdresseFuerProdukctioChart(int16_t& fenster);

    // Key 21 is the online help; every other key leaves for the machine's screen.
    void Fußzeile_TasteClick(int16_t& Taste) override;

    // ---- Context, filled by the configuration ----
    // The production chart's page and what its address is made of.
    [[nodiscard]] ChartPage& chart() { return m_chart; }
    [[nodiscard]] const ChartPage& chart() const { return m_chart; }
    int16_t AlarmZeilen = 0;
    int16_t AusschussZeilen = 0;

    // ---- Layout ----
    [[nodiscard]] WindowColumn& column() { return m_column; }
    [[nodiscard]] const WindowColumn& column() const { return m_column; }
    // The language last given to SpracheGeandert (SpracheWert).
    [[nodiscard]] int16_t language() const { return SpracheWert; }

    // ---- Figures of the last good notification ----
    [[nodiscard]] FigureTable& figures() { return m_figures; }
    [[nodiscard]] const FigureTable& figures() const { return m_figures; }

protected:
    bool DatenFehler = false;  // a part of the last notification was faulty: its figures show "none"

    void bild_init(Procedure& p, bool value) override;  // "E BildInit"
    void bild_show(Procedure& p, bool value) override;  // "E BildShow"

    // The online help entry of footer key k at k - 1 (beside FussTasten).
    std::array<std::string, 10> FussHilfen{};

    // The alarm and reject row counts (read within the layout).
    void alarm_and_reject_rows(Procedure& p);
    // Footer key 21.
    virtual void OnlineHilfe();
    // Ends the window parts before the picture leaves for another screen.
    virtual void end_windows();

    void place_first_shift_key(Procedure& p) override;
    void configure_variant(Procedure& p) override;
    bool& background_flag() override;
    void share_colours() override;
    void configure_shift(Procedure&) override {}
    void footer_key_read(Procedure& p, int k) override;
    void after_none_shown(Procedure& p) override;
    [[nodiscard]] bool links_wanted() const override;
    [[nodiscard]] std::string data_item(const std::string& topic) const override;
    void shift_date_taken() override;
    void shift_header_read() override { m_chart.set_renewal_due(true); }
    // The keys come back to this screen (10000); the picture leaves on its own.
    [[nodiscard]] int16_t footer_screen(int) const override { return 10000; }
    void footer_key_shown(Procedure& p, int key) override;
    void footer_done(Procedure& p) override;

private:
    int16_t SpracheWert = 0;

    // ---- layout.cpp ----
    void Layout(Procedure& p);
    // The operator's presets: the mode and each window part's status and rows.
    static constexpr const char* kPresetsFile = "c:\\WexolPresets.ini";
    static constexpr const char* kPresetsSection = "QEL_MainEffi";

    // ---- intake.cpp ----
    DataRowKeys m_row_keys;

    // ---- display.cpp ----
    FigureTable m_figures;

    // ---- info_panel.cpp ----
    // Stores one preset; a failed write is reported by the presets access and changes nothing here.
    void save_preset(const std::string& key, int16_t value);
    // The info keys, the formulas and the panel as InfoModus has them: after a press, and
    // when a picture is shown while the module's InfoModus is still set.
    void info_panel_follows(Procedure& p);

    // ---- arrangement.cpp ----
    WindowColumn m_column;

    // ---- chart_help.cpp ----
    // Window part's help request: its sections go to file from position on.
    void request_window_help(MemberHost& window, int16_t& position, const std::string& file);
    std::unique_ptr<OnlineHelp> m_hilfe;  // from the help's creation to its release
    ChartPage m_chart;
    // Runs change (which may resize window part 4); a page already asked for is asked
    // for again when the chart view's size changed, as its address carries the size.
    void chart_follows(Procedure& p, const std::function<void()>& change);

    // ---- controls.cpp ----
    Indexed<Label*, 10, 50> m_ueber_text{};
    Indexed<Label*, 10, 50> m_besch_text{};
    Indexed<Label*, 10, 50> m_wert{};
    RowKeys m_keys;
    Indexed<PictureBox*, 10, 20> m_balken{};
    Indexed<PictureBox*, 10, 20> m_balken_pic{};
    InfoPanel m_info;
};

}  // namespace qel
