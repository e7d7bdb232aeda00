// A screen's start: the previous host ended, the main picture made, initialised and
// shown on the demo project, its first data read. It lies between the window's show and
// its first paint, so it counts whole in the first frame.
#include <benchmark/benchmark.h>

#include "demo_panel.h"

namespace {

void BM_PictureStart(benchmark::State& state, const char* picture_status) {
    qel::bench::DemoPanel panel("start", picture_status);
    for (auto _ : state) panel.runtime->start();
}
BENCHMARK_CAPTURE(BM_PictureStart, standard, "0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PictureStart, efficiency, "1")->Unit(benchmark::kMicrosecond);

}  // namespace
