// A window part's value table: an unchanged notification against a changed one.
#include <benchmark/benchmark.h>

#include "shared/module.h"
#include "window/window.h"

namespace {

// Texts by key, as a language without a texts file gives them.
struct KeyTexts : qel::LanguageTexts {
    std::string Text(const std::string& key) override { return key; }
};

// Only the address of the texts is stored, so the object passed in has to outlive the services
// that point to it.
qel::Services with_texts(qel::LanguageTexts* texts) {
    qel::Services s;
    s.texts = texts;
    return s;
}

// The order of the members matters: the module is built with the address of the texts and the
// window with the module, so each must exist before the next, and they are destroyed the other way
// round.
struct AlarmWindow {
    KeyTexts texts;
    qel::Module module{with_texts(&texts)};
    qel::Window window{module, "Window", 3};
    AlarmWindow() {
        module.screen = {1280, "1280", 1.0f, 1.0f, 15.0f, 15.0f, false};
        module.effi.TastenHoehe = 435;
        module.effi.ZeilenStart = 480;
        module.effi.ZeilenAbstand = 405;
        window.set("Width", 10830);
        window.let("DatenTeil", 3);
        window.let("SpaltenStatus1", 2);
        window.let("SpaltenStatus2", 1);
        window.let("MitProzent", true);
        window.let("MaxWertZeit", 28800);
        window.let("AnzeigeStatus", 2);
        window.let("AnzahlZeilen", 10);
        window.let("Init", true);
        // The rows are filled before the first notification, and that one is raised here, so the
        // timed loops start from a window that has already been notified once.
        fill(0);
        window.let("NeueDaten", true);
    }
    // A shift of 1 changes the second field of all ten rows, for example from 180 to 181 in row 3,
    // and leaves the other two as they were.
    void fill(int32_t shift) {
        for (size_t r = 1; r <= 10; ++r)
            module.FensterDaten[3][r] = {"", static_cast<int32_t>(60 * r) + shift, double(r)};
    }
    // Adds the window's own count to those of its direct children; callers take the difference of
    // two readings, so writes made during construction drop out.
    long writes() const {
        long n = window.writes();
        for (const auto& c : window.children()) n += c->writes();
        return n;
    }
};

void BM_WindowUnchanged(benchmark::State& state) {
    AlarmWindow a;
    const long before = a.writes();
    for (auto _ : state) a.window.let("NeueDaten", true);
    state.counters["writes"] = static_cast<double>(a.writes() - before);
}
BENCHMARK(BM_WindowUnchanged);

void BM_WindowChanged(benchmark::State& state) {
    AlarmWindow a;
    int32_t shift = 0;
    for (auto _ : state) {
        // The shift alternates 1, 0, 1, 0. The constructor filled with 0, so even the first pass
        // differs from what the window was last notified of.
        a.fill(++shift % 2);
        a.window.let("NeueDaten", true);
    }
}
BENCHMARK(BM_WindowChanged);

}  // namespace
