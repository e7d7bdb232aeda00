// The data collection's archive as the shift selector offers it. An archived shift
// sheet is named by its topic: "<Topic>_F(d<MachineName>_<YYMMDD>_<SS>).csv", SS the
// two-digit shift number. The selector's result for it is "DDMMYY" + "SS", from which
// the picture builds that topic again.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/host_paths.h"
#include "shared/ports.h"

namespace qel {

// Today's date serial (whole days) by the local clock.
[[nodiscard]] double local_today();

// Reads an archived sheet's file name of that machine (the machine name matched
// without regard to case); false for any other file.
[[nodiscard]] bool parse_archived_name(std::string_view file_name, std::string_view machine_name, ArchivedShift& out);

class ArchiveListing : public ShiftArchive {
public:
    // folders: where archived sheets lie besides the folder the selector names (the
    // project's Archive and Sheets folders). drives: where the selector's folder lies.
    // today: the date the ages count from.
    ArchiveListing(std::vector<std::filesystem::path> folders, const DriveMap& drives,
                   std::function<double()> today = local_today)
        : m_folders(std::move(folders)), m_drives(drives), m_today(std::move(today)) {}

    // The archived shifts of machine_name no older than max_days days (0 or less:
    // the archive is off, nothing), newest first (by day, then shift). folder is the
    // selector's archive folder as the library names it (a drive path); it is searched
    // when it maps to an existing folder. type_suffix plays no part in the file names.
    std::vector<ArchivedShift> List(const std::string& folder, const std::string& machine_name,
                                    const std::string& type_suffix, int max_days) override;
    // Archived sheet file names that lie elsewhere (the plant broker's), listed first.
    void add_names(std::function<std::vector<std::string>()> names) { m_names = std::move(names); }

private:
    std::vector<std::filesystem::path> m_folders;
    const DriveMap& m_drives;
    std::function<double()> m_today;
    std::function<std::vector<std::string>()> m_names;
};

}  // namespace qel
