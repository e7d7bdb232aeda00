// What a data notification of the standard picture costs beside its references,
// in one run, with the ratios printed at the end:
//   - an unchanged notification (the sheet as it was) beside a changed one,
//     on the demo sheet and on a sheet that holds only the cells the picture reads;
//   - a changed notification beside the floor: reading the sheet file and converting
//     only the cells the items name;
//   - a changed notification on the demo sheet padded to 10 and 100 times its cells
//     beside the demo sheet itself: half in more columns and half in more rows, all
//     in more columns (a wider sheet: the rows the picture reads grow), all in more rows.
// A changed notification alternates between two versions of the sheet that differ in
// one production count; writing the file is not timed.
// The notifications come as a panel meets them, a second apart (untimed; "--spacing_ms
// N" gives another spacing): the store trusts a quiet folder and a file's last reading
// only for a short while, so notifications that follow each other closely cost less than
// any that a panel sees. One unchanged row, back to back, shows that difference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "collection/csv.h"
#include "collection/sheet_store.h"
#include "demo_panel.h"

namespace {

namespace fs = std::filesystem;
using qel::Sheet;
using qel::Value;

int g_spacing_ms = 1000;
constexpr int kSpacedIterations = 12;

// The time between two notifications, not timed.
void between_notifications(benchmark::State& state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(g_spacing_ms));
    state.ResumeTiming();
}

struct Cell {
    int column, row;
    bool operator<(const Cell& o) const { return std::pair(row, column) < std::pair(o.row, o.column); }
};

// The sheet the picture reads and the cells its links name.
struct Reads {
    fs::path file;
    std::set<Cell> cells;
};

Reads reads_of(qel::PanelRuntime& rt) {
    Reads reads;
    for (const std::string& item : rt.sheets().connected_items()) {
        const qel::ParsedItem parsed = qel::parse_item(item);
        if (reads.file.empty()) reads.file = rt.sheets().sheet_path(parsed.topic);
        if (rt.sheets().sheet_path(parsed.topic) != reads.file) continue;
        for (const qel::CellRange& r : parsed.ranges)
            for (int row = r.first_row; row <= r.last_row; ++row)
                for (int column = r.first_column; column <= r.last_column; ++column) reads.cells.insert({column, row});
    }
    return reads;
}

void write_file(const fs::path& file, const std::string& text) {
    const fs::path temp = file.string() + ".new";
    std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
    fs::rename(temp, file);
}

// Two versions of a sheet that differ in the first production count (F38).
std::pair<std::string, std::string> versions(Sheet sheet) {
    const std::string a = qel::format_sheet(sheet);
    const Value f38 = sheet.cell(6, 38);
    sheet.set(6, 38, Value(qel::to_double(f38) + 1));
    return {a, qel::format_sheet(sheet)};
}

// Only the cells the picture reads; every other field is empty.
Sheet only_read_cells(const Sheet& full, const Reads& reads) {
    Sheet sheet;
    for (const Cell& c : reads.cells) sheet.set(c.column, c.row, full.cell(c.column, c.row));
    return sheet;
}

size_t cell_count(const Sheet& sheet) {
    size_t n = 0;
    for (const auto& row : sheet.rows) n += row.size();
    return n;
}

