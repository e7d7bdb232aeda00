// The panel's window as qel-panel opens it on the demo project, reporting its first
// frame that shows the picture (the host exists) and its peak memory.
//   bench_panel_window --project DIR [--simulate] [--since NS] [--linger S]
#include <QApplication>

#include <cstdio>
#include <memory>

#include "demo/simulator.h"
#include "first_frame.h"
#include "qt/gui_messages.h"
#include "qt/panel_window.h"
#include "qt/window_front_end.h"
#include "runtime/panel_runtime.h"
#include "services/project.h"

int main(int argc, char** argv) {
    const qel::bench::FrameOptions o = qel::bench::frame_options(argc, argv);
    std::string project;
    for (size_t i = 0; i + 1 < o.args.size(); ++i)
        if (o.args[i] == "--project") project = o.args[i + 1];
    if (project.empty()) {
        std::fprintf(stderr, "usage: bench_panel_window --project DIR [--simulate] [--since NS] [--linger S]\n");
        return 2;
    }
    // The order qel-panel keeps: project, Qt's settings, runtime, simulator, window.
    const qel::ProjectConfig config = qel::load_project(project);
    qel::prepare_qt_environment();
    qel::WindowFrontEnd front_end;
    qel::PanelRuntime panel(config, &front_end);
    std::unique_ptr<qel::Simulator> simulator;
    if (o.has("--simulate")) {
        simulator = std::make_unique<qel::Simulator>(config, qel::local_now_serial());
        simulator->write_archive();
        simulator->step(0);
        panel.open_on_shift(simulator->running_shift());
    }
    QApplication app(argc, argv);
    qel::bench::FirstFrame frame(
        o.since_ns, [&] { return panel.host() != nullptr; }, o.linger_s);
    app.installEventFilter(&frame);
    return qel::run_panel_window(panel, front_end, argc, argv, simulator.get());
}
