// A shift's report: the efficiency picture's figures, alarms and rejects as a ShiftView
// shows them, and their CSV form. The PDF is the front end's (it paints the picture).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/shift_view.h"

namespace qel {

class PanelRuntime;

// One figure row of the picture. value and percent are the texts the picture shows in
// numbers and in percent mode (the regional decimal separator in them); J and K carry
// their " %" in unit, L has no percent.
struct ReportFigure {
    int row = 0;          // 11..15, 21..29, 41..43
    std::string letter;   // "Z" .. "L", as the info panel names the figure
    std::string text;     // the picture's description in the panel's language
    std::string value;    // "17948", "03:26:38", "86.5", "10.00"
    std::string unit;     // "pcs", "hh:mm:ss", "%" or "" (L: its text names the rate)
    std::string percent;  // "75.9"; "" for L
    bool operator==(const ReportFigure&) const = default;
};

// A row of the alarms' or the rejects' window: number, text, time ("" for a reject) and count.
struct ReportEntry {
    std::string number, text, time, count;
    bool operator==(const ReportEntry&) const = default;
};

struct ShiftReport {
    std::string topic;          // the sheet's topic
    std::string machine;        // the machine's designation ("Wrapper A")
    int machine_number = 0;     // Ch-1.intern<.aktuelle_maschine>
    std::string machine_topic;  // "MAC01"
    int shift = 0;
    double begin = 0, end = 0;                        // date-times of the shift's start and end
    std::string date, start, finish;                  // as the panel writes them ("15.06.2026", "06:00:00")
    std::string date_key;                             // "2026-06-15", for file names
    std::string figures_title;                        // the info panel's heading
    std::vector<std::pair<int, std::string>> groups;  // the groups' headings: 10, 20, 40
    std::vector<ReportFigure> figures;
    std::string alarms_title, rejects_title;  // the windows' titles
    std::vector<ReportEntry> alarms, rejects;
};

// The report of the shift view's sheet; nothing, with the reason in *why, when the view
// shows no figures of it (its error, or not the efficiency picture).
[[nodiscard]] std::optional<ShiftReport> make_report(ShiftView& view, std::string* why);

// The CSV: UTF-8 with a BOM, RFC 4180 (CRLF, fields with a comma, quote, CR or LF quoted,
// quotes doubled), '.' as decimal point whatever the panel's separator. The shift (machine,
// its number and topic, shift, date, start, end), then one row per figure (letter, text,
// value, unit, percent), then the alarms (number, text, time, count) and the rejects
// (number, text, count), each section after a heading row of its own.
[[nodiscard]] std::string report_csv(const ShiftReport& report);

// The name both files of a shift share, without extension: the machine's topic, the
// date the shift began and its number ("MAC01_2026-06-15_2").
[[nodiscard]] std::string report_name(const std::string& machine_topic, double begin, int shift);
[[nodiscard]] std::string report_name(const ShiftReport& report);

// Writes the PDF of a report (the front end paints it): false, with the reason in *why,
// when it could not be made. bytes receives the whole file.
using ReportPdfWriter =
    std::function<bool(ShiftView& view, const ShiftReport& report, std::string& bytes, std::string* why)>;

// Writes both files of the view's report: each first to a temporary beside it, then both
// put in place, so that neither is left half-written. False, with the reason in *why,
// when the report cannot be made or a file cannot be written (then neither is replaced
// by a part).
bool write_report_files(ShiftView& view, const ReportPdfWriter& pdf, const std::filesystem::path& pdf_file,
                        const std::filesystem::path& csv_file, std::string* why);

// The report of every shift of the panel's machine that ends, written once into the
// project's reports folder: when its end passes on the panel's clock, or when its live
// sheet moves on to a later run. The archived sheet of the shift is read when it is there
// (its final figures), else the live one. A report whose two files exist is not written
// again, also after a restart; a failure is logged (`report-failed`) and listed among the
// errors, once a shift; a written one is logged (`report`, pdf and csv).
class ShiftEndReports {
public:
    ShiftEndReports(PanelRuntime& panel, ReportPdfWriter pdf) : m_panel(panel), m_pdf(std::move(pdf)) {}
    // Called as the panel settles: looks at the machine's live sheets once a minute on the
    // panel's clock, and at the shown one whenever it changed.
    void look();

private:
    // Live shift n's sheet holds the run over span (nothing: no run it can tell).
    void seen(const std::string& machine_topic, int n, const std::optional<ShiftSpan>& span, double now);
    // The run of live shift n over span ended; live: the live sheet still holds it.
    void ended(const std::string& machine_topic, int n, const ShiftSpan& span, bool live);
    void failed(const std::string& name, const std::string& why);

    PanelRuntime& m_panel;
    ReportPdfWriter m_pdf;
    unsigned long m_version = 0;
    std::optional<double> m_looked;
    std::map<int, ShiftSpan> m_runs;  // the run each live sheet held at the last look
    std::set<std::string> m_done;     // reports written, found or failed in this session
};

}  // namespace qel
