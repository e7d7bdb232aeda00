/*
 * Turns the shift that a ShiftView shows into a plain ShiftReport, renders that as CSV, and writes
 * it beside a PDF painted by a callback. ShiftEndReports drives this on its own: look() reads the
 * live sheets, seen() compares each run with the one remembered for that shift, and ended() picks
 * the archived or the live sheet and writes the pair. Reading a single text or number may fail and
 * leave it blank, while a missing picture, missing figures or a missing shift span ends the report
 * with a reason. Date-times are in days, with the time of day as the fraction.
 */
#include "runtime/report.h"

#include <cmath>
#include <cstdio>

#include "efficiency/main_picture_effi.h"
#include "runtime/panel_runtime.h"
#include "runtime/shift_view.h"
#include "services/event_log.h"
#include "services/host_files.h"
#include "shared/procedure.h"
#include "shiftdata/items.h"
#include "window/window.h"

namespace qel {

namespace {

// The live sheet of shift n, as the pictures name it.
std::string live_topic(const std::string& machine_topic, int n) {
    return shift_topic(machine_topic, "", "", static_cast<int16_t>(n), 0);
}

// Alarm times are held in seconds, while format_hms takes a fraction of a day: 90 s / 86400 comes
// out as 00:01:30.
constexpr double kSecondsPerDay = 86400.0;

// The letters the info panel's formulas give the figure rows.
char letter_of(int row) {
    switch (row) {
        case 11: return 'Z';
        case 12: return 'Y';
        case 13: return 'X';
        case 14: return 'W';
        case 15: return 'V';
        case 41: return 'J';
        case 42: return 'K';
        case 43: return 'L';
        default: return static_cast<char>('A' + row - 21);  // 21..29: A..I
    }
}

// Decides the unit in make_report and, in report_csv, which values skip the decimal separator's
// replacement.
bool is_time(int row) { return row >= 21 && row <= 29; }

// Floors first, so the time of day cannot affect the date. The year comes first and parts are
// zero-padded, so names that share a machine topic sort by date.
std::string iso_date(double date) {
    const CivilDate day = civil_from_serial(std::floor(date));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// A caption that cannot be read gives an empty text instead of ending the report.
std::string caption_of(const Control& label) {
    std::string text;
    ignore_failures([&] { text = to_text(label.get("Caption")); });
    return text;
}

// The number at the end of an alarm's or a reject's text key ("Alarms.Wrapper A.12").
std::string number_of_key(const std::string& key) {
    const size_t dot = key.rfind('.');
    return dot == std::string::npos ? key : key.substr(dot + 1);
}

// A number as the picture shows it, with '.' for the regional separator.
std::string with_point(std::string text) {
    const std::string& separator = decimal_separator();
    if (separator == ".") return text;
    // Replaces each occurrence, so "86,5" becomes "86.5" under a comma separator. The search
    // resumes one character on, just past the point that was put in.
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1))
        text.replace(at, separator.size(), ".");
    return text;
}

// Quotes only when the field needs it: a plain text goes out as it is, and an empty one leaves
// nothing between its commas. A field such as 5" roll becomes "5"" roll".
void add_field(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Commas go before each field but the first, so a row has no trailing comma. Rows may differ in
// length, which the report's sections rely on.
void add_row(std::string& out, std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += ',';
        first = false;
        add_field(out, f);
    }
    out += "\r\n";
}

}  // namespace

