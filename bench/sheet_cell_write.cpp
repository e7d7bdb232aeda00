// One cell written into a sheet as large as a reader takes: the time and the most memory
// the write holds at once, against the sheet read whole, set and written back.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "collection/csv.h"

namespace {

// Live heap bytes and their high-water mark, counted by the program's own operator new.
std::atomic<size_t> g_live{0}, g_peak{0};

void* counted(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = g_live += malloc_usable_size(p);
    for (size_t peak = g_peak; live > peak && !g_peak.compare_exchange_weak(peak, live);) {}
    return p;
}

void uncounted(void* p) {
    if (!p) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

const std::filesystem::path& bench_dir() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qel-bench-cell-" + std::to_string(::getpid()));
    static const struct Remover {
        ~Remover() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remover;
    return dir;
}

// Sheets just under the reader's limit, within its row limit: 0 of mixed fields (texts,
// quotes, dates), 1 of short numbers, the most cells a sheet can hold.
std::filesystem::path large_sheet(int kind) {
    const auto file = bench_dir() / ("s" + std::to_string(kind) + ".csv");
    std::string text;
    text.reserve(qel::kMaxSheetBytes);
    for (int r = 1; text.size() + 400 < qel::kMaxSheetBytes && r < qel::kMaxSheetRows; ++r) {
        const std::string n = std::to_string(r);
        if (kind == 0) {
            text += n + ",12.5,2024-06-14,06:00:00,MAC" + n + ",\"Stop, waiting for \"\"material\"\"\",0.875,";
            text += std::string(80, 'x') + ",\"two\r\nlines\"," + n + "0,,-3\r\n";
        } else {
            for (int c = 0; c < 83; ++c) text += c ? ",7" : "7";
            text += "\r\n";
        }
    }
    std::filesystem::create_directories(bench_dir());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

template <class Write>
void measure(benchmark::State& state, Write&& write) {
    const auto file = large_sheet(static_cast<int>(state.range(0)));
    const double sheet_bytes = static_cast<double>(std::filesystem::file_size(file));
    size_t peak = 0;
    double value = 0;
    for (auto _ : state) {
        const size_t before = g_live;
        g_peak = before;
        write(file, qel::Value::number(++value));
        peak = std::max(peak, g_peak - before);
    }
    state.counters["sheet_MiB"] = sheet_bytes / (1 << 20);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_per_sheet"] = static_cast<double>(peak) / sheet_bytes;
}

void BM_CellWrite(benchmark::State& state) {
    measure(state, [](const std::filesystem::path& file, const qel::Value& v) {
        if (!qel::write_sheet_cell(file, file, 3, 50000, v).empty()) std::abort();
    });
}
BENCHMARK(BM_CellWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CellWriteOfTheWholeSheet(benchmark::State& state) {
    measure(state, [](const std::filesystem::path& file, const qel::Value& v) {
        qel::Sheet sheet = qel::read_sheet(file);
        if (!sheet.fault.empty()) std::abort();
        sheet.set(3, 50000, v);
        qel::write_sheet(file, sheet);
    });
}
BENCHMARK(BM_CellWriteOfTheWholeSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(size_t size) { return counted(size); }
void* operator new[](size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
