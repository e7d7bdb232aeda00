// The demo's production chart page in the real web engine: it must carry the title the
// chart view checks and draw the shift from the data file the runtime writes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "demo/chart_data.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

struct Loaded {
    bool finished = false;
    bool ok = false;
    QString title;
    QString state;  // the page's body data-state once it has left "loading"
};

// Loads the page and waits (at most 30 s) for it to finish and settle.
Loaded load(QWebEngineView& view, const QUrl& url) {
    Loaded result;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto finished = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        result.finished = true;
        result.ok = ok;
        loop.quit();
    });
    deadline.start(30000);
    view.load(url);
    loop.exec();
    QObject::disconnect(finished);
    if (!result.finished) return result;
    result.title = view.title();
    while (deadline.isActive()) {
        view.page()->runJavaScript(QStringLiteral("document.body.dataset.state"), [&](const QVariant& v) {
            result.state = v.toString();
            loop.quit();
        });
        loop.exec();
        if (result.state != QStringLiteral("loading")) break;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}

QString read_until_changed(QWebEngineView& view, const QString& expression, const QString& before, int timeout);

TEST(ChartPage, LoadsWithItsTitleAndDrawsTheWrittenShift) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder =
        fs::temp_directory_path() / ("qel-qt-chart-" + std::to_string(getpid())) / "QEL_ProductionChart";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fs::path(source) / "examples/demo-project/QEL_ProductionChart/chart.html", folder / "chart.html");
    for (const char* serial : {"WA-0417", "W\xC3\x84 04/17"}) {  // the second: "WÄ 04/17"
        ChartShift shift{serial, "14.06.2024", "2", 50400, 79200, {}};
        for (int32_t s = 0; s <= 4 * 3600; s += 900) shift.points.push_back({50400 + s, s * 1.8, s * 2.0});
        write_chart_data(folder, shift);
    }

    QWebEngineView view;
    view.resize(600, 320);
    view.show();
    const QString page = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.html").string())).toString();
    const QString address = QStringLiteral(";Language=LEN;View=day;Width=584;Height=284");

    struct Case {
        const char* name;
        QString query;
        const char* state;
    } cases[] = {
        {"the written shift", QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2") + address, "chart"},
        {"a serial the address carries percent-encoded",
         QStringLiteral("?MH=W\u00C4 04/17;ShiftDate=14.06.2024;ShiftNo=2") + address, "chart"},
        {"a shift without data file", QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=3") + address, "nodata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(view, QUrl(page + c.query));
        ASSERT_TRUE(loaded.finished) << "the page did not finish loading";
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.title.toUpper().toStdString(), "WEXOL LINE CONTROL");
        EXPECT_EQ(loaded.state.toStdString(), c.state);
    }
    // The heading counts in packs: the good ones and the nominal output, as the picture does.
    ASSERT_TRUE(load(view, QUrl(page + QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2") + address)).ok);
    EXPECT_EQ(read_until_changed(view, QStringLiteral("document.getElementById('total').textContent"), QString(), 2000)
                  .toStdString(),
              "Good: 25920 packs, nominal: 28800 packs at 18:00");
    // In the views of the smaller pictures the heading is drawn smaller or wraps, never cut.
    for (const QString& size : {QStringLiteral("Width=438;Height=85"), QStringLiteral("Width=280;Height=120")}) {
        SCOPED_TRACE(size.toStdString());
        const QStringList wh = size.split(';');
        view.resize(wh[0].mid(6).toInt(), wh[1].mid(7).toInt());
        ASSERT_TRUE(
            load(view, QUrl(page + QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN;") + size))
                .ok);
        (void)read_until_changed(view, QStringLiteral("document.getElementById('total').textContent"), QString(), 2000);
        EXPECT_EQ(read_until_changed(view, QStringLiteral("String(heading.scrollWidth <= heading.clientWidth)"),
                                     QString(), 2000)
                      .toStdString(),
                  "true");
    }
}

// The page's script value of expression, waiting until it differs from before (at most
// timeout ms); the last value read when it never does.
QString read_until_changed(QWebEngineView& view, const QString& expression, const QString& before, int timeout) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    QString value = before;
    while (deadline.isActive()) {
        view.page()->runJavaScript(expression, [&](const QVariant& v) {
            value = v.toString();
            loop.quit();
        });
        loop.exec();
        if (value != before) break;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return value;
}

// A folder of its own with the demo's chart page (source: the source tree).
fs::path page_folder(const char* source, const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid())) / "QEL_ProductionChart";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fs::path(source) / "examples/demo-project/QEL_ProductionChart/chart.html", folder / "chart.html");
    return folder;
}

// The second shift, 14:00 to 22:00, written up to the given time of day.
void write_second_shift(const fs::path& folder, int32_t until) {
    ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
    for (int32_t s = 50400; s <= until; s += 900) shift.points.push_back({s, (s - 50400) * 0.5, (s - 50400) * 0.6});
    write_chart_data(folder, shift);
}

// The second shift's page, read again every second while nobody tells it of changes.
Loaded load_second_shift(QWebEngineView& view, const fs::path& folder) {
    view.resize(600, 320);
    view.show();
    const QString page = QUrl::fromLocalFile(QString::fromStdString((folder / "chart.html").string())).toString();
    return load(view, QUrl(page + QStringLiteral("?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN;"
                                                 "Width=584;Height=284;Reread=1")));
}

const QString kTotal = QStringLiteral("document.getElementById('total').textContent");

// While the shift runs the page reads its data file again, so it follows what the
// simulator writes; once the file holds the whole shift it stops.
TEST(ChartPage, FollowsTheRunningShiftsDataFile) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = page_folder(source, "qel-qt-chart-follow");
    auto write_until = [&](int32_t until) { write_second_shift(folder, until); };
    write_until(50400 + 3600);

    QWebEngineView view;
    const Loaded loaded = load_second_shift(view, folder);
    ASSERT_TRUE(loaded.finished);
    ASSERT_EQ(loaded.state.toStdString(), "chart");
    const QString follow = QStringLiteral("document.body.dataset.follow");
    EXPECT_EQ(read_until_changed(view, kTotal, QString(), 5000).toStdString(),
              "Good: 1800 packs, nominal: 2160 packs at 15:00");
    EXPECT_EQ(read_until_changed(view, follow, QString(), 5000).toStdString(), "running");

    write_until(50400 + 2 * 3600);
    EXPECT_EQ(read_until_changed(view, kTotal, QStringLiteral("Good: 1800 packs, nominal: 2160 packs at 15:00"), 20000)
                  .toStdString(),
              "Good: 3600 packs, nominal: 4320 packs at 16:00");

    write_until(79200);  // the whole shift
    EXPECT_EQ(read_until_changed(view, follow, QStringLiteral("running"), 20000).toStdString(), "ended");
    EXPECT_EQ(read_until_changed(view, kTotal, QString(), 5000).toStdString(),
              "Good: 14400 packs, nominal: 17280 packs at 22:00");
}

// A host that watches the data folder says so: the page then reads its file when the host
// tells it of a change (also once the shift has ended), no longer every so often itself.
TEST(ChartPage, AWatchingHostTellsItOfChanges) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = page_folder(source, "qel-qt-chart-watched");
    write_second_shift(folder, 50400 + 3600);
    QWebEngineView view;
    const Loaded loaded = load_second_shift(view, folder);
    ASSERT_TRUE(loaded.finished);
    ASSERT_EQ(read_until_changed(view, kTotal, QString(), 5000).toStdString(),
              "Good: 1800 packs, nominal: 2160 packs at 15:00");
    view.page()->runJavaScript(QStringLiteral("qelDataWatched()"));

    write_second_shift(folder, 50400 + 2 * 3600);
    EXPECT_EQ(read_until_changed(view, kTotal, QStringLiteral("Good: 1800 packs, nominal: 2160 packs at 15:00"), 3000)
                  .toStdString(),
              "Good: 1800 packs, nominal: 2160 packs at 15:00")
        << "the page read the file by itself, three times its own period";
    struct Step {
        const char* name;
        int32_t until;
        const char* total;
    } steps[] = {
        {"the file the page did not read by itself", -1, "Good: 3600 packs, nominal: 4320 packs at 16:00"},
        {"the whole shift", 79200, "Good: 14400 packs, nominal: 17280 packs at 22:00"},
        {"an ended shift written again", 50400 + 3 * 3600, "Good: 5400 packs, nominal: 6480 packs at 17:00"},
    };
    QString before = QStringLiteral("Good: 1800 packs, nominal: 2160 packs at 15:00");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.until >= 0) write_second_shift(folder, step.until);
        view.page()->runJavaScript(QStringLiteral("qelDataChanged()"));
        before = read_until_changed(view, kTotal, before, 5000);
        EXPECT_EQ(before.toStdString(), step.total);
    }
}

