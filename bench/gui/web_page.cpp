// The reference of the chart: the least a web engine program does to show the demo's
// chart page, a web view of the page's size loading its address, nothing else; drawn
// in software as the chart view program draws, the only way without a graphics card.
//   bench_web_page --url URL [--size WxH]
#include <unistd.h>

#include <QApplication>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QString url;
    int w = 800, h = 400;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--url") == 0) url = QString::fromUtf8(argv[i + 1]);
        else if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    }
    if (url.isEmpty()) {
        std::fprintf(stderr, "usage: bench_web_page --url URL [--size WxH]\n");
        return 2;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The engine's sandbox refuses to start under root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(w, h);
    view.load(QUrl(url));
    view.show();
    return QApplication::exec();
}
