#include "demo/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <random>
#include <stdexcept>

#include "collection/sheet_store.h"
#include "services/host_paths.h"
#include "services/private_profile.h"
#include "shared/settings.h"

namespace qel {

double local_now_serial() { return local_serial(std::time(nullptr)); }

double local_serial(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return serial_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

namespace {

constexpr int kShiftHour[] = {6, 14, 22};  // start of shift 1, 2, 3

// What the machine does during one stretch of a shift; the figure it counts in.
enum class State {
    Run,       // B
    Fault,     // E, with its alarm number
    WaitUp,    // F: waiting for the line upstream
    WaitDown,  // G: waiting for the line downstream
    Planned,   // C: planned stops; sub 1 is a changeover (H)
    Break      // D: breaks (Q16) and cleaning and maintenance (Q23, I)
};

struct Segment {
    State state;
    int length;     // seconds
    int alarm = 0;  // Fault: the alarm number
    int sub = 0;    // WaitUp: 0 Q18, 1 Q19, 2 Q21, 3 Q24; Planned: 1 changeover; Break: 0 Q16, 1 Q23;
                    // Run: the index of the reject cause that gives trouble
};

struct Weighted {
    int number;
    int weight;
};
// Alarm 248 stops the machine without a fault of its own; the picture leaves it out of its
// list. The weights (per hundred faults) add up to 100.
constexpr Weighted kAlarms[] = {{1, 3}, {2, 14}, {3, 17}, {4, 10}, {5, 7},  {6, 12},  {7, 5},
                                {8, 8}, {9, 5},  {10, 4}, {11, 3}, {12, 2}, {248, 10}};
// Reject causes: packs per ten thousand made. During each run one cause gives trouble
// and rejects more, so the order of the list changes over the shift.
constexpr Weighted kRejects[] = {{1, 60}, {2, 50}, {3, 40}, {4, 30}, {5, 25}, {6, 20}, {7, 15}, {8, 10}};
constexpr int kTroubleRate = 80;
constexpr double kMadeShare = 0.96;  // the machine makes a pack in 96 % of its cycles while it runs
constexpr int kRejectCauses = static_cast<int>(std::size(kRejects));
constexpr int kSealOpen = 2, kLabelMissing = 3;  // the reject causes the machine also counts itself

// The stretches of one run of a shift; the seed makes every run different but fixed, and
// each machine of a plant run its own (machine 1 keeps the runs it always had).
std::vector<Segment> timeline(double day, int shift, int machine) {
    std::mt19937 rng(static_cast<uint32_t>(static_cast<int64_t>(day) * 8 + shift) ^
                     (static_cast<uint32_t>(machine - 1) * 0x9E3779B9u));
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    std::vector<Segment> segments;
    segments.push_back({State::Planned, pick(120, 420), 0, 1});  // the changeover at the shift change
    int total = segments.back().length;
    int breaks = 0;
    while (total < Simulator::kShiftSeconds) {
        segments.push_back({State::Run, pick(240, 1500), 0, pick(0, kRejectCauses - 1)});
        total += segments.back().length;
        int kind = pick(0, 99);
        if (kind >= 85 && breaks >= 2) kind = 0;
        Segment stop{State::Fault, 0};
        if (kind < 45) {
            int w = pick(0, 99);
            const Weighted* a = kAlarms;
            while (w >= a->weight) w -= (a++)->weight;
            stop = {State::Fault, pick(20, 420), a->number};
        } else if (kind < 60) {
            stop = {State::WaitUp, pick(60, 480), 0, pick(0, 3)};
        } else if (kind < 70) {
            stop = {State::WaitDown, pick(30, 240)};
        } else if (kind < 85) {
            stop = {State::Planned, pick(120, 600), 0, pick(0, 3) == 0 ? 1 : 0};
        } else {
            stop = {State::Break, pick(300, 900), 0, pick(0, 1)};
            ++breaks;
        }
        segments.push_back(stop);
        total += stop.length;
    }
    return segments;
}

struct AlarmTotal {
    int number = 0;
    int seconds = 0;
    int count = 0;
};

// The figures of a run after `elapsed` seconds.
struct Figures {
    int elapsed = 0;
    int B = 0, C = 0, D[2] = {0, 0}, E = 0, F[4] = {0, 0, 0, 0}, G = 0, H = 0, I = 0;
    std::map<int, AlarmTotal> alarms;
    double rejected[kRejectCauses] = {};  // packs rejected by each cause, not yet whole
    [[nodiscard]] int D_total() const { return D[0] + D[1]; }
    [[nodiscard]] int F_total() const { return F[0] + F[1] + F[2] + F[3]; }
};

Figures figures(double day, int shift, int machine, int elapsed) {
    Figures f;
    f.elapsed = elapsed;
    int begin = 0;
    for (const Segment& s : timeline(day, shift, machine)) {
        if (begin >= elapsed) break;
        int part = std::min(s.length, elapsed - begin);
        switch (s.state) {
            case State::Run: {
                f.B += part;
                const double packs = part * Simulator::kRate * kMadeShare;
                for (int c = 0; c < kRejectCauses; ++c)
                    f.rejected[c] += packs * (kRejects[c].weight + (c == s.sub ? kTroubleRate : 0)) / 10000.0;
                break;
            }
            case State::Fault: {
                f.E += part;
                AlarmTotal& a = f.alarms[s.alarm];
                a.number = s.alarm;
                a.seconds += part;
                a.count += 1;
                break;
            }
            case State::WaitUp: f.F[s.sub] += part; break;
            case State::WaitDown: f.G += part; break;
            case State::Planned:
                f.C += part;
                if (s.sub == 1) f.H += part;
                break;
            case State::Break:
                f.D[s.sub] += part;
                if (s.sub == 1) f.I += part;
                break;
        }
        begin += s.length;
    }
    return f;
}

Value seconds_cell(int seconds) { return Value::number(seconds / 86400.0); }

std::string two_digits(int v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
}

std::string read_profile(const char* section, const char* key, const std::string& file, const DriveMap& drives) {
    char buffer[512];
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, file.c_str(), drives);
    return buffer;
}

int profile_rows(const char* key, int minimum, const std::string& file, const DriveMap& drives) {
    int v = static_cast<int>(GetPrivateProfileIntA("Project", key, -1, file.c_str(), drives));
    if (v < minimum) v = minimum;
    v = std::min(v, 4096);  // the sheet holds no more
    return v / 16 * 16;
}

const Variant* variable(const ProjectConfig& config, const std::string& name) {
    for (const auto& [key, value] : config.variables)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace

Simulator::Simulator(const ProjectConfig& config, double start, int machine)
    : m_sheets(config.sheets), m_archive(config.archive), m_now(start) {
    if (const Variant* v = variable(config, "Ch-1.intern<.aktuelle_maschine>");
        machine == 0 && v && std::holds_alternative<Value>(*v))
        machine = to_int16(std::get<Value>(*v));
    m_machine = machine;
    if (const Variant* v = variable(config, "parameter<.maschinenbez_" + std::to_string(machine) + ">");
        v && std::holds_alternative<Value>(*v))
        m_machine_name = to_text(std::get<Value>(*v));

    const DriveMap drives = project_drives(config);
    std::string wqel;
    try {
        wqel = drives.to_host(kSettingsFile).string();
    } catch (const RuntimeError&) {
        throw std::runtime_error(std::string("the simulator needs drive C in Runtime.ini [Drives] (for ") +
                                 kSettingsFile + ")");
    }
    const std::string section = "M0" + std::to_string(machine);
    m_topic = read_profile(section.c_str(), "Topic", wqel, drives);
    if (m_topic.empty()) throw std::runtime_error("the simulator finds no Topic in [" + section + "] of " + wqel);
    if (!topic_allowed(m_topic + "_1d"))
        throw std::runtime_error("the Topic \"" + m_topic + "\" cannot name a sheet file");

    // The demo's chart page draws what the simulator writes beside it.
    std::error_code ec;
    if (std::filesystem::is_directory(config.dir / "QEL_ProductionChart", ec)) {
        m_chart_folder = config.dir / "QEL_ProductionChart";
        m_serial = read_profile(section.c_str(), "SerialNo", wqel, drives);
    }

    std::string program = DriveMap::resolve_in(config.dir, "Parameter\\Program.ini").string();
    m_alarm_rows = profile_rows("NumberOfAlarms", 256, program, drives);
    m_reject_rows = profile_rows("NumberOfRejects", 48, program, drives);
}

Simulator Simulator::started(const ProjectConfig& config, double start, int machine) {
    Simulator simulator(config, start, machine);
    simulator.write_archive();
    simulator.step(0);
    return simulator;
}

double Simulator::latest_run_day(int shift, double at) {
    double day = std::floor(at);
    if (day + kShiftHour[shift - 1] / 24.0 > at + 1e-9) day -= 1;
    return day;
}

int Simulator::running_shift() const {
    int running = 1;
    double latest = -1e300;
    for (int shift = 1; shift <= 3; ++shift) {
        double begin = latest_run_day(shift, m_now) + kShiftHour[shift - 1] / 24.0;
        if (begin > latest) {
            latest = begin;
            running = shift;
        }
    }
    return running;
}

Sheet Simulator::shift_sheet(double day, int shift, double at) const {
    const double start = day + kShiftHour[shift - 1] / 24.0;
    double since = std::floor((at - start) * 86400.0 + 1e-6);
    const int elapsed = static_cast<int>(std::clamp(since, 0.0, static_cast<double>(kShiftSeconds)));
    const Figures f = figures(day, shift, m_machine, elapsed);

    // Counts: about 3 % of the packs made are rejects, 0.4 % are reworked and count as made (W).
    const double L = kRate;
    const double cycles = std::floor(f.B * L);
    const double made = std::floor(f.B * L * kMadeShare);
    // The reject list: every reject number, the most frequent first; the counts add up to X.
    std::vector<std::pair<int, double>> rejects;
    double X = 0;
    for (int n = 1; n <= m_reject_rows; ++n) {
        double count = 0;
        for (int c = 0; c < kRejectCauses; ++c)
            if (kRejects[c].number == n) count = std::floor(f.rejected[c]);
        X += count;
        rejects.emplace_back(n, count);
    }
    const double seal_rejects = rejects[kSealOpen - 1].second;  // at least 48 reject rows
    const double label_rejects = rejects[kLabelMissing - 1].second;
    const double W = std::floor(made / 250);
    const double Y = made - X;
    const double Z = L * (f.B + f.E + f.F_total() + f.G);
    const double J = f.B + f.E > 0 ? (Y + W) / (L * (f.B + f.E)) : 0.0;
    const double K = Z > 0 ? Y / Z : 0.0;

    Sheet s;
    constexpr int A = 1, B = 2, C = 3, D = 4, F = 6, G = 7, H = 8, I = 9, Jc = 10, Kc = 11, M = 13, N = 14, Q = 17;
    s.set(A, 1, "Shift report");
    s.set(B, 1, m_machine_name);
    s.set(A, 6, "Shift");
    s.set(B, 6, shift);
    s.set(A, 7, "Date");
    s.set(B, 7, Value::date(day));
    s.set(A, 8, "Start, end");
    s.set(B, 8, Value::date(kShiftHour[shift - 1] / 24.0));
    s.set(C, 8, Value::date(kShiftHour[shift % 3] / 24.0));
    s.set(A, 10, "Packs");
    s.set(B, 10, made);
    // The standard picture's times: shift, planned stops, run, downtime, waiting, changeover.
    s.set(A, 13, "Shift time");
    s.set(B, 13, seconds_cell(f.elapsed));
    s.set(B, 14, seconds_cell(f.C));
    s.set(B, 15, seconds_cell(f.B));
    s.set(B, 16, seconds_cell(f.E));
    s.set(B, 17, seconds_cell(f.F_total() + f.G));
    s.set(B, 18, seconds_cell(f.H));

    // Production rows: good packs, rejects, then the machine's own counters.
    s.set(F, 38, Y);
    s.set(G, 38, X);
    s.set(H, 38, std::floor(made / 2000));  // film splices
    s.set(I, 38, seal_rejects);
    s.set(Jc, 38, label_rejects);
    s.set(Kc, 38, cycles - made);  // empty cycles

    s.set(Q, 2, Z);
    s.set(Q, 3, made);
    s.set(Q, 4, Y);
    s.set(Q, 5, X);
    s.set(Q, 6, W);
    s.set(Q, 7, K);
    s.set(Q, 8, J);
    for (int row = 9; row <= 12; ++row) s.set(Q, row, 0);
    s.set(Q, 13, seconds_cell(f.H));
    s.set(Q, 14, seconds_cell(f.I));
    s.set(Q, 15, seconds_cell(f.C));
    s.set(Q, 16, seconds_cell(f.D[0]));
    s.set(Q, 17, seconds_cell(f.B));
    s.set(Q, 18, seconds_cell(f.F[0]));
    s.set(Q, 19, seconds_cell(f.F[1]));
    s.set(Q, 20, seconds_cell(f.G));
    s.set(Q, 21, seconds_cell(f.F[2]));
    s.set(Q, 22, seconds_cell(f.E));
    s.set(Q, 23, seconds_cell(f.D[1]));
    s.set(Q, 24, seconds_cell(f.F[3]));
    s.set(Q, 25, L);

    // The alarm list: every alarm number, the longest stops first.
    std::vector<AlarmTotal> alarms;
    for (int n = 1; n <= m_alarm_rows; ++n) {
        auto it = f.alarms.find(n);
        alarms.push_back(it != f.alarms.end() ? it->second : AlarmTotal{n, 0, 0});
    }
    std::stable_sort(alarms.begin(), alarms.end(), [](const AlarmTotal& a, const AlarmTotal& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.count > b.count;
    });
    s.set(A, 40, "Alarms");
    for (size_t r = 0; r < alarms.size(); ++r) {
        int row = 41 + static_cast<int>(r);
        s.set(B, row, alarms[r].number);
        s.set(C, row, seconds_cell(alarms[r].seconds));
        s.set(D, row, alarms[r].count);
    }

    std::stable_sort(rejects.begin(), rejects.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    s.set(M - 1, 40, "Rejects");
    for (size_t r = 0; r < rejects.size(); ++r) {
        int row = 41 + static_cast<int>(r);
        s.set(M, row, rejects[r].first);
        s.set(N, row, rejects[r].second);
    }
    return s;
}

void Simulator::write(const std::filesystem::path& file, const Sheet& sheet) {
    std::string text = format_sheet(sheet);
    auto it = m_written.find(file);
    if (it != m_written.end() && it->second == text) return;
    write_sheet(file, sheet);
    m_written[file] = std::move(text);
}

void Simulator::step(double seconds) {
    m_now += seconds / 86400.0;
    for (int shift = 1; shift <= 3; ++shift) {
        double day = latest_run_day(shift, m_now);
        write(m_sheets / (m_topic + "_" + std::to_string(shift) + "d.csv"), shift_sheet(day, shift, m_now));
        write_chart(day, shift, m_now);
    }
}

ChartShift Simulator::chart_shift(double day, int shift, double at) const {
    const CivilDate d = civil_from_serial(day);
    ChartShift c;
    c.serial = m_serial;
    c.shift_date = two_digits(d.day) + "." + two_digits(d.month) + "." + std::to_string(d.year);
    c.shift_number = std::to_string(shift);
    c.start = kShiftHour[shift - 1] * 3600;
    c.end = (c.start + kShiftSeconds) % 86400;
    const double begin = day + kShiftHour[shift - 1] / 24.0;
    const double until = std::min(at, begin + kShiftSeconds / 86400.0);
    constexpr int kStep = 300;
    auto point = [&](double t) {
        const int32_t second_of_day = static_cast<int32_t>(std::lround((t - std::floor(t + 1e-9)) * 86400.0)) % 86400;
        const Sheet sheet = shift_sheet(day, shift, t);
        c.points.push_back({second_of_day, to_double(sheet.cell(17, 4)), to_double(sheet.cell(17, 2))});  // Y, Z
    };
    int n = 0;
    for (; begin + n * kStep / 86400.0 <= until + 1e-9; ++n) point(begin + n * kStep / 86400.0);
    // The present to the minute, so the page follows the shift without a file a second.
    const double minute = std::floor(until * 1440.0 + 1e-9) / 1440.0;
    if (minute > begin + (n - 1) * kStep / 86400.0 + 1e-9) point(minute);
    return c;
}

void Simulator::write_chart(double day, int shift, double at) {
    const double begin = day + kShiftHour[shift - 1] / 24.0;
    if (m_chart_folder.empty() || at < begin) return;
    // A run's points change at most once a minute, and not at all once it has ended.
    const long minute = std::lround(std::floor(std::min(at, begin + kShiftSeconds / 86400.0) * 1440.0 + 1e-9));
    const std::string run = std::to_string(std::lround(day)) + "/" + std::to_string(shift);
    auto it = m_charts_written.find(run);
    if (it != m_charts_written.end() && it->second == minute) return;
    write_chart_data(m_chart_folder, chart_shift(day, shift, at));
    m_charts_written[run] = minute;
}

std::string Simulator::archive_topic(double day, int shift) const {
    CivilDate d = civil_from_serial(day);
    return m_topic + "_F(d" + m_machine_name + "_" + two_digits(d.year) + two_digits(d.month) + two_digits(d.day) +
           "_" + two_digits(shift) + ")";
}

std::string Simulator::archive_result(double day, int shift) {
    CivilDate d = civil_from_serial(day);
    return two_digits(d.day) + two_digits(d.month) + two_digits(d.year) + two_digits(shift);
}

void Simulator::write_archive() {
    if (m_archive.empty()) return;
    // The oldest of the three current runs; the archive holds the runs before it.
    double oldest = m_now;
    for (int shift = 1; shift <= 3; ++shift)
        oldest = std::min(oldest, latest_run_day(shift, m_now) + kShiftHour[shift - 1] / 24.0);
    for (int k = 1; k <= kArchivedShifts; ++k) {
        double start = oldest - k * (8.0 / 24.0);
        double day = std::floor(start + 1e-9);
        int hour = static_cast<int>(std::lround((start - day) * 24.0));
        int shift = hour == 6 ? 1 : hour == 14 ? 2 : 3;
        write(m_archive / (archive_topic(day, shift) + ".csv"), shift_sheet(day, shift, day + 2.0));
        write_chart(day, shift, day + 2.0);
    }
}

}  // namespace qel
