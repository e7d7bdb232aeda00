// The demo's chart page in the real web engine, on a whole 8-hour shift at one point a
// second: what one re-read costs the page (the wall time from the host's "changed" call
// until the page has read, and drawn if anything changed), with the data unchanged and
// with one more point.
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
    QWebEngineView view;

    Page() {
        folder = fs::temp_directory_path() / ("qel-bench-chart-" + std::to_string(getpid())) / "QEL_ProductionChart";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(g_page, folder / "chart.html");
        for (int32_t s = 50400; s < 79200; ++s) shift.points.push_back({s, (s - 50400) * 0.5});
        qel::write_chart_data(folder, shift);
        view.resize(1000, 400);
        view.show();
        QEventLoop loop;
        QObject::connect(&view, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        view.load(QUrl(QUrl::fromLocalFile(QString::fromStdString((folder / "chart.html").string())).toString() +
                       QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN;Width=984;Height=384")));
        loop.exec();
        evaluate(view, QStringLiteral("qelDataWatched(); 0"));
        settle();
    }
    ~Page() { fs::remove_all(folder.parent_path()); }

    // Until the page's read has ended.
    void settle() {
        while (evaluate(view, QStringLiteral("reading")).toBool()) {}
    }
    void reread() {
        evaluate(view, QStringLiteral("qelDataChanged(); 0"));
        settle();
    }
};

void BM_ChartRereadUnchanged(benchmark::State& state) {
    Page page;
    for (auto _ : state) page.reread();
    state.SetLabel("8-hour shift, 1 s points, file unchanged");
}
BENCHMARK(BM_ChartRereadUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What a re-read costs the host at the least, the page reading nothing: its call and the
// one question that finds the read ended.
void BM_HostRoundTrips(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        evaluate(page.view, QStringLiteral("0"));
        evaluate(page.view, QStringLiteral("reading"));
    }
}
BENCHMARK(BM_HostRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ChartRereadChanged(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        page.shift.points.back().good += 1;
        qel::write_chart_data(page.folder, page.shift);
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
