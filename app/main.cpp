// qel-panel: the operator panel in a window, or headless for scenario scripts,
// dumps and snapshots (see docs/headless.md).
//
//   qel-panel [--project DIR] [--headless] [--script FILE] [--dump FILE] [--snapshot FILE.png]
//             [--simulate | --no-simulate] [--sim-start "YYYY-MM-DD hh:mm:ss"] [--fullscreen]
//   qel-panel --check [--project DIR] [--format text|json]
//   qel-panel --report TOPIC --pdf FILE --csv FILE [--project DIR]
//
// Exit codes: 0 every line ran and every expect held; 1 an expect failed; 2 a script
// or command-line error. --check: 0 clean; 1 warnings only; 2 errors. --report: 0 both
// files written; 2 otherwise (neither is left half-written).

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/simulator.h"
#include "qt/gui_messages.h"
#include "qt/panel_window.h"
#include "qt/report_pdf.h"
#include "qt/snapshot.h"
#include "qt/window_front_end.h"
#include "runtime/check.h"
#include "runtime/dump.h"
#include "runtime/panel_runtime.h"
#include "runtime/report.h"
#include "runtime/script.h"
#include "runtime/shift_view.h"
#include "services/literal.h"
#include "services/project.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: qel-panel --version\n"
    "       qel-panel [--project DIR] [--headless] [--script FILE] [--dump FILE] [--snapshot FILE.png]\n"
    "                 [--simulate | --no-simulate] [--sim-start \"YYYY-MM-DD hh:mm:ss\"] [--fullscreen]\n"
    "       qel-panel --check [--project DIR] [--format text|json]\n"
    "       qel-panel --report TOPIC --pdf FILE --csv FILE [--project DIR]\n";

struct Options {
    fs::path project;
    bool headless = false;
    bool fullscreen = false;
    fs::path script, dump, snapshot;
    std::optional<bool> simulate;
    std::optional<double> sim_start;
    bool check = false;
    bool json = false;
    std::string report;  // a sheet's topic
    fs::path pdf, csv;
};

struct UsageError {
    std::string reason;
};

Options parse_options(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError{a + " needs a value"};
            return args[++i];
        };
        if (a == "--help" || a == "-h") throw UsageError{};
        if (a == "--version") {
            std::printf("qel-panel %s\n", QEL_VERSION);
            std::exit(0);
        }
        if (a == "--project") o.project = value();
        else if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--script") o.script = value();
        else if (a == "--dump") o.dump = value();
        else if (a == "--snapshot") o.snapshot = value();
        else if (a == "--check") o.check = true;
        else if (a == "--report") o.report = value();
        else if (a == "--pdf") o.pdf = value();
        else if (a == "--csv") o.csv = value();
        else if (a == "--format") {
            const std::string format = value();
            if (format != "text" && format != "json") throw UsageError{"--format takes text or json, not " + format};
            o.json = format == "json";
        } else if (a == "--simulate" || a == "--no-simulate") {
            if (o.simulate && *o.simulate != (a == "--simulate"))
                throw UsageError{"--simulate and --no-simulate exclude each other"};
            o.simulate = a == "--simulate";
        } else if (a == "--sim-start") {
            std::string text = value();
            double serial = 0;
            if (!qel::parse_date_time(text, serial))
                throw UsageError{"--sim-start takes \"YYYY-MM-DD hh:mm:ss\", not " + text};
            o.sim_start = serial;
        } else {
            throw UsageError{"unknown argument " + a};
        }
    }
    if (!o.report.empty() && (o.pdf.empty() || o.csv.empty())) throw UsageError{"--report needs --pdf and --csv"};
    if (o.report.empty() && (!o.pdf.empty() || !o.csv.empty())) throw UsageError{"--pdf and --csv go with --report"};
    return o;
}

// Pictures need Qt, but never a display.
std::unique_ptr<QGuiApplication> offscreen_application(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QGuiApplication::instance()) return nullptr;
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The bundled demo project: installed beside the program (bin -> share), else next to the
// sources this was built from, or two folders above the executable (build/bin -> the
// source tree).
fs::path demo_project(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    const fs::path installed = exe.parent_path().parent_path() / "share" / "qel-mainpicture" / "demo-project";
    if (fs::is_directory(installed, ec)) return installed;
#ifdef QEL_DEMO_PROJECT
    if (fs::is_directory(QEL_DEMO_PROJECT)) return QEL_DEMO_PROJECT;
#endif
    return exe.parent_path().parent_path().parent_path() / "examples" / "demo-project";
}

bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

