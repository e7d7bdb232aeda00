#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "collection/csv.h"
#include "collection/sheet_store.h"
#include "demo/simulator.h"
#include "fixture.h"
#include "services/archive.h"
#include "services/language.h"
#include "services/project.h"

namespace qel {
namespace {

using scenario_test::demo_project;
using scenario_test::Project;
using testing::read_file;
namespace fs = std::filesystem;

constexpr int Bc = 2, Dc = 4, Fc = 6, Gc = 7, Hc = 8, Ic = 9, Jc = 10, Mc = 13, Qc = 17;
constexpr int kListed = 10;    // rows a window part shows of each list
constexpr int kNoFault = 248;  // the alarm the lists leave out

double at(int year, int month, int day, int hour, int minute, int second) {
    return serial_from_civil(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

double num(const Sheet& s, int column, int row) { return to_double(s.cell(column, row)); }
long secs(const Sheet& s, int column, int row) { return std::lround(num(s, column, row) * 86400); }
long secs(const Value& v) { return std::lround(to_double(v) * 86400); }

struct ListRow {
    int number = 0;
    long seconds = 0;  // alarms only
    double count = 0;
};

// One sheet as the efficiency picture takes it in: the six parts of its item, read as the
// data link cuts them, times in whole seconds, J and K in tenths of a percent.
struct Taken {
    std::vector<Array2D> parts;
    double Z = 0, Y = 0, X = 0, W = 0, J = 0, K = 0, L = 0;
    long B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0, shift_time = 0;
    std::vector<ListRow> alarms, rejects;  // in delivered order
};

Taken take(const Sheet& s, const Simulator& sim) {
    const ParsedItem item = parse_item("T!Q2-Q25,H38-K38,B41-D" + std::to_string(40 + sim.alarm_rows()) + ",M41-N" +
                                       std::to_string(40 + sim.reject_rows()) + ",B13,B6");
    Taken t;
    for (const CellRange& range : item.ranges) t.parts.push_back(sheet_part(s, range));
    const Array2D& q = t.parts[0];
    auto q_num = [&](int row) { return to_double(q.at(0, row - 2)); };
    auto q_secs = [&](int row) { return secs(q.at(0, row - 2)); };
    t.Z = q_num(2), t.Y = q_num(4), t.X = q_num(5), t.W = q_num(6);
    t.K = q_num(7) * 1000, t.J = q_num(8) * 1000, t.L = q_num(25);
    t.H = q_secs(13), t.I = q_secs(14), t.C = q_secs(15), t.B = q_secs(17), t.G = q_secs(20), t.E = q_secs(22);
    t.D = q_secs(16) + q_secs(23);
    t.F = q_secs(18) + q_secs(19) + q_secs(21) + q_secs(24);
    t.shift_time = secs(t.parts[4].at(0, 0));
    for (int r = 0; r < t.parts[2].rows(); ++r)
        t.alarms.push_back({to_int16(t.parts[2].at(0, r)), secs(t.parts[2].at(1, r)), to_double(t.parts[2].at(2, r))});
    for (int r = 0; r < t.parts[3].rows(); ++r)
        t.rejects.push_back({to_int16(t.parts[3].at(0, r)), 0, to_double(t.parts[3].at(1, r))});
    return t;
}

// The alarms a window part lists: the first ten rows that are not alarm 248.
std::vector<ListRow> listed_alarms(const Taken& t) {
    std::vector<ListRow> rows;
    for (const ListRow& a : t.alarms)
        if (a.number != kNoFault && static_cast<int>(rows.size()) < kListed) rows.push_back(a);
    return rows;
}

std::vector<int> numbers(const std::vector<ListRow>& rows, size_t first) {
    std::vector<int> n;
    for (size_t i = 0; i < std::min(first, rows.size()); ++i) n.push_back(rows[i].number);
    return n;
}

TEST(Simulator, ReadsTheMachineFromTheProject) {
    Project project;
    Simulator sim(load_project(project.dir()), at(2024, 6, 14, 10, 0, 0));
    EXPECT_EQ(sim.topic(), "MAC01");
    EXPECT_EQ(sim.machine_name(), "Wrapper A");
    EXPECT_EQ(sim.alarm_rows(), 288);  // 300 down to a multiple of 16
    EXPECT_EQ(sim.reject_rows(), 48);  // at least 48
    project.write("drive_c/WexolQEL/WQel.ini", "[M01]\r\nTypeAppendix=_\r\n");
    EXPECT_THROW(Simulator(load_project(project.dir()), 0), std::runtime_error);
}

TEST(Simulator, RunningShiftFollowsTheClock) {
    Project project;
    const struct {
        int hour;
        int shift;
    } rows[] = {{5, 3}, {6, 1}, {13, 1}, {14, 2}, {21, 2}, {22, 3}, {0, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hour);
        EXPECT_EQ(Simulator(load_project(project.dir()), at(2024, 6, 14, r.hour, 30, 0)).running_shift(), r.shift);
    }
}

// Every shift sheet at a row's time holds the six parts of the efficiency item in their
// shapes, and its figures agree with each other as the info texts' formulas say.
TEST(Simulator, FiguresAgreeWithEachOther) {
    Project project;
    const Simulator sim(load_project(project.dir()), 0);
    struct Row {
        const char* name;
        double time;
    };
    const Row rows[] = {
        {"shift 1 begins", at(2024, 6, 14, 6, 0, 0)},        {"one second into shift 1", at(2024, 6, 14, 6, 0, 1)},
        {"in shift 1", at(2024, 6, 14, 10, 17, 33)},         {"end of shift 1", at(2024, 6, 14, 13, 59, 59)},
        {"shift 3 over midnight", at(2024, 6, 15, 3, 0, 0)}, {"a leap day", at(2024, 2, 29, 21, 0, 0)},
    };
    for (const Row& row : rows) {
        for (int shift = 1; shift <= 3; ++shift) {
            SCOPED_TRACE(std::string(row.name) + ", shift " + std::to_string(shift));
            const double day = Simulator::latest_run_day(shift, row.time);
            const Sheet s = sim.shift_sheet(day, shift, row.time);
            const Taken t = take(s, sim);

            // Shapes and first cells, as the intake tests them.
            const int shapes[][2] = {{1, 24}, {4, 1}, {3, sim.alarm_rows()}, {2, sim.reject_rows()}, {1, 1}, {1, 1}};
            for (size_t p = 0; p < t.parts.size(); ++p) {
                EXPECT_EQ(t.parts[p].columns(), shapes[p][0]) << "part " << p;
                EXPECT_EQ(t.parts[p].rows(), shapes[p][1]) << "part " << p;
                EXPECT_FALSE(t.parts[p].at(0, 0).is_empty()) << "part " << p;
            }
            for (int r = 0; r < 24; ++r) EXPECT_TRUE(t.parts[0].at(0, r).is_numeric()) << "Q" << r + 2;

            // The times add up to the time since the shift began.
            const double begin = day + (shift == 1 ? 6 : shift == 2 ? 14 : 22) / 24.0;
            const long since = std::lround(std::floor((row.time - begin) * 86400 + 1e-6));
            EXPECT_EQ(t.shift_time, std::min<long>(since, Simulator::kShiftSeconds));
            EXPECT_EQ(t.shift_time, t.B + t.C + t.D + t.E + t.F + t.G);
            EXPECT_LE(t.H, t.C);  // changeovers are planned stops
            EXPECT_LE(t.I, t.D);  // maintenance is part of breaks and cleaning

            // The info formulas, within rounding.
            EXPECT_NEAR(t.Z, t.L * (t.B + t.E + t.F + t.G), 1e-9);
            EXPECT_GE(t.Z - t.Y - t.X, 0);  // V
            EXPECT_GE(t.W, 0);
            EXPECT_NEAR(t.J, t.B + t.E > 0 ? 1000 * (t.Y + t.W) / (t.L * (t.B + t.E)) : 0.0, 1e-9);
            EXPECT_NEAR(t.K, t.Z > 0 ? 1000 * t.Y / (t.L * (t.B + t.E + t.F + t.G)) : 0.0, 1e-9);
            EXPECT_LE(t.K, t.J);  // the line never runs better than its machine
            EXPECT_LE(t.J, 1000);

            // The alarm list: every alarm number once, the longest stops first; the stops
            // add up to the fault time, a row with a time has a count and the other way round.
            std::set<int> seen;
            long faults = 0;
            for (size_t r = 0; r < t.alarms.size(); ++r) {
                const ListRow& a = t.alarms[r];
                EXPECT_FALSE(t.parts[2].at(0, static_cast<int>(r)).is_empty()) << "alarm row " << r;
                EXPECT_TRUE(seen.insert(a.number).second) << "alarm " << a.number;
                if (r > 0) { ASSERT_GE(t.alarms[r - 1].seconds, a.seconds) << "alarm row " << r; }
                EXPECT_EQ(a.seconds > 0, a.count > 0) << "alarm " << a.number;
                faults += a.seconds;
            }
            EXPECT_EQ(faults, t.E);
            EXPECT_TRUE(s.cell(Bc, 41 + sim.alarm_rows()).is_empty());
            // The reject list: every reject number once, the most frequent first; it adds up to X.
            seen.clear();
            double rejects = 0;
            for (size_t r = 0; r < t.rejects.size(); ++r) {
                EXPECT_FALSE(t.parts[3].at(0, static_cast<int>(r)).is_empty()) << "reject row " << r;
                EXPECT_TRUE(seen.insert(t.rejects[r].number).second) << "reject " << t.rejects[r].number;
                if (r > 0) { ASSERT_GE(t.rejects[r - 1].count, t.rejects[r].count) << "reject row " << r; }
                rejects += t.rejects[r].count;
            }
            EXPECT_EQ(rejects, t.X);
            EXPECT_TRUE(s.cell(Mc, 41 + sim.reject_rows()).is_empty());

            // The standard picture's cells tell the same story.
            EXPECT_EQ(num(s, Bc, 10), t.Y + t.X);
            EXPECT_EQ(num(s, Fc, 38), t.Y);
            EXPECT_EQ(num(s, Gc, 38), t.X);
            EXPECT_EQ(secs(s, Bc, 13), t.shift_time);
            EXPECT_EQ(secs(s, Bc, 14), t.C);
            EXPECT_EQ(secs(s, Bc, 15), t.B);
            EXPECT_EQ(secs(s, Bc, 16), t.E);
            EXPECT_EQ(secs(s, Bc, 17), t.F + t.G);
            EXPECT_EQ(secs(s, Bc, 18), t.H);
            EXPECT_EQ(num(s, Bc, 6), shift);
            EXPECT_EQ(s.cell(Bc, 7), Value::date(day));
            // The machine's own seal and label counters (window part 1) match its reject list.
            std::map<int, double> by_number;
            for (const ListRow& r : t.rejects) by_number[r.number] = r.count;
            EXPECT_EQ(num(s, Ic, 38), by_number[2]);  // "Seal open"
            EXPECT_EQ(num(s, Jc, 38), by_number[3]);  // "Label missing"
            EXPECT_GE(num(s, Hc, 38), 0);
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
    EXPECT_NE(format_sheet(before), format_sheet(sim.shift_sheet(serial_from_civil(2024, 6, 13), 1, t - 1)));
}

// A plant's machines, played side by side, each by its number: their own topic and name,
// shifts of their own; the current machine plays as it always did.
TEST(Simulator, EachMachineOfAPlantRunsShiftsOfItsOwn) {
    Project project;
    project.write("drive_c/WexolQEL/WQel.ini", "[M01]\r\nTopic=MAC01\r\n[M02]\r\nTopic=MAC02\r\n");
    project.write("Runtime.ini",
                  read_file(project.dir() / "Runtime.ini") + "parameter<.maschinenbez_2>=\"Wrapper B\"\n");
    const ProjectConfig config = load_project(project.dir());
    const Simulator current(config, 0), first(config, 0, 1), second(config, 0, 2);
    EXPECT_EQ(second.topic(), "MAC02");
    EXPECT_EQ(second.machine_name(), "Wrapper B");
    const double day = serial_from_civil(2024, 6, 14), t = at(2024, 6, 14, 9, 30, 0);
    EXPECT_EQ(format_sheet(first.shift_sheet(day, 1, t)), format_sheet(current.shift_sheet(day, 1, t)));
    EXPECT_NE(format_sheet(second.shift_sheet(day, 1, t)), format_sheet(first.shift_sheet(day, 1, t)));
}

// Over a shift, each alarm's time and count and each reject count only grow, while the
// order of the lists the window parts show changes.
TEST(Simulator, AlarmsAndRejectsChangeOverTheShift) {
    Project project;
    const Simulator sim(load_project(project.dir()), 0);
    for (int date = 10; date <= 14; ++date) {
        SCOPED_TRACE("shift 1 of June " + std::to_string(date));
        const double day = serial_from_civil(2024, 6, date);
        std::map<int, ListRow> last_alarm, last_reject;
        std::set<std::vector<int>> alarm_orders, reject_orders;
        for (int minute = 30; minute <= 8 * 60; minute += 30) {
            const Taken t = take(sim.shift_sheet(day, 1, day + 0.25 + minute / 1440.0), sim);
            for (const ListRow& a : t.alarms) {
                EXPECT_GE(a.seconds, last_alarm[a.number].seconds) << "alarm " << a.number << " at " << minute;
                EXPECT_GE(a.count, last_alarm[a.number].count) << "alarm " << a.number << " at " << minute;
                last_alarm[a.number] = a;
            }
            for (const ListRow& r : t.rejects) {
                EXPECT_GE(r.count, last_reject[r.number].count) << "reject " << r.number << " at " << minute;
                last_reject[r.number] = r;
            }
            alarm_orders.insert(numbers(listed_alarms(t), 3));
            reject_orders.insert(numbers(t.rejects, 3));
        }
        EXPECT_GT(alarm_orders.size(), 1u) << "the top alarms change";
        EXPECT_GT(reject_orders.size(), 1u) << "the top rejects change";
        int alarms_seen = 0;
        for (const auto& [number, a] : last_alarm) alarms_seen += number != kNoFault && a.count > 0;
        EXPECT_GE(alarms_seen, 4) << "a shift has more than a few kinds of fault";
    }
}

// The demo machine's lists name only alarms and rejects its language texts hold.
TEST(Simulator, EveryListedAlarmAndRejectHasTextsInAllThreeLanguages) {
    const fs::path demo = demo_project();
    const ProjectConfig config = load_project(demo);
    const Simulator sim(config, 0);
    std::set<std::string> keys;
    for (int date = 10; date <= 16; ++date)
        for (int shift = 1; shift <= 3; ++shift)
            for (int hour : {1, 4, 8}) {
                const double day = serial_from_civil(2024, 6, date);
                const Taken t = take(sim.shift_sheet(day, shift, day + 0.25 + (shift - 1) / 3.0 + hour / 24.0), sim);
                std::vector<ListRow> alarms = listed_alarms(t);
                for (const ListRow& a : t.alarms)
                    if (a.count > 0) alarms.push_back(a);
                for (const ListRow& a : alarms) keys.insert("Alarms.Wrapper A." + std::to_string(a.number));
                for (size_t r = 0; r < t.rejects.size(); ++r)
                    if (r < kListed || t.rejects[r].count > 0)
                        keys.insert("Rejects.Wrapper A." + std::to_string(t.rejects[r].number));
            }
    for (int row = 13; row <= 16; ++row) keys.insert("QEL_MainPicture.Wrapper A." + std::to_string(row));
    ASSERT_GT(keys.size(), 2u * kListed + 4);
    for (int language = 1; language <= 3; ++language) {
        LanguageStore texts(demo / "Texts", language);
        for (const std::string& key : keys) {
            const std::string text = texts.Text(key);
            EXPECT_FALSE(text.empty() || text == key) << key << " in language " << language;
        }
    }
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
