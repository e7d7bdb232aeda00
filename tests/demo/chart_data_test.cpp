#include "demo/chart_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/value.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ChartData, FileNameKeepsLettersAndDigitsOnly) {
    struct Case {
        const char* name;
        const char* serial;
        const char* date;
        const char* shift;
        const char* file;
    } cases[] = {
        {"demo machine", "WA-0417", "14.06.2024", "2", "WA-0417_14-06-2024_2.js"},
        {"case kept", "wa17", "01.01.2025", "3", "wa17_01-01-2025_3.js"},
        {"path characters cannot leave data/", "../x/y\\z", "1.2", "1", "---x-y-z_1-2_1.js"},
        {"each byte of a non-ASCII character", "\xC3\x84", "d", "1", "--_d_1.js"},  // "Ä"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chart_data_file_name(c.serial, c.date, c.shift), c.file);
    }
}

TEST(ChartData, ScriptSetsThePagesVariable) {
    ChartShift shift{"WA-\"0417\"", "14.06.2024", "2", 79200, 21600, {}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    shift.points = {{79200, 0, 0}, {82800, 1780.5, 1850}, {3600, nan, nan}};
    EXPECT_EQ(chart_data_script(shift),
              "// Production of one shift for the production chart page; rewritten as the shift runs.\n"
              "var qelChartData = {\"serial\": \"WA-\\\"0417\\\"\", \"shiftDate\": \"14.06.2024\", "
              "\"shiftNo\": \"2\", \"start\": 79200, \"end\": 21600, "
              "\"points\": [[79200, 0, 0], [82800, 1780.5, 1850], [3600, null, null]]};\n");

    // The demo's page reads the same global from the same folder.
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string page =
        read_file(std::filesystem::path(source) / "examples/demo-project/QEL_ProductionChart/chart.html");
    EXPECT_NE(page.find("window." + std::string(kChartDataVariable)), std::string::npos);
    EXPECT_NE(page.find("\"data/\""), std::string::npos);
}

TEST(ChartData, WritesTheFileWholeAndReplacesIt) {
    TempDir dir;
    ChartShift shift{"WA-0417", "14.06.2024", "1", 21600, 50400, {{21600, 0}, {25200, 7000}}};
    write_chart_data(dir.path(), shift);  // data/ is created
    const auto file = dir.path() / "data" / "WA-0417_14-06-2024_1.js";
    EXPECT_EQ(read_file(file), chart_data_script(shift));

    shift.points.push_back({28800, 14100});
    write_chart_data(dir.path(), shift);
    EXPECT_EQ(read_file(file), chart_data_script(shift));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() / "data")) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left beside the data file";

    write_file(dir.path() / "blocked" / "data", "a file where the folder belongs");
    try {
        write_chart_data(dir.path() / "blocked", shift);
        FAIL() << "writing into a file must fail";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::PathFileAccess); }
}

}  // namespace
}  // namespace qel
