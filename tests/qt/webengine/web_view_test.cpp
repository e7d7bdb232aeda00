// The chart view in the window's web engine: the project's relative file: address loads
// the demo page, completes under the address the view asked for (so its containment test
// holds, also for an address the engine percent-encodes) and passes the title check;
// a view held back until the panel's first frame loads the page asked for meanwhile; the
// page shows its data file as soon as it is written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "chart/prod_verlauf.h"
#include "qt/web_view.h"
#include "runtime/chart_data.h"
#include "runtime/stand_ins.h"
#include "shared/module.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Runs Qt's and the runtime's events until done() or the time (ms) passed.
template <class F>
bool wait_for(EventQueue& events, F done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        (void)events.settle();
    }
    return done();
}

// A project of its own (the demo's chart page in it) with the stand-ins, a shown panel
// and its web views serving the module's browsers.
struct ChartProject {
    explicit ChartProject(const std::string& tag)
        : project(made(fs::temp_directory_path() / ("qel-qt-" + tag + "-" + std::to_string(getpid())))),
          stand_ins(config_of(project)),
          module(stand_ins.services()),
          views(panel, project, stand_ins.events) {
        module.services.browsers = &views;
    }
    static fs::path made(const fs::path& project) {
        fs::remove_all(project);
        fs::create_directories(project / "QEL_ProductionChart");
        fs::create_directories(project / "sheets");
        const char* source = std::getenv("QEL_SOURCE_DIR");
        if (!source) throw std::runtime_error("QEL_SOURCE_DIR is not set");
        fs::copy_file(fs::path(source) / "examples/demo-project/QEL_ProductionChart/chart.html",
                      project / "QEL_ProductionChart" / "chart.html");
        return project;
    }
    static ProjectConfig config_of(const fs::path& project) {
        ProjectConfig config;
        config.dir = project;
        config.sheets = project / "sheets";
        return config;
    }

    // Shown before the views are made, as the window is.
    struct ShownPanel : QWidget {
        ShownPanel() {
            resize(640, 360);
            show();
        }
    };

    fs::path project;
    StandIns stand_ins;
    Module module;
    ShownPanel panel;
    WebViews views;
};

