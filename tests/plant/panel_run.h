// A panel over the plant broker, as the plant tests run it: the line's prefix, a shift sheet
// the efficiency picture reads, the scenario tests' small project made to read the broker,
// qel-panel run headless over it, and a machine's publisher.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collection/csv.h"
#include "plant/broker.h"
#include "scenario/fixture.h"

namespace qel::testing {

inline const std::string kPrefix = "acme/hall2/line4";

// A shift sheet the efficiency picture reads whole, its produced count Z in Q2.
inline std::string shift_sheet(const std::string& produced) {
    const std::pair<const char*, std::string> cells[] = {
        {"B7", "2024-06-14"}, {"B8", "06:00:00"},  {"C8", "14:00:00"}, {"B6", "1"},   {"B13", "08:00:00"},
        {"Q2", produced},     {"Q4", "800"},       {"Q5", "50"},       {"Q6", "10"},  {"Q7", "0.9"},
        {"Q8", "0.925"},      {"Q17", "06:00:00"}, {"Q25", "2.5"},     {"H38", "3"},  {"I38", "31"},
        {"J38", "30"},        {"K38", "260"},      {"M41", "4"},       {"N41", "12"}, {"B41", "248"},
        {"B42", "7"},         {"C42", "00:10:00"}, {"D42", "3"}};
    std::vector<std::vector<std::string>> rows(42, std::vector<std::string>(17));
    for (const auto& [cell, text] : cells) {
        int column = 0, row = 0;
        EXPECT_TRUE(parse_cell_ref(cell, column, row));
        rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = text;
    }
    std::string csv;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) csv += (c ? "," : "") + row[c];
        csv += "\n";
    }
    return csv;
}

// The small project of the scenario tests, reading the broker; `settings` are more lines of
// [DataCollection].
inline void read_broker(const scenario_test::Project& project, const Broker& broker, const std::string& settings = "") {
    std::string ini = read_file(project.dir() / "Runtime.ini");
    ini.replace(ini.find("Sheets=Sheets\n"), 14,
                "Sheets=Sheets\nSource=broker\nBroker=" + broker.url() + "\nPrefix=" + kPrefix + "\n" + settings);
    project.write("Runtime.ini", ini);
}

// qel-panel running the project's s.txt headless, to its end.
struct HeadlessRun {
    Process process;
    std::optional<int> code;
    explicit HeadlessRun(const scenario_test::Project& project)
        : process({(fs::read_symlink("/proc/self/exe").parent_path() / "qel-panel").string(), "--headless", "--project",
                   project.dir().string(), "--script", (project.dir() / "s.txt").string()},
                  project.dir()),
          code(process.wait(20s)) {}
    [[nodiscard]] std::string said() const { return process.output() + process.errors(); }
};

// The dump's status object of a headless run that showed MAC01.
inline std::string status_after(const scenario_test::Project& project) {
    const fs::path file = project.dir() / "status.json";
    project.write("s.txt", "start\nsync\ndump " + file.string() + "\n");
    HeadlessRun run(project);
    EXPECT_EQ(run.code, 0) << run.said();
    const std::string dump = fs::exists(file) ? read_file(file) : run.said();
    const size_t at = dump.rfind("\"status\"");
    return at == std::string::npos ? "" : dump.substr(at);
}

// qel-sheet-publish (from beside the test) of MAC01's folder machine/Sheets on the broker.
inline Process publish_sheets(const Broker& broker, const fs::path& machine) {
    return Process({(fs::read_symlink("/proc/self/exe").parent_path() / "qel-sheet-publish").string(), "--broker",
                    broker.url(), "--prefix", kPrefix, "--machine", "MAC01", "--sheets", (machine / "Sheets").string()},
                   machine);
}

}  // namespace qel::testing
