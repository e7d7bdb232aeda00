// The efficiency picture's data intake: the six parts of one notification.
#include "efficiency/main_picture_effi.h"
#include "shared/procedure.h"
#include "shiftdata/take_part.h"
#include "window/window.h"

namespace qel {

namespace {
constexpr double kSecondsPerDay = 86400.0;

// A sheet time (a fraction of a day, or the sum of several) in whole seconds.
int32_t seconds(double days) { return to_int32(days * kSecondsPerDay); }

double cell(const Array2D& a, int column, int row) { return to_double(a.at(column, row)); }

constexpr int kListRows = 10;
constexpr double kHiddenAlarm = 248;  // the alarm the list never shows
}  // namespace

void MainPictureEffi::DatenQel_OnNewData() {
    Module& m = module();
    m_row_keys.follow(MaschinenName);
    Procedure p(m, "E DatenQel_OnNewData");
    ShiftDataLink* link = DatenQel();
    // One assignment of a good part: a failure leaves its target alone and the
    // later parts are skipped through the shared flag.
    auto assign = [this, &p](auto&& f) {
        if (!attempt(p, f)) DatenFehler = true;
    };

    DatenFehler = false;

    take_part(p, link, {4, 1, 1, -1}, DatenFehler,
              [&](const Array2D& a) { assign([&] { m_figures.set_shift_time(seconds(cell(a, 0, 0))); }); });

    take_part(p, link, {0, 1, 24, -1}, DatenFehler, [&](const Array2D& a) {
        auto zahl = [&](int i, int row, double factor) {
            assign([&] { m_figures[i].Zahl = cell(a, 0, row) * factor; });
        };
        // A time from the sum of the given rows' cells.
        auto zeit = [&](int i, std::initializer_list<int> rows) {
            assign([&] {
                double days = 0;
                for (int r : rows) days += cell(a, 0, r);
                m_figures[i].Zeit = seconds(days);
            });
        };
        zahl(11, 0, 1);              // Z
        zahl(12, 2, 1);              // Y
        zahl(13, 3, 1);              // X
        zahl(14, 4, 1);              // W
        zeit(22, {15});              // B
        zeit(23, {13});              // C
        zeit(24, {14, 21});          // D
        zeit(25, {20});              // E
        zeit(26, {16, 17, 19, 22});  // F
        zeit(27, {18});              // G
        zeit(28, {11});              // H
        zeit(29, {12});              // I
        zahl(41, 6, 1000);           // J
        zahl(42, 5, 1000);           // K
        zahl(43, 23, 1);             // L
        assign([&] { m_figures.set_z_base(to_int32(m_figures[11].Zahl)); });
        assign([&] { m_figures[15].Zahl = m_figures[11].Zahl - m_figures[12].Zahl - m_figures[13].Zahl; });
        // A as a 32-bit sum: Overflow when it does not fit.
        assign([&] {
            m_figures[21].Zeit =
                to_int32(static_cast<double>(m_figures[22].Zeit) + m_figures[26].Zeit + m_figures[27].Zeit);
        });
    });

    take_part(p, link, {1, 4, 1, -1}, DatenFehler, [&](const Array2D& a) {
        for (int row = 1; row <= 4; ++row)
            assign([&] {
                const double zahl = cell(a, row - 1, 0);
                DatenZeile& z = m.FensterDaten[1][row];
                z.Text = m_row_keys.value(row);
                z.Zeit = 0;
                z.Zahl = zahl;
            });
    });

    take_part(p, link, {2, 3, AlarmZeilen, 1}, DatenFehler, [&](const Array2D& a) {
        assign([&] { Window(3).let("MaxWertZeit", Value(m_figures.shift_time())); });
        int cursor = -1;
        for (int n = 1; n <= kListRows; ++n) {
            ++cursor;
            bool found = true;
            assign([&] {
                while (cursor < a.rows() && cell(a, 0, cursor) == kHiddenAlarm) ++cursor;
                if (cursor >= a.rows()) {
                    found = false;
                    return;
                }
                const double number = cell(a, 0, cursor), zahl = cell(a, 2, cursor);
                const int32_t zeit = seconds(cell(a, 1, cursor));
                DatenZeile& z = m.FensterDaten[3][n];
                z.Text = m_row_keys.alarm(n, number);
                z.Zeit = zeit;
                z.Zahl = zahl;
            });
            // The delivered rows ran out: the rest of the list keeps what it had.
            if (!found) {
                DatenFehler = true;
                break;
            }
        }
    });

    take_part(p, link, {3, 2, AusschussZeilen, 1}, DatenFehler, [&](const Array2D& a) {
        for (int n = 1; n <= kListRows; ++n) {
            if (n > a.rows()) {
                DatenFehler = true;
                break;
            }
            assign([&] {
                const double number = cell(a, 0, n - 1), zahl = cell(a, 1, n - 1);
                DatenZeile& z = m.FensterDaten[2][n];
                z.Text = m_row_keys.reject(n, number);
                z.Zeit = 0;
                z.Zahl = zahl;
            });
        }
    });

    // The chart address follows each new shift header once, on its first good data.
    if (m_chart.available() && !DatenFehler && !DatumFehler && !ZeitFehler && m_chart.renewal_due()) {
        if (take_part(p, link, {5, 1, 1, -1}, DatenFehler,
                      [&](const Array2D& a) { assign([&] { m_chart.set_shift_number(to_text(a.at(0, 0))); }); })) {
            assign([&] {
                int16_t fenster = 4;
                m_chart.set_address(AdresseFuerProdukctioChart(fenster));
            });
            // Without an address the view is cleared too, so the window shows "none" rather
            // than the last page or its failure text.
            assign([&] {
                Window(4).let("NeueSchicht", Value(m_chart.address()));
                if (m_chart.address().empty()) Window(4).let("NoneAnzeigen", Value(true));
            });
            m_chart.set_renewal_due(false);
        }
    }

    p.step([&] { WerteAnzeigen(); });
    p.step([&] {
        bool alle = false;
        FehlerAnzeigen(alle);
    });
}

}  // namespace qel
