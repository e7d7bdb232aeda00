/*
 * Handles the footer keys, reads the settings that depend on machine and project, and supplies the
 * picture's own answers for the shared shift sequence. The row counts read during Layout become
 * part of the data item, so they must be set before data_item is asked. Whether the chart folder
 * exists decides the number of windows in the column. The module's BildBeendet ties leaving the
 * picture to links_wanted, which refuses subscriptions while it is set.
 */
#include "efficiency/main_picture_effi.h"

#include "shared/ini_values.h"
#include "shared/procedure.h"
#include "shared/settings.h"
#include "shiftdata/items.h"

namespace qel {

// Key 21 opens the help and leaves the picture standing; any other key leaves it. BildBeendet is
// set before the teardown so that links_wanted already says no while it runs. Machine 2 with key 5
// opens picture 1205.
void MainPictureEffi::Fußzeile_TasteClick(int16_t& Taste) {
    Module& m = module();
    Procedure p(m, "E Fußzeile_TasteClick");
    if (Taste == 21) {
        p.step([&] { OnlineHilfe(); });
        return;
    }
    m.BildBeendet = true;
    p.step([&] { end_windows(); });
    p.step([&] { Terminate(); });
    p.step([&] { m.paths().OpenPicture(to_int16(1000.0 + 100.0 * MaschinenNummer + Taste)); });
}

// Raises a count to its minimum, then rounds down to a multiple of 16: 300 alarms become 288, 20
// rejects become 48. Both minimums are multiples of 16, so rounding cannot undercut them.
void MainPictureEffi::alarm_and_reject_rows(Procedure& p) {
    Module& m = module();
    auto rows = [&](const char* key, int16_t minimum) {
        int v = LoadIniInteger(m, "Project", key, "Parameter\\Program.ini", true, false);
        if (v < minimum) v = minimum;
        return static_cast<int16_t>(v / 16 * 16);
    };
    p.step([&] { AlarmZeilen = rows("NumberOfAlarms", 256); });
    p.step([&] { AusschussZeilen = rows("NumberOfRejects", 48); });
}

void MainPictureEffi::configure_variant(Procedure& p) {
    Module& m = module();
    const std::string section = "M0" + std::to_string(MaschinenNummer);
    std::string path;
    p.step([&] { path = m.paths().ResolvePath("QEL_ProductionChart"); });
    // An unresolved name tests nothing (an empty path would name the project itself).
    if (!path.empty()) p.step([&] { m_chart.set_available(m.files().FolderExists(path)); });
    // The fourth window is counted only with a chart, and the serial number and language are read
    // only then.
    if (m_chart.available()) {
        m_column.set_count(4);
        p.step([&] { m_chart.set_serial(LoadIniString(m, section, "SerialNo", kSettingsFile, false, true)); });
        p.step([&] {
            m_chart.set_language("L" + LoadIniString(m, "General", "FileLanguage", kSettingsFile, false, true));
        });
    } else {
        m_column.set_count(3);
    }
}

bool& MainPictureEffi::background_flag() { return module().HinterBde; }

// Layout takes its colours from this module copy, so the copy has to be made first.
void MainPictureEffi::share_colours() { module().colours = Farben; }

// Keys count from 1 and the array from 0, so F1 goes to element 0; footer_key_shown shifts the
// same way.
void MainPictureEffi::footer_key_read(Procedure& p, int k) {
    p.step([&] {
        FussHilfen[static_cast<size_t>(k - 1)] = InputIniString(module(), "OnlineHelp", "F" + std::to_string(k), false);
    });
}

// DatenQel_OnNewData clears the flag again when the next notification arrives.
void MainPictureEffi::after_none_shown(Procedure& p) {
    // The figures held are the previous shift's: none of them is shown again before
    // the new shift's first data.
    DatenFehler = true;
    p.step([&] { module().events().DoEvents(); });
}

bool MainPictureEffi::links_wanted() const { return !module().BildBeendet; }

std::string MainPictureEffi::data_item(const std::string& topic) const {
    return efficiency_data_item(topic, AlarmZeilen, AusschussZeilen);
}

void MainPictureEffi::shift_date_taken() {
    m_chart.set_shift_date(format_dd(SchichtDatum) + "." + format_mm(SchichtDatum) + "." + format_yyyy(SchichtDatum));
}

void MainPictureEffi::footer_key_shown(Procedure& p, int key) {
    p.step([&] { Fußzeile().set("KeyHelp", key, FussHilfen[static_cast<size_t>(key - 1)]); });
}

void MainPictureEffi::footer_done(Procedure& p) {
    p.step([&] { Fußzeile().set("KeyScreen", 31, 10000); });
}

}  // namespace qel
