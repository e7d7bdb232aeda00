// A data notification of the efficiency picture, end to end through the runtime, beside
// its floor: a bare link that only reads the same six parts and converts their cells.
// Goals: an unchanged notification writes nothing to the picture's figures and costs at
// most 10 % of one in which every figure changes; a changed one at most 3 × the floor.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "collection/csv.h"
#include "collection/sheet_store.h"
#include "demo/simulator.h"
#include "efficiency/main_picture_effi.h"
#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "services/event_log.h"
#include "services/event_queue.h"
#include "services/private_profile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Writes of c and all its children.
long writes_of(const qel::Control& c) {
    long n = c.writes();
    for (const auto& child : c.children()) n += writes_of(*child);
    return n;
}

// Writes of each window part under c (the part's own stored members and its children),
// by the part's index 1..5.
std::array<long, 6> window_writes(const qel::Control& c) {
    std::array<long, 6> n{};
    std::function<void(const qel::Control&)> walk = [&](const qel::Control& k) {
        if (k.kind() == "Window" && k.index() >= 1 && k.index() <= 5) {
            n[static_cast<size_t>(k.index())] += writes_of(k);
            return;
        }
        for (const auto& child : k.children()) walk(*child);
    };
    walk(c);
    return n;
}

long sum(const std::array<long, 6>& n) {
    long total = 0;
    for (long v : n) total += v;
    return total;
}

// The demo project in a temporary folder, showing the efficiency picture, and two
// sheets of the shown shift an hour apart, so that every figure differs between them.
struct EffiDemo {
    fs::path dir;
    std::unique_ptr<qel::Simulator> simulator;
    std::unique_ptr<qel::PanelRuntime> runtime;
    std::string item;  // the picture's data item
    fs::path sheet_file;
    std::array<qel::Sheet, 2> sheets;

    EffiDemo() {
        dir = fs::temp_directory_path() / ("qel-bench-effi-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(QEL_DEMO_PROJECT, dir, fs::copy_options::recursive);
        qel::WritePrivateProfileStringA("Machine1", "QELMainPictureStatus", "1",
                                        (dir / "Parameter" / "Program.ini").string().c_str(), qel::DriveMap{});
        qel::ProjectConfig config = qel::load_project(dir);
        const double noon = qel::serial_from_civil(2026, 12, 22) + 0.5;
        simulator = std::make_unique<qel::Simulator>(config, noon);
        simulator->step(0);
        runtime = std::make_unique<qel::PanelRuntime>(config);
        runtime->start();
        for (const std::string& i : runtime->sheets().connected_items())
            if (i.find("!Q2-Q25") != std::string::npos) item = i;
        if (item.empty()) throw std::runtime_error("the efficiency picture subscribed no data item");
        const std::string topic = item.substr(0, item.find('!'));
        const int shift = topic[topic.size() - 2] - '0';
        sheet_file = runtime->sheets().sheet_path(topic);
        const double day = qel::Simulator::latest_run_day(shift, noon);
        const double start = day + (shift == 1 ? 6 : shift == 2 ? 14 : 22) / 24.0;
        sheets[0] = simulator->shift_sheet(day, shift, start + 3.0 / 24);
        sheets[1] = simulator->shift_sheet(day, shift, start + 4.0 / 24);
    }
    ~EffiDemo() {
        runtime.reset();
        fs::remove_all(dir);
    }
    qel::Control& picture() const { return *runtime->find("MainPicture/QEL_MainPictureExtEffi"); }
};

// The floor: one link on its own store over the same sheet folder, reading the six
// parts and converting every cell the picture takes.
struct Floor {
    qel::EventQueue events;
    qel::EventLog log;
    qel::SheetStore store;
    std::unique_ptr<qel::ShiftDataLink> link;
    double sink = 0;

