// The library's settings file and the defaults of its archive settings.
#pragma once

#include <cstdint>
#include <utility>

namespace qel {

// [M0<machine>] Topic, TypeAppendix, SerialNo; [GENERAL] ArchivDir, ArchivMaxAgeInDays.
inline constexpr const char* kSettingsFile = "C:\\WexolQEL\\WQel.ini";
// ArchivMaxAgeInDays when missing or negative.
inline constexpr int16_t kArchivMaxTageVorgabe = 150;

// The days an archived shift is offered: [GENERAL] ArchivMaxAgeInDays of the settings
// file as read_integer(section, key, file) reads a profile integer (-1 when missing);
// missing or negative: 150.
template <class ReadInteger>
[[nodiscard]] auto archive_max_age_days(ReadInteger&& read_integer) {
    auto days = std::forward<ReadInteger>(read_integer)("GENERAL", "ArchivMaxAgeInDays", kSettingsFile);
    return days < 0 ? decltype(days){kArchivMaxTageVorgabe} : days;
}

}  // namespace qel
