// A storm of malformed deliveries between good ones, written as cell lines of a script
// or as sheet files no cell write makes: the panel shows each good one as it showed
// the first, whatever came before it.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "host/main_picture.h"
#include "runtime/dump.h"
#include "runtime/panel_runtime.h"
#include "runtime/script.h"
#include "scenario/fixture.h"

namespace qel {
namespace {

using scenario_test::Project;

// The screen: every control with its properties, without the write counts that grow
// with every delivery.
std::string screen(PanelRuntime& panel) {
    std::istringstream lines(dump_text(controls_json(panel.host(), &panel.texts())));
    std::string shown;
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"Writes\":") == std::string::npos) shown += line + "\n";
    return shown;
}

void run(PanelRuntime& panel, const std::string& script) {
    std::istringstream in(script);
    ScriptResult r = run_script(panel, in);
    ASSERT_EQ(r.exit_code, 0) << r.error << "\n" << script.substr(0, 300);
}

// Cell lines of a malformed delivery: values of the wrong kind or out of range in
// the cells the standard picture reads.
std::string bad_cells(std::mt19937& random) {
    static const char* const kCells[] = {"B7", "B8", "C8", "B10", "F38", "G38", "K38", "B13", "B15", "B18"};
    static const char* const kValues[] = {
        "\"abc\"",    "1e308",  "-1e308",   "4.9e-324", "-0.0",    "9999-12-31",      "0100-01-01", "23:59:59",
        "empty",      "true",   "\"\"",     "\"1,5\"",  "\"NaN\"", "\"inf\"",         "2147483648", "-2147483649",
        "0x7FFFFFFF", "\"é€\"", "\"\\\"\"", "1.5",      "-1",      "9007199254740993"};
    std::string out;
    for (int n = 1 + static_cast<int>(random() % 2); n > 0; --n)
        out += std::string("cell MAC01_1d ") + kCells[random() % std::size(kCells)] + " " +
               kValues[random() % std::size(kValues)] + "\n";
    if (random() % 8 == 0) out += "cell MAC01_1d B10 \"" + std::string(200000, 'x') + "\"\n";
    return out + "deliver\n";
}

// Sheet files no cell write makes: ragged, binary, cut off, huge numbers as text.
std::string bad_sheet(std::mt19937& random, const std::string& good) {
    switch (random() % 6) {
        case 0: return good.substr(0, random() % (good.size() + 1));  // cut anywhere
        case 1: {
            std::string binary(1 + random() % 3000, '\0');
            for (char& c : binary) c = static_cast<char>(random());
            return binary;
        }
        case 2: return "1\n1,2,3,4,5,6,7,8,9,10,11,12\n\n,,,,\n" + good;  // ragged rows
        case 3: return ",,\n,nan,inf\n,1e999,-1e999\n,,,,,,,,,,,,\n" + std::string(40, ',') + "\"open\n";
        case 4: {
            std::string s = good;
            s[random() % s.size()] = static_cast<char>(random() % 32);  // a control byte somewhere
            return s;
        }
        default: return "\xEF\xBB\xBF" + std::string(5000, ',') + "\r\n2024-02-30,25:00:00,99:99:99\r\n";
    }
}

TEST(Storm, GoodDeliveriesShowTheSameScreenWhateverCameBetween) {
    Project project;
    PanelRuntime panel(load_project(project.dir()));
    run(panel,
        "cell MAC01_1d B7 2024-06-14\ncell MAC01_1d B8 06:00:00\ncell MAC01_1d C8 14:00:00\n"
        "cell MAC01_1d B10 1000\ncell MAC01_1d F38 500\ncell MAC01_1d G38 20\ncell MAC01_1d H38 10\n"
        "cell MAC01_1d I38 5\ncell MAC01_1d J38 3\ncell MAC01_1d K38 1\n"
        "cell MAC01_1d B13 0.5\ncell MAC01_1d B14 0.25\ncell MAC01_1d B15 0.1\ncell MAC01_1d B16 0.05\n"
        "cell MAC01_1d B17 0.02\ncell MAC01_1d B18 0.01\nstart\ndeliver\n");
    const auto sheet = project.dir() / "Sheets" / "MAC01_1d.csv";
    const std::string good = scenario_test::read_file(sheet);
    ASSERT_FALSE(good.empty());
    // Every optional row has something to show, so that a row that appears stays
    // (as it does) without making a good delivery look different.
    const std::string first = screen(panel);
    ASSERT_NE(first.find("ProdZ"), std::string::npos);

    std::mt19937 random(20261223);
    int differing = 0;
    for (int round = 0; round < 2000; ++round) {
        if (random() % 8 == 0) {
            run(panel, bad_cells(random));
        } else {
            scenario_test::write_file(sheet, bad_sheet(random, good));
            run(panel, "deliver\n");
        }
        scenario_test::write_file(sheet, good);
        run(panel, "deliver\n");
        if (std::string now = screen(panel); now != first && ++differing <= 3) {
            std::istringstream a(first), b(now);
            std::string la, lb, control;
            while (std::getline(a, la) && std::getline(b, lb)) {
                if (la.find(": {") != std::string::npos) control = la;
                if (la != lb) {
                    ADD_FAILURE() << "round " << round << ": " << control << "\n" << la << "\n" << lb;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace qel
