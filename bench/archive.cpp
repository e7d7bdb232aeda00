// The archive selector's list: N archived shifts of the machine, the selector's folder
// being the project's archive folder under its drive name (as in the demo), so that a
// listing meets the same folder twice and every shift twice.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "services/archive.h"

namespace {

namespace fs = std::filesystem;

struct Archive {
    fs::path root;
    qel::DriveMap drives;
    double today = qel::serial_from_civil(2026, 12, 22);

    explicit Archive(int shifts) {
        root = fs::temp_directory_path() / ("qel-bench-archive-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Archiv");
        drives.map_drive('D', root);
        for (int k = 0; k < shifts; ++k) {
            const qel::CivilDate d = qel::civil_from_serial(today - 1 - k / 3);
            char name[64];
            std::snprintf(name, sizeof name, "MAC01_F(dWrapper A_%02d%02d%02d_%02d).csv", d.year % 100, d.month, d.day,
                          k % 3 + 1);
            std::ofstream(root / "Archiv" / name) << "";
        }
        std::ofstream(root / "Archiv" / "MAC01_1d.csv") << "";
    }
    ~Archive() { fs::remove_all(root); }
};

void BM_ArchiveList(benchmark::State& state) {
    const int shifts = static_cast<int>(state.range(0));
    Archive archive(shifts);
    const double today = archive.today;
    qel::ArchiveListing listing({archive.root / "Archiv"}, archive.drives, [today] { return today; });
    size_t listed = 0;
    for (auto _ : state) listed = listing.List("D:\\Archiv", "Wrapper A", "_", 400).size();
    if (listed != static_cast<size_t>(shifts)) state.SkipWithError("not every shift listed once");
}
BENCHMARK(BM_ArchiveList)->Arg(5)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
