// qel-panel itself, headless, over fixture projects: exit codes, messages, the dump,
// and the whole road of the standard picture.
#include <gtest/gtest.h>

#include "demo/simulator.h"
#include "fixture.h"
#include "services/project.h"

namespace qel {
namespace {

using namespace scenario_test;

#ifndef QEL_PANEL
TEST(PanelCli, NeedsQelPanel) { GTEST_SKIP() << "qel-panel is not built"; }
#else

// Path of the control that holds the standard picture's own controls. Scripts write it as "N/" to
// stay readable, and with_paths puts the full path in.
constexpr const char* N = "MainPicture/QEL_MainPictureExtNorm";

// Each round replaces the first "N/" still found, so "expect N/DatumAnzeige.Visible" becomes
// "expect MainPicture/QEL_MainPictureExtNorm/DatumAnzeige.Visible". The loop ends only because the
// full path contains no "N/" itself; keep that true if the constant changes. Every "N/" in the
// text is taken, also one inside a file path, so add paths after the call, as the road test does
// with its dump path.
std::string with_paths(std::string script) {
    for (size_t at; (at = script.find("N/")) != std::string::npos;) script.replace(at, 2, std::string(N) + "/");
    return script;
}

// The script s.txt of the project, simulated from 10:00 on 14 June 2024 (shift 1 runs).
PanelRun run_simulated(const Project& project) {
    // The test must have written s.txt before this call. The start time stands in single quotes
    // because it contains a space and the command goes through the shell.
    return run_panel("--headless --simulate --sim-start '2024-06-14 10:00:00' --project " + quoted(project.dir()) +
                     " --script " + quoted(project.dir() / "s.txt"));
}

// Each row is a run of its own that must end with 2. A panel that died from a signal gives -1 in
// run_panel, so a crash cannot pass for a refusal. The second project exists only to be spoiled,
// which leaves the first one loadable for the script rows.
TEST(PanelCli, CommandLineErrorsExitWithTwo) {
    Project project, odd;
    struct Row {
        std::string arguments;
        std::string message;
    };
    // The rows hold only paths and texts. The files they name are prepared below, before the first
    // run.
    const Row rows[] = {
        {"--frobnicate", "unknown argument --frobnicate"},
        {"--headless --script", "--script needs a value"},
        {"--simulate --no-simulate --headless", "exclude each other"},
        {"--sim-start tomorrow --headless", "--sim-start takes"},
        {"--headless --project " + quoted(project.dir() / "missing"), "missing"},
        {"--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "none.txt"),
         "cannot read the script"},
        {"--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir()),
         "cannot read the script " + project.dir().string() + ": not a regular file"},
        {"--headless --project " + quoted(project.dir()) + " --script /dev/zero", "not a regular file"},
        {"--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "big.txt"),
         "big.txt: larger than 8 MiB"},
        {"--headless --project " + quoted(odd.dir()), "Runtime.ini: not a regular file"},
    };
    // The file must exist before resize_file can grow it.
    project.write("big.txt", "start\n");
    // The regular file has to go first, because create_directory fails on a name that a file
    // already holds.
    std::filesystem::remove(odd.dir() / "Runtime.ini");
    std::filesystem::create_directory(odd.dir() / "Runtime.ini");
    // 8u << 20 is 8388608 bytes, exactly 8 MiB; the one byte more puts the file just over the
    // limit.
    std::filesystem::resize_file(project.dir() / "big.txt", (8u << 20) + 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        PanelRun r = run_panel(row.arguments);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find(row.message), std::string::npos) << r.output;
    }
}

TEST(PanelCli, ABadLineExitsWithTwoAndItsNumberBeforeAnythingRuns) {
    Project project;
    project.write("s.txt", "start\n# fine so far\nfrobnicate now\n");
    PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                           quoted(project.dir() / "s.txt") + " --dump " + quoted(project.dir() / "d.json"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("s.txt:3: unknown command \"frobnicate\""), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(project.dir() / "d.json"));
}

TEST(PanelCli, AFailingExpectExitsWithOne) {
    Project project;
    project.write("s.txt", with_paths("start\nexpect N/DatumAnzeige.Caption = \"14.06.2024\"\n"
                                      "expect N/DatumAnzeige.Visible = true\n"));
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("expect failed: 2: got \"none\"\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("expect failed: 3"), std::string::npos) << r.output;
}

TEST(PanelCli, WithoutAScriptTheDumpShowsTheStartedPanel) {
    Project project;
    // Rows are lines and columns are comma-separated fields. Six empty rows come first, so the
    // date lands in B7 and the shift's start and end in B8 and C8.
    project.write("Sheets/MAC01_1d.csv", ",\n,\n,\n,\n,\n,\n,2024-06-14\n,06:00:00,14:00:00\n");
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --dump " + quoted(project.dir() / "d.json"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string dump = read_file(project.dir() / "d.json");
    // Sizes are in twips: 1280 pixels at 15 twips each make 19200.
    EXPECT_NE(dump.find("\"MainPicture\": {\"Kind\": \"MainPicture\", \"Left\": 0, \"Top\": 0, \"Width\": 19200"),
              std::string::npos);
    // The first data arrived during start-up.
    EXPECT_NE(dump.find("\"Caption\": \"14.06.2024\""), std::string::npos);
    EXPECT_NE(dump.find("\"variables\": {"), std::string::npos);
    // The dump also lists the link events, so the request for the shift's figures can be checked
    // here without a script.
    EXPECT_NE(dump.find("{\"kind\": \"connect\", \"link\": \"DatenQel\", \"item\": \"MAC01_1d!B13-B18,B10,F38-K38\"}"),
              std::string::npos);
}

// Both output options must refuse a link whose target lies outside the project, and leave the link
// as well as its target as they were.
TEST(PanelCli, TheDumpAndTheSnapshotKeepALinkThatLeadsOutside) {
    Project project;
    testing::TempDir elsewhere;
    const fs::path outside = elsewhere.path() / "kept.txt";
    write_file(outside, "outside");
    for (const char* option : {"--dump", "--snapshot"}) {
        SCOPED_TRACE(option);
        const fs::path link = project.dir() / "out";
        // remove takes away the link and not its target. It is needed on the second pass, because
        // create_symlink throws when the name is taken; on the first pass it finds nothing and
        // does no harm.
        fs::remove(link);
        fs::create_symlink(outside, link);
        PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " " + option + " " + quoted(link));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find("out: a link leading outside the project's folders"), std::string::npos) << r.output;
        // The two checks catch different mistakes: a link replaced by a new file fails here, while
        // writing through the link would change kept.txt and fail the next one.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(read_file(outside), "outside");
    }
}

