// The chart view through the chart view program: the project's relative file: address
// loads the demo page, completes under the address the view asked for (so its containment
// test holds, also for an address the engine percent-encodes) and passes the title check;
// a view held back until the panel's first frame loads the page asked for meanwhile; a
// program that cannot start, ends or hangs fails the page, and starts again on its own or
// with the next page; it runs only while a chart is shown;
// in the program, the page shows its data file as soon as it is written.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "chart/prod_verlauf.h"
#include "collection/stand_ins.h"
#include "demo/chart_data.h"
#include "qt/chart_view_link.h"
#include "qt/web_view.h"
#include "shared/module.h"
#include "webview/chart_views.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Runs Qt's and the runtime's events until done() or the time (ms) passed.
template <class F>
bool wait_for(EventQueue* events, F done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        if (events) (void)events->settle();
    }
    return done();
}
template <class F>
bool wait_for(EventQueue& events, F done, int ms = 30000) {
    return wait_for(&events, done, ms);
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
    const auto before = views.views();
    ProdVerlauf held(module);
    held.set_placement(0, 0, 9000, 4500);
    held.let("Init", true);
    held.let("NeueSchicht", "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftNo=3");
    (void)wait_for(
        stand_ins.events, [] { return false; }, 300);
    EXPECT_FALSE(held.WebBrowser().visible() || held.LabelFehler().visible()) << "no view, no page yet";
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(views.views(), before) << "the engine's view waits";
    views.make_views();
    EXPECT_EQ(views.views(), before + 1);
    ASSERT_TRUE(
        wait_for(stand_ins.events, [&] { return held.WebBrowser().visible() || held.LabelFehler().visible(); }));
    EXPECT_TRUE(held.WebBrowser().visible());
    EXPECT_GT(posted, 0) << "the window is told to run the queue";
}

// The program ends or cannot start: the page loading fails (the chart's label shows, no
// failure is raised) and the next page starts the program again.
TEST(WebView, AChartViewProgramThatEndsOrCannotStartFailsThePageAndStartsAgain) {
    ChartProject world("webview-program");
    StandIns& stand_ins = world.stand_ins;
    WebViews& views = world.views;
    const std::string chart = "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2";
    struct Case {
        const char* name;
        const char* program;  // QEL_CHART_VIEW while the page loads; null: the usual one
        bool killed;          // the program is killed while the page loads
    } cases[] = {
        {"the program is not there", "/nonexistent/qel-chart-view", false},
        {"the program is killed while the page loads", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray usual = qgetenv("QEL_CHART_VIEW");
        if (c.program) qputenv("QEL_CHART_VIEW", c.program);
        ProdVerlauf view(world.module);
        view.set_placement(0, 0, 9000, 4500);
        view.let("Init", true);
        view.let("NeueSchicht", chart);
        if (c.killed) {
            ASSERT_NE(views.program_id(), 0);
            ::kill(static_cast<pid_t>(views.program_id()), SIGKILL);
        }
        ASSERT_TRUE(wait_for(stand_ins.events, [&] {
            return view.WebBrowser().visible() || view.LabelFehler().visible();
        })) << "the page did not complete";
        EXPECT_TRUE(view.LabelFehler().visible());
        EXPECT_FALSE(view.WebBrowser().visible());
        EXPECT_EQ(views.program_id(), 0);
        if (c.program) qputenv("QEL_CHART_VIEW", usual);

        view.let("NeueSchicht", chart);
        ASSERT_TRUE(wait_for(stand_ins.events, [&] { return view.WebBrowser().visible(); }))
            << "the next page did not start the program again";
        EXPECT_NE(views.program_id(), 0);
    }
    EXPECT_TRUE(stand_ins.errors.reports().empty());
}

// The program runs only while a chart is shown: a chart hidden asks for its page in
// vain (also when the views held until the first frame are made), shown it starts the
// program and gets its page; when the last chart goes the program ends.
TEST(WebView, TheProgramRunsWhileAChartIsShown) {
    ChartProject world("webview-shown");
    const std::string chart = "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2";
    auto placed = [](const Control&) { return QRectF(0, 0, 600, 300); };
    {
        ProdVerlauf view(world.module);
        view.set_placement(0, 0, 9000, 4500);
        view.set("Visible", false);
        view.let("Init", true);
        view.let("NeueSchicht", chart);
        world.views.place(placed);
        (void)wait_for(
            world.stand_ins.events, [] { return false; }, 300);
        EXPECT_EQ(world.views.program_id(), 0) << "no chart shown, no program";
        // Views held until the first frame: making them starts nothing for a hidden chart.
        world.views.hold_views();
        view.let("NeueSchicht", chart);
        world.views.make_views();
        EXPECT_EQ(world.views.program_id(), 0) << "a hidden chart's view waits to be shown";
        EXPECT_FALSE(view.WebBrowser().visible() || view.LabelFehler().visible());

        view.set("Visible", true);
        world.views.place(placed);
        EXPECT_NE(world.views.program_id(), 0) << "a chart shown starts it";
        EXPECT_TRUE(wait_for(world.stand_ins.events, [&] { return view.WebBrowser().visible(); }))
            << "and its page comes";
    }
    EXPECT_EQ(world.views.program_id(), 0) << "no chart left, no program";
}

// The program ends or hangs while its page is shown: the chart shows its failure text at
// once, the program starts again on its own and the page shows again.
TEST(WebView, AProgramThatEndsOrHangsIsStartedAgainAndThePageComesBack) {
    ChartProject world("webview-again");
    StandIns& stand_ins = world.stand_ins;
    WebViews& views = world.views;
    ProdVerlauf view(world.module);
    view.set_placement(0, 0, 9000, 4500);
    view.let("Init", true);
    view.let("NeueSchicht", "file:QEL_ProductionChart/chart.html?MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2");
    ASSERT_TRUE(wait_for(stand_ins.events, [&] { return view.WebBrowser().visible(); }));
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "ended" : "hangs");
        const long long program = views.program_id();
        ASSERT_NE(program, 0);
        ::kill(static_cast<pid_t>(program), signal);
        EXPECT_TRUE(wait_for(
            stand_ins.events, [&] { return view.LabelFehler().visible(); }, 5000))
            << "the failure text within 2 s of no answer";
        EXPECT_TRUE(wait_for(
            stand_ins.events, [&] { return !view.LabelFehler().visible() && view.WebBrowser().visible(); }, 20000))
            << "the page did not come back";
        EXPECT_NE(views.program_id(), program);
        EXPECT_NE(views.program_id(), 0);
    }
    EXPECT_TRUE(stand_ins.errors.reports().empty());
}

