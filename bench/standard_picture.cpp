// A data notification of the standard picture, end to end through the runtime:
// the data link raises OnNewData, the picture reads its parts and shows them.
// Unchanged values must cost little and write nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "host/main_picture.h"
#include "runtime/panel_runtime.h"
#include "runtime/simulator.h"

namespace {

namespace fs = std::filesystem;

long total_writes(const qel::Control& c) {
    long n = c.writes();
    for (const auto& child : c.children()) n += total_writes(*child);
    return n;
}

// The demo project copied to a temporary folder, its sheets written by the simulator.
struct DemoPanel {
    fs::path dir;
    std::unique_ptr<qel::PanelRuntime> runtime;
    std::unique_ptr<qel::Simulator> simulator;

    DemoPanel() {
        dir = fs::temp_directory_path() / ("qel-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(QEL_DEMO_PROJECT, dir, fs::copy_options::recursive);
        qel::ProjectConfig config = qel::load_project(dir);
        simulator = std::make_unique<qel::Simulator>(config, qel::serial_from_civil(2026, 12, 22) + 0.5);
        simulator->step(0);
        runtime = std::make_unique<qel::PanelRuntime>(config);
        runtime->start();
    }
    ~DemoPanel() {
        runtime.reset();
        fs::remove_all(dir);
    }
};

void BM_UnchangedNotification(benchmark::State& state) {
    DemoPanel panel;
    qel::PanelRuntime& rt = *panel.runtime;
    rt.deliver();
    const long before = total_writes(*rt.host());
    for (auto _ : state) rt.deliver();
    state.counters["writes"] = static_cast<double>(total_writes(*rt.host()) - before);
}
BENCHMARK(BM_UnchangedNotification);

void BM_ChangingNotification(benchmark::State& state) {
    DemoPanel panel;
    qel::PanelRuntime& rt = *panel.runtime;
    for (auto _ : state) {
        panel.simulator->step(1.0);  // one more second of the shift
        rt.refresh();
    }
}
BENCHMARK(BM_ChangingNotification);

}  // namespace
