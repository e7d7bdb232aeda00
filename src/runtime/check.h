// The configuration check: everything the pictures and the runtime read of one HMI
// project, at every picture width it may run at and in every language it lists, with
// nothing shown. The pictures run headless over the project's stand-ins while the
// ports they read through note what was missing, of the wrong type or refused; static
// checks of the files cover what the pictures read only when the operator asks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel {

struct Finding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;                  // as the project names it, relative to its folder
    std::string where;                 // "[Section] Key", a variable, a text key or a cell; "" when none
    std::optional<std::string> value;  // the value found, when there is one
    std::string problem;
    std::string fix;
    bool operator==(const Finding&) const = default;
};

struct CheckOptions {
    // The demo's machine is played first, so that its sheets are there as on the panel.
    // It plays in a copy of the project, which is removed afterwards.
    bool simulate = false;
    double sim_start = 0;  // date-time the played machine starts at
    bool played = false;   // this is that copy: play the machine here
};

// The findings for the project in dir, each once, in the order they were found.
[[nodiscard]] std::vector<Finding> check_project(const std::filesystem::path& dir, const CheckOptions& options = {});

// 0 clean, 1 warnings only, 2 errors.
[[nodiscard]] int check_exit_code(const std::vector<Finding>& findings);
// One line per finding: severity, file, where, value, problem, fix.
[[nodiscard]] std::string findings_text(const std::vector<Finding>& findings);
// {"findings": [{"severity", "file", "where", "value", "problem", "fix"}]}.
[[nodiscard]] std::string findings_json(const std::vector<Finding>& findings);

}  // namespace qel