// In the chart view program: a view watches its page's data folder and tells the page of a
// written file, which it would read by itself only every half minute: also when data/ is
// made after the load.
TEST(ChartView, ThePageShowsAWrittenDataFileAtOnce) {
    const fs::path project =
        ChartProject::made(fs::temp_directory_path() / ("qel-qt-chartview-data-" + std::to_string(getpid())));
    const fs::path chart = project / "QEL_ProductionChart";
    std::vector<QList<QByteArray>> said;
    ChartViews views([&](const QByteArray& line) {
        QByteArray arrived = line;
        take_link_lines(arrived, [&](const QList<QByteArray>& fields) { said.push_back(fields); });
    });
    views.receive({"make", "7"});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].value(0), "window");
    EXPECT_EQ(said[0].value(1), "7");
    QUrl page = QUrl::fromLocalFile(QString::fromStdString((chart / "chart.html").string()));
    page.setQuery(QStringLiteral("MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN"));
    views.receive({"load", "7", "1", page.toEncoded()});
    ASSERT_TRUE(wait_for(nullptr, [&] { return said.size() > 1; })) << "the page did not complete";
    EXPECT_EQ(said[1], (QList<QByteArray>{"finished", "7", "1", "1", page.toEncoded(), "Wexol Line Control"}));
    QWebEngineView& engine = *views.view("7");
    auto total = [&] {
        QString text;
        bool read = false;
        engine.page()->runJavaScript(QStringLiteral("document.getElementById('total').textContent"),
                                     [&](const QVariant& v) {
                                         text = v.toString();
                                         read = true;
                                     });
        (void)wait_for(
            nullptr, [&] { return read; }, 5000);
        return text.toStdString();
    };

    struct Case {
        const char* name;
        int32_t until;  // the second shift, 14:00 to 22:00, written up to this time of day
        const char* total;
    } cases[] = {
        {"data/ made after the page loaded", 50400 + 3600, "Good: 1800 packs, nominal: 2160 packs at 15:00"},
        {"a file of data/ written again", 50400 + 2 * 3600, "Good: 3600 packs, nominal: 4320 packs at 16:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
        for (int32_t s = 50400; s <= c.until; s += 900)
            shift.points.push_back({s, (s - 50400) * 0.5, (s - 50400) * 0.6});
        write_chart_data(chart, shift);
        std::string shown;
        EXPECT_TRUE(wait_for(
            nullptr, [&] { return (shown = total()) == c.total; }, 10000))
            << "shows " << shown;
    }
    views.receive({"drop", "7"});
    EXPECT_EQ(views.view("7"), nullptr);
}