// Checks run from the view's error to the picture, its figures and the sheet's span, and the first
// that fails gives the reason. After those, nothing more refuses the report; details that cannot
// be read stay at their defaults.
std::optional<ShiftReport> make_report(ShiftView& view, std::string* why) {
    // Lets a check set the reason and return in one statement; why may be null.
    auto fail = [&](const std::string& reason) -> std::optional<ShiftReport> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!view.error().empty()) return fail(view.error());
    PanelRuntime& panel = view.runtime();
    MainPictureEffi* effi = panel.efficiency_picture();
    if (!effi) return fail("the machine shows no efficiency picture");
    const std::string topic = panel.shown_topic();
    if (caption_of(effi->Wert(11)) == "none") return fail(topic + ": the picture shows no figures");

    ShiftReport report;
    report.topic = topic;
    report.machine = panel.machine_designation();
    // The machine number stays 0 when the variable cannot be read or converted.
    ignore_failures([&] {
        report.machine_number = to_int16(as_value(panel.variables().ReadVariable("Ch-1.intern<.aktuelle_maschine>")));
    });
    if (const std::optional<ShiftChoice> choice = shift_choice(topic)) report.machine_topic = choice->machine_topic;
    report.shift = panel.freshness().shift;
    const std::shared_ptr<const Sheet> cells = panel.sheets().read_cells(topic);
    // A sheet that cannot be had and a sheet without a span end in the same refusal, since the
    // dates, times and file name all come from the span.
    const std::optional<ShiftSpan> span = cells ? shift_span(*cells) : std::nullopt;
    if (!span) return fail(topic + ": the sheet gives no shift date and times");
    report.begin = span->begin;
    report.end = span->end;
    const CivilDate day = civil_from_serial(std::floor(span->begin));
    report.date = format_date(day, panel.date_format());
    // Taking the whole days off leaves the fraction format_hms needs: a begin of N.25 gives
    // 06:00:00.
    report.start = format_hms(span->begin - std::floor(span->begin));
    report.finish = format_hms(span->end - std::floor(span->end));
    report.date_key = iso_date(span->begin);

    // The info panel's heading is written with the picture's texts, whether it is open or not.
    report.figures_title = panel.texts().Text("QEL_MainPicture.Effi.100");
    for (const int group : kGroups) report.groups.emplace_back(group, caption_of(effi->ÜberText(group)));
    // The texts of both modes, from a copy: the picture's own table keeps what it shows.
    FigureTable table = effi->figures();
    // Only the bit of value 2 counts here. It is passed with both modes, so a row's value and
    // percent are made under the same setting.
    const bool of_y = (panel.module().MainPictureStatus & 2) != 0;
    // Empty when the table cannot give the text, so one bad figure does not cost the whole report.
    const auto text_in = [&](int row, bool percent) {
        std::string text;
        ignore_failures([&] { text = table.text(row, {percent, of_y}, percent_of); });
        return text;
    };
    for (const int row : kFigureRows) {
        ReportFigure f;
        f.row = row;
        f.letter = std::string(1, letter_of(row));
        f.text = caption_of(effi->BeschText(row));
        f.value = text_in(row, false);
        f.percent = text_in(row, true);
        // The sign moves from the value to the unit: "86.5 %" becomes "86.5" with unit "%". These
        // rows are percentages already, so percent repeats the value and the text made for percent
        // mode is dropped.
        if (row == 41 || row == 42) {
            if (f.value.ends_with(" %")) f.value.resize(f.value.size() - 2);
            f.percent = f.value;
            f.unit = "%";
        } else if (row == 43) {
            f.percent.clear();
        } else {
            f.unit = is_time(row) ? "hh:mm:ss" : "pcs";
        }
        report.figures.push_back(std::move(f));
    }

    // The window tables as the windows show them: a row with nothing in it is hidden.
    const Module& m = panel.module();
    // Looks the title up by path below the window; a window without that control gets an empty
    // title.
    const auto title = [&](int window) {
        const Control* label = panel.find(effi->Window(window).path() + "/ÜberText");
        return label ? caption_of(*label) : std::string();
    };
    report.alarms_title = title(3);
    report.rejects_title = title(2);
    // Window rows count from 1. Window 3 holds the alarms and window 2 the rejects, the same
    // numbers as used for the titles above.
    for (int r = 1; r <= Window::kRows; ++r) {
        const DatenZeile& alarm = m.FensterDaten[3][r];
        // Either number keeps an alarm, so one with time but a count of 0 is still listed. A
        // reject below has only its count to go by.
        if (alarm.Zeit != 0 || alarm.Zahl != 0)
            report.alarms.push_back({number_of_key(alarm.Text), panel.texts().Text(alarm.Text),
                                     format_hms(alarm.Zeit / kSecondsPerDay), format_fixed(alarm.Zahl, 0)});
        const DatenZeile& reject = m.FensterDaten[2][r];
        if (reject.Zahl != 0)
            report.rejects.push_back(
                {number_of_key(reject.Text), panel.texts().Text(reject.Text), "", format_fixed(reject.Zahl, 0)});
    }
    return report;
}

