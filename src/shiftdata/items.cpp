/*
 * Builds the strings that name what a picture's two data links subscribe to. shift_topic picks the
 * archive sheet or the current one, and the item functions append "!" and cell ranges to that
 * topic. Nothing is read or stored here.
 */
#include "shiftdata/items.h"

#include "base/text.h"

namespace qel {

std::string shift_topic(const std::string& topic, const std::string& machine_name, const std::string& archive_date,
                        int16_t shift, int16_t archive_max_days) {
    if (utf8_length(archive_date) >= 2 && shift == 8 && archive_max_days != 0) {
        // The archive date's characters by position: 5-6, 3-4, 1-2, then 7-8.
        return topic + "_F(d" + machine_name + "_" + utf8_mid(archive_date, 5, 2) + utf8_mid(archive_date, 3, 2) +
               utf8_mid(archive_date, 1, 2) + "_" + utf8_mid(archive_date, 7, 2) + ")";
    }
    return topic + "_" + std::to_string(shift) + "d";
}

std::string header_item(const std::string& topic) { return topic + "!B7,B8-C8"; }

std::string standard_data_item(const std::string& topic) { return topic + "!B13-B18,B10,F38-K38"; }

std::string efficiency_data_item(const std::string& topic, int16_t alarm_rows, int16_t reject_rows) {
    // Both lists start at row 41, so the counts are added to 40: 5 alarm rows give B41-D45.
    return topic + "!Q2-Q25,H38-K38,B41-D" + std::to_string(40 + alarm_rows) + ",M41-N" +
           std::to_string(40 + reject_rows) + ",B13," + kShiftNumberCell;
}

}  // namespace qel
