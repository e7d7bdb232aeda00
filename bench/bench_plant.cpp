// The plant link under a plant's load, with real processes: one mosquitto on loopback and
// 200 simulated machines, each writing its three live sheets once a second into a folder of
// its own, each folder put on the broker by its own qel-sheet-publish. Machine 1 is
// published by this program itself, at a random moment of each second, so that it knows
// when each of its sheets left. Figures, each beside its goal:
//   - publish -> property write: from the publication of machine 1's shift sheet to the
//     write of the produced count's caption by a panel runtime over the broker (p50, p99);
//   - the CPU of each qel-sheet-publish (all its threads), per machine;
//   - the CPU of qel-panel (a window, drawn off screen) showing machine 2 over the broker,
//     beside one showing the same data from machine 2's folder.
// CPU is the run time of every thread of a process (schedstat) over the measured seconds.
// The machine's load (/proc/loadavg) is printed before and after.
//
//   bench_plant [--machines N] [--seconds S]       defaults: 200 machines, 60 s
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "collection/csv.h"
#include "demo/simulator.h"
#include "panel/control.h"
#include "plant/broker.h"
#include "runtime/panel_runtime.h"
#include "services/host_files.h"

namespace {

namespace fs = std::filesystem;
using namespace qel;
using namespace qel::testing;
using Clock = std::chrono::steady_clock;

const std::string kPrefix = "bench/plant/line1";
const std::string kProduced = "MainPicture/QEL_MainPictureExtEffi/Wert(11)";  // Z, cell Q2
constexpr double kLatencyGoalMs = 100, kPublisherGoalPercent = 0.5, kPanelGoalRatio = 1.2;

std::string machine_topic(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "M%03d", n);
    return name;
}

// The run time of every thread of a process so far.
std::chrono::nanoseconds cpu_time(pid_t pid) {
    long long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long on_cpu = 0;
        if (in >> on_cpu) total += on_cpu;
    }
    return std::chrono::nanoseconds(total);
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " (1, 5, 15 min) on " +
           std::to_string(std::thread::hardware_concurrency()) + " cores";
}

// The three live sheets of a machine as they stand `second` seconds into the run: each one
// an hour into its shift and growing, as the demo's simulator makes them.
struct Sheets {
    Simulator simulator;
    double day = serial_from_civil(2024, 6, 14);
    [[nodiscard]] Sheet shift(int shift, int second) const {
        static constexpr int kStartHour[] = {6, 14, 22};
        return simulator.shift_sheet(day, shift, day + (kStartHour[shift - 1] + 1) / 24.0 + second / 86400.0);
    }
};

// The demo project for a panel of machine `topic`, reading the broker or a folder.
fs::path panel_project(const fs::path& at, const std::string& topic, const std::string& data_collection) {
    fs::copy(QEL_DEMO_PROJECT, at, fs::copy_options::recursive);
    fs::remove_all(at / "QEL_ProductionChart");  // no chart view beside the panel
    std::string ini = read_file(at / "Runtime.ini");
    const std::string sheets = "Sheets=D/Sheets\nArchive=D/Archiv/QEL\n";
    ini.replace(ini.find(sheets), sheets.size(), data_collection);
    write_file(at / "Runtime.ini", ini);
    std::string wqel = read_file(at / "C" / "WexolQEL" / "WQel.ini");
    wqel.replace(wqel.find("Topic=MAC01"), 11, "Topic=" + topic);
    write_file(at / "C" / "WexolQEL" / "WQel.ini", wqel);
    return at;
}