// The column count changes from section to section, so a reader has to go by the heading rows. The
// titles of the alarms and rejects windows stand in the heading of their text column.
std::string report_csv(const ShiftReport& r) {
    std::string out = "\xEF\xBB\xBF";
    add_row(out, {"machine", "number", "topic", "shift", "date", "start", "end"});
    add_row(out, {r.machine, std::to_string(r.machine_number), r.machine_topic, std::to_string(r.shift), r.date_key,
                  r.start, r.finish});
    add_row(out, {"letter", "text", "value", "unit", "percent"});
    for (const ReportFigure& f : r.figures) {
        const bool time = is_time(f.row);
        // Times go out untouched; numbers and percents carry the panel's separator and are
        // converted here, at the last step, so the report itself keeps the picture's texts.
        add_row(out, {f.letter, f.text, time ? f.value : with_point(f.value), f.unit, with_point(f.percent)});
    }
    add_row(out, {"alarm", r.alarms_title, "time", "count"});
    for (const ReportEntry& a : r.alarms) add_row(out, {a.number, a.text, a.time, with_point(a.count)});
    add_row(out, {"reject", r.rejects_title, "count"});
    for (const ReportEntry& e : r.rejects) add_row(out, {e.number, e.text, with_point(e.count)});
    return out;
}

// The date is that of the begin, so a shift running past midnight is filed under the day it
// started.
std::string report_name(const std::string& machine_topic, double begin, int shift) {
    return machine_topic + "_" + iso_date(begin) + "_" + std::to_string(shift);
}

std::string report_name(const ShiftReport& report) {
    return report_name(report.machine_topic, report.begin, report.shift);
}

