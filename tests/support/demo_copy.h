// The demo project in a folder of its own, its sheets written by the demo machine at a
// fixed time, so that tests over real sheets see the same figures every run. Links the
// demo simulator (the runtime's room and above).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/simulator.h"
#include "services/literal.h"
#include "services/project.h"
#include "support/temp_project.h"

namespace qel::testing {

inline fs::path demo_source() {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    // Normal form first: included through "tests/scenario/..", the header's path climbs back.
    const fs::path root =
        source ? fs::path(source) : fs::path(__FILE__).lexically_normal().parent_path().parent_path().parent_path();
    return root / "examples" / "demo-project";
}

inline double date_time(const std::string& text) {
    double serial = 0;
    if (!parse_date_time(text, serial)) std::abort();
    return serial;
}

struct DemoCopy {
    // The demo's own sheets are dropped (a hand run may have left some in the source tree).
    explicit DemoCopy(const std::string& start = "2026-06-15 10:00:00") : start(date_time(start)) {
        fs::copy(demo_source(), dir(), fs::copy_options::recursive);
        for (const char* folder : {"D/Sheets", "D/Archiv/QEL"})
            for (const auto& e : fs::directory_iterator(dir() / folder))
                if (e.path().extension() == ".csv") fs::remove(e.path());
        Simulator simulator(load_project(dir()), this->start);
        simulator.write_archive();
        simulator.step(0);
    }
    [[nodiscard]] const fs::path& dir() const { return m_dir.path(); }

    double start;  // the date-time the demo machine's sheets stand at

private:
    TempDir m_dir;
};

}  // namespace qel::testing