// The sheet grown to `factor` times its cells, half of it in more columns and half
// in more rows (square root each way), the new cells numbers like the sheet's own.
Sheet padded(Sheet sheet, int factor) {
    const size_t target = cell_count(sheet) * static_cast<size_t>(factor);
    const double each = std::sqrt(static_cast<double>(factor));
    size_t width = 0;
    for (const auto& row : sheet.rows) width = std::max(width, row.size());
    const int columns = static_cast<int>(std::lround(static_cast<double>(width) * each));
    for (auto& row : sheet.rows)
        for (int c = static_cast<int>(row.size()); c < columns; ++c) row.emplace_back(1000.0 + c * 0.25);
    for (int r = sheet.row_count(); cell_count(sheet) < target; ++r) {
        std::vector<Value> row;
        for (int c = 0; c < columns; ++c) row.emplace_back(r * 10.0 + c * 0.5);
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// The sheet grown to `factor` times its cells all in more columns (wide) or all in more
// rows (long).
Sheet padded_one_way(Sheet sheet, int factor, bool wide) {
    size_t width = 0;
    for (const auto& row : sheet.rows) width = std::max(width, row.size());
    if (wide) {
        const size_t columns = width * static_cast<size_t>(factor);
        for (auto& row : sheet.rows)
            for (size_t c = row.size(); c < columns; ++c) row.emplace_back(1000.0 + static_cast<double>(c) * 0.25);
        return sheet;
    }
    const size_t target = cell_count(sheet) * static_cast<size_t>(factor);
    for (int r = sheet.row_count(); cell_count(sheet) < target; ++r) {
        std::vector<Value> row;
        for (size_t c = 0; c < width; ++c) row.emplace_back(r * 10.0 + static_cast<double>(c) * 0.5);
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// The floor: read the file as far as the last row named and convert the named cells
// of it, fields split at commas (quotes kept whole), nothing else parsed or kept.
void read_named_cells(const fs::path& file, const std::set<Cell>& cells, std::vector<Value>& out) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    const int last_row = cells.empty() ? 0 : cells.rbegin()->row;
    auto next = cells.begin();
    std::string line;
    char buffer[1 << 16];
    int row = 1;
    auto take = [&](std::string_view text) {
        size_t start = 0;
        int column = 1;
        while (next != cells.end() && next->row == row && start <= text.size()) {
            size_t end = start;
            if (end < text.size() && text[end] == '"') end = text.find('"', end + 1);
            end = text.find(',', end == std::string_view::npos ? text.size() : end);
            if (end == std::string_view::npos) end = text.size();
            if (next->column == column) {
                out.push_back(qel::cell_value(text.substr(start, end - start)));
                ++next;
            }
            start = end + 1;
            ++column;
        }
        while (next != cells.end() && next->row == row) {  // beyond the row's last field
            out.emplace_back();
            ++next;
        }
    };
    ssize_t n = 0;
    while (row <= last_row && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        std::string_view chunk(buffer, static_cast<size_t>(n));
        while (row <= last_row) {
            const size_t nl = chunk.find('\n');
            if (nl == std::string_view::npos) {
                line.append(chunk);
                break;
            }
            line.append(chunk.substr(0, nl));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (next != cells.end() && next->row == row) take(line);
            line.clear();
            ++row;
            chunk.remove_prefix(nl + 1);
        }
    }
    ::close(fd);
}

struct Setup {
    qel::bench::DemoPanel panel;
    Reads reads;
    Sheet demo;
    explicit Setup() : panel("notification"), reads(reads_of(*panel.runtime)), demo(qel::read_sheet(reads.file)) {}
};

Setup& setup() {
    static Setup s;
    return s;
}

void unchanged(benchmark::State& state, const std::string& text, bool spaced = true) {
    Setup& s = setup();
    qel::PanelRuntime& rt = *s.panel.runtime;
    write_file(s.reads.file, text);
    rt.deliver();
    const long before = qel::bench::total_writes(*rt.host());
    for (auto _ : state) {
        if (spaced) between_notifications(state);
        rt.deliver();
    }
    state.counters["writes"] = static_cast<double>(qel::bench::total_writes(*rt.host()) - before);
}

void changed(benchmark::State& state, const std::pair<std::string, std::string>& texts) {
    Setup& s = setup();
    qel::PanelRuntime& rt = *s.panel.runtime;
    bool second = false;
    long writes = 0;
    for (auto _ : state) {
        between_notifications(state);
        state.PauseTiming();
        second = !second;
        write_file(s.reads.file, second ? texts.second : texts.first);
        const long before = qel::bench::total_writes(*rt.host());
        state.ResumeTiming();
        rt.deliver();
        state.PauseTiming();
        writes += qel::bench::total_writes(*rt.host()) - before;
        state.ResumeTiming();
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
}

// Like a changed notification, each read finds the file just written (untimed), so both
// sides of the ratio read a file in the same state.
void floor_read(benchmark::State& state, const std::pair<std::string, std::string>& texts) {
    Setup& s = setup();
    std::vector<Value> cells;
    bool second = false;
    for (auto _ : state) {
        between_notifications(state);
        state.PauseTiming();
        second = !second;
        write_file(s.reads.file, second ? texts.second : texts.first);
        state.ResumeTiming();
        read_named_cells(s.reads.file, s.reads.cells, cells);
        benchmark::DoNotOptimize(cells.data());
    }
    if (cells.size() != s.reads.cells.size()) state.SkipWithError("the floor did not find every named cell");
}

// Collects each benchmark's real time per iteration and its counters.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) m_runs[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.counters};
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] double time(const std::string& name) const {
        auto it = m_runs.find(name);
        return it == m_runs.end() ? NAN : it->second.first;
    }
    [[nodiscard]] double counter(const std::string& name, const std::string& counter) const {
        auto it = m_runs.find(name);
        if (it == m_runs.end()) return NAN;
        auto c = it->second.second.find(counter);
        return c == it->second.second.end() ? NAN : static_cast<double>(c->second);
    }

private:
    std::map<std::string, std::pair<double, benchmark::UserCounters>> m_runs;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--spacing_ms") {
            g_spacing_ms = std::stoi(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Setup& s = setup();
    if (s.reads.cells.empty()) {
        std::fprintf(stderr, "the picture reads no sheet\n");
        return 1;
    }
    const auto demo = versions(s.demo);
    const auto only = versions(only_read_cells(s.demo, s.reads));
    const auto ten = versions(padded(s.demo, 10));
    const auto hundred = versions(padded(s.demo, 100));
    std::printf("sheet %s: %zu cells, the picture reads %zu of them\n", s.reads.file.filename().c_str(),
                cell_count(s.demo), s.reads.cells.size());

    const auto wide = versions(padded_one_way(s.demo, 100, true));
    const auto longer = versions(padded_one_way(s.demo, 100, false));
    std::printf("notifications %d ms apart, %d of each\n", g_spacing_ms, kSpacedIterations);

    auto spaced = [](benchmark::internal::Benchmark* b) { b->Iterations(kSpacedIterations); };
    spaced(benchmark::RegisterBenchmark("unchanged/demo", [&](benchmark::State& st) { unchanged(st, demo.first); }));
    spaced(benchmark::RegisterBenchmark("changed/demo", [&](benchmark::State& st) { changed(st, demo); }));
    spaced(benchmark::RegisterBenchmark("unchanged/read_cells_only",
                                        [&](benchmark::State& st) { unchanged(st, only.first); }));
    spaced(benchmark::RegisterBenchmark("changed/read_cells_only", [&](benchmark::State& st) { changed(st, only); }));
    spaced(benchmark::RegisterBenchmark("floor/demo", [&](benchmark::State& st) { floor_read(st, demo); }));
    spaced(benchmark::RegisterBenchmark("changed/demo_x10", [&](benchmark::State& st) { changed(st, ten); }));
    spaced(benchmark::RegisterBenchmark("changed/demo_x100", [&](benchmark::State& st) { changed(st, hundred); }));
    spaced(benchmark::RegisterBenchmark("changed/demo_x100_wide", [&](benchmark::State& st) { changed(st, wide); }));
    spaced(benchmark::RegisterBenchmark("changed/demo_x100_long", [&](benchmark::State& st) { changed(st, longer); }));
    benchmark::RegisterBenchmark("unchanged/demo_back_to_back",
                                 [&](benchmark::State& st) { unchanged(st, demo.first, false); });
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto ratio = [&](const char* what, const char* a, const char* b, const char* goal) {
        std::printf("%-58s %8.3f   goal %s\n", what, collector.time(a) / collector.time(b), goal);
    };
    std::printf("\n%-58s %8s\n", "row", "now");
    std::printf("%-58s %8.0f   goal 0\n", "unchanged notification, writes",
                collector.counter("unchanged/demo", "writes"));
    // What the dearest of them costs a core at one notification a second.
    std::printf("%-58s %8.4f   goal -\n", "changed notification, 100x cells wide, % of a core at 1/s",
                collector.time("changed/demo_x100_wide") / 1e9 * 100);
    ratio("unchanged / changed notification, demo sheet", "unchanged/demo", "changed/demo", "<= 0.10");
    ratio("unchanged / changed, sheet of the read cells only", "unchanged/read_cells_only", "changed/read_cells_only",
          "<= 0.10");
    ratio("changed notification / floor", "changed/demo", "floor/demo", "<= 3");
    ratio("changed notification, 10x cells / demo sheet", "changed/demo_x10", "changed/demo", "-");
    ratio("changed notification, 100x cells / demo sheet", "changed/demo_x100", "changed/demo", "<= 1.5");
    ratio("changed notification, 100x cells wide / demo sheet", "changed/demo_x100_wide", "changed/demo", "-");
    ratio("changed notification, 100x cells long / demo sheet", "changed/demo_x100_long", "changed/demo", "-");
    ratio("unchanged back to back / a second apart", "unchanged/demo_back_to_back", "unchanged/demo", "-");
    // The demo sheet as the simulator left it, for whatever runs next.
    write_file(s.reads.file, demo.first);
    return 0;
}
