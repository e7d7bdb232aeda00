// The info panel's formulas with the shift's numbers put in: a hand-computed shift for
// every formula row in both modes, the rows that have nothing to put in, and the switch
// by script line as the dump shows it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "demo/simulator.h"
#include "panel/control.h"
#include "runtime/dump.h"
#include "runtime/formula_numbers.h"
#include "runtime/panel_runtime.h"
#include "runtime/script.h"
#include "support/temp_project.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEffi = "MainPicture/QEL_MainPictureExtEffi/";

// The demo project (status: QELMainPictureStatus), its live sheet of shift 1 written by
// the simulator, then these figures put in by hand:
//   Z 63000 = L 2.5 x (B + E + F + G) 25200 s; Y 50000, X 2000, W 400, V 11000;
//   B 5 h, C 30 min, D 20 + 10 min, E 1 h, F 20 + 10 min, G 30 min, H 15 min, I 45 min;
//   the shift time 8 h = B + C + D + E + F + G; J 93.3 % = (Y + W) / (L (B + E));
//   K 79.4 % = Y / Z.
class FormulaNumbers : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::unique_ptr<PanelRuntime> rt;

    void open(int status) {
        const char* source = std::getenv("QEL_SOURCE_DIR");
        fs::copy(fs::path(source ? source : ".") / "examples" / "demo-project", dir.path(),
                 fs::copy_options::recursive);
        testing::write_file(dir.path() / "Parameter" / "Program.ini",
                            "[Machine1]\nQELMainPictureStatus=" + std::to_string(status) +
                                "\n[Project]\nNumberOfAlarms=256\nNumberOfRejects=48\n");
        rt = std::make_unique<PanelRuntime>(load_project(dir.path()));
        Simulator(rt->config(), 45457.0 + 11.0 / 24).step(1);  // 14 June 2024, 11:00
        const double minute = 1.0 / 1440;
        const std::map<std::string, double> cells = {{"Q2", 63000},
                                                     {"Q4", 50000},
                                                     {"Q5", 2000},
                                                     {"Q6", 400},
                                                     {"Q7", 50000.0 / 63000},
                                                     {"Q8", 50400.0 / 54000},
                                                     {"Q25", 2.5},
                                                     {"B13", 480 * minute},
                                                     {"Q17", 300 * minute},
                                                     {"Q15", 30 * minute},
                                                     {"Q16", 20 * minute},
                                                     {"Q23", 10 * minute},
                                                     {"Q22", 60 * minute},
                                                     {"Q18", 20 * minute},
                                                     {"Q19", 10 * minute},
                                                     {"Q21", 0},
                                                     {"Q24", 0},
                                                     {"Q20", 30 * minute},
                                                     {"Q13", 15 * minute},
                                                     {"Q14", 45 * minute}};
        for (const auto& [cell, value] : cells) rt->sheets().set_cell("MAC01_1d", cell, Value(value));
        rt->start();
    }

    ScriptResult script(const std::string& lines) {
        std::istringstream in(lines);
        return run_script(*rt, in);
    }

    std::map<int, std::string> rows() {
        std::map<int, std::string> out;
        for (const FormulaRow& r : formula_panel(*rt).rows) out[r.row] = r.text;
        return out;
    }
};

const std::map<int, std::string> kNumbersMode = {
    {11, "Z = 2.50 * ( 18000 + 3600 + 1800 + 1800 ) = 63000"},
    {12, "Y = 50000"},
    {13, "X = 2000"},
    {14, "W = 400"},
    {15, "V = 63000 - 50000 - 2000 = 11000"},
    {21, "A = 05:00:00 + 00:30:00 + 00:30:00 = 06:00:00"},
    {22, "B = 05:00:00"},
    {23, "C = 00:30:00"},
    {24, "D = 00:30:00"},
    {25, "E = 01:00:00"},
    {26, "F = 00:30:00"},
    {27, "G = 00:30:00"},
    {28, "H = 00:15:00"},
    {29, "I = 00:45:00"},
    {41, "J = 100% * ( 50000 + 400 ) / ( 2.50 * ( 18000 + 3600 ) ) = 93.3 %"},
    {42, "K = 100% * 50000 / ( 2.50 * ( 18000  + 3600 + 1800 + 1800 ) ) = 79.4 %"},
    {43, "L = 2.50"},
};

// 100 x figure / base, one decimal, halves away from zero (6.25 -> 6.3).
const std::string kShift = " / ( 18000 + 1800 + 1800 + 3600 + 1800 + 1800 ) = ";
const std::map<int, std::string> kPercentMode = {
    {11, "Z% = 100%"},
    {12, "Y% = 100% * 50000 / 63000 = 79.4"},
    {13, "X% = 100% * 2000 / 63000 = 3.2"},
    {14, "W% = 100% * 400 / 63000 = 0.6"},
    {15, "V% = 100% * ( 63000 - 50000 - 2000 ) / 63000 = 17.5"},
    {21, "A% = 100% * ( 18000 + 1800 + 1800 )" + kShift + "75.0"},
    {22, "B% = 100% * 18000" + kShift + "62.5"},
    {23, "C% = 100% * 1800" + kShift + "6.3"},
    {24, "D% = 100% * 1800" + kShift + "6.3"},
    {25, "E% = 100% * 3600" + kShift + "12.5"},
    {26, "F% = 100% * 1800" + kShift + "6.3"},
    {27, "G% = 100% * 1800" + kShift + "6.3"},
    {28, "H% = 100% * 900" + kShift + "3.1"},
    {29, "I% = 100% * 2700" + kShift + "9.4"},
    {41, "J = 100% * ( 50000 + 400 ) / ( 2.50 * ( 18000 + 3600 ) ) = 93.3 %"},
    {42, "K = 100% * 50000 / ( 2.50 * ( 18000  + 3600 + 1800 + 1800 ) ) = 79.4 %"},
    {43, "L = 2.50"},
};

