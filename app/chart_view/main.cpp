// qel-chart-view: the web engine views of the panel's production chart, in a program of
// their own. The panel (qt/web_view.h) starts it after its first frame and drives it
// through standard input and output (qt/chart_view_link.h); it ends when its input ends.
#include <unistd.h>

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>

#include "qt/chart_view_link.h"
#include "qt/gui_messages.h"
#include "webview/chart_views.h"

int main(int argc, char** argv) {
    // The views draw in software (the page looks the same): a view drawn with OpenGL is
    // composed through OpenGL at every repaint, and the software OpenGL of a panel
    // without a graphics card costs about 50 ms and 50 MiB at the start.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qel::prepare_qt_environment();  // as the panel: no OpenGL integration
    // The engine's sandbox refuses to start under root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without the sandbox the engine's zygote processes, which exist for it, only cost: two
    // processes more and some 60 MiB; the page's process is started directly then.
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-zygote")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --no-zygote");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    qel::ChartViews views([](const QByteArray& line) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fflush(stdout);
    });
    QByteArray arrived;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (got <= 0) {  // the panel closed its end, or is gone
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        arrived.append(buffer, got);
        qel::take_link_lines(arrived, [&](const QList<QByteArray>& fields) { views.receive(fields); });
    });
    return QApplication::exec();
}
