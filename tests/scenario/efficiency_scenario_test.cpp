// The efficiency picture as the headless panel runs it: one shift's figures in both
// modes, the stacked bars, the info panel opened and closed, the mode stored.
#include <gtest/gtest.h>

#include <optional>

#include "fixture.h"
#include "support/lock_holder.h"

namespace qel {
namespace {

using namespace scenario_test;

#ifdef QEL_PANEL

// One shift's figures in every part of the data item.
const std::string kShiftCells =
    "cell MAC01_1d B7 2024-06-14\n"
    "cell MAC01_1d B8 06:00:00\n"
    "cell MAC01_1d C8 14:00:00\n"
    "cell MAC01_1d B6 1\n"
    "cell MAC01_1d B13 08:00:00\n"  // the shift time: 28800 s
    "cell MAC01_1d Q2 1000\n"       // Z
    "cell MAC01_1d Q4 800\n"        // Y
    "cell MAC01_1d Q5 50\n"         // X
    "cell MAC01_1d Q6 10\n"         // W
    "cell MAC01_1d Q7 0.9\n"        // K: 90.0 %
    "cell MAC01_1d Q8 0.925\n"      // J: 92.5 %
    "cell MAC01_1d Q17 06:00:00\n"  // B
    "cell MAC01_1d Q25 2.5\n"       // L
    "cell MAC01_1d H38 3\n"         // the machine's own counters
    "cell MAC01_1d I38 31\n"
    "cell MAC01_1d J38 30\n"
    "cell MAC01_1d K38 260\n"
    "cell MAC01_1d M41 4\n"  // reject cause 4, 12 packs
    "cell MAC01_1d N41 12\n"
    "cell MAC01_1d B41 248\n"  // an alarm number that never shows
    "cell MAC01_1d B42 7\n"
    "cell MAC01_1d C42 00:10:00\n"
    "cell MAC01_1d D42 3\n";

// The efficiency picture with room for the alarm and reject lists, running script headless.
PanelRun run_effi(Project& project, const std::string& script) {
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=256\r\nNumberOfRejects=48\r\n");
    project.write("s.txt", script);
    return run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
}

TEST(EfficiencyScreen, FiguresInBothModesBarsAndTheInfoPanel) {
    Project project;
    project.write("Parameter/Program.ini",
                  "[Machine1]\r\nQELMainPictureStatus=1\r\n[Project]\r\nNumberOfAlarms=256\r\nNumberOfRejects=48\r\n");
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    std::string script = kShiftCells + "start\n";
    auto expect = [&](const std::string& path, const std::string& value) {
        script += "expect " + E + path + " = " + value + "\n";
    };
    expect("Wert(11).Caption", "\"1000\"");
    expect("Wert(12).Caption", "\"800\"");
    expect("Wert(15).Caption", "\"150\"");  // V = Z - Y - X
    expect("Wert(22).Caption", "\"06:00:00\"");
    expect("Wert(21).Caption", "\"06:00:00\"");  // A = B + F + G
    expect("Wert(41).Caption", "\"92.5 %\"");
    expect("Wert(43).Caption", "\"2.50\"");
    expect("NummerTaste(10).Pressed", "true");
    script += "click " + E + "ProzentTaste(10)\n";
    expect("Wert(11).Caption", "\"100\"");
    expect("Wert(12).Caption", "\"80.0\"");
    expect("Wert(22).Caption", "\"75.0\"");  // 6 of the shift's 8 hours
    expect("Wert(41).Caption", "\"92.5 %\"");
    expect("ProzentTaste(20).Pressed", "true");
    script += "expect log ini-write value = \"1\"\n";
    script += "click " + E + "InfoTaste(20)\n";
    expect("InfoHinterPic.Visible", "true");
    expect("InfoHinterPic/InfoText(12).Caption", "\"Y% = 100% * Y / Z\"");
    expect("InfoTaste(40).Pressed", "true");
    script += "click " + E + "NummerTaste(20)\n";
    expect("InfoHinterPic/InfoText(42).Caption", "\"K = 100% * Y / ( L * ( B  + E + F + G ) )\"");
    expect("InfoHinterPic/InfoText(12).Caption", "\"Y\"");
    expect("Wert(12).Caption", "\"800\"");
    script += "click " + E + "InfoTaste(10)\n";
    expect("InfoHinterPic.Visible", "false");
    project.write("s.txt", script);

    PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                           quoted(project.dir() / "s.txt") + " --dump " + quoted(project.dir() / "dump.json"));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string dump = testing::read_file(project.dir() / "dump.json");
    // The count bar: three boxes on its picture; the alarm list skips number 248.
    EXPECT_NE(dump.find("\"" + E + "Balken(10)/BalkenPic(10)\""), std::string::npos);
    EXPECT_NE(dump.find("[\"box\""), std::string::npos) << "the bars are drawn";
    EXPECT_NE(dump.find("Alarms.Wrapper A.7"), std::string::npos);
}

// Until a newly chosen shift's first data, no key brings back the previous shift's figures.
TEST(EfficiencyScreen, ANewShiftShowsNoneWhateverKeyIsPressed) {
    Project project;
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    std::string script = kShiftCells + "start\nexpect " + E + "Wert(11).Caption = \"1000\"\n";
    script += "click " + E + "SchichtTaste(2)\n";  // shift 2 has no sheet yet
    for (const std::string key : {"ProzentTaste(10)", "NummerTaste(20)", "InfoTaste(20)", "InfoTaste(10)"}) {
        script += "click " + E + key + "\n";
        for (const char* figure : {"Wert(11)", "Wert(22)", "Wert(43)"})
            script += "expect " + E + figure + ".Caption = \"none\"\n";
        script += "expect " + E + "Window(1)/Wert1(1).Caption = \"\"\n";
    }
    std::string second_shift = kShiftCells;
    for (size_t at = 0; (at = second_shift.find("MAC01_1d", at)) != std::string::npos;) second_shift[at + 6] = '2';
    script += second_shift + "deliver\nexpect " + E + "Wert(11).Caption = \"1000\"\n";
    PanelRun r = run_effi(project, script);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The panel's regional decimal separator in every figure with a fraction, of the picture
// and of its window parts.
TEST(EfficiencyScreen, FiguresTakeTheRegionalDecimalSeparator) {
    Project project;
    project.write("Runtime.ini",
                  testing::read_file(project.dir() / "Runtime.ini") + "[Regional]\nDecimalSeparator=,\n");
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    std::string script = kShiftCells + "start\n";
    auto expect = [&](const std::string& path, const std::string& value) {
        script += "expect " + E + path + " = \"" + value + "\"\n";
    };
    expect("Wert(41).Caption", "92,5 %");
    expect("Wert(43).Caption", "2,50");
    expect("Wert(11).Caption", "1000");
    script += "click " + E + "ProzentTaste(10)\n";
    expect("Wert(12).Caption", "80,0");
    expect("Window(3)/Wert1(1).Caption", "2,1");  // 10 minutes of the 8-hour shift
    PanelRun r = run_effi(project, script);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The operator's window choices are stored at once and found again by the next panel.
TEST(EfficiencyScreen, WindowKeysAreFoundAsLeftAfterARestart) {
    Project project;
    project.write("Parameter/Program.ini", "[Machine1]\r\nQELMainPictureStatus=1\r\n");
    project.write("drive_c/WexolPresets.ini",
                  "[QEL_MainEffi]\r\nWindowModus1=2\r\nWindowModus2=2\r\nWindowModus3=2\r\nWindowRows3=3\r\n");
    const std::string W = "MainPicture/QEL_MainPictureExtEffi/Window";
    auto run = [&](const std::string& script) {
        project.write("s.txt", script);
        return run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                         quoted(project.dir() / "s.txt"));
    };
    // Expanded: the key strip, three rows and the edge; collapsed: the strip alone.
    PanelRun first =
        run("start\n"
            "expect " +
            W +
            "(2).Height = 1740\n"
            "click " +
            W +
            "(2)/TasteKleinGross\n"
            "expect " +
            W +
            "(2).Height = 435\n"
            "click " +
            W +
            "(3)/TastePlus\n"
            "expect " +
            W +
            "(3).Height = 2145\n"
            "expect log ini-write key = \"WindowModus2\"\n"
            "expect log ini-write key = \"WindowRows3\"\n");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    PanelRun second =
        run("start\n"
            "expect " +
            W +
            "(2).Height = 435\n"
            "expect " +
            W +
            "(3).Height = 2145\n"
            "expect " +
            W + "(1).Height = 1740\n");
    EXPECT_EQ(second.exit_code, 0) << second.output;
}

// Another process holds the presets folder's lock and never lets go: the window key
// still changes the screen, its write fails after a bounded wait, and the run ends.
TEST(EfficiencyScreen, APresetsLockNeverReleasedFailsTheWriteAndTheScreenStillChanges) {
    Project project;
    project.write("Parameter/Program.ini", "[Machine1]\r\nQELMainPictureStatus=1\r\n");
    const std::string presets =
        "[QEL_MainEffi]\r\nWindowModus1=2\r\nWindowModus2=2\r\nWindowModus3=2\r\nWindowRows3=3\r\n";
    project.write("drive_c/WexolPresets.ini", presets);
    const std::string W = "MainPicture/QEL_MainPictureExtEffi/Window(2)";
    project.write("s.txt", "start\nclick " + W + "/TasteKleinGross\nexpect " + W + ".Height = 435\n");
    std::optional<testing::FolderLockHolder> holder(std::in_place, project.dir() / "drive_c");
    ASSERT_TRUE(holder->locked());
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
    holder.reset();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file(project.dir() / "drive_c" / "WexolPresets.ini"), presets) << "written without the lock";
}

// A window part's minus key and its number and percent keys: the rows and the mode are
// stored at once and the next panel starts with them.
TEST(EfficiencyScreen, WindowMinusAndModeKeysAreFoundAsLeftAfterARestart) {
    Project project;
    project.write("Parameter/Program.ini", "[Machine1]\r\nQELMainPictureStatus=1\r\n");
    project.write("drive_c/WexolPresets.ini", "[QEL_MainEffi]\r\nWindowModus3=2\r\nWindowRows3=3\r\nModus=0\r\n");
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    const std::string W3 = E + "Window(3)";
    auto run = [&](const std::string& script) {
        project.write("s.txt", "start\n" + script);
        return run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                         quoted(project.dir() / "s.txt"));
    };
    // Three rows, then two; numbers, then percentages.
    PanelRun first =
        run("expect " + W3 + ".Height = 1740\n" + "click " + W3 + "/TasteMinus\n" + "expect " + W3 +
            ".Height = 1335\n" + "click " + W3 + "/ProzentTaste\n" + "expect " + W3 + "/ProzentTaste.Pressed = true\n" +
            "expect log ini-write key = \"WindowRows3\"\n" + "expect log ini-write value = \"1\"\n");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    // The next panel: two rows in percentages, on the window part and on the picture; its
    // number key goes back to numbers.
    PanelRun second = run("expect " + W3 + ".Height = 1335\n" + "expect " + W3 + "/ProzentTaste.Pressed = true\n" +
                          "expect " + W3 + "/NummerTaste.Pressed = false\n" + "expect " + E +
                          "ProzentTaste(10).Pressed = true\n" + "click " + W3 + "/NummerTaste\n" + "expect " + W3 +
                          "/NummerTaste.Pressed = true\n" + "expect " + E + "NummerTaste(20).Pressed = true\n");
    ASSERT_EQ(second.exit_code, 0) << second.output;
    // Numbers again (a new window part's number key keeps its design state in numbers).
    PanelRun third = run("expect " + W3 + "/ProzentTaste.Pressed = false\n" + "expect " + E +
                         "NummerTaste(10).Pressed = true\n" + "expect " + W3 + ".Height = 1335\n");
    EXPECT_EQ(third.exit_code, 0) << third.output;
}

