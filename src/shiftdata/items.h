// The names a picture subscribes to: the topic of the shown shift's data sheet
// and the items (topic, "!", cell ranges) of its two data links.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

// The topic of the selected shift. An archived shift (shift 8, an archive date of
// at least two characters and the archive enabled) names its archive sheet:
//   shift_topic("MAC01", "Wrapper A", "ABCDEFGH", 8, 150) == "MAC01_F(dWrapper A_EFCDAB_GH)"
// every other choice the current sheet of the shift:
//   shift_topic("MAC01", "Wrapper A", "", 3, 150) == "MAC01_3d"
[[nodiscard]] std::string shift_topic(const std::string& topic, const std::string& machine_name,
                                      const std::string& archive_date, int16_t shift, int16_t archive_max_days);

// The shift header item of both pictures: date, start and end of the shift.
[[nodiscard]] std::string header_item(const std::string& topic);
// The standard picture's data item: time counters, production base, production counters.
[[nodiscard]] std::string standard_data_item(const std::string& topic);
// The cell of the efficiency data item the picture reads as text (the shift's number in
// the chart's address); every other cell of the items is read as a number.
inline constexpr const char* kShiftNumberCell = "B6";
// The efficiency picture's data item; the alarm and reject lists end at the rows the sheet holds.
[[nodiscard]] std::string efficiency_data_item(const std::string& topic, int16_t alarm_rows, int16_t reject_rows);

}  // namespace qel