TEST(WebView, TheDemoPageLoadsFromTheProjectAndPassesTheTitleCheck) {
    ChartProject world("webview");
    StandIns& stand_ins = world.stand_ins;
    Module& module = world.module;
    QWidget& panel = world.panel;
    WebViews& views = world.views;

    struct Case {
        const char* name;
        const char* address;
        bool shown;
    } cases[] = {
        {"the demo page", "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2", true},
        {"a serial the engine percent-encodes",
         "file:QEL_ProductionChart/chart.html?MH=W\xC3\x84 04/17;ShiftDate=14.06.2024;ShiftNo=2", true},
        {"a page without the chart's title", "file:QEL_ProductionChart/none.html?MH=WA-0417", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProdVerlauf view(module);
        view.set_placement(0, 0, 9000, 4500);
        view.let("Init", true);
        view.let("NeueSchicht", c.address);
        ASSERT_TRUE(wait_for(stand_ins.events, [&] {
            return view.WebBrowser().visible() || view.LabelFehler().visible();
        })) << "the page did not complete";
        EXPECT_EQ(view.WebBrowser().visible(), c.shown);
        EXPECT_EQ(view.LabelFehler().visible(), !c.shown);
    }
    EXPECT_TRUE(stand_ins.errors.reports().empty());

    // A new address while the chart page still loads: only the new page completes.
    ProdVerlauf view(module);
    view.set_placement(0, 0, 9000, 4500);
    view.let("Init", true);
    view.let("NeueSchicht", "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftNo=1");
    view.let("NeueSchicht", "file:QEL_ProductionChart/none.html?MH=WA-0417;ShiftNo=2");
    ASSERT_TRUE(
        wait_for(stand_ins.events, [&] { return view.WebBrowser().visible() || view.LabelFehler().visible(); }));
    // Let a late end of the stopped page arrive, should it come.
    (void)wait_for(
        stand_ins.events, [] { return false; }, 500);
    EXPECT_FALSE(view.WebBrowser().visible());
    EXPECT_TRUE(view.LabelFehler().visible());
    EXPECT_NE(to_text(view.LabelFehler().get("Caption")).find("none.html?MH=WA-0417; ShiftNo=2"), std::string::npos);

    // Views held back (until the panel's first frame): the page asked for loads once they are made.
    int posted = 0;
    views.on_posted([&] { ++posted; });
    views.hold_views();
    const auto engine_views = [&] { return panel.findChildren<QWebEngineView*>().size(); };
    const auto before = engine_views();
    ProdVerlauf held(module);
    held.set_placement(0, 0, 9000, 4500);
    held.let("Init", true);
    held.let("NeueSchicht", "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftNo=3");
    (void)wait_for(
        stand_ins.events, [] { return false; }, 300);
    EXPECT_FALSE(held.WebBrowser().visible() || held.LabelFehler().visible()) << "no view, no page yet";
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(engine_views(), before) << "the engine's view waits";
    views.make_views();
    EXPECT_EQ(engine_views(), before + 1);
    ASSERT_TRUE(
        wait_for(stand_ins.events, [&] { return held.WebBrowser().visible() || held.LabelFehler().visible(); }));
    EXPECT_TRUE(held.WebBrowser().visible());
    EXPECT_GT(posted, 0) << "the window is told to run the queue";
}

// The view watches the page's data folder and tells the page of a written file, which it
// would read by itself only every half minute: also when data/ is made after the load.
TEST(WebView, TheChartPageShowsAWrittenDataFileAtOnce) {
    ChartProject world("webview-data");
    const fs::path chart = world.project / "QEL_ProductionChart";
    StandIns& stand_ins = world.stand_ins;
    Module& module = world.module;
    QWidget& panel = world.panel;
    ProdVerlauf view(module);
    view.set_placement(0, 0, 9000, 4500);
    view.let("Init", true);
    view.let("NeueSchicht",
             "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN");
    ASSERT_TRUE(wait_for(stand_ins.events, [&] { return view.WebBrowser().visible(); }));
    const auto engine_views = panel.findChildren<QWebEngineView*>();
    ASSERT_EQ(engine_views.size(), 1);
    QWebEngineView& engine = *engine_views.front();
    auto total = [&] {
        QString text;
        bool read = false;
        engine.page()->runJavaScript(QStringLiteral("document.getElementById('total').textContent"),
                                     [&](const QVariant& v) {
                                         text = v.toString();
                                         read = true;
                                     });
        (void)wait_for(
            stand_ins.events, [&] { return read; }, 5000);
        return text.toStdString();
    };

    struct Case {
        const char* name;
        int32_t until;  // the second shift, 14:00 to 22:00, written up to this time of day
        const char* total;
    } cases[] = {
        {"data/ made after the page loaded", 50400 + 3600, "Total: 1800 parts at 15:00"},
        {"a file of data/ written again", 50400 + 2 * 3600, "Total: 3600 parts at 16:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
        for (int32_t s = 50400; s <= c.until; s += 900) shift.points.push_back({s, (s - 50400) * 0.5});
        write_chart_data(chart, shift);
        std::string shown;
        EXPECT_TRUE(wait_for(
            stand_ins.events, [&] { return (shown = total()) == c.total; }, 10000))
            << "shows " << shown;
    }
}

TEST(WebView, EngineAddresses) {
    const fs::path project = "/panel/project";
    EXPECT_EQ(engine_url("file:QEL_ProductionChart/chart.html?MH=A;View=3", project).toString().toStdString(),
              "file:///panel/project/QEL_ProductionChart/chart.html?MH=A;View=3");
    EXPECT_EQ(engine_url("http://chart/?MH=A", project).toString().toStdString(), "http://chart/?MH=A");
    EXPECT_EQ(engine_url("file:///srv/chart.html", project).toString().toStdString(), "file:///srv/chart.html");
    try {
        (void)engine_url("file:../outside.html", project);
        ADD_FAILURE() << "a name leaving the project was taken";
    } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::BadFileName); }
}

}  // namespace
}  // namespace qel
