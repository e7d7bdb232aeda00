/*
 * Checks how a shift's chart data becomes script files that a browser page loads: the file name
 * built from serial, date and shift number, the script text, and the write into a data folder. The
 * write tests use a fresh temporary folder and compare what is on disk with what the script
 * functions return for the same shift, so the exact text is pinned in one test only. That test
 * also searches the demo page's source for the names both sides must share.
 */
#include "demo/chart_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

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
    // Replacement works byte by byte, one hyphen each: "../x/y\z" gives three hyphens for "../",
    // then one for each later separator, hence "---x-y-z". Underscores join the three parts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chart_data_file_name(c.serial, c.date, c.shift), c.file);
    }
}

TEST(ChartData, ScriptSetsThePagesVariable) {
    ChartShift shift{"WA-\"0417\"", "14.06.2024", "2", 79200, 21600, {}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The end is smaller than the start and the last point's time smaller than the one before, so
    // the expected text also pins that points keep their given order. NaN must come out as null,
    // in either value.
    shift.points = {{79200, 0, 0}, {82800, 1780.5, 1850}, {3600, nan, nan}};
    EXPECT_EQ(chart_data_script(shift),
              "// Production of one shift for the production chart page; rewritten as the shift runs.\n"
              "var qelChartData = {\"serial\": \"WA-\\\"0417\\\"\", \"shiftDate\": \"14.06.2024\", "
              "\"shiftNo\": \"2\", \"start\": 79200, \"end\": 21600, "
              "\"points\": [[79200, 0, 0], [82800, 1780.5, 1850], [3600, null, null]]};\n");

    // The demo's page reads the same global from the same folder.
    const char* source = std::getenv("QEL_SOURCE_DIR");
    // Has to stop the test here, since building a path from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    const std::string page =
        read_file(std::filesystem::path(source) / "examples/demo-project/QEL_ProductionChart/chart.html");
    // A top-level var in a classic script becomes a property of window, which is how the page
    // reaches it.
    EXPECT_NE(page.find("window." + std::string(kChartDataVariable)), std::string::npos);
    EXPECT_NE(page.find("\"data/\""), std::string::npos);
    // and the version beside the data by its name and global.
    EXPECT_NE(page.find("window." + std::string(kChartVersionVariable)), std::string::npos);
    EXPECT_NE(page.find("\".version.js\""), std::string::npos);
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
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "data"))
        files.insert(entry.path().filename().string());
    // Comparing the whole folder as a set ignores the unspecified iteration order and exposes any
    // extra file.
    EXPECT_EQ(files, (std::set<std::string>{"WA-0417_14-06-2024_1.js", "WA-0417_14-06-2024_1.version.js"}))
        << "no temporary file is left beside the data file and its version";

    write_file(dir.path() / "blocked" / "data", "a file where the folder belongs");
    try {
        write_chart_data(dir.path() / "blocked", shift);
        FAIL() << "writing into a file must fail";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::PathFileAccess); }
}

// The version changes with the data and only with them, so that the page can skip the
// data file while its version stays.
TEST(ChartData, VersionFollowsTheData) {
    TempDir dir;
    ChartShift shift{"WA-0417", "14.06.2024", "1", 21600, 50400, {{21600, 0}, {25200, 7000}}};
    const auto version = dir.path() / "data" / "WA-0417_14-06-2024_1.version.js";
    // Captures by reference, so each call writes the shift as it stands then, including points
    // added in between.
    auto written = [&] {
        write_chart_data(dir.path(), shift);
        return read_file(version);
    };
    const std::string first = written();
    EXPECT_EQ(first, chart_version_script(chart_data_script(shift)));
    // With position 0, rfind can match only at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("var qelChartVersion = \"", 0), 0u);
    EXPECT_EQ(written(), first) << "the same data written again";
    shift.points.push_back({28800, 14100});
    EXPECT_NE(written(), first);
    EXPECT_EQ(chart_version_file_name("a_b_1.js"), "a_b_1.version.js");
}

}  // namespace
}  // namespace qel
