/*
 * Drives a panel inside the test process with short scripts and checks what comes back: exit
 * codes, failure texts, pages, log entries, the freshness of the data and the dump. The usual path
 * is a Project on disk, load_project, a PanelRuntime, and script text passed through run(). A
 * panel keeps its state between scripts, so a test can set cells, move the clock and then go on
 * with another script. Changes to the project's settings and text files have to come before
 * load_project, and cells are set before "start" where the first display needs data. Exit code 0
 * means that the checks held, 1 that an expect failed, and 2 that a line was malformed or its
 * action could not happen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "fixture.h"
#include "runtime/dump.h"
#include "runtime/panel_runtime.h"
#include "runtime/script.h"

namespace qel {
namespace {

using scenario_test::Project;
using scenario_test::read_file;
namespace fs = std::filesystem;

// A plain pointer, so a joined text needs a std::string on one side of the first +; two pointers
// cannot be added.
constexpr const char* kNorm = "MainPicture/QEL_MainPictureExtNorm";

// Uses the default options; a test that wants the failures written to a stream calls run_script
// itself. The panel is taken by reference, so what a script changed is still there for the next
// call.
ScriptResult run(PanelRuntime& panel, const std::string& script) {
    std::istringstream in(script);
    return run_script(panel, in);
}

TEST(ScriptRun, ABadLineStopsTheRunBeforeAnythingRan) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    // The third line lacks its path. The script is checked as a whole first, so the two good lines
    // before it have no effect either: no host was created by "start" and x was not set.
    ScriptResult r = run(panel, "start\nvar x = 1\nclick\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.error, "script:3: usage: click PATH");
    EXPECT_EQ(panel.host(), nullptr);
    EXPECT_FALSE(panel.variables().has("x"));
}

TEST(ScriptRun, AFailingExpectIsReportedAndTheRunGoesOn) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    // Receives the failures as the run meets them, one a line, next to the list in the result.
    std::ostringstream out;
    ScriptOptions options;
    options.out = &out;
    std::istringstream in(std::string("start\n") + "expect " + kNorm + "/DatumAnzeige.Caption = \"14.06.2024\"\n" +
                          "expect " + kNorm + "/DatumAnzeige.Caption = \"none\"\n" + "expect " + kNorm +
                          "/Nothing.Caption = \"\"\n" + "expect " + kNorm + "/DatumAnzeige.Nothing = 1\n" +
                          "expect log connect item = \"elsewhere\"\n" + "expect nolog connect\n" + "var after = 1\n");
    ScriptResult r = run_script(panel, in, options);
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_EQ(r.failures.size(), 5u);
    // rfind with position 0 can match at the start alone, so this is a prefix test; what follows
    // the value is left open.
    EXPECT_EQ(r.failures[0].rfind("expect failed: 2: got \"none\"", 0), 0u) << r.failures[0];
    EXPECT_NE(r.failures[1].find("expect failed: 4: got no control"), std::string::npos);
    EXPECT_NE(r.failures[2].find("expect failed: 5: got no property Nothing"), std::string::npos);
    // A failed "expect log" names the entries of that kind that were there, here the connect to
    // another item than "elsewhere".
    EXPECT_NE(r.failures[3].find("\"MAC01_1d!B7,B8-C8\""), std::string::npos) << r.failures[3];
    EXPECT_NE(r.failures[4].find("expect failed: 7: got {\"link\": \"SchichtQel\""), std::string::npos)
        << r.failures[4];
    EXPECT_EQ(out.str(), r.failures[0] + "\n" + r.failures[1] + "\n" + r.failures[2] + "\n" + r.failures[3] + "\n" +
                             r.failures[4] + "\n");
    // The variable is set on the last line, so its presence shows that five failures did not end
    // the run.
    EXPECT_TRUE(panel.variables().has("after"));
}

TEST(ScriptRun, ChecksReadTheDumpsValues) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    const std::string n = kNorm;
    // The values are compared across notations: the caption "3" equals the number 3, the numeric
    // Width equals the text "645", a colour may be given in hexadecimal, and a backslash is
    // doubled inside quotes. Keys.11.Enabled and KeyEnabled(11) reach the same state by two paths.
    // The order matters at the end, as the German caption needs "language 2" before it and the
    // disconnect is logged by "terminate".
    ScriptResult r = run(panel,
                         "start\n"
                         "expect MainPicture.Kind = \"MainPicture\"\n"
                         "expect MainPicture.Writes != 0\n"
                         "expect " +
                             n +
                             "/Überschrift.Caption = \"Production data\"\n"
                             "expect " +
                             n +
                             "/Überschrift.TextKey = \"@QEL_MainPicture.0\"\n"
                             "expect " +
                             n +
                             "/Fußzeile.Keys.11.Enabled = true\n"
                             "expect " +
                             n +
                             "/Fußzeile.KeyEnabled(11) = true\n"
                             "expect " +
                             n +
                             "/Fußzeile.Keys.1.Picture = \"Standard\\\\F1_1280.gif\"\n"
                             "expect " +
                             n +
                             "/SchichtTaste(1).Pressed = true\n"
                             "expect " +
                             n +
                             "/SchichtTaste(1).Symbol = empty\n"
                             "expect " +
                             n +
                             "/SchichtTaste(8).Symbol = \"QEL_MainPictureExtMore_1280.gif\"\n"
                             "expect " +
                             n +
                             ".BackColor = 0x808000\n"
                             "expect " +
                             n +
                             "/SchichtTaste(3).Caption = 3\n"
                             "expect " +
                             n +
                             "/SchichtTaste(3).Caption != 4\n"
                             "expect " +
                             n +
                             "/SchichtTaste(3).Width = \"645\"\n"
                             "expect var Ch-1.param_client<.bildkennung> = 55\n"
                             "language 2\n"
                             "expect " +
                             n +
                             "/Überschrift.Caption = \"Produktionsdaten\"\n"
                             "page file: \"WEXOL LINE CONTROL\"\n"
                             "terminate\n"
                             "expect log disconnect link = \"DatenQel\"\n"
                             "expect nolog error\n");
    // A failed expect fills failures and a stopped run fills error, so the message prints
    // whichever there is.
    EXPECT_EQ(r.exit_code, 0) << (r.failures.empty() ? r.error : r.failures[0]);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].title, "WEXOL LINE CONTROL");
}

TEST(ScriptRun, ActionsThatCannotHappenAreScriptErrors) {
    struct Row {
        const char* script;
        const char* error;
    };
    const Row rows[] = {
        {"click MainPicture/QEL_MainPictureExtNorm/SchichtTaste(2)\n", "script:1: click before start"},
        {"start\nclick MainPicture/QEL_MainPictureExtNorm/DatumAnzeige\n", "script:2: no key at"},
        {"footer 3\n", "script:1: no footer is shown"},
        {"select \"3\"\n", "script:1: no shift selector is shown"},
        {"start\nselect \"3\"\n", "script:2: no shift selector is shown"},
        {"start\nfooter 5\n", "script:2: footer key 5 is not in use"},
        {"simulate 10\n", "script:1: simulate needs the simulator"},
        {"dump /nonexistent-folder/x/dump.json\n", "script:1: cannot write the dump"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        // A new project and panel for each row, since a panel started by one row would change the
        // reason the next one gets.
        Project project;
        PanelRuntime panel(load_project(project.dir()));
        ScriptResult r = run(panel, row.script);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.error.rfind(row.error, 0), 0u) << r.error;
    }
}

// Live data goes stale when it stops changing and fresh when it changes; an archived
// shift is no live data, marked with its shift number.
TEST(ScriptRun, FreshnessFollowsTheLinkedShift) {
    Project project;
    // The name carries the date as year, month and day, so 240612_02 is shift 2 of 12 June 2024,
    // which is selected below as 12062402. The file has to exist before the selection; its cells
    // may be empty.
    project.write("drive_d/Archiv/MAC01_F(dWrapper A_240612_02).csv", ",\r\n");
    PanelRuntime panel(load_project(project.dir()));
    double now = 45457.25;  // a date-time; seconds are added below
    // The clock reads now by reference, so each assignment below moves the panel's time without
    // waiting.
    panel.set_clock([&] { return now; });
    // The cell comes before "start" so that the first link finds a sheet; without one the state
    // would be no data instead of live.
    ASSERT_EQ(run(panel, "cell MAC01_1d B10 1000\nstart\n").exit_code, 0);
    EXPECT_EQ(panel.freshness().state, Freshness::State::Live);
    EXPECT_EQ(panel.freshness().shift, 1);
    EXPECT_EQ(panel.freshness().last_change, now);

    // One day is 1.0, so seconds are divided by 86400. Exactly 120 s of age is still live; the
    // next step makes it 122 s, which is stale.
    now += 120.0 / 86400;
    panel.settle();
    EXPECT_EQ(panel.freshness().state, Freshness::State::Live) << "not older than 120 s yet";
    now += 2.0 / 86400;
    panel.settle();
    EXPECT_EQ(panel.freshness().state, Freshness::State::Stale);
    // A further settle while already stale must not log a second entry.
    panel.settle();
    ASSERT_EQ(panel.log().of_kind("stale").size(), 1u) << "marked once";
    // The entry holds the time of the last change, not the later time at which the data was found
    // stale.
    EXPECT_EQ(*panel.log().of_kind("stale")[0]->field("since"), Value::date(45457.25));

    // The value has to differ from the 1000 set before, because freshness follows a change. It
    // brings back the live state, logs one fresh entry and moves last_change to the current clock.
    ASSERT_EQ(run(panel, "cell MAC01_1d B10 1001\nsettle\n").exit_code, 0);
    EXPECT_EQ(panel.freshness().state, Freshness::State::Live);
    EXPECT_EQ(panel.freshness().last_change, now);
    EXPECT_EQ(panel.log().of_kind("fresh").size(), 1u);

    // Key 8 opens the shift selector, which has to be shown before "select" can work.
    ASSERT_EQ(run(panel, std::string("click ") + kNorm + "/SchichtTaste(8)\nselect \"12062402\"\n").exit_code, 0);
    EXPECT_EQ(panel.freshness().state, Freshness::State::Archived);
    EXPECT_EQ(panel.freshness().shift, 2);
    // A whole day passes, far beyond the 120 s limit. The count stays at the one entry from the
    // live shift.
    now += 1.0;
    panel.settle();
    EXPECT_EQ(panel.log().of_kind("stale").size(), 1u) << "an archive never goes stale";
    panel.terminate();
    EXPECT_EQ(panel.freshness().state, Freshness::State::None);
}

// The data's time is its sheet file's: a sheet last written ten minutes ago is stale at once.
TEST(ScriptRun, FreshnessTakesTheSheetsOwnTime) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    // The clock stands still in this test, so any age can come from the file's time alone.
    const double now = 45457.25;
    panel.set_clock([&] { return now; });
    ASSERT_EQ(run(panel, "cell MAC01_1d B10 1000\n").exit_code, 0);
    const auto sheet = project.dir() / "Sheets" / "MAC01_1d.csv";
    // Set after the cell is written, since writing would renew the time, and before "start", which
    // reads it. The file is 600.5 s old by the real clock, and the tolerance of 2 s below leaves
    // room for the time the test itself takes.
    fs::last_write_time(sheet, fs::file_time_type::clock::now() - std::chrono::milliseconds(600'500));
    ASSERT_EQ(run(panel, "start\n").exit_code, 0);
    EXPECT_EQ(panel.freshness().state, Freshness::State::Stale);
    EXPECT_NEAR((now - panel.freshness().last_change) * 86400, 600, 2);
    ASSERT_EQ(panel.log().of_kind("stale").size(), 1u);
}

// The dump's data status says what the header says, and why the shown shift has no data.
TEST(ScriptRun, DumpStatusNamesWhyTheShiftHasNoData) {
    struct Row {
        const char* name;
        std::string script;
        std::string status;
    };
    // Set before "start", these two variables make the panel come up on the archive at once: 8 is
    // the choice of an archived shift and 12062402 names shift 2 of 12 June 2024.
    const std::string archived = "var tr1<.dateforarchive> = \"12062402\"\nvar Ch-1.intern<.angewaehlteschicht> = 8\n";
    // The last two rows run the same script and differ in the archive file alone. The bad cell
    // holds a digit one followed by a capital letter O.
    const Row rows[] = {
        {"no sheet", "start\n", R"({"state": "no-data", "since": null, "text": "No sheet MAC01_1d"})"},
        {"a cell that is no number", "cell MAC01_1d B13 1\ncell MAC01_1d F38 \"1O\"\nstart\n",
         R"({"state": "no-data", "since": null, "text": "MAC01_1d F38: not a number"})"},
        {"no archive folder", archived + "start\n",
         R"({"state": "no-data", "since": null, "text": "Archive folder not found"})"},
        {"archived", archived + "start\n", R"({"state": "archived", "since": null, "text": "Archived shift 2"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        // The comparison is case-sensitive, so the expected "Archive folder not found" does not
        // match and that row is left without an archive.
        if (row.status.find("archived") != std::string::npos)
            project.write("drive_d/Archiv/MAC01_F(dWrapper A_240612_02).csv", ",\r\n");
        PanelRuntime panel(load_project(project.dir()));
        ASSERT_EQ(run(panel, row.script).exit_code, 0);
        const Json dump = panel_json(panel);
        const Json* status = nullptr;
        // The members are a sequence of pairs of name and value, hence the search; the assertion
        // after it keeps a missing status from being dereferenced.
        for (const auto& [name, part] : dump.members)
            if (name == "status") status = &part;
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(json_text(*status), row.status);
    }
    // The live state is checked apart from the table, through data_status() instead of the dump.
    // It has no reason to give, so its text is empty.
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    ASSERT_EQ(run(panel, "cell MAC01_1d B10 1000\nstart\n").exit_code, 0);
    EXPECT_EQ(panel.data_status().state, "live");
    EXPECT_EQ(panel.data_status().text, "");
}

// The operator's language is the one the panel starts with next time.
TEST(ScriptRun, TheChosenLanguageIsKeptAcrossARestart) {
    // Both panels use this one project, as the choice of language is carried over by its files.
    Project project;
    const std::string title = std::string("expect ") + kNorm + "/Überschrift.Caption = ";
    {
        // The inner block destroys the first panel before the second one loads the project, as a
        // restart would.
        PanelRuntime panel(load_project(project.dir()));
        ScriptResult r = run(panel, "start\n" + title + "\"Production data\"\nlanguage 2\n");
        ASSERT_EQ(r.exit_code, 0) << (r.failures.empty() ? r.error : r.failures[0]);
    }
    PanelRuntime panel(load_project(project.dir()));
    // The language is already in force before "start", so it comes from loading and not from a
    // script.
    EXPECT_EQ(panel.texts().current(), 2);
    ScriptResult r = run(panel, "start\n" + title + "\"Produktionsdaten\"\n");
    EXPECT_EQ(r.exit_code, 0) << (r.failures.empty() ? r.error : r.failures[0]);
}

// Faults of the project's files that the pictures pass over in silence are each reported
// once in the error list, naming the file, the section and the key.
TEST(ScriptRun, ConfigurationFaultsAreReportedOnceWithTheirPlace) {
    // An empty spoil means that the fault is already in the plain project, like the missing footer
    // picture, or is made by the row's script, like the bad cell.
    struct Row {
        const char* name;
        std::function<void(Project&)> spoil;
        std::string script;
        std::string report;  // the start of the report's text
    };
    const std::string settings = "QEL_MainPictureExt/QEL_MainPictureExt.ini";
    const Row rows[] = {
        {"no settings file", [&](Project& p) { fs::remove(p.dir() / settings); }, "start\n",
         settings + ": file not found"},
        {"no text file", [](Project& p) { fs::remove(p.dir() / "Texts/1.txt"); }, "start\n",
         "Texts/1.txt: file not found"},
        {"a Latin-1 text file",
         [](Project& p) {
             // The bytes FC and DF are Latin-1 letters and not valid UTF-8. The literal is split
             // before the "e" because that is a hexadecimal digit, which the escape \xDF would
             // otherwise take in.
             p.write("Texts/2.txt",
                     "a=b\nQEL_MainPicture.10=Gr\xFC\xDF"
                     "e\n");
         },
         "start\n", "Texts/2.txt line 2: not UTF-8 text"},
        {"archive days not a number",
         [](Project& p) {
             // The fixture's drive_c folder stands for drive C:, so the report names the file by
             // its Windows path.
             p.write("drive_c/WexolQEL/WQel.ini",
                     "[M01]\r\nTopic=MAC01\r\n[GENERAL]\r\nArchivDir=d:\\Archiv\r\nArchivMaxAgeInDays=abc\r\n");
         },
         "start\n", "C:\\WexolQEL\\WQel.ini [GENERAL] ArchivMaxAgeInDays: \"abc\" is not a whole number"},
        {"a footer picture missing", [](Project&) {}, "start\n",
         settings + " [Footer] F1: picture Standard\\F1_1280.gif not found"},
        {"a wrong sheet topic",
         [](Project& p) {
             // The topic ends in a small letter L in place of the digit 1, so the sheet MAC01_1d
             // does not belong to it.
             p.write("drive_c/WexolQEL/WQel.ini",
                     "[M01]\r\nTopic=MAC0l\r\n[GENERAL]\r\nArchivDir=d:\\Archiv\r\nArchivMaxAgeInDays=30\r\n");
         },
         "cell MAC01_1d B10 1\nstart\n", "C:\\WexolQEL\\WQel.ini [M01] Topic: no sheet of \"MAC0l\""},
        {"a cell that is no number", [](Project&) {}, "cell MAC01_1d B13 1\ncell MAC01_1d F38 \"1O\"\nstart\n",
         "MAC01_1d.csv cell F38: not a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        // The files are spoiled before load_project reads the project; faults made afterwards
        // could go unseen.
        row.spoil(project);
        PanelRuntime panel(load_project(project.dir()));
        ASSERT_EQ(run(panel, row.script).exit_code, 0);
        // Only reports holding the row's text are counted, because a project can have further
        // faults at the same time.
        int found = 0;
        for (const ErrorReport& r : panel.errors().reports())
            if (r.description.find(row.report) != std::string::npos) ++found;
        EXPECT_EQ(found, 1);
        // The second start runs on the same panel, so the log still holds the entries of the
        // first. A count of one below therefore means that the repeated start added none.
        ASSERT_EQ(run(panel, "start\n").exit_code, 0);
        std::string all;
        int logged = 0;
        for (const LogEntry* e : panel.log().of_kind("config-fault")) {
            const std::string text = to_text(*e->field("text"));
            all += text + "\n";
            if (text.find(row.report) != std::string::npos) ++logged;
        }
        EXPECT_EQ(logged, 1) << "once, also after a second start:\n" << all;
    }
}

TEST(ScriptRun, DumpHoldsControlsVariablesAndLog) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    const auto file = project.dir() / "dump.json";
    // The cells are set before "start" so that the dump has figures to show; the caption "1000"
    // looked for below is the value of B10.
    ScriptResult r = run(panel, "cell MAC01_1d B10 1000\ncell MAC01_1d F38 500\ncell MAC01_1d K38 0\nstart\ndump " +
                                    file.string() + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.error;
    const std::string dump = read_file(file);
    // Each fragment is searched by itself, so neither their order nor the text between them is
    // checked. Values that depend on the run, such as the count of writes, are cut off after their
    // key.
    for (const char* part :
         {"{\n\"controls\": {\n  \"MainPicture\": {\"Kind\": \"MainPicture\", \"Left\": 0, \"Top\": 0, \"Width\": "
          "19200, "
          "\"Height\": 15360, \"Visible\": true, \"Writes\": ",
          "\"MainPicture/QEL_MainPictureExtNorm/ProdZähler(1)\": {\"Kind\": \"Label\", \"Left\": ",
          "\"Caption\": \"1000\", \"ForeColor\": 16776960, \"BackColor\": ",
          "\"FontName\": \"Lucida Sans Unicode\", \"FontSize\": 20, \"FontBold\": true, \"Alignment\": 1}",
          "\"Kind\": \"ShiftSelect\"", "\"Active\": false", "\"Initialised\": false", "\"ArchiveDate\": ",
          "\"TypeSuffix\": ", "\"ArchiveFolder\": ", "\"MachineName\": ", "\"DateFormat\": ", "\"MachineNumber\": ",
          "\"Keys\": {\"1\": {\"Picture\": \"Standard\\\\F1_1280.gif\", \"Enabled\": true, \"Screen\": 1101, "
          "\"Colour\": 12632256, \"Help\": \"\", \"Pressed\": false}",
          "\"BorderColor\": 16776960, \"FillColor\": 16776960", "\n\"variables\": {\n",
          "  \"Ch-1.intern<.angewaehlteschicht>\": 1,\n", "\n\"log\": [\n",
          "  {\"kind\": \"connect\", \"link\": \"SchichtQel\", \"item\": \"MAC01_1d!B7,B8-C8\"}"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(dump.find(part), std::string::npos);
    }
}

}  // namespace
}  // namespace qel
