// Watches the X server's screen from outside the measured program: prints "ready" once it
// has taken the screen as it is, then, at the first look that finds what it waits for, the
// wall-clock moment of that look (CLOCK_REALTIME nanoseconds, as the script's own clock):
//   seen_ns 1767323123456789012
//   bench_screen_watch --watch [--colour RRGGBB] [--timeout S]
// (--watch, so that a run of every benchmark program does not wait here.) Without
// --colour it waits for any change of the screen (a program's first frame); with
// it, for a pixel of that colour (the chart's line).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
long long realtime_ns() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
    QRgb wanted = 0;
    bool colour = false;
    double timeout_s = 30;
    bool watch = false;
    for (int i = 1; i < argc; ++i) watch = watch || std::strcmp(argv[i], "--watch") == 0;
    if (!watch) {
        std::fprintf(stderr, "usage: bench_screen_watch --watch [--colour RRGGBB] [--timeout S]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--colour") == 0) {
            wanted = 0xFF000000u | static_cast<QRgb>(std::stoul(argv[i + 1], nullptr, 16));
            colour = true;
        } else if (std::strcmp(argv[i], "--timeout") == 0) {
            timeout_s = std::stod(argv[i + 1]);
        }
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    auto look = [screen] { return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); };
    // The screen must be still first: a window of the run before may just be going.
    QImage before = look();
    for (QImage again; (again = look()) != before;) before = again;
    std::printf("ready\n");
    std::fflush(stdout);
    const long long end = realtime_ns() + static_cast<long long>(timeout_s * 1e9);
    while (realtime_ns() < end) {
        const long long at = realtime_ns();
        const QImage now = look();
        bool seen = false;
        if (colour) {
            for (int y = 0; y < now.height() && !seen; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                for (int x = 0; x < now.width(); ++x)
                    if ((row[x] | 0xFF000000u) == wanted) {
                        seen = true;
                        break;
                    }
            }
        } else {
            seen = now != before;
        }
        if (seen) {
            std::printf("seen_ns %lld\n", at);
            return 0;
        }
    }
    std::fprintf(stderr, "bench_screen_watch: nothing seen within %g s\n", timeout_s);
    return 1;
}
