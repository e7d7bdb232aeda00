// Names as the library passes them ("C:\WexolQEL\WQel.ini", "Parameter\Program.ini")
// turned into paths of the host's file system.
#pragma once

#include <filesystem>
#include <map>
#include <string_view>

namespace qel {

// Each runtime owns its map (StandIns), so runtimes over different projects can live
// in one process.
class DriveMap {
public:
    // Relative names resolve in this folder.
    void set_project(std::filesystem::path dir);
    [[nodiscard]] const std::filesystem::path& project() const { return m_project; }
    // 'C' -> folder; the letter is taken without regard to case. A later call replaces the folder.
    void map_drive(char drive, std::filesystem::path folder);

    // Host path of a name: a drive path through the drive table, an absolute host path
    // as it is, any other name relative to the project. Backslashes are separators;
    // each existing entry is matched without regard to case (an exact match wins); a
    // missing part keeps its spelling. A name that would leave its root (".." above
    // it, an entry leading outside it, an unmapped drive) fails with Bad file name or
    // number (52).
    [[nodiscard]] std::filesystem::path to_host(std::string_view name) const;
    // Whether host, its links followed, lies in the project folder or a drive's folder.
    [[nodiscard]] bool holds(const std::filesystem::path& host) const;
    // The same, but always relative to root; a drive or absolute name fails with 52.
    [[nodiscard]] static std::filesystem::path resolve_in(const std::filesystem::path& root, std::string_view relative);

private:
    std::filesystem::path m_project;
    std::map<char, std::filesystem::path> m_drives;  // upper-case letter -> folder
};

}  // namespace qel
