// The library's settings file and the defaults of its archive settings.
#pragma once

#include <cstdint>

namespace qel {

// [M0<machine>] Topic, TypeAppendix, SerialNo; [GENERAL] ArchivDir, ArchivMaxAgeInDays.
inline constexpr const char* kSettingsFile = "C:\\WexolQEL\\WQel.ini";
// ArchivMaxAgeInDays when missing or negative.
inline constexpr int16_t kArchivMaxTageVorgabe = 150;

}  // namespace qel