bool write_report_files(ShiftView& view, const ReportPdfWriter& pdf, const std::filesystem::path& pdf_file,
                        const std::filesystem::path& csv_file, std::string* why) {
    const std::optional<ShiftReport> report = make_report(view, why);
    if (!report) return false;
    // Both made before either is written: a PDF that cannot be made leaves no CSV behind.
    std::string pdf_bytes;
    // Calling an empty std::function would throw, so a missing painter is turned into an ordinary
    // reason.
    if (!pdf) {
        if (why) *why = "no PDF painter";
        return false;
    }
    if (!pdf(view, *report, pdf_bytes, why)) return false;
    const std::string csv = report_csv(*report);
    const DriveMap drives = project_drives(view.runtime().config());
    std::error_code ec;
    // Asked before the write, because afterwards the file exists either way and the step back
    // below could not tell a new CSV from an older one.
    const bool csv_was_there = std::filesystem::exists(csv_file, ec);
    std::string reason;
    if (!write_requested_file(csv_file, csv, drives, &reason)) {
        if (why) *why = "cannot write " + csv_file.string() + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    if (!write_requested_file(pdf_file, pdf_bytes, drives, &reason)) {
        // The pair goes together: a new CSV without its PDF is taken back.
        if (!csv_was_there) std::filesystem::remove(csv_file, ec);
        if (why) *why = "cannot write " + pdf_file.string() + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    return true;
}

// Does nothing unless reports are enabled, a PDF writer is set, the efficiency picture is there
// and the shown topic names a shift. The machine's topic is taken from that shown topic.
void ShiftEndReports::look() {
    const ProjectConfig& config = m_panel.config();
    if (!config.reports_enabled || !m_pdf || !m_panel.efficiency_picture()) return;
    const std::string& topic = m_panel.shown_topic();
    const std::optional<ShiftChoice> shown = shift_choice(topic);
    if (!shown) return;
    const double now = m_panel.now();
    constexpr double kMinute = 1.0 / 1440;
    // The clock counts in days, so 1/1440 is a minute. The absolute difference makes a clock that
    // was set back trigger a look too, instead of waiting until it catches up.
    if (!m_looked || std::abs(now - *m_looked) >= kMinute) {
        m_looked = now;
        // Noted before the sheets are read: a change that comes during the reading still differs
        // from this version and is picked up by the next call.
        m_version = m_panel.sheets().data_version(topic);
        for (int n = 1; n <= 8; ++n) {
            // A new Sheet each round, so a failed read cannot hand the previous shift's cells to
            // this one.
            Sheet sheet;
            ignore_failures([&] { sheet = m_panel.sheets().sheet(live_topic(shown->machine_topic, n)); });
            seen(shown->machine_topic, n, shift_span(sheet), now);
        }
        return;
    }
    // Between the minutes only a shown live sheet that changed, as its links read it (no
    // file access): the live demo writes it every second.
    const unsigned long version = m_panel.sheets().data_version(topic);
    // An archived sheet is left alone here, as the runs being followed are those of the live
    // sheets.
    if (version == m_version || !shown->archive_date.empty()) return;
    m_version = version;
    if (const std::shared_ptr<const Sheet> cells = m_panel.sheets().read_cells(topic))
        seen(shown->machine_topic, shown->shift, shift_span(*cells), now);
}

// The old run must be compared before it is overwritten. Without a span nothing changes, so a
// sheet that is unreadable for a while keeps its remembered run, and a different one found later
// still ends it.
void ShiftEndReports::seen(const std::string& machine_topic, int n, const std::optional<ShiftSpan>& span, double now) {
    if (!span) return;
    if (const auto before = m_runs.find(n); before != m_runs.end() && before->second != *span)
        ended(machine_topic, n, before->second, false);
    m_runs[n] = *span;
    // True again at each look until the sheet moves on; ended() lets only the first call for a
    // name through.
    if (span->end <= now) ended(machine_topic, n, *span, true);
}

void ShiftEndReports::ended(const std::string& machine_topic, int n, const ShiftSpan& span, bool live) {
    const std::string name = report_name(machine_topic, span.begin, n);
    // Entered before any work is done, so a failure also counts as dealt with and is neither
    // retried nor reported again by this object.
    if (!m_done.insert(name).second) return;
    // A file of the folder: the sheet store read the topic's sheet, so it holds no separator and no "..".
    const std::filesystem::path& folder = m_panel.config().reports;
    const std::filesystem::path pdf = folder / (name + ".pdf"), csv = folder / (name + ".csv");
    std::error_code ec;
    // Both files must exist; if only one does, the pair is written again.
    if (std::filesystem::exists(pdf, ec) && std::filesystem::exists(csv, ec)) return;

    // The archive's copy holds the shift's final figures; its topic as the selector's choice
    // of it (DDMMYY, then the shift) names it.
    const CivilDate day = civil_from_serial(std::floor(span.begin));
    char choice[32];
    // Shift 2 begun on 15 June 2026 gives "15062602".
    std::snprintf(choice, sizeof choice, "%02d%02d%02d%02d", day.day, day.month, day.year % 100, n);
    const std::string archived = shift_topic(machine_topic, m_panel.machine_designation(), choice, 8, 1);
    Sheet sheet;
    ignore_failures([&] { sheet = m_panel.sheets().sheet(archived); });
    std::string topic = live_topic(machine_topic, n);
    // The archive wins when it has rows. The live sheet is a fallback only while it still holds
    // this run; otherwise its figures would be filed under the wrong shift.
    if (!sheet.rows.empty()) topic = archived;
    else if (!live) return failed(name, topic + " holds a later run, and the archive has no " + archived);

    // The error code is not looked at here: without a folder the writes below fail and give the
    // reason.
    std::filesystem::create_directories(folder, ec);
    // A view of its own on the chosen topic, running on the panel's clock, so the report does not
    // depend on which shift the panel shows.
    ShiftView view(m_panel.config(), topic, [this] { return m_panel.now(); });
    std::string why;
    if (!write_report_files(view, m_pdf, pdf, csv, &why)) return failed(name, why);
    m_panel.log().add("report", {{"pdf", Value::text(pdf.string())}, {"csv", Value::text(csv.string())}});
}

// Leaves the failure in two places, the panel's error list and the event log, both with the
// report's name and the reason.
void ShiftEndReports::failed(const std::string& name, const std::string& why) {
    const std::string text = "shift report " + name + ": " + why;
    m_panel.errors().add(
        {static_cast<double>(err::PathFileAccess), text, "qel-panel", "qel-panel###shift report", false});
    m_panel.log().add("report-failed", {{"name", Value::text(name)}, {"reason", Value::text(why)}});
}

}  // namespace qel
