#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "runtime/archive.h"
#include "runtime/csv.h"
#include "runtime/project.h"
#include "runtime/simulator.h"

namespace qel {
namespace {

using scenario_test::Project;

constexpr int Bc = 2, Fc = 6, Gc = 7, Mc = 13, Nc = 14, Qc = 17, Dc = 4, Cc = 3;

double at(int year, int month, int day, int hour, int minute, int second) {
    return serial_from_civil(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

double num(const Sheet& s, int column, int row) { return to_double(s.cell(column, row)); }
long secs(const Sheet& s, int column, int row) { return std::lround(num(s, column, row) * 86400); }

TEST(Simulator, ReadsTheMachineFromTheProject) {
    Project project;
    Simulator sim(load_project(project.dir()), at(2024, 6, 14, 10, 0, 0));
    EXPECT_EQ(sim.topic(), "MAC01");
    EXPECT_EQ(sim.machine_name(), "Wrapper A");
    EXPECT_EQ(sim.alarm_rows(), 288);   // 300 down to a multiple of 16
    EXPECT_EQ(sim.reject_rows(), 48);   // at least 48
    project.write("drive_c/WexolQEL/WQel.ini", "[M01]\r\nTypeAppendix=_\r\n");
    EXPECT_THROW(Simulator(load_project(project.dir()), 0), std::runtime_error);
}

TEST(Simulator, RunningShiftFollowsTheClock) {
    Project project;
    const struct { int hour; int shift; } rows[] = {{5, 3}, {6, 1}, {13, 1}, {14, 2}, {21, 2}, {22, 3}, {0, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hour);
        EXPECT_EQ(Simulator(load_project(project.dir()), at(2024, 6, 14, r.hour, 30, 0)).running_shift(), r.shift);
    }
}

// Every shift sheet at a row's time agrees with the info texts' formulas.
TEST(Simulator, FiguresAgreeWithEachOther) {
    Project project;
    const Simulator sim(load_project(project.dir()), 0);
    struct Row {
        const char* name;
        double time;
    };
    const Row rows[] = {
        {"shift 1 begins", at(2024, 6, 14, 6, 0, 0)},       {"one second into shift 1", at(2024, 6, 14, 6, 0, 1)},
        {"in shift 1", at(2024, 6, 14, 10, 17, 33)},         {"end of shift 1", at(2024, 6, 14, 13, 59, 59)},
        {"shift 3 over midnight", at(2024, 6, 15, 3, 0, 0)}, {"a leap day", at(2024, 2, 29, 21, 0, 0)},
    };
    for (const Row& row : rows) {
        for (int shift = 1; shift <= 3; ++shift) {
            SCOPED_TRACE(std::string(row.name) + ", shift " + std::to_string(shift));
            const double day = Simulator::latest_run_day(shift, row.time);
            const Sheet s = sim.shift_sheet(day, shift, row.time);
            const double L = num(s, Qc, 25), Z = num(s, Qc, 2), Y = num(s, Qc, 4), X = num(s, Qc, 5), W = num(s, Qc, 6);
            const long B = secs(s, Qc, 17), C = secs(s, Qc, 15), D = secs(s, Qc, 16) + secs(s, Qc, 23),
                       E = secs(s, Qc, 22), F = secs(s, Qc, 18) + secs(s, Qc, 19) + secs(s, Qc, 21) + secs(s, Qc, 24),
                       G = secs(s, Qc, 20);
            EXPECT_EQ(secs(s, Bc, 13), B + C + D + E + F + G);  // the shift time
            EXPECT_LE(secs(s, Bc, 13), Simulator::kShiftSeconds);
            EXPECT_DOUBLE_EQ(Z, L * (B + E + F + G));
            EXPECT_GE(Z - Y - X, 0);  // V
            EXPECT_DOUBLE_EQ(num(s, Qc, 8), B + E > 0 ? (Y + W) / (L * (B + E)) : 0.0);  // J
            EXPECT_DOUBLE_EQ(num(s, Qc, 7), Z > 0 ? Y / Z : 0.0);                        // K
            EXPECT_LE(secs(s, Qc, 13), C);  // changeovers are planned stops
            EXPECT_LE(secs(s, Qc, 14), D);  // maintenance is part of breaks and cleaning
            double faults = 0;
            for (int r = 41; r < 41 + sim.alarm_rows(); ++r) faults += secs(s, Cc, r);
            EXPECT_EQ(faults, E);
            // The standard picture's cells tell the same story.
            EXPECT_EQ(num(s, Bc, 10), Y + X);
            EXPECT_EQ(num(s, Fc, 38), Y);
            EXPECT_EQ(num(s, Gc, 38), X);
            EXPECT_EQ(secs(s, Bc, 15), B);
            EXPECT_EQ(num(s, Bc, 6), shift);
            EXPECT_EQ(s.cell(Bc, 7), Value::date(day));
            // Lists: every alarm and reject number once; the rejects add up to X.
            double rejects = 0;
            for (int r = 41; r < 41 + sim.reject_rows(); ++r) rejects += num(s, Nc, r);
            EXPECT_EQ(rejects, X);
            EXPECT_FALSE(s.cell(Mc, 40 + sim.reject_rows()).is_empty());
            EXPECT_FALSE(s.cell(Bc, 40 + sim.alarm_rows()).is_empty());
            EXPECT_TRUE(s.cell(Bc, 41 + sim.alarm_rows()).is_empty());
            for (int r = 42; r < 41 + sim.alarm_rows(); ++r) ASSERT_GE(num(s, Cc, r - 1), num(s, Cc, r));
        }
    }
}

TEST(Simulator, TheRunningShiftGrowsAndTheSameTimeGivesTheSameSheets) {
    Project project;
    const Simulator sim(load_project(project.dir()), 0);
    const double t = at(2024, 6, 14, 9, 30, 0);
    const Sheet before = sim.shift_sheet(serial_from_civil(2024, 6, 14), 1, t);
    const Sheet after = sim.shift_sheet(serial_from_civil(2024, 6, 14), 1, t + 600 / 86400.0);
    EXPECT_EQ(secs(after, Bc, 13) - secs(before, Bc, 13), 600);
    for (int row : {2, 3, 4, 5, 6}) EXPECT_GE(num(after, Qc, row), num(before, Qc, row)) << "Q" << row;
    EXPECT_GT(num(after, Qc, 2), num(before, Qc, 2));
    double alarms_before = 0, alarms_after = 0;
    for (int r = 41; r < 41 + sim.alarm_rows(); ++r) {
        alarms_before += num(before, Dc, r);
        alarms_after += num(after, Dc, r);
    }
    EXPECT_GE(alarms_after, alarms_before);
    EXPECT_EQ(format_sheet(before), format_sheet(sim.shift_sheet(serial_from_civil(2024, 6, 14), 1, t)));
    // Another day runs differently.
    EXPECT_NE(format_sheet(before),
              format_sheet(sim.shift_sheet(serial_from_civil(2024, 6, 13), 1, t - 1)));
}

TEST(Simulator, WritesTheShiftSheetsAndTheArchive) {
    Project project;
    const ProjectConfig config = load_project(project.dir());
    Simulator sim(config, at(2024, 6, 14, 10, 0, 0));
    sim.write_archive();
    sim.step(0);
    for (const char* name : {"MAC01_1d.csv", "MAC01_2d.csv", "MAC01_3d.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(config.sheets / name));
    }
    // Shift 1 of the 14th runs; 2 and 3 are the runs of the 13th; the archive holds the five before.
    EXPECT_EQ(read_sheet(config.sheets / "MAC01_2d.csv").cell(Bc, 7), Value::date(serial_from_civil(2024, 6, 13)));
    EXPECT_EQ(secs(read_sheet(config.sheets / "MAC01_1d.csv"), Bc, 13), 4 * 3600);
    const char* archived[] = {"MAC01_F(dWrapper A_240613_01)", "MAC01_F(dWrapper A_240612_03)",
                              "MAC01_F(dWrapper A_240612_02)", "MAC01_F(dWrapper A_240612_01)",
                              "MAC01_F(dWrapper A_240611_03)"};
    for (const char* topic : archived) {
        SCOPED_TRACE(topic);
        const auto file = config.archive / (std::string(topic) + ".csv");
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(secs(read_sheet(file), Bc, 13), Simulator::kShiftSeconds);
        ArchivedShift shift;
        ASSERT_TRUE(parse_archived_name(file.filename().string(), "Wrapper A", shift));
        EXPECT_EQ(shift.result, Simulator::archive_result(shift.date, shift.shift));
    }
    EXPECT_EQ(Simulator::archive_result(serial_from_civil(2024, 6, 12), 2), "12062402");

    sim.step(60);
    EXPECT_EQ(secs(read_sheet(config.sheets / "MAC01_1d.csv"), Bc, 13), 4 * 3600 + 60);
}

}  // namespace
}  // namespace qel
