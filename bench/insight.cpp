// What the comparison with the previous shift costs the efficiency picture:
//   - following it each second while the shown live shift grows and its previous one
//     stays (the window asks for it at every tick);
//   - the first look, which finds the previous shift among the live and archived sheets
//     and opens its quiet panel.
#include <benchmark/benchmark.h>

#include "demo_panel.h"
#include "runtime/insight.h"

namespace {

void BM_InsightFollowWhileTheShownShiftGrows(benchmark::State& state) {
    qel::bench::DemoPanel demo("insight-follow", "1");
    qel::PanelRuntime& panel = *demo.runtime;
    if (!panel.insight() || panel.insight()->deltas.empty()) state.SkipWithError("no previous shift to compare with");
    for (auto _ : state) {
        state.PauseTiming();
        demo.simulator->step(1);
        panel.refresh();
        state.ResumeTiming();
        benchmark::DoNotOptimize(panel.insight());
    }
}
BENCHMARK(BM_InsightFollowWhileTheShownShiftGrows)->Unit(benchmark::kMicrosecond);

void BM_InsightFirstLook(benchmark::State& state) {
    qel::bench::DemoPanel demo("insight-look", "1");
    for (auto _ : state) {
        qel::Insight insight;
        benchmark::DoNotOptimize(insight.follow(*demo.runtime));
    }
}
BENCHMARK(BM_InsightFirstLook)->Unit(benchmark::kMillisecond);

}  // namespace