TEST_F(FormulaNumbers, EveryRowPutsTheShiftsFiguresInAndEndsAsTheScreenShowsIt) {
    open(1);
    EXPECT_EQ(rows(), kNumbersMode);
    ASSERT_EQ(script(std::string("click ") + kEffi + "ProzentTaste(10)\n").exit_code, 0);
    EXPECT_EQ(rows(), kPercentMode);
    // Each row with numbers ends in the value label's text.
    for (const FormulaRow& r : formula_panel(*rt).rows) {
        if (r.row == 11) continue;  // "Z% = 100%" has none
        const std::string shown = to_text(rt->find(kEffi + ("Wert(" + std::to_string(r.row) + ")"))->get("Caption"));
        EXPECT_EQ(r.text.substr(r.text.size() - shown.size()), shown) << r.row;
    }
}

TEST_F(FormulaNumbers, RejectsAndReworkOfTheGoodPacksTakeYAsTheirBase) {
    open(3);
    ASSERT_EQ(script(std::string("click ") + kEffi + "ProzentTaste(10)\n").exit_code, 0);
    const std::map<int, std::string> r = rows();
    EXPECT_EQ(r.at(13), "X% = 100% * 2000 / 50000 = 4.0");
    EXPECT_EQ(r.at(14), "W% = 100% * 400 / 50000 = 0.8");
    EXPECT_EQ(r.at(12), kPercentMode.at(12));
}

// Rows with nothing to put in show what the screen shows for the figure.
TEST(FormulaWithNumbers, NoDataOrAShareOfNothingShowsTheScreensText) {
    FigureTable f;  // Z and the shift time 0
    f[12].Zahl = 500;
    f[43].Zahl = 2;
    f[22].Zeit = 3600;
    struct Case {
        int row;
        FigureMode mode;
        std::map<int, std::string> screen;
        std::string expected;
    };
    const Case cases[] = {
        {12, {}, {{12, "none"}}, "none"},                                // no data
        {13, {true, false}, {{13, "0.0"}}, "0.0"},                       // of Z, which is 0
        {13, {true, true}, {{13, "0.0"}}, "X% = 100% * 0 / 500 = 0.0"},  // of Y
        {22, {true, false}, {{22, "0.0"}}, "0.0"},                       // no shift time
        {41, {}, {{41, "0.0 %"}, {43, "2.00"}}, "J = 100% * ( 500 + 0 ) / ( 2.00 * ( 3600 + 0 ) ) = 0.0 %"},
        {42, {}, {{42, ""}, {43, "2.00"}}, ""},           // a label a failure cleared
        {11, {true, false}, {{11, "100"}}, "Z% = 100%"},  // nothing to put in
    };
    for (const Case& c : cases) {
        auto shown = [&](int row) { return c.screen.count(row) ? c.screen.at(row) : std::string("?"); };
        EXPECT_EQ(formula_with_numbers(f, c.mode, c.row, shown), c.expected) << c.row;
    }
    f[43].Zahl = 0;  // no rate: J and K are shares of nothing
    auto zero = [](int) { return std::string("0.0 %"); };
    EXPECT_EQ(formula_with_numbers(f, {}, 41, zero), "0.0 %");
    EXPECT_EQ(formula_with_numbers(f, {}, 42, zero), "0.0 %");
}

TEST_F(FormulaNumbers, TheScriptLineSwitchesTheRowsTheDumpShowsAndTheLabelsKeepTheirLetters) {
    open(1);
    const fs::path dump = dir.path() / "dump.json";
    const ScriptResult r = script(std::string("click ") + kEffi + "InfoTaste(10)\ndump " + dump.string() +
                                  "\ninfo numbers\ndump " + dump.string() + ".on\ninfo letters\n");
    ASSERT_EQ(r.exit_code, 0) << r.error;
    EXPECT_FALSE(rt->formula_numbers());
    const std::string off = testing::read_file(dump), on = testing::read_file(dump.string() + ".on");
    EXPECT_NE(off.find("\"formulas\": {\n  \"on\": false,\n  \"rows\": {\"11\": \"Z = 2.50 * ( 18000"),
              std::string::npos);
    EXPECT_NE(on.find("\"formulas\": {\n  \"on\": true,"), std::string::npos);
    EXPECT_NE(on.find("\"41\": \"" + kNumbersMode.at(41) + "\""), std::string::npos);
    EXPECT_EQ(to_text(rt->find(kEffi + std::string("InfoHinterPic/InfoText(41)"))->get("Caption")),
              "J = 100% * ( Y + W ) / ( L * ( B + E ) )");

    EXPECT_EQ(script("info digits\n").exit_code, 2);
    // The standard picture has no info panel: no formulas in its dump.
    rt->terminate();
    EXPECT_EQ(panel_json(*rt).member("formulas"), nullptr);
}

}  // namespace
}  // namespace qel
