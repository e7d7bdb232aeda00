// A data notification of the standard picture, end to end through the runtime:
// the data link raises OnNewData, the picture reads its parts and shows them.
// Unchanged values must cost little and write nothing.
#include <benchmark/benchmark.h>

#include "demo_panel.h"

namespace {

using qel::bench::DemoPanel;
using qel::bench::total_writes;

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