    Floor(const fs::path& folder, const std::string& item) : store(folder, {}, events, log) {
        link = store.CreateLink();
        link->OnNewData = [this] {
            const int modes[] = {-1, -1, 1, 1, -1, -1};
            for (int part : {4, 0, 1, 2, 3, 5}) {
                qel::Variant v = link->ReadPart(part, modes[part], 1, 0);
                const qel::Array2D& a = qel::as_array(v);
                for (int r = 0; r < a.rows(); ++r)
                    for (int c = 0; c < a.columns(); ++c) {
                        const qel::Value& cell = a.at(c, r);
                        sink += cell.is_empty() ? 0 : (part == 5 ? qel::to_text(cell).size() : qel::to_double(cell));
                    }
            }
        };
        link->Connect(item, 0, 5000);
        (void)events.settle();
    }
    void refresh() {
        store.refresh();
        (void)events.settle();
    }
    void deliver() {
        store.deliver();
        (void)events.settle();
    }
};

template <class F>
double timed(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One iteration: an unchanged notification, a changed one and the floor's reading of
// the same change. The reported time is the changed notification's.
void BM_EffiNotification(benchmark::State& state) {
    EffiDemo demo;
    qel::PanelRuntime& rt = *demo.runtime;
    Floor floor(rt.sheets().folder(), demo.item);
    const qel::Control& picture = demo.picture();
    auto& effi = dynamic_cast<qel::MainPictureEffi&>(demo.picture());
    double unchanged = 0, changed = 0, floor_time = 0, floor_unchanged = 0, handler_unchanged = 0, deliver_all = 0;
    long unchanged_writes = 0, changed_writes = 0, changed_window_writes = 0;
    std::array<long, 6> unchanged_window_writes{};
    size_t next = 0;
    for (auto _ : state) {
        qel::write_sheet(demo.sheet_file, demo.sheets[next]);
        next = 1 - next;
        long before = writes_of(picture);
        long windows_before = sum(window_writes(picture));
        changed += timed([&] { rt.refresh(); });
        changed_writes += writes_of(picture) - before;
        changed_window_writes += sum(window_writes(picture)) - windows_before;
        floor_time += timed([&] { floor.refresh(); });

        // An unchanged notification as the running panel gets one: the data link tells
        // of the same cells again (the shift header's link is told only when its cells
        // change), and the runtime settles.
        before = writes_of(picture);
        const std::array<long, 6> parts_before = window_writes(picture);
        unchanged += timed([&] {
            effi.DatenQel()->OnNewData();
            rt.settle();
        });
        unchanged_writes += writes_of(picture) - before;
        const std::array<long, 6> parts_after = window_writes(picture);
        for (size_t i = 1; i < parts_after.size(); ++i) unchanged_window_writes[i] += parts_after[i] - parts_before[i];
        // Every link told at once (the script's deliver): the header's notice rebuilds the
        // chart address on the next data notice.
        deliver_all += timed([&] { rt.deliver(); });
        // What of it is the store's delivery, and what the picture's own handler.
        floor_unchanged += timed([&] { floor.deliver(); });
        handler_unchanged += timed([&] { effi.DatenQel_OnNewData(); });
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["changed_us"] = changed / n * 1e6;
    state.counters["unchanged_us"] = unchanged / n * 1e6;
    state.counters["floor_us"] = floor_time / n * 1e6;
    state.counters["floor_unchanged_us"] = floor_unchanged / n * 1e6;
    state.counters["handler_unchanged_us"] = handler_unchanged / n * 1e6;
    state.counters["deliver_all_us"] = deliver_all / n * 1e6;
    state.counters["unchanged/changed"] = unchanged / changed;
    state.counters["changed/floor"] = changed / floor_time;
    // Writes of the whole picture, window parts included, and the window parts' share.
    state.counters["writes_changed"] = static_cast<double>(changed_writes) / n;
    state.counters["window_writes_changed"] = static_cast<double>(changed_window_writes) / n;
    state.counters["writes_unchanged"] = static_cast<double>(unchanged_writes) / n;
    state.counters["window_writes_unchanged"] = static_cast<double>(sum(unchanged_window_writes)) / n;
    for (size_t i = 1; i < unchanged_window_writes.size(); ++i)
        state.counters["window" + std::to_string(i) + "_writes_unchanged"] =
            static_cast<double>(unchanged_window_writes[i]) / n;
    benchmark::DoNotOptimize(floor.sink);
}
BENCHMARK(BM_EffiNotification)->Unit(benchmark::kMicrosecond);

// Unchanged notifications alone (for a profiler).
void BM_EffiUnchangedNotification(benchmark::State& state) {
    EffiDemo demo;
    qel::PanelRuntime& rt = *demo.runtime;
    rt.deliver();
    auto& effi = dynamic_cast<qel::MainPictureEffi&>(demo.picture());
    const long before = writes_of(demo.picture());
    const long windows_before = sum(window_writes(demo.picture()));
    for (auto _ : state) {
        effi.DatenQel()->OnNewData();
        rt.settle();
    }
    state.counters["writes"] = static_cast<double>(writes_of(demo.picture()) - before);
    state.counters["window_writes"] = static_cast<double>(sum(window_writes(demo.picture())) - windows_before);
}
BENCHMARK(BM_EffiUnchangedNotification)->Unit(benchmark::kMicrosecond);

}  // namespace
