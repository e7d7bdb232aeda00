// Reports the first frame of a program's window: when the first paint of a top-level
// widget that shows what is wanted has been handled, the time since the moment the
// caller started the process and the peak memory so far, on standard output:
//   first_frame_ms 168.2
//   peak_kib 81234
// The times are wall-clock nanoseconds (CLOCK_REALTIME), so that a script can pass the
// moment it started the process (--since NS).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace qel::bench {

inline long long realtime_ns() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// VmHWM of this process in KiB (0 when /proc does not say).
inline long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

class FirstFrame : public QObject {
public:
    // wanted: whether a paint now shows the frame that counts; linger_s: how long the
    // program keeps running after it (its peak memory is printed again at the end).
    FirstFrame(long long since_ns, std::function<bool()> wanted, double linger_s)
        : m_since(since_ns), m_wanted(std::move(wanted)), m_linger(linger_s) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget && widget->isWindow() && m_wanted()) {
                m_seen = true;
                // After the paint has been handled and the window's contents flushed.
                QTimer::singleShot(0, [this] { report(); });
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    void report() {
        std::printf("first_frame_ms %.1f\npeak_kib %ld\n", static_cast<double>(realtime_ns() - m_since) / 1e6,
                    peak_kib());
        std::fflush(stdout);
        QTimer::singleShot(static_cast<int>(m_linger * 1000), [] {
            std::printf("final_peak_kib %ld\n", peak_kib());
            std::fflush(stdout);
            QApplication::exit(0);
        });
    }

    long long m_since;
    std::function<bool()> m_wanted;
    double m_linger;
    bool m_seen = false;
};

// "--since NS" and "--linger S" from the command line (the process's own start and no
// lingering when absent).
struct FrameOptions {
    long long since_ns = realtime_ns();
    double linger_s = 0;
    bool has(const char* flag) const {
        for (const std::string& a : args)
            if (a == flag) return true;
        return false;
    }
    std::vector<std::string> args;
};

inline FrameOptions frame_options(int argc, char** argv) {
    FrameOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--since" && i + 1 < argc) o.since_ns = std::stoll(argv[++i]);
        else if (a == "--linger" && i + 1 < argc) o.linger_s = std::stod(argv[++i]);
        else o.args.push_back(a);
    }
    return o;
}

}  // namespace qel::bench
