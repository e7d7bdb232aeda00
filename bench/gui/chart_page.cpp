// The demo's chart page in the real web engine, in the chart view program's view, on a
// whole 8-hour shift at one point a second: what one re-read costs (the wall time from the
// view's "data/ changed" until the page has read, and drawn if anything changed: the
// program's look at data/, its call of the page and the page's reads), with the data file
// written again unchanged and with one more point.
//   bench_chart_page [--page chart.html] [benchmark options]
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <filesystem>
#include <string>

#include "demo/chart_data.h"
#include "webview/chart_views.h"

namespace {

namespace fs = std::filesystem;

std::string g_page = QEL_DEMO_PROJECT "/QEL_ProductionChart/chart.html";

QVariant evaluate(QWebEngineView& view, const QString& script) {
    QEventLoop loop;
    QVariant result;
    view.page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        loop.quit();
    });
    loop.exec();
    return result;
}

struct Page {
    fs::path folder;
    qel::ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
    bool finished = false;
    qel::ChartViews views{[this](const QByteArray& line) { finished = finished || line.startsWith("finished"); }};
    QWebEngineView* view = nullptr;

    Page() {
        folder = fs::temp_directory_path() / ("qel-bench-chart-" + std::to_string(getpid())) / "QEL_ProductionChart";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(g_page, folder / "chart.html");
        for (int32_t s = 50400; s < 79200; ++s) shift.points.push_back({s, (s - 50400) * 0.5});
        qel::write_chart_data(folder, shift);
        views.receive({"make", "1"});
        views.receive({"show", "1", "1000", "400"});
        const QUrl page(QUrl::fromLocalFile(QString::fromStdString((folder / "chart.html").string())).toString() +
                        QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN;Width=984;Height=384"));
        views.receive({"load", "1", "1", page.toEncoded()});
        view = views.view("1");
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    ~Page() { fs::remove_all(folder.parent_path()); }

    // Until the page's read has ended.
    void settle() {
        while (evaluate(*view, QStringLiteral("reading")).toBool()) {}
    }
    // The data written again (not timed), then what the folder's watch does.
    void write() { qel::write_chart_data(folder, shift); }
    void reread() {
        views.data_changed("1");
        settle();
    }
};

void BM_ChartRereadUnchanged(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        page.write();
        state.ResumeTiming();
        page.reread();
    }
    state.SetLabel("8-hour shift, 1 s points, file written again unchanged");
}
BENCHMARK(BM_ChartRereadUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What a re-read costs the host at the least, the page reading nothing: its call and the
// one question that finds the read ended.
void BM_HostRoundTrips(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        evaluate(*page.view, QStringLiteral("0"));
        evaluate(*page.view, QStringLiteral("reading"));
    }
}
BENCHMARK(BM_HostRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ChartRereadChanged(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        page.shift.points.back().good += 1;
        page.write();
        state.ResumeTiming();
        page.reread();
    }
    state.SetLabel("8-hour shift, 1 s points, one count changed");
}
BENCHMARK(BM_ChartRereadChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--page") g_page = argv[i + 1];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
