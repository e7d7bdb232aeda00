// The data file of the demo's production chart page: one shift's production over time,
// as a script that the page includes from QEL_ProductionChart/data/ (a file: page cannot
// fetch, but it can include a script beside it).
//
//   var qelChartData = {"serial": "WA-0417", "shiftDate": "14.06.2024", "shiftNo": "2",
//                       "start": 21600, "end": 50400, "points": [[21600, 0, 0], [22500, 1780, 1850]]};
//
// Beside it lies the version of that data, "WA-0417_14-06-2024_2.version.js":
//
//   var qelChartVersion = "5f0c31a7e2d94b18";
//
// which the page reads first: the large data file only when the version changed.
//
// Times are seconds of the day; "end" may lie before "start" for a shift that runs over
// midnight. Each point holds the shift's good packs and its nominal output up to that time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The global the page reads; the page's script names it too.
inline constexpr std::string_view kChartDataVariable = "qelChartData";
inline constexpr std::string_view kChartVersionVariable = "qelChartVersion";

struct ChartPoint {
    int32_t seconds = 0;  // time of day
    double good = 0;      // good packs made since the shift began
    double nominal = 0;   // the packs the nominal output gives for that time
};

struct ChartShift {
    std::string serial;        // the machine's serial number, as the address's "MH="
    std::string shift_date;    // "DD.MM.YYYY", as the address's "ShiftDate="
    std::string shift_number;  // as the address's "ShiftNo="
    int32_t start = 0;         // time of day the shift begins
    int32_t end = 0;           // and ends
    std::vector<ChartPoint> points;
};

// "WA-0417_14-06-2024_2.js": the three address values joined by "_", each byte that is not
// an ASCII letter or digit written as "-" (the page derives the same name from its address).
[[nodiscard]] std::string chart_data_file_name(std::string_view serial, std::string_view shift_date,
                                               std::string_view shift_number);

// The file's text (UTF-8); a number that is not finite is written as null.
[[nodiscard]] std::string chart_data_script(const ChartShift& shift);

// The version file's name beside the data file of that name ("X.js" -> "X.version.js"),
// and its text: a hash of the data file's text, so that the same data keep their version.
[[nodiscard]] std::string chart_version_file_name(std::string_view data_file_name);
[[nodiscard]] std::string chart_version_script(std::string_view data_script);

// Writes chart_folder/data/<chart_data_file_name> atomically, then its version file (a
// page that reads the new version finds the new data), creating data/ when it is missing. Fails with Path/File access
// error (75) when the file cannot be written.
void write_chart_data(const std::filesystem::path& chart_folder, const ChartShift& shift);

}  // namespace qel
