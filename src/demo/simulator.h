// The demo machine's data collection: writes the data sheets of the machine's three
// current shifts (topics "<Topic>_1d" to "<Topic>_3d") and a few archived shifts, as
// the real data collection would, so the panel shows live, sensible figures.
//
// Shifts run 06:00-14:00, 14:00-22:00 and 22:00-06:00. Each shift sheet holds the latest
// run of that shift that has begun; the running one grows second by second. Everything
// is a function of the clock (a fixed seed per day and shift), so the same time always
// gives the same sheets. The figures agree with each other as the efficiency picture's
// info texts say: Z = L * (B + E + F + G), V = Z - Y - X, J = (Y + W) / (L * (B + E)),
// K = Y / Z (J and K as fractions), and the shift time B13 = B + C + D + E + F + G.
// Faults and rejects come in stretches, each run with its troublesome reject cause, so
// the alarm and reject lists change their order as the shift goes on.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "collection/csv.h"
#include "demo/chart_data.h"
#include "services/project.h"

namespace qel {

// The local date and time now as a date value (days since 1899-12-30, time as the fraction).
[[nodiscard]] double local_now_serial();
// The same for a moment of the system clock.
[[nodiscard]] double local_serial(std::time_t t);

class Simulator {
public:
    static constexpr int kShiftSeconds = 8 * 3600;
    static constexpr double kRate = 2.0;  // L: parts per second at full speed
    static constexpr int kArchivedShifts = 5;

    // Reads the demo machine from the project: its number and name from [Variables]
    // ("Ch-1.intern<.aktuelle_maschine>", "parameter<.maschinenbez_N>"), its Topic from
    // C:\WexolQEL\WQel.ini [M0N] and the alarm and reject rows from Parameter\Program.ini.
    // machine: another machine N of the project than the current one (0: the current one);
    // each machine runs shifts of its own. It writes into config.sheets and config.archive.
    // Throws std::runtime_error naming what is missing. start: local time as a date value.
    Simulator(const ProjectConfig& config, double start, int machine = 0);
    // The same, once it wrote the archive and the first sheets, as a machine starts.
    [[nodiscard]] static Simulator started(const ProjectConfig& config, double start, int machine = 0);

    // Advances the clock by seconds and rewrites the shift sheets whose cells changed
    // (every sheet on the first call). Each sheet is replaced atomically.
    void step(double seconds);
    // Writes the archived shifts (the five shift runs before the three current ones) into
    // the project's archive folder, as "<Topic>_F(d<MachineName>_<YYMMDD>_<SS>).csv".
    // Nothing when the project has no archive folder.
    void write_archive();

    [[nodiscard]] double now() const { return m_now; }
    // The shift (1..3) whose run is in progress now: the one that began last.
    [[nodiscard]] int running_shift() const;
    [[nodiscard]] const std::string& topic() const { return m_topic; }
    [[nodiscard]] const std::string& machine_name() const { return m_machine_name; }
    [[nodiscard]] int alarm_rows() const { return m_alarm_rows; }
    [[nodiscard]] int reject_rows() const { return m_reject_rows; }

    // The sheet of the run of `shift` (1..3) that began on `day` (a whole date value), as
    // it stands at `at`.
    [[nodiscard]] Sheet shift_sheet(double day, int shift, double at) const;
    // The day of the latest run of shift that has begun by `at`.
    [[nodiscard]] static double latest_run_day(int shift, double at);
    // "MAC01_F(dWrapper A_240614_02)": the topic of an archived run.
    [[nodiscard]] std::string archive_topic(double day, int shift) const;
    // The shift selector's result text of an archived run: DDMMYY followed by SS ("14062402").
    [[nodiscard]] static std::string archive_result(double day, int shift);

    // The production over time of the run of `shift` begun on `day`, as it stands at `at`:
    // a point every five minutes from the shift's start and one at `at` (to the minute).
    [[nodiscard]] ChartShift chart_shift(double day, int shift, double at) const;

private:
    void write(const std::filesystem::path& file, const Sheet& sheet);
    // The chart page's data file of that run, when the project has a chart folder.
    void write_chart(double day, int shift, double at);

    std::filesystem::path m_sheets;
    std::filesystem::path m_archive;
    std::string m_topic;
    std::string m_machine_name;
    int m_machine = 1;
    int m_alarm_rows = 256;
    int m_reject_rows = 48;
    double m_now;
    std::filesystem::path m_chart_folder;                    // empty: the project shows no production chart
    std::string m_serial;                                    // the machine's SerialNo, as the chart address names it
    std::map<std::string, long> m_charts_written;            // the minute each chart data file was written for
    std::map<std::filesystem::path, std::string> m_written;  // last text of each sheet file
};

}  // namespace qel