std::string broker_source(const Broker& broker) {
    return "Sheets=D/Sheets\nSource=broker\nBroker=" + broker.url() + "\nPrefix=" + kPrefix + "\n";
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void row(const std::string& what, double value, const char* unit, const std::string& goal = "", bool met = true) {
    std::printf("%-48s %10.3f %-3s", what.c_str(), value, unit);
    if (!goal.empty()) std::printf("  goal %-24s %s", goal.c_str(), met ? "met" : "MISSED");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int machines = 200, seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--machines") machines = std::max(3, std::atoi(argv[i + 1]));
        else if (arg == "--seconds") seconds = std::max(5, std::atoi(argv[i + 1]));
    }
    std::printf("plant link: %d machines on one broker, %d s measured\nload before: %s\n", machines, seconds,
                load_average().c_str());
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    TempDir work;
    Broker broker;

    // The machines' folders with their first sheets.
    fs::copy(QEL_DEMO_PROJECT, work.path() / "demo", fs::copy_options::recursive);
    const Sheets sheets{Simulator(load_project(work.path() / "demo"), 0)};
    auto folder = [&](int n) { return work.path() / "machines" / machine_topic(n); };
    auto write_sheets = [&](int second) {
        std::string text[3];
        for (int s = 1; s <= 3; ++s) text[s - 1] = format_sheet(sheets.shift(s, second));
        for (int n = 2; n <= machines; ++n)
            for (int s = 1; s <= 3; ++s)
                (void)replace_file_atomically(folder(n) / (machine_topic(n) + "_" + std::to_string(s) + "d.csv"),
                                              text[s - 1]);
    };
    for (int n = 2; n <= machines; ++n) fs::create_directories(folder(n));
    write_sheets(0);

    std::vector<std::unique_ptr<Process>> publishers;
    for (int n = 2; n <= machines; ++n)
        publishers.push_back(std::make_unique<Process>(
            std::vector<std::string>{(bin / "qel-sheet-publish").string(), "--broker", broker.url(), "--prefix",
                                     kPrefix, "--machine", machine_topic(n), "--sheets", folder(n).string()},
            folder(n)));

    // The two panels of machine 2, one over the broker, one over its folder.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) ::setenv("XDG_RUNTIME_DIR", work.path().c_str(), 1);
    const fs::path over_broker = panel_project(work.path() / "panel-broker", machine_topic(2), broker_source(broker));
    const fs::path over_folder =
        panel_project(work.path() / "panel-folder", machine_topic(2), "Sheets=" + folder(2).string() + "\n");
    Process panel_broker({(bin / "qel-panel").string(), "--project", over_broker.string(), "--no-simulate"},
                         work.path());
    Process panel_folder({(bin / "qel-panel").string(), "--project", over_folder.string(), "--no-simulate"},
                         work.path());

    // Machine 1, published from here, and a panel runtime over it.
    MqttClient machine1(Reader::settings(broker, std::nullopt), {});
    if (!eventually([&] { return machine1.connected(); })) {
        std::cerr << "bench_plant: cannot connect to the broker\n";
        return 2;
    }
    const std::string machine1_sheet = kPrefix + "/" + machine_topic(1) + "/sheets/" + machine_topic(1) + "_";
    MqttPublication how;
    how.sheet = true;
    machine1.publish(kPrefix + "/" + machine_topic(1) + "/state", "online");
    // Its three sheets, shift 1 last with its produced count; when that one left.
    auto publish_machine1 = [&](int second, double produced) {
        std::string text[3];
        for (int s = 1; s <= 3; ++s) {
            Sheet sheet = sheets.shift(s, second);
            if (s == 1) sheet.set(17, 2, Value::number(produced));
            text[s - 1] = format_sheet(sheet);
        }
        for (int s = 3; s >= 2; --s) machine1.publish(machine1_sheet + std::to_string(s) + "d", text[s - 1], how);
        const auto sent = Clock::now();
        machine1.publish(machine1_sheet + "1d", text[0], how);
        return sent;
    };
    (void)publish_machine1(0, 1);
    PanelRuntime panel(load_project(panel_project(work.path() / "runtime", machine_topic(1), broker_source(broker))));
    panel.start();
    panel.sync();
    auto produced = [&] {
        const Control* z = panel.find(kProduced);
        const Value* caption = z ? z->find_value("Caption") : nullptr;
        return caption ? to_text(*caption) : std::string();
    };

    // The machines write once a second on a thread of their own; machine 1 publishes at a
    // random moment of each second while the panel runtime waits for its broker.
    std::atomic<bool> done{false};
    std::atomic<int> second{0};
    std::thread writer([&] {
        auto next = Clock::now();
        while (!done) {
            next += std::chrono::seconds(1);
            std::this_thread::sleep_until(next);
            write_sheets(++second);
        }
    });
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> moment(0, 999);
    std::vector<double> latencies;
    std::vector<std::chrono::nanoseconds> publisher_start, publisher_end;
    std::chrono::nanoseconds broker_panel_start{}, folder_panel_start{}, broker_start{};
    const int warm_up = 5;
    auto measure_cpu = [&](std::vector<std::chrono::nanoseconds>& into) {
        into.clear();
        for (const auto& p : publishers) into.push_back(cpu_time(p->pid()));
    };
    const auto begin = Clock::now();
    int published = 1, late = 0;
    bool pending = false;  // machine 1's last sheet not shown yet
    Clock::time_point pending_since{};
    std::string before;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    for (int s = 1; s <= warm_up + seconds; ++s) {
        const bool measured = s > warm_up;
        if (s == warm_up + 1) {
            measure_cpu(publisher_start);
            broker_panel_start = cpu_time(panel_broker.pid());
            folder_panel_start = cpu_time(panel_folder.pid());
            broker_start = cpu_time(broker.pid());
        }
        const auto second_begins = begin + std::chrono::seconds(s - 1);
        const auto publish_at = second_begins + std::chrono::milliseconds(moment(rng));
        const auto second_ends = second_begins + std::chrono::seconds(1);
        bool sent = false;
        while (Clock::now() < second_ends) {
            if (!sent && Clock::now() >= publish_at) {
                if (pending) {  // not shown within a second: counted as at least that
                    latencies.push_back(since(pending_since));
                    ++late;
                }
                before = produced();
                pending_since = publish_machine1(s, ++published);
                pending = measured;
                sent = true;
            }
            const auto until = sent ? second_ends : publish_at;
            const int wait_ms =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count());
            pollfd fd{panel.sheets().change_descriptor(), POLLIN, 0};
            if (::poll(&fd, 1, std::max(0, wait_ms)) > 0) {
                panel.refresh();
                if (pending && produced() != before) {
                    latencies.push_back(since(pending_since));
                    pending = false;
                }
            }
        }
    }
    measure_cpu(publisher_end);
    const double window_ns = seconds * 1e9;
    const double broker_panel = static_cast<double>((cpu_time(panel_broker.pid()) - broker_panel_start).count());
    const double folder_panel = static_cast<double>((cpu_time(panel_folder.pid()) - folder_panel_start).count());
    const double broker_cpu = static_cast<double>((cpu_time(broker.pid()) - broker_start).count());
    double publisher_sum = 0, publisher_max = 0;
    for (size_t i = 0; i < publishers.size(); ++i) {
        const double p = static_cast<double>((publisher_end[i] - publisher_start[i]).count());
        publisher_sum += p;
        publisher_max = std::max(publisher_max, p);
    }
    done = true;
    writer.join();

    const double p99 = percentile(latencies, 0.99);
    const double per_machine = publisher_sum / static_cast<double>(publishers.size()) / window_ns * 100;
    const double ratio = folder_panel > 0 ? broker_panel / folder_panel : 0;
    std::printf("\n");
    row("publish -> property write, p50 (" + std::to_string(latencies.size()) + " sheets)", percentile(latencies, 0.5),
        "ms");
    row("publish -> property write, p99", p99, "ms", "<= 100 ms", p99 <= kLatencyGoalMs);
    std::printf("%-48s %10d\n", "  of them shown only after the next publication", late);
    row("qel-sheet-publish CPU per machine (" + std::to_string(publishers.size()) + " processes)", per_machine, "%",
        "<= 0.5 % of a core", per_machine <= kPublisherGoalPercent);
    row("qel-sheet-publish CPU, the busiest one", publisher_max / window_ns * 100, "%");
    row("mosquitto CPU", broker_cpu / window_ns * 100, "%");
    row("qel-panel CPU, broker source", broker_panel / window_ns * 100, "%");
    row("qel-panel CPU, folder source", folder_panel / window_ns * 100, "%");
    row("qel-panel CPU, broker / folder", ratio, "x", "<= 1.2 x", ratio <= kPanelGoalRatio);
    std::printf("load after: %s\n", load_average().c_str());

    for (auto& p : publishers) p->signal(SIGTERM);
    for (auto& p : publishers) p->wait(5s);
    panel_broker.signal(SIGTERM);
    panel_folder.signal(SIGTERM);
    const bool met = p99 <= kLatencyGoalMs && per_machine <= kPublisherGoalPercent && ratio <= kPanelGoalRatio;
    return latencies.empty() ? 2 : met ? 0 : 1;
}
