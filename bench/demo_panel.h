// The demo project copied to a temporary folder, its sheets written by the simulator
// and a picture running on it (the standard picture unless another status is given):
// what the notification and start benchmarks drive.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo/simulator.h"
#include "host/main_picture.h"
#include "runtime/panel_runtime.h"
#include "services/private_profile.h"

namespace qel::bench {

inline long total_writes(const Control& c) {
    long n = c.writes();
    for (const auto& child : c.children()) n += total_writes(*child);
    return n;
}

struct DemoPanel {
    std::filesystem::path dir;
    std::unique_ptr<PanelRuntime> runtime;
    std::unique_ptr<Simulator> simulator;

    explicit DemoPanel(const std::string& tag = "demo", const char* picture_status = "0") {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("qel-bench-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(QEL_DEMO_PROJECT, dir, fs::copy_options::recursive);
        // The picture asked for, whichever picture the demo shows.
        WritePrivateProfileStringA("Machine1", "QELMainPictureStatus", picture_status,
                                   (dir / "Parameter" / "Program.ini").string().c_str(), DriveMap{});
        ProjectConfig config = load_project(dir);
        simulator = std::make_unique<Simulator>(config, serial_from_civil(2026, 12, 22) + 0.5);
        simulator->step(0);
        runtime = std::make_unique<PanelRuntime>(config);
        runtime->start();
    }
    ~DemoPanel() {
        runtime.reset();
        std::filesystem::remove_all(dir);
    }
    DemoPanel(const DemoPanel&) = delete;
    DemoPanel& operator=(const DemoPanel&) = delete;
};

}  // namespace qel::bench
