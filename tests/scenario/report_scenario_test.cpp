// Shift reports from qel-panel: on request (--report) and at every shift end, their PDF
// holding every figure as the screen shows it and their CSV reading back to the dump's.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "fixture.h"
#include "support/csv_reader.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

#ifdef QEL_PANEL
namespace fs = std::filesystem;
using scenario_test::PanelRun;
using scenario_test::quoted;
using scenario_test::run_panel;
using testing::read_file;
using testing::write_file;

// Ends in a slash, so a control's name can be appended directly, both in a dump key such as E +
// "Wert(11)" and in a script's click line.
const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
// The std::map built from these rows iterates in ascending order, 11 first and 43 last, and the
// CSV is matched against it by position; a number added here must also fit the CSV's row order.
constexpr int kFigureRows[] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42, 43};

// The captions of the figures in a dump (one control a line).
std::map<int, std::string> dump_figures(const std::string& dump) {
    std::map<int, std::string> shown;
    for (const int row : kFigureRows) {
        const std::string key = "\"" + E + "Wert(" + std::to_string(row) + ")\": ";
        const size_t line = dump.find(key);
        const size_t caption = dump.find("\"Caption\": \"", line);
        // A find that starts at npos gives npos, so an absent control ends here too. Its row is
        // left out, and the caller notices by the map's size.
        if (line == std::string::npos || caption == std::string::npos) continue;
        // 12 is the length of "Caption": " with its quotes, colon and space; the caption runs from
        // there to the next quote.
        const size_t from = caption + 12;
        shown[row] = dump.substr(from, dump.find('"', from) - from);
    }
    return shown;
}

