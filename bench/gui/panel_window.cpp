// The panel's window as qel-panel opens it on the demo project, reporting its first
// frame that shows the picture (the host exists) and its peak memory. With
// --open-archive it then presses the archive key and reports, as archive_open_ms, the
// time until the window's paint that shows the list has been handled; the list stays
// open.
//   bench_panel_window --project DIR [--simulate] [--open-archive] [--since NS] [--linger S]
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "demo/simulator.h"
#include "first_frame.h"
#include "host/main_picture.h"
#include "qt/gui_messages.h"
#include "qt/panel_window.h"
#include "qt/window_front_end.h"
#include "runtime/panel_runtime.h"
#include "services/project.h"
#include "shiftdata/picture.h"

namespace {

// Presses the archive key once the picture is up, and reports the first paint after it.
class ArchiveOpening : public QObject {
public:
    explicit ArchiveOpening(qel::PanelRuntime& panel) : m_panel(panel) {
        QTimer::singleShot(1500, this, [this] { press(); });
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (m_pressed_ns && event->type() == QEvent::Paint && widget && widget->isWindow()) {
            const long long pressed = m_pressed_ns;
            m_pressed_ns = 0;
            QTimer::singleShot(0, [pressed] {
                std::printf("archive_open_ms %.2f\n", static_cast<double>(qel::bench::realtime_ns() - pressed) / 1e6);
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(object, event);
    }

private:
    void press() {
        if (!m_panel.host()) return;
        const std::string key = m_panel.host()->chosen().path() + "/SchichtTaste(8)";
        m_pressed_ns = qel::bench::realtime_ns();
        if (!m_panel.click(key) || !m_panel.selector_shown()) {
            std::fprintf(stderr, "the archive key opened no selector\n");
            m_pressed_ns = 0;
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) w->update();
    }
    qel::PanelRuntime& m_panel;
    long long m_pressed_ns = 0;
};

}  // namespace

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
    std::unique_ptr<ArchiveOpening> opening;
    if (o.has("--open-archive")) {
        opening = std::make_unique<ArchiveOpening>(panel);
        app.installEventFilter(opening.get());
    }
    return qel::run_panel_window(panel, front_end, argc, argv, simulator.get());
}