// In the chart view program: the page is told only of files of data/ whose content changed,
// and reads only when its own version is named; the same data written again, or another
// shift's, costs it no read.
TEST(ChartView, ThePageIsToldOnlyOfChangedContentAndReadsOnlyItsOwn) {
    const fs::path project =
        ChartProject::made(fs::temp_directory_path() / ("qel-qt-chartview-told-" + std::to_string(getpid())));
    const fs::path chart = project / "QEL_ProductionChart";
    ChartShift shift{"WA-0417", "14.06.2024", "2", 50400, 79200, {}};
    for (int32_t s = 50400; s <= 54000; s += 900) shift.points.push_back({s, (s - 50400) * 0.5, (s - 50400) * 0.6});
    write_chart_data(chart, shift);
    bool finished = false;
    ChartViews views([&](const QByteArray& line) { finished = finished || line.startsWith("finished"); });
    views.receive({"make", "7"});
    QUrl page = QUrl::fromLocalFile(QString::fromStdString((chart / "chart.html").string()));
    page.setQuery(QStringLiteral("MH=WA-0417;ShiftDate=14.06.2024;ShiftNo=2;Language=LEN"));
    views.receive({"load", "7", "1", page.toEncoded()});
    ASSERT_TRUE(wait_for(nullptr, [&] { return finished; })) << "the page did not complete";
    QWebEngineView& engine = *views.view("7");
    auto evaluate = [&](const QString& script) {
        QVariant result;
        bool done = false;
        engine.page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        (void)wait_for(
            nullptr, [&] { return done; }, 5000);
        return result;
    };
    ASSERT_TRUE(wait_for(nullptr, [&] { return evaluate(QStringLiteral("document.body.dataset.state")) == "chart"; }));
    // What the host tells, and which files the page then includes.
    evaluate(
        QStringLiteral("window.told = []; var tell = qelDataChanged;"
                       "qelDataChanged = function (names) { told.push(names || null); tell(names); };"
                       "window.included = []; var take = include;"
                       "include = function (name, then) { included.push(name.split('?')[0]); take(name, then); }; 0"));
    auto record = [&](const char* which) {
        return evaluate(QStringLiteral("JSON.stringify(%1)").arg(which)).toString();
    };

    ChartShift other = shift;
    other.shift_number = "3";
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* told;
        const char* included;
    } cases[] = {
        {"the same data written again", [&] { write_chart_data(chart, shift); }, "[]", "[]"},
        {"another shift's data written", [&] { write_chart_data(chart, other); },
         R"([["WA-0417_14-06-2024_3.js","WA-0417_14-06-2024_3.version.js"]])", "[]"},
        {"one more point",
         [&] {
             shift.points.push_back({55000, 2300, 2760});
             write_chart_data(chart, shift);
         },
         R"([["WA-0417_14-06-2024_2.js","WA-0417_14-06-2024_2.version.js"]])",
         R"(["WA-0417_14-06-2024_2.version.js","WA-0417_14-06-2024_2.js"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        evaluate(QStringLiteral("told = []; included = []; 0"));
        c.write();
        views.data_changed("7");  // as the folder's watch does; its own call finds nothing new then
        (void)wait_for(
            nullptr, [&] { return evaluate(QStringLiteral("reading")).toBool(); }, 300);
        ASSERT_TRUE(wait_for(nullptr, [&] { return !evaluate(QStringLiteral("reading")).toBool(); }));
        EXPECT_EQ(record("told").toStdString(), c.told);
        EXPECT_EQ(record("included").toStdString(), c.included);
    }
    views.receive({"drop", "7"});
}

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// In the chart view program: a page of the chart folder reaches nothing outside it; each
// refusal is said to the panel, and the page stays where it was.
TEST(ChartView, APageReachesNothingOutsideItsFolder) {
    const fs::path project =
        ChartProject::made(fs::temp_directory_path() / ("qel-qt-chartview-escape-" + std::to_string(getpid())));
    const fs::path chart = project / "QEL_ProductionChart";
    write_text(project / "Runtime.ini", "[Secret]\nKey=SECRET\n");
    const QUrl outside = QUrl::fromLocalFile(QString::fromStdString((project / "Runtime.ini").string()));
    const std::string target = outside.toString().toStdString();
    struct Case {
        const char* name;
        std::string body;
        QByteArray refused;  // what is said refused
        QUrl url;
    } cases[] = {
        {"a synchronous request",
         "<script>try { var r = new XMLHttpRequest(); r.open('GET', '" + target +
             "', false); r.send(); document.title = 'read ' + r.responseText; } catch (e) {}</script>",
         "request", outside},
        {"a frame", "<iframe src='" + target + "'></iframe>", "frame", outside},
        {"a navigation", "<script>location.href = '" + target + "';</script>", "navigation", outside},
        {"a new window", "<script>window.open('" + target + "');</script>", "window", outside},
        {"a remote frame", "<iframe src='http://127.0.0.1:9/chart.html'></iframe>", "frame",
         QUrl("http://127.0.0.1:9/chart.html")},
    };
    std::vector<QList<QByteArray>> said;
    ChartViews views([&](const QByteArray& line) {
        QByteArray arrived = line;
        take_link_lines(arrived, [&](const QList<QByteArray>& fields) { said.push_back(fields); });
    });
    views.receive({"make", "7"});
    int load = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        const fs::path file = chart / ("page" + std::to_string(++load) + ".html");
        write_text(file, "<!DOCTYPE html><html><head><title>Page</title></head><body>" + c.body + "</body></html>");
        const QUrl page = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        views.receive({"load", "7", QByteArray::number(load), page.toEncoded()});
        const QList<QByteArray> refusal{"refused", "7", c.refused, c.url.toEncoded()};
        auto finished = [&] {
            for (const auto& line : said)
                if (line.value(0) == "finished") return true;
            return false;
        };
        EXPECT_TRUE(wait_for(
            nullptr, [&] { return finished() && std::find(said.begin(), said.end(), refusal) != said.end(); }, 10000))
            << "not refused";
        (void)wait_for(
            nullptr, [] { return false; }, 300);  // what else it might do
        for (const auto& line : said) {
            EXPECT_EQ(line.indexOf("SECRET"), -1) << link_line(line).toStdString();
            if (line.value(0) == "finished") { EXPECT_EQ(line.value(4), page.toEncoded()); }
        }
        EXPECT_EQ(views.view("7")->url(), page);
    }
    views.receive({"drop", "7"});
}

