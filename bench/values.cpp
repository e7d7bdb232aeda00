// The conversions and property writes every notification goes through.
#include <benchmark/benchmark.h>

#include "base/value.h"
#include "panel/control.h"

namespace {

// The value moves on by 0.1 each round, so the formatter meets 1234.5678, 1234.6678 and so on
// instead of one repeated input.
void BM_FormatFixed(benchmark::State& state) {
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::format_fixed(v, 1));
        v += 0.1;
    }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatHms(benchmark::State& state) {
    double v = 0.123;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::format_hms(v));
        v += 1e-5;
    }
}
BENCHMARK(BM_FormatHms);

void BM_UnchangedCaption(benchmark::State& state) {
    qel::Label label("Wert", 12);
    // The caption gets its text before timing starts and the equal Value is built once, so the
    // loop times the change call alone.
    label.set("Caption", "1234.5");
    const qel::Value same("1234.5");
    for (auto _ : state) benchmark::DoNotOptimize(label.change("Caption", same));
}
BENCHMARK(BM_UnchangedCaption);

}  // namespace