// Lets pdftotext write to standard output and gathers it. Standard error is joined in, so a
// message from the shell or the tool ends up in the text that a failed figure prints. If the pipe
// cannot be opened the text is empty, and the figures are reported as not found.
std::string pdf_text(const fs::path& pdf) {
    std::string text;
    FILE* pipe = popen(("pdftotext -layout " + quoted(pdf) + " - 2>&1").c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Both files of a report hold the figures a dump of the same shift shows, in numbers or
// in percent (the CSV's value or percent column; L has no percent).
void expect_report_shows(const fs::path& pdf, const fs::path& csv, const std::string& dump, bool percent = false) {
    const std::map<int, std::string> shown = dump_figures(dump);
    // An ASSERT leaves this function, not the test that called it. The size, 17, guards against a
    // dump with missing controls, which would otherwise pass with fewer comparisons.
    ASSERT_EQ(shown.size(), std::size(kFigureRows));
    const std::string text = pdf_text(pdf);
    for (const auto& [row, caption] : shown)
        EXPECT_NE(text.find(caption), std::string::npos) << "figure " << row << " \"" << caption << "\" in\n" << text;
    bool bom = false;
    const testing::Rows rows = testing::read_csv(read_file(csv), bom);
    EXPECT_TRUE(bom);
    // Three leading rows and 17 figures need at least 20 rows, which keeps rows[i++] inside the
    // vector.
    ASSERT_GE(rows.size(), 3 + shown.size());
    size_t i = 3;  // after the shift's rows and the figures' heading
    for (const auto& [row, caption] : shown) {
        // The index moves on before row 43 can be skipped, so the positions stay in step.
        const std::vector<std::string>& fields = rows[i++];
        ASSERT_EQ(fields.size(), 5u);
        if (percent && row == 43) continue;
        // A "%" in the fourth field is put back after the value, because the caption carries it:
        // "87" and "%" compare as "87 %".
        EXPECT_EQ(fields[percent ? 4 : 2] + (fields[3] == "%" ? " %" : ""), caption) << fields[0];
    }
}

TEST(Reports, OnRequestForALiveAndAnArchivedShift) {
    const testing::DemoCopy demo;
    // The two notations of an archived shift differ: the topic's 260613_02 is year, month, day and
    // shift, while the selector takes 13062602, which is day, month, year and shift.
    struct Case {
        const char* topic;
        const char* choose;  // the script lines that show the shift
    } cases[] = {
        {"MAC01_2d", "click MainPicture/QEL_MainPictureExtEffi/SchichtTaste(2)\n"},
        {"MAC01_F(dWrapper A_260613_02)",
         "click MainPicture/QEL_MainPictureExtEffi/SchichtTaste(8)\nselect 13062602\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        const fs::path pdf = demo.dir() / "out" / "r.pdf", csv = demo.dir() / "out" / "r.csv";
        // The report needs an existing folder; a missing one ends in "cannot write", as the next
        // test shows.
        fs::create_directories(pdf.parent_path());
        // The topic goes through quoted() because an archived one holds spaces and parentheses,
        // which the shell would take apart.
        const PanelRun report = run_panel("--report " + quoted(fs::path(c.topic)) + " --pdf " + quoted(pdf) +
                                          " --csv " + quoted(csv) + " --project " + quoted(demo.dir()));
        ASSERT_EQ(report.exit_code, 0) << report.output;
        write_file(demo.dir() / "s.txt",
                   std::string("start\n") + c.choose + "dump \"" + (demo.dir() / "d.json").string() + "\"");
        const PanelRun shown =
            run_panel("--headless --project " + quoted(demo.dir()) + " --script " + quoted(demo.dir() / "s.txt"));
        ASSERT_EQ(shown.exit_code, 0) << shown.output;
        expect_report_shows(pdf, csv, read_file(demo.dir() / "d.json"));
    }
}

TEST(Reports, NoneForATopicThePanelCannotShowOrAFileThatCannotBeWritten) {
    const testing::DemoCopy demo;
    const fs::path out = demo.dir() / "out";
    fs::create_directories(out);
    // The cases share one copy but have file names of their own, so a file left by one cannot fail
    // the checks of another.
    struct Case {
        const char* why;
        std::string topic;
        fs::path pdf, csv;
        const char* message;
    } cases[] = {
        {"no such shift", "MAC01_9d", out / "a.pdf", out / "a.csv", "MAC01_9d names no shift sheet"},
        {"another machine", "MAC02_1d", out / "b.pdf", out / "b.csv", "no sheet this panel shows"},
        {"the PDF's folder is missing", "MAC01_1d", out / "none" / "c.pdf", out / "c.csv", "cannot write"},
        {"the CSV's folder is missing", "MAC01_1d", out / "d.pdf", out / "none" / "d.csv", "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PanelRun run = run_panel("--report " + quoted(fs::path(c.topic)) + " --pdf " + quoted(c.pdf) + " --csv " +
                                       quoted(c.csv) + " --project " + quoted(demo.dir()));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // In the last case the PDF's own folder exists, so this also demands that no PDF stays
        // behind when the CSV fails.
        EXPECT_FALSE(fs::exists(c.pdf));
        EXPECT_FALSE(fs::exists(c.csv)) << "a CSV without its PDF";
    }
}

TEST(Reports, AtTheEndOfAShift) {
    struct Case {
        const char* why;
        const char* reports;  // Runtime.ini's [Reports]
        bool written;
        const char* logged;
    } cases[] = {
        {"into the project's Reports", "", true, "report"},
        {"into a folder of the project's choice", "Folder=out/shifts\n", true, "report"},
        {"turned off", "Enabled=false\n", false, nullptr},
        {"a folder that cannot be", "Folder=Runtime.ini/shifts\n", false, "report-failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy for each case, as Runtime.ini is extended below. Its time matches
        // --sim-start: 13:58 plus 240 simulated seconds is 14:02, past the end of the shift.
        const testing::DemoCopy demo("2026-06-15 13:58:00");
        write_file(demo.dir() / "Runtime.ini",
                   read_file(demo.dir() / "Runtime.ini") + "\n[Reports]\n" + std::string(c.reports));
        // The last case names a folder below the file Runtime.ini, which cannot exist; it looks in
        // Reports, so a silent fallback to the default folder would be noticed.
        const fs::path folder =
            demo.dir() / (std::string(c.reports).starts_with("Folder=out") ? "out/shifts" : "Reports");
        const fs::path pdf = folder / "MAC01_2026-06-15_1.pdf", csv = folder / "MAC01_2026-06-15_1.csv";
        // Shift 1 runs to 14:00; the panel shows it as the clock passes its end, and goes on.
        std::string script = "start\nsimulate 240\nsettle\n";
        if (c.written) script += "expect log report pdf = \"" + pdf.string() + "\"\n";
        else if (c.logged) script += std::string("expect log ") + c.logged + "\n";
        else script += "expect nolog report\nexpect nolog report-failed\n";
        // Both dumps come from the same run after the shift's end: p.json with the figures in
        // percent, then d.json in numbers. One CSV is compared with both.
        script += "click " + E + "ProzentTaste(10)\ndump \"" + (demo.dir() / "p.json").string() + "\"\nclick " + E +
                  "NummerTaste(10)\ndump \"" + (demo.dir() / "d.json").string() + "\"\n";
        write_file(demo.dir() / "s.txt", script);
        const PanelRun run = run_panel("--headless --simulate --sim-start '2026-06-15 13:58:00' --project " +
                                       quoted(demo.dir()) + " --script " + quoted(demo.dir() / "s.txt"));
        ASSERT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(fs::exists(pdf), c.written);
        EXPECT_EQ(fs::exists(csv), c.written);
        if (!c.written) continue;
        expect_report_shows(pdf, csv, read_file(demo.dir() / "d.json"));
        expect_report_shows(pdf, csv, read_file(demo.dir() / "p.json"), true);
    }
}
#endif

}  // namespace
}  // namespace qel
