// A shift's report holds the figures the picture shows, and its CSV reads back to them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "collection/csv.h"
#include "demo/simulator.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "runtime/report.h"
#include "runtime/shift_view.h"
#include "services/event_log.h"
#include "support/csv_reader.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

using testing::read_csv;
using testing::Rows;

// The figure captions the dump shows, by figure row.
std::map<int, std::string> shown_figures(PanelRuntime& panel) {
    // The 17 rows are keyed in a sorted map, so iterating it later runs 11 to 15, 21 to 29, then
    // 41 to 43, the order the CSV is checked in. A missing control gives "(none)" and so fails as
    // a plain text mismatch.
    std::map<int, std::string> shown;
    for (const int row : {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42, 43}) {
        const Control* label = panel.find("MainPicture/QEL_MainPictureExtEffi/Wert(" + std::to_string(row) + ")");
        shown[row] = label ? to_text(label->get("Caption")) : "(none)";
    }
    return shown;
}

// The search resumes one character past each replacement, so a separator that is itself "." is
// replaced by itself and the loop still ends.
std::string with_point(std::string text, const std::string& separator) {
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1))
        text.replace(at, separator.size(), ".");
    return text;
}

// Binary mode keeps the byte order mark and the line ends as they are on disk. A file that cannot
// be opened reads as an empty string, so a report that was not written shows up as a failed
// comparison.
std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two independent loads of the same edited project are compared: a running panel, read through its
// captions, and a ShiftView, turned into a report and then CSV. The second case puts the
// separator, a comma and quotes into the fields, so the CSV quoting has to survive the round trip.
TEST(Report, CsvReadsBackToTheFiguresTheScreenShows) {
    struct Case {
        const char* name;
        const char* separator;   // [Regional] DecimalSeparator
        const char* good_packs;  // the text of figure Y
    } cases[] = {
        {"plain", ".", "Good packs"},
        {"comma separator, text to quote", ",", "Good, \"sound\" packs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::DemoCopy demo;
        {
            // Both files are edited before any load_project call, so the panel and the view start
            // from the same settings and texts.
            std::string ini = read_all(demo.dir() / "Runtime.ini");
            ini += std::string("\n[Regional]\nDecimalSeparator=") + c.separator + "\n";
            testing::write_file(demo.dir() / "Runtime.ini", ini);
            std::string texts = read_all(demo.dir() / "Texts/1.txt");
            const std::string key = "QEL_MainPicture.Effi.12=";
            // Replaces just the value, from behind the "=" up to the line break, and leaves the
            // following entries alone.
            const size_t at = texts.find(key) + key.size();
            texts.replace(at, texts.find('\n', at) - at, c.good_packs);
            testing::write_file(demo.dir() / "Texts/1.txt", texts);
        }
        PanelRuntime panel(load_project(demo.dir()));
        panel.start();
        // The same captions are read twice: first as numbers, then as percentages once the key has
        // switched them. The order matters, because the click changes what the labels hold.
        const std::map<int, std::string> numbers = shown_figures(panel);
        ASSERT_TRUE(panel.click("MainPicture/QEL_MainPictureExtEffi/ProzentTaste(10)"));
        const std::map<int, std::string> percent = shown_figures(panel);

        ShiftView view(load_project(demo.dir()), "MAC01_1d");
        std::string why;
        const std::optional<ShiftReport> report = make_report(view, &why);
        ASSERT_TRUE(report) << why;
        bool bom = false;
        const Rows rows = read_csv(report_csv(*report), bom);
        EXPECT_TRUE(bom);
        // Three leading rows come before the figures: rows[1] holds the shift's data and rows[2]
        // the column names. The 17 figures then take rows[3] to rows[19].
        ASSERT_GE(rows.size(), 3u + 17u);
        EXPECT_EQ(rows[1],
                  (std::vector<std::string>{"Wrapper A", "1", "MAC01", "1", "2026-06-15", "06:00:00", "14:00:00"}));
        EXPECT_EQ(rows[2], (std::vector<std::string>{"letter", "text", "value", "unit", "percent"}));
        // One letter for each figure row in ascending order: Z is row 11, A is row 21, J is row 41
        // and L is row 43. At i = 5 the loop is at row 21, letter A, in rows[8].
        const std::string letters = "ZYXWVABCDEFGHIJKL";
        size_t i = 0;
        for (const auto& [row, shown] : numbers) {
            const std::vector<std::string>& fields = rows[3 + i];
            SCOPED_TRACE(fields[0]);
            ASSERT_EQ(fields.size(), 5u);
            EXPECT_EQ(fields[0], std::string(1, letters[i]));
            // The screen writes " %" behind these two figures, while the CSV keeps the sign in the
            // unit column, so it is added back before comparing.
            const bool key_figure = row == 41 || row == 42;
            // What the screen shows, with '.' for the regional separator.
            EXPECT_EQ(fields[2] + (key_figure ? " %" : ""),
                      row >= 21 && row <= 29 ? shown : with_point(shown, c.separator));
            // Row 43 has its value checked above but takes no part in the percent comparison.
            if (row != 43) {
                EXPECT_EQ(fields[4] + (key_figure ? " %" : ""), with_point(percent.at(row), c.separator));
            }
            ++i;
        }
        // rows[4] is row 12, whose text was replaced above. Further down, rows[3 + 5] is row 21
        // and rows[3 + 14] is row 41.
        EXPECT_EQ(rows[4][1], c.good_packs);
        EXPECT_EQ(rows[4][3], "pcs");
        EXPECT_EQ(rows[3 + 5][3], "hh:mm:ss");
        EXPECT_EQ(rows[3 + 14][3], "%");

        // Then the alarms and the rejects as their windows show them.
        const size_t alarms = 3 + 17;
        // Each list has a heading row and then one row per entry. With 3 alarms the headings would
        // be "alarm" in rows[20] and "reject" in rows[24].
        ASSERT_EQ(rows[alarms][0], "alarm");
        ASSERT_FALSE(report->alarms.empty());
        const Control* first = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(3)/BeschText(1)");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(rows[alarms + 1][1], to_text(first->get("Caption")));
        const Control* count = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(3)/Wert2(1)");
        EXPECT_EQ(rows[alarms + 1][3], to_text(count->get("Caption")));
        const size_t rejects = alarms + 1 + report->alarms.size();
        ASSERT_LT(rejects, rows.size());
        EXPECT_EQ(rows[rejects][0], "reject");
        // An exact count, so nothing may follow the last reject.
        EXPECT_EQ(rows.size(), rejects + 1 + report->rejects.size());
        const Control* reject = panel.find("MainPicture/QEL_MainPictureExtEffi/Window(2)/BeschText(1)");
        EXPECT_EQ(rows[rejects + 1][1], to_text(reject->get("Caption")));
    }
}

// The archive name carries the day as yymmdd and the shift in two digits; the report name writes
// them as 2026-06-13 and 2, so that names sort by day.
TEST(Report, FileNamesTellTheShift) {
    const testing::DemoCopy demo;
    ShiftView view(load_project(demo.dir()), "MAC01_F(dWrapper A_260613_02)");
    std::string why;
    const std::optional<ShiftReport> report = make_report(view, &why);
    ASSERT_TRUE(report) << why;
    EXPECT_EQ(report_name(*report), "MAC01_2026-06-13_2");
}

// The reason names the whole topic, and the result is an empty optional instead of an exception.
TEST(Report, NoneOfAShiftThePanelCannotShow) {
    const testing::DemoCopy demo;
    ShiftView view(load_project(demo.dir()), "MAC01_F(dWrapper A_200101_01)");
    std::string why;
    EXPECT_FALSE(make_report(view, &why));
    EXPECT_EQ(why, "No sheet MAC01_F(dWrapper A_200101_01)");
}

// What the front end's painter would give; the runtime only places the bytes.
bool plain_pdf(ShiftView&, const ShiftReport& report, std::string& bytes, std::string*) {
    // The topic in the body lets the tests tell which sheet a report was made from, the live one
    // or the archive's copy.
    bytes = "%PDF-1.4 " + report.topic;
    return true;
}

// Values keep the order of the log. An entry without the field still adds an empty string, so the
// size is the number of entries of that kind.
std::vector<std::string> logged(PanelRuntime& panel, const std::string& kind, const std::string& field) {
    std::vector<std::string> values;
    for (const LogEntry& e : panel.log().entries())
        if (e.kind == kind) values.push_back(e.field(field) ? to_text(*e.field(field)) : "");
    return values;
}

TEST(ShiftEndReports, WritesEachEndedShiftOnceAndTakesTheArchivedSheet) {
    // 10:00 on 15 June: the live sheets of shifts 2 and 3 hold runs of the 14th that ended.
    const testing::DemoCopy demo;
    // The archive's copy of shift 2 holds its final figures.
    std::string sheet = read_all(demo.dir() / "D/Sheets/MAC01_2d.csv");
    // Only shift 2 gets an archive copy; shift 3 has to be reported from its live sheet.
    testing::write_file(demo.dir() / "D/Archiv/QEL/MAC01_F(dWrapper A_260614_02).csv", sheet);
    const std::filesystem::path reports = demo.dir() / "Reports";
    {
        PanelRuntime panel(load_project(demo.dir()));
        // The clock and the writer are set before start, because start already writes the reports
        // of ended shifts.
        panel.set_clock([&] { return demo.start; });
        panel.set_report_writer(plain_pdf);
        panel.start();
        EXPECT_EQ(logged(panel, "report", "pdf"),
                  (std::vector<std::string>{(reports / "MAC01_2026-06-14_2.pdf").string(),
                                            (reports / "MAC01_2026-06-14_3.pdf").string()}));
        // The body names the archive's topic for shift 2 and the live topic for shift 3, though
        // both file names have the same form.
        EXPECT_EQ(read_all(reports / "MAC01_2026-06-14_2.pdf"), "%PDF-1.4 MAC01_F(dWrapper A_260614_02)");
        EXPECT_EQ(read_all(reports / "MAC01_2026-06-14_3.pdf"), "%PDF-1.4 MAC01_3d");
        EXPECT_TRUE(read_all(reports / "MAC01_2026-06-14_3.csv").starts_with("\xEF\xBB\xBF"));
        EXPECT_TRUE(panel.errors().reports().empty());
    }
    // Started again, the panel finds them written.
    PanelRuntime again(load_project(demo.dir()));
    // This runtime has a new, empty log, so an empty list here means that this start wrote no
    // report.
    again.set_clock([&] { return demo.start; });
    again.set_report_writer(plain_pdf);
    again.start();
    EXPECT_TRUE(logged(again, "report", "pdf").empty());
}

TEST(ShiftEndReports, ARunTheDataCollectionMovedToTheArchiveBeforeItsEnd) {
    // 10:00 on 15 June: shift 1 runs until 14:00, and the panel shows it.
    const testing::DemoCopy demo;
    // The run must be reported although the clock, at 10:00, has not reached its planned end.
    PanelRuntime panel(load_project(demo.dir()));
    panel.set_clock([&] { return demo.start; });
    panel.set_report_writer(plain_pdf);
    panel.start();
    ASSERT_EQ(panel.shown_topic(), "MAC01_1d");
    ASSERT_EQ(logged(panel, "report", "pdf").size(), 2u) << "the 14th's shifts 2 and 3";
    // The data collection closes the run early: its sheet goes to the archive, and the live
    // sheet holds the next day's run.
    Simulator machine(load_project(demo.dir()), demo.start);
    // Dates are day numbers with the time as the fraction, so floor gives midnight of the current
    // day.
    const double today = std::floor(demo.start);
    write_sheet(demo.dir() / "D/Archiv/QEL/MAC01_F(dWrapper A_260615_01).csv",
                machine.shift_sheet(today, 1, demo.start));
    // 1.26 days after midnight is about 06:14 on the next day, shortly after the 06:00 start, so
    // this run is still going on. Both sheets are in place before the refresh, which therefore
    // sees the finished move.
    write_sheet(demo.dir() / "D/Sheets/MAC01_1d.csv", machine.shift_sheet(today + 1, 1, today + 1.26));
    panel.refresh();
    const std::filesystem::path pdf = demo.dir() / "Reports" / "MAC01_2026-06-15_1.pdf";
    EXPECT_EQ(logged(panel, "report", "pdf").back(), pdf.string());
    EXPECT_EQ(read_all(pdf), "%PDF-1.4 MAC01_F(dWrapper A_260615_01)");
    EXPECT_EQ(logged(panel, "report", "pdf").size(), 3u) << "the next day's run has not ended";
}

TEST(ShiftEndReports, AFolderThatCannotBeIsListedAndThePanelGoesOn) {
    const testing::DemoCopy demo;
    // Runtime.ini is a regular file, so no folder can be made below it, whatever rights the test
    // runs with.
    testing::write_file(demo.dir() / "Runtime.ini",
                        read_all(demo.dir() / "Runtime.ini") + "\n[Reports]\nFolder=Runtime.ini/shifts\n");
    PanelRuntime panel(load_project(demo.dir()));
    panel.set_clock([&] { return demo.start; });
    panel.set_report_writer(plain_pdf);
    panel.start();
    EXPECT_EQ(logged(panel, "report-failed", "name"),
              (std::vector<std::string>{"MAC01_2026-06-14_2", "MAC01_2026-06-14_3"}));
    ASSERT_EQ(panel.errors().reports().size(), 2u);
    EXPECT_TRUE(panel.errors().reports()[0].description.starts_with("shift report MAC01_2026-06-14_2: cannot write"))
        << panel.errors().reports()[0].description;
    // The click shows that the panel still works after the failures, and the count below that a
    // failed report is not tried again.
    EXPECT_TRUE(panel.click("MainPicture/QEL_MainPictureExtEffi/SchichtTaste(2)"));
    EXPECT_EQ(panel.shown_topic(), "MAC01_2d");
    EXPECT_EQ(logged(panel, "report-failed", "name").size(), 2u) << "once a shift";
}

}  // namespace
}  // namespace qel