// Leaving by a footer key ends the picture's links for good; the picture that is shown
// next (the runtime builds a new host) subscribes again and shows the shift's figures.
TEST(EfficiencyScreen, APictureShownAfterAFooterKeyGetsDataAgain) {
    Project project;
    project.write("Parameter/Program.ini", "[Machine1]\r\nQELMainPictureStatus=1\r\n");
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    const std::string script = kShiftCells + "start\ndeliver\nexpect " + E + "Wert(11).Caption = \"1000\"\n" +
                               "footer 1\nexpect log open-picture screen = 1101\n" +
                               "cell MAC01_1d Q2 2000\nstart\ndeliver\nexpect " + E + "Wert(11).Caption = \"2000\"\n";
    project.write("s.txt", script);
    PanelRun r = run_panel("--headless --project " + quoted(project.dir()) + " --script " +
                           quoted(project.dir() / "s.txt") + " --dump " + quoted(project.dir() / "dump.json"));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Both pictures subscribed their two links.
    const std::string dump = testing::read_file(project.dir() / "dump.json");
    const std::string connect = "\"kind\": \"connect\"";
    size_t connects = 0;
    for (size_t at = dump.find(connect); at != std::string::npos; at = dump.find(connect, at + 1)) ++connects;
    EXPECT_EQ(connects, 4U);
}