int write_outputs(qel::PanelRuntime& panel, const Options& o, int& argc, char** argv) {
    if (!o.dump.empty()) {
        try {
            qel::write_dump(panel, o.dump);
        } catch (const std::exception& e) {
            std::cerr << "qel-panel: " << e.what() << '\n';
            return 2;
        }
    }
    if (!o.snapshot.empty()) {
        const std::unique_ptr<QGuiApplication> app = offscreen_application(argc, argv);
        std::string error;
        if (!qel::write_snapshot(panel, o.snapshot.string(), &error)) {
            std::cerr << "qel-panel: cannot write the snapshot " << o.snapshot.string() << ": " << error << '\n';
            return 2;
        }
    }
    return 0;
}

int run(int argc, char** argv) {
    Options o;
    try {
        o = parse_options(argc, argv);
    } catch (const UsageError& e) {
        if (e.reason.empty()) {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "qel-panel: " << e.reason << '\n' << kUsage;
        return 2;
    }
    const fs::path demo = demo_project(argv[0]);
    const fs::path project = o.project.empty() ? demo : o.project;
    if (o.check) {
        qel::CheckOptions co;
        co.simulate = o.simulate.value_or(same_folder(project, demo));
        co.sim_start = o.sim_start.value_or(qel::local_now_serial());
        const std::vector<qel::Finding> findings = qel::check_project(project, co);
        std::cout << (o.json ? qel::findings_json(findings) : qel::findings_text(findings));
        return qel::check_exit_code(findings);
    }

    qel::ProjectConfig config;
    try {
        config = qel::load_project(project);
    } catch (const std::exception& e) {
        std::cerr << "qel-panel: " << e.what() << '\n';
        return 2;
    }

    if (!o.report.empty()) {
        // The project's sheets as they are: no simulator writes them meanwhile.
        const std::unique_ptr<QGuiApplication> app = offscreen_application(argc, argv);
        qel::ShiftView view(config, o.report);
        std::string why;
        if (!qel::write_report_files(view, qel::report_pdf, o.pdf, o.csv, &why)) {
            std::cerr << "qel-panel: no report of " << o.report << ": " << why << '\n';
            return 2;
        }
        return 0;
    }

    // A script, a dump or a snapshot is a run that ends by itself: no window.
    const bool window = !o.headless && o.script.empty() && o.dump.empty() && o.snapshot.empty();
    const bool simulate = o.simulate.value_or(same_folder(project, demo) && o.script.empty());

    std::vector<qel::ScriptLine> lines;
    if (!o.script.empty()) {
        try {
            lines = qel::load_script(o.script);
        } catch (const qel::ScriptError& e) {
            std::cerr << o.script.string() << ":" << e.line << ": " << e.reason << '\n';
            return 2;
        } catch (const qel::ScriptFileError& e) {
            std::cerr << "qel-panel: " << e.what() << '\n';
            return 2;
        }
    }

    // The simulator outlives the panel: the panel's clock reads it until the end.
    std::unique_ptr<qel::Simulator> simulator;
    if (simulate) {
        try {
            simulator = std::make_unique<qel::Simulator>(
                qel::Simulator::started(config, o.sim_start.value_or(qel::local_now_serial())));
        } catch (const std::exception& e) {
            std::cerr << "qel-panel: simulator: " << e.what() << '\n';
            return 2;
        }
    }

    std::unique_ptr<qel::WindowFrontEnd> front_end;
    if (window) {
        qel::prepare_qt_environment();
        front_end = std::make_unique<qel::WindowFrontEnd>();
    }
    qel::PanelRuntime panel(config, front_end.get());
    if (simulator) {
        panel.set_clock([sim = simulator.get()] { return sim->now(); });
        // Started without a script, the panel opens on the shift that is running now,
        // as on the machine, so its figures move.
        if (o.script.empty()) panel.open_on_shift(simulator->running_shift());
    }

    // A report at every shift end; headless, Qt comes when the first is painted.
    std::unique_ptr<QGuiApplication> painter_app;
    panel.set_report_writer(
        [&](qel::ShiftView& view, const qel::ShiftReport& report, std::string& bytes, std::string* why) {
            if (!QGuiApplication::instance()) painter_app = offscreen_application(argc, argv);
            return qel::report_pdf(view, report, bytes, why);
        });

    if (window) return qel::run_panel_window(panel, *front_end, argc, argv, simulator.get(), o.fullscreen);

    int code = 0;
    if (!o.script.empty()) {
        qel::ScriptOptions so;
        so.name = o.script.string();
        so.out = &std::cout;
        so.err = &std::cerr;
        so.simulator = simulator.get();
        code = qel::run_script(panel, lines, so).exit_code;
    } else {
        panel.start();  // the first data arrives while start-up settles
    }
    int written = write_outputs(panel, o, argc, argv);
    return written ? written : code;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "qel-panel: " << e.what() << '\n';
        return 2;
    }
}
