// The HMI project folder and its Runtime.ini: the runtime's own settings.
//
//   [Screen]         TwipsPerPixelX=15, TwipsPerPixelY=15
//   [Drives]         C=<folder>            relative to the project, or absolute
//   [DataCollection] Sheets=<folder>       default "Sheets"
//                    Archive=<folder>      optional, read-only second sheet folder
//                    StaleAfterSeconds=<n> default 120: live data older than that is stale
//                    Source=folder|broker  default folder; broker: the plant broker's sheets
//                    Broker=<url>, Prefix=<topic path>, CaFile=<file>, Credentials=<file>
//                                          of the plant broker (files relative to the project)
//   [Languages]      Current=<number>, <number>=<name>
//   [Regional]       DecimalSeparator=<character>  default "."
//   [Insight]        Compare=previous|none default previous: the efficiency picture shows the
//                                          previous shift beside the one shown
//   [Variables]      <name>=<value>        value syntax of parse_literal
//   [Trace]          File=<file>
//   [Reports]        Folder=<folder>       default "Reports": a report of every shift that ends
//                    Enabled=true|false    default true
//
// Runtime.ini is UTF-8; section and key names match without regard to case (variable
// names keep theirs); ';' and '#' start comment lines.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/value.h"
#include "services/host_paths.h"

namespace qel {

struct ProjectConfig {
    std::filesystem::path dir;
    double twips_x = 15, twips_y = 15;
    std::vector<std::pair<char, std::filesystem::path>> drives;  // upper-case letter, absolute folder
    std::filesystem::path sheets;                                // absolute
    std::filesystem::path archive;                               // absolute; empty: none
    double stale_after_seconds = 120;
    bool broker_source = false;  // Source=broker
    std::string broker;          // as written; checked when the source starts
    std::string broker_prefix;
    std::filesystem::path broker_ca_file;  // absolute; empty: none
    std::filesystem::path credentials;     // absolute; empty: none
    int language = 1;
    std::vector<std::pair<int, std::string>> languages;
    std::string decimal_separator = ".";
    bool compare_previous = true;                            // [Insight] Compare=previous
    std::vector<std::pair<std::string, Variant>> variables;  // file order
    std::filesystem::path trace_file;                        // empty: no trace file
    std::filesystem::path reports;                           // absolute
    bool reports_enabled = true;
};

// Reads DIR/Runtime.ini. Throws std::runtime_error naming the file, the line and the
// reason for a missing folder or file and for a value that cannot be read.
[[nodiscard]] ProjectConfig load_project(const std::filesystem::path& dir);
// The same from Runtime.ini text (file is only used in messages).
[[nodiscard]] ProjectConfig parse_project(const std::filesystem::path& dir, std::string_view text,
                                          const std::string& file = "Runtime.ini");
// The project folder and the drives of config as a drive map.
[[nodiscard]] DriveMap project_drives(const ProjectConfig& config);

}  // namespace qel
