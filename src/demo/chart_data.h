// The data file of the demo's production chart page: one shift's production over time,
// as a script that the page includes from QEL_ProductionChart/data/ (a file: page cannot
// fetch, but it can include a script beside it).
//
//   var qelChartData = {"serial": "WA-0417", "shiftDate": "14.06.2024", "shiftNo": "2",
//                       "start": 21600, "end": 50400, "points": [[21600, 0, 0], [22500, 1780, 1850]]};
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

// Writes chart_folder/data/<chart_data_file_name> atomically, creating data/ when it is
// missing. Fails with Path/File access error (75) when the file cannot be written.
void write_chart_data(const std::filesystem::path& chart_folder, const ChartShift& shift);

}  // namespace qel