// A whole shift at one point a second: the page draws at most a point per pixel column,
// and reads the data file again only when its version changed.
TEST(ChartPage, DrawsAPointPerPixelAndReadsTheDataOnlyForANewVersion) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = page_folder(source, "qel-qt-chart-version");
    ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
    for (int32_t s = 50400; s <= 50400 + 3600; ++s) shift.points.push_back({s, (s - 50400) * 0.5, (s - 50400) * 0.6});
    write_chart_data(folder, shift);
    QWebEngineView view;
    ASSERT_TRUE(load_second_shift(view, folder).finished);
    ASSERT_EQ(read_until_changed(view, kTotal, QString(), 5000).toStdString(),
              "Good: 1800 packs, nominal: 2160 packs at 15:00");
    const QString drawn = read_until_changed(view, QStringLiteral("document.body.dataset.points"), QString(), 5000);
    EXPECT_GT(drawn.toInt(), 1);
    EXPECT_LE(drawn.toInt(), 584);
    view.page()->runJavaScript(QStringLiteral("qelDataWatched()"));

    // New data under the old version: not read.
    shift.points.push_back({50400 + 7200, 3600, 4320});
    const std::string name = chart_data_file_name(shift.serial, shift.shift_date, shift.shift_number);
    std::ofstream(folder / "data" / name, std::ios::binary | std::ios::trunc) << chart_data_script(shift);
    view.page()->runJavaScript(QStringLiteral("qelDataChanged()"));
    EXPECT_EQ(read_until_changed(view, kTotal, QStringLiteral("Good: 1800 packs, nominal: 2160 packs at 15:00"), 2000)
                  .toStdString(),
              "Good: 1800 packs, nominal: 2160 packs at 15:00");
    write_chart_data(folder, shift);  // and its version
    view.page()->runJavaScript(QStringLiteral("qelDataChanged()"));
    EXPECT_EQ(read_until_changed(view, kTotal, QStringLiteral("Good: 1800 packs, nominal: 2160 packs at 15:00"), 5000)
                  .toStdString(),
              "Good: 3600 packs, nominal: 4320 packs at 16:00");
}

}  // namespace
}  // namespace qel
