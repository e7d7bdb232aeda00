// The references of the panel's first frame and memory: an empty Qt Widgets window of
// the panel's size with OpenGL context sharing, as the panel had while its web views
// drew with OpenGL, or with --plain none (the panel's reference now that it makes no
// OpenGL context).
//   bench_empty_window [--plain] [--since NS] [--linger S] [--size WxH]
#include <QApplication>
#include <QWidget>

#include "first_frame.h"

int main(int argc, char** argv) {
    const qel::bench::FrameOptions o = qel::bench::frame_options(argc, argv);
    if (!o.has("--plain")) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int w = 1280, h = 1024;
    for (size_t i = 0; i + 1 < o.args.size(); ++i)
        if (o.args[i] == "--size") std::sscanf(o.args[i + 1].c_str(), "%dx%d", &w, &h);
    QApplication app(argc, argv);
    qel::bench::FirstFrame frame(
        o.since_ns, [] { return true; }, o.linger_s);
    app.installEventFilter(&frame);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(w, h);
    window.show();
    return QApplication::exec();
}