// /dev/stdout lies outside the project and is no regular file in a pipe, yet it must be accepted
// as a target. The dump then arrives in the output that run_panel collects.
TEST(PanelCli, TheDumpIsWrittenThroughStandardOutput) {
    Project project;
    PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " --dump /dev/stdout");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("\"MainPicture\": {\"Kind\": \"MainPicture\""), std::string::npos) << r.output;
}

TEST(PanelCli, TheDemoProjectIsTheDefault) {
    // No Project is made, as the run must find its project without --project. The script therefore
    // goes to the system's temporary folder and is removed by hand below.
    const auto script = std::filesystem::temp_directory_path() / "qel-scenario-demo-default.txt";
    write_file(
        script,
        "start\nexpect MainPicture.Kind = \"MainPicture\"\nexpect var parameter<.maschinenbez_1> = \"Wrapper A\"\n");
    PanelRun r = run_panel("--headless --no-simulate --script " + quoted(script));
    std::filesystem::remove(script);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(PanelCli, TheSimulatorFeedsTheStandardPicture) {
    Project project;
    // Dates are day numbers with the time as a fraction, so 10:00 is 10/24 of a day. It must equal
    // the start time in run_simulated, or the reference and the panel would compute different
    // figures.
    const double start = serial_from_civil(2024, 6, 14) + 10.0 / 24;  // four hours into shift 1
    // A simulator inside the test, given the same project and start, supplies the expected
    // figures. This works because equal inputs give equal sheets in both processes.
    const Simulator reference(load_project(project.dir()), start);
    const Sheet sheet = reference.shift_sheet(serial_from_civil(2024, 6, 14), 1, start);
    // cell takes the column first: cell(2, 10) is B10 and cell(6, 38) is F38. Shift 1 began at
    // 06:00, so its time counter reads 04:00:00 at 10:00 and 04:01:00 after 60 simulated seconds.
    // The choice "12062402" means 12 June 2024, shift 02, which is over and shows its full eight
    // hours.
    project.write("s.txt", with_paths("start\n"
                                      "expect N/ZeitZähler(1).Caption = \"04:00:00\"\n"
                                      "expect N/ProdZähler(1).Caption = \"" +
                                      to_text(sheet.cell(2, 10)) +
                                      "\"\n"
                                      "expect N/ProdZähler(2).Caption = \"" +
                                      to_text(sheet.cell(6, 38)) +
                                      "\"\n"
                                      "simulate 60\n"
                                      "expect N/ZeitZähler(1).Caption = \"04:01:00\"\n"
                                      "click N/SchichtTaste(8)\n"
                                      "select \"12062402\"\n"
                                      "expect N/ZeitZähler(1).Caption = \"08:00:00\"\n"
                                      "expect N/DatumAnzeige.Caption = \"12.06.2024\"\n"));
    PanelRun r = run_simulated(project);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// Start, first data, shift change, cancelled choice, archived shift, terminate.
TEST(PanelCli, TheRoadOfTheStandardPicture) {
    Project project;
    std::string archived;
    // Every row gets a line end, filled or not, since a value's place depends on its line number.
    // In row 38 five commas skip A to E, so 600 lands in F38 and 12 in G38. Times are fractions of
    // a day: 0.3333 in B13 is the 08:00:00 expected later.
    for (int row = 1; row <= 38; ++row) {
        if (row == 7) archived += ",2024-06-12";
        else if (row == 8) archived += ",14:00:00,22:00:00";
        else if (row == 10) archived += ",800";
        else if (row == 13) archived += ",0.3333333333333333";
        else if (row == 15) archived += ",0.25";
        else if (row == 38) archived += ",,,,,600,12,0,0,0,0";
        archived += "\r\n";
    }
    // The file name puts the year first (240612_02), while the selector's answer puts the day
    // first (12062402). The panel has to reorder the parts to find this sheet.
    project.write("drive_d/Archiv/MAC01_F(dWrapper A_240612_02).csv", archived);
    const auto dump = project.dir() / "after.json";
    // The cells are set before "start" so that the first data is there at once. 500 of 1000 pieces
    // and 6 of 12 hours are both one half, hence the same bar width of 4305. At 1300 pieces the
    // bar is 10335, less than the 11193 of plain proportion. MAC01_3d gets no B10, so the counter
    // falls back to "none" and keeps no figure of shift 1. The dump path is appended after
    // with_paths, which must not touch it.
    project.write("road.txt", with_paths(R"(# Shift 1 and its first data
cell MAC01_1d B7 2024-06-14
cell MAC01_1d B8 06:00:00
cell MAC01_1d C8 14:00:00
cell MAC01_1d B10 1000
cell MAC01_1d F38 500
cell MAC01_1d G38 20
cell MAC01_1d K38 0
cell MAC01_1d B13 0.5
cell MAC01_1d B15 0.25
start
expect log connect item = "MAC01_1d!B13-B18,B10,F38-K38"
expect var Ch-1.intern<.ocxname> = "QEL_MainPictureExt"
expect N/SchichtTaste(1).Pressed = true
expect N/DatumAnzeige.Caption = "14.06.2024"
expect N/ZeitAnzeige.Caption = "06:00:00-14:00:00"
expect N/ProdZähler(1).Caption = "1000"
expect N/ProdZähler(2).Caption = "500"
expect N/ProdBalken(2).Width = 4305
expect N/ZeitZähler(2).Caption = "06:00:00"
expect N/ZeitBalken(2).Width = 4305
expect N/ProdZähler(5).Visible = false
# New figures of the same shift
cell MAC01_1d F38 1300
deliver
expect N/ProdZähler(2).Caption = "1300"
expect N/ProdBalken(2).Width = 10335
# Shift change
cell MAC01_3d B7 2024-06-13
cell MAC01_3d B8 22:00:00
cell MAC01_3d C8 06:00:00
click N/SchichtTaste(3)
expect var Ch-1.intern<.angewaehlteschicht> = 3
expect log disconnect item = "MAC01_1d!B7,B8-C8"
expect log connect item = "MAC01_3d!B7,B8-C8"
expect N/SchichtTaste(3).Pressed = true
expect N/SchichtTaste(1).Pressed = false
expect N/DatumAnzeige.Caption = "13.06.2024"
expect N/ZeitAnzeige.Caption = "22:00:00-06:00:00"
expect N/ProdZähler(1).Caption = "none   "
# The archive key, then a cancelled choice: shift 3 stays
click N/SchichtTaste(8)
expect N/QELShiftSelect.Active = true
expect N/QELShiftSelect.Visible = true
expect N/QELShiftSelect.Initialised = true
expect N/QELShiftSelect.MachineName = "Wrapper A"
select ""
expect N/QELShiftSelect.Active = false
expect N/QELShiftSelect.Visible = false
expect N/SchichtTaste(3).Pressed = true
expect N/SchichtTaste(8).Pressed = false
expect N/DatumAnzeige.Caption = "13.06.2024"
# An archived shift
click N/SchichtTaste(8)
select "12062402"
expect var tr1<.dateforarchive> = "12062402"
expect log connect item = "MAC01_F(dWrapper A_240612_02)!B13-B18,B10,F38-K38"
expect N/SchichtTaste(8).Pressed = true
expect N/DatumAnzeige.Caption = "12.06.2024"
expect N/ZeitAnzeige.Caption = "14:00:00-22:00:00"
expect N/ProdZähler(1).Caption = "800"
expect N/ProdZähler(2).Caption = "600"
expect N/ZeitZähler(1).Caption = "08:00:00"
terminate
expect log disconnect item = "MAC01_F(dWrapper A_240612_02)!B7,B8-C8"
expect nolog error
dump )") + dump.string() + "\n");
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "road.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string text = read_file(dump);
    EXPECT_NE(text.find("\"controls\": {}"), std::string::npos);  // the host is gone
    // Variables outlive the picture: the chosen key, 8 for the archive, is still there after
    // "terminate".
    EXPECT_NE(text.find("\"Ch-1.intern<.angewaehlteschicht>\": 8"), std::string::npos);
}

// A finished shift's sheet no longer changes: after StaleAfterSeconds (default 120) the
// picture is marked stale, and the mark goes when data flows again.
TEST(PanelCli, DataThatStopsChangingIsMarkedStaleUntilItFlowsAgain) {
    struct Row {
        const char* name;
        std::string setting;  // the [DataCollection] line
        int quiet, stale;     // seconds still fresh, seconds more to be stale
    };
    // Each row stops short of its limit and then passes it: 110 and 130 seconds around the default
    // 120, 25 and 35 around the set 30.
    for (const Row& row : {Row{"default", "", 110, 20}, Row{"30 seconds", "StaleAfterSeconds=30\n", 25, 10}}) {
        SCOPED_TRACE(row.name);
        // A new project for each row keeps one row's setting out of the next.
        Project project;
        std::string ini = read_file(project.dir() / "Runtime.ini");
        // 17 is the length of the section line with its line end. The setting goes directly below
        // the header, so it belongs to that section; an added line at the end of the file would
        // fall into another one.
        ini.replace(ini.find("[DataCollection]\n"), 17, "[DataCollection]\n" + row.setting);
        project.write("Runtime.ini", ini);
        // Shift 2 is not running at 10:00, so its sheet stands still from the click on, and
        // "since" names that moment. The running shift's sheet changes with time, so one simulated
        // second is enough to clear the mark.
        project.write("s.txt", with_paths("start\n"
                                          "click N/SchichtTaste(2)\n"
                                          "simulate " +
                                          std::to_string(row.quiet) +
                                          "\n"
                                          "expect nolog stale\n"
                                          "simulate " +
                                          std::to_string(row.stale) +
                                          "\n"
                                          "expect log stale topic = \"MAC01_2d\"\n"
                                          "expect log stale since = 2024-06-14 10:00:00\n"
                                          "expect nolog fresh\n"
                                          "click N/SchichtTaste(1)\n"  // the running shift
                                          "simulate 1\n"
                                          "expect log fresh topic = \"MAC01_1d\"\n"));
        PanelRun r = run_simulated(project);
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

TEST(PanelCli, ARightToLeftLanguageBuildsTheWholeScreenAnewMirrored) {
    Project project;
    std::string ini = read_file(project.dir() / "Runtime.ini");
    // The fixture has only two languages; a third is added behind them, and the script picks it by
    // its number. 10 is the length of the replaced line with its line end.
    ini.replace(ini.find("2=Deutsch\n"), 10, "2=Deutsch\n3=Arabic\n");
    project.write("Runtime.ini", ini);
    // The disconnect proves that the old picture was really ended and not just changed in place.
    // Going back to language 1 checks that the mirroring is undone as well.
    project.write("s.txt", with_paths("start\n"
                                      "expect N/Überschrift.Alignment = 0\n"
                                      "language 3\n"
                                      "expect var Ch-1.param_client<.arabisch> = true\n"
                                      "expect log disconnect link = \"DatenQel\"\n"  // the old host ended
                                      "expect N/Überschrift.Alignment = 3\n"
                                      "language 1\n"
                                      "expect var Ch-1.param_client<.arabisch> = false\n"
                                      "expect N/Überschrift.Alignment = 0\n"));
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(PanelCli, OnlyKeysInUseAndAnAskingSelectorTakeScriptPresses) {
    Project project;
    struct Row {
        const char* script;
        int exit_code;
        const char* message;
    };
    // Footer key 1 is in use because the fixture's QEL_MainPictureExt.ini sets F1=true for machine
    // 1; key 5 has no such entry. A press that cannot be made is an error in the script and ends
    // with 2, not with the 1 of a failed expectation.
    const Row rows[] = {
        {"start\nfooter 21\nfooter 1\n", 0, ""},  // the help key is always in use
        {"start\nfooter 5\n", 2, "s.txt:2: footer key 5 is not in use"},
        {"start\nselect \"12062402\"\n", 2, "s.txt:2: no shift selector is shown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        project.write("s.txt", row.script);
        PanelRun r =
            run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
        EXPECT_EQ(r.exit_code, row.exit_code) << r.output;
        EXPECT_NE(r.output.find(row.message), std::string::npos) << r.output;
    }
}

TEST(PanelCli, HeadlessRunsKeepTheirSizeWhenRuntimeIniLeavesItOpen) {
    Project project;
    std::string ini = read_file(project.dir() / "Runtime.ini");
    // 28 characters are the whole line with its line end, so the setting is absent and not merely
    // empty.
    ini.erase(ini.find("parameter<.aufloesung>=1280\n"), 28);
    project.write("Runtime.ini", ini);
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --dump " + quoted(project.dir() / "d.json"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // 19200 twips are 1280 pixels: without a setting the headless panel still takes this width,
    // which keeps dumps comparable.
    EXPECT_NE(read_file(project.dir() / "d.json").find("\"Width\": 19200"), std::string::npos);
}

// A width without pictures of its own is refused once, by name, value and the widths
// allowed, and the panel runs at 1280 instead of looking for pictures of that width.
TEST(PanelCli, AnUnknownPictureWidthIsRefusedWithOneMessageAndThePanelRunsAt1280) {
    Project project;
    std::string ini = read_file(project.dir() / "Runtime.ini");
    ini.replace(ini.find("parameter<.aufloesung>=1280\n"), 28, "parameter<.aufloesung>=900\n");
    project.write("Runtime.ini", ini);
    const std::string message =
        "parameter<.aufloesung>=900 in Runtime.ini is not a picture width: allowed are 800, "
        "1024 and 1280. The panel runs at the largest of them that fits the screen.";
    // The variable itself must read 1280 after the refusal, so that whatever uses it later gets
    // the width in force and not 900.
    project.write("s.txt",
                  "start\nexpect var parameter<.aufloesung> = 1280\nexpect log message text = \"" + message + "\"\n");
    PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                           quoted(project.dir() / "s.txt") + " --dump " + quoted(project.dir() / "d.json"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string dump = read_file(project.dir() / "d.json");
    EXPECT_NE(dump.find("\"Width\": 19200"), std::string::npos);
    const size_t first = dump.find(message);
    // This must stop the test: if nothing was found, first + 1 would wrap round to 0 and the next
    // search would start at the beginning.
    ASSERT_NE(first, std::string::npos) << dump;
    EXPECT_EQ(dump.find(message, first + 1), std::string::npos) << "once";
    // Picture names carry the width, as in F1_1280.gif, and missing pictures are logged by name. A
    // search at the refused width would therefore leave "_900." in the dump.
    EXPECT_EQ(dump.find("_900."), std::string::npos) << "no picture of that width looked for";
}

#endif

}  // namespace
}  // namespace qel