// The panel writes what the chart view program refused to the trace.
TEST(WebView, APageThatReachesOutOfItsFolderIsTraced) {
    ChartProject world("webview-refused");
    world.views.trace_refusals(&world.stand_ins.trace);
    const fs::path outside = world.project / "Runtime.ini";
    write_text(outside, "[Secret]\n");
    write_text(world.project / "QEL_ProductionChart" / "away.html",
               "<!DOCTYPE html><html><head><title>Away</title></head><body><script>location.href = '" +
                   QUrl::fromLocalFile(QString::fromStdString(outside.string())).toString().toStdString() +
                   "';</script></body></html>");
    ProdVerlauf view(world.module);
    view.set_placement(0, 0, 9000, 4500);
    view.let("Init", true);
    view.let("NeueSchicht", "file:QEL_ProductionChart/away.html");
    auto refusal = [&] {
        for (const LogEntry* e : world.stand_ins.log.of_kind("trace"))
            if (to_text(*e->field("line"))
                    .find(" Visu - QEL_MainPicture - Refused navigation:file://" + outside.string()) !=
                std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(wait_for(world.stand_ins.events, refusal)) << "no refusal in the trace";
}

// A view is shown at the size its place in the panel has: shown at its own, it would
// undo the size the panel gave its window meanwhile (a view made anew after its program
// went came out too narrow).
TEST(ChartView, AViewIsShownAtTheSizeThePanelGives) {
    ChartViews views([](const QByteArray&) {});
    views.receive({"make", "3"});
    views.receive({"show", "3", "702", "147"});
    ASSERT_NE(views.view("3"), nullptr);
    EXPECT_EQ(views.view("3")->size(), QSize(702, 147));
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