// The info panel's state lives as long as the panel runs: a picture built anew (a second
// start builds a new host, as a change of writing direction does) shows the panel, its
// keys and its formulas as the operator left them, and the next info key closes it.
TEST(EfficiencyScreen, ANewPictureShowsTheInfoPanelAsLeft) {
    Project project;
    project.write("Parameter/Program.ini", "[Machine1]\r\nQELMainPictureStatus=1\r\n");
    const std::string E = "MainPicture/QEL_MainPictureExtEffi/";
    std::string script = "start\nclick " + E + "ProzentTaste(10)\nclick " + E + "InfoTaste(10)\nstart\n";
    for (int key : {10, 20, 40}) script += "expect " + E + "InfoTaste(" + std::to_string(key) + ").Pressed = true\n";
    script += "expect " + E + "InfoHinterPic.Visible = true\n";
    script += "expect " + E + "InfoHinterPic/InfoText(12).Caption = \"Y% = 100% * Y / Z\"\n";
    script += "click " + E + "InfoTaste(40)\n";
    script += "expect " + E + "InfoHinterPic.Visible = false\n";
    script += "expect " + E + "InfoTaste(10).Pressed = false\n";
    // Closed, it stays closed in the next picture.
    script += "start\nexpect " + E + "InfoHinterPic.Visible = false\n";
    script += "expect " + E + "InfoTaste(20).Pressed = false\n";
    project.write("s.txt", script);
    PanelRun r =
        run_panel("--headless --project " + quoted(project.dir()) + " --script " + quoted(project.dir() / "s.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The demo project as it runs: window part 4 loads the demo's chart page, which passes
// the view's title check, and a shift the operator selects loads that shift's page.
TEST(EfficiencyScreen, TheDemosChartPageFollowsTheSelectedShift) {
    testing::TempDir dir;
    const fs::path demo = dir.path() / "demo";
    fs::copy(demo_project(), demo, fs::copy_options::recursive);
    const std::string P = "MainPicture/QEL_MainPictureExtEffi/Window(4)/ProdVerlauf";
    auto page = [](const std::string& shift) {
        return "\"file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=" + shift +
               ";Language=LEN;View=day;Width=702;Height=147\"";
    };
    auto shown = [&](const std::string& shift) {
        return "expect log navigate url = " + page(shift) + "\nexpect " + P + ".NeueSchicht = " + page(shift) +
               "\nexpect " + P + "/WebBrowser.Visible = true\nexpect " + P + "/LabelFehler.Visible = false\n";
    };
    // 10:00 on 14 June: shift 1 runs; shift 2's latest run is the day before's.
    const std::string script = "start\ndeliver\nsettle\n" + shown("14.06.2024;ShiftNo=1") +
                               "click MainPicture/QEL_MainPictureExtEffi/SchichtTaste(2)\ndeliver\nsettle\n" +
                               shown("13.06.2024;ShiftNo=2");
    testing::write_file(dir.path() / "s.txt", script);
    PanelRun r = run_panel("--headless --simulate --sim-start '2024-06-14 10:00:00' --project " + quoted(demo) +
                           " --script " + quoted(dir.path() / "s.txt"));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(fs::exists(demo / "QEL_ProductionChart" / "data" / "WA-0417_13-06-2024_2.js"))
        << "the page's data for the shift it shows";
}

#endif

}  // namespace
}  // namespace qel
