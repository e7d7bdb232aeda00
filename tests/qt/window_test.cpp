// The panel window driven by presses, as an operator drives it: a shift key, a
// footer key that leaves for another screen, and the key that comes back; keys act
// when let go over them, and unused footer keys do nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description_file.h"
#include "pixels.h"
#include "qt/help_overlay.h"
#include "qt/overlay_painter.h"
#include "qt/panel_pump.h"
#include "qt/panel_window.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "qt/window_front_end.h"
#include "runtime/panel_runtime.h"
#include "services/private_profile.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

void mouse(QWidget* w, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Pressed at one point and let go at another (the same: a click).
void press(QWidget* w, QPointF at, std::optional<QPointF> release = std::nullopt) {
    mouse(w, QEvent::MouseButtonPress, at);
    if (release) mouse(w, QEvent::MouseMove, *release);
    mouse(w, QEvent::MouseButtonRelease, release.value_or(at));
}

QPointF footer_key(PanelRuntime& rt, int number) {
    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    return renderer.hit_rect(view, Hit{Hit::Kind::FooterKey, rt.footer_control(), number}).center();
}

size_t screens_opened(PanelRuntime& rt) { return rt.log().of_kind("open-picture").size(); }

QWidget* panel_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("QEL panel")) return w;
    return nullptr;
}

int16_t selected_shift(PanelRuntime& rt) {
    return to_int16(as_value(rt.variables().ReadVariable("Ch-1.intern<.angewaehlteschicht>")));
}

// A fresh copy of the demo project under the temporary folder; standard: it shows the
// standard picture, else the efficiency picture as the demo does.
fs::path demo_copy(const std::string& name, bool standard = true) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    // One folder per test process: test runs of other trees may run beside this one.
    const fs::path project = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(project);
    fs::copy(fs::path(source ? source : ".") / "examples" / "demo-project", project, fs::copy_options::recursive);
    // Sheets a hand run left in the source tree are not the demo's.
    for (const char* folder : {"D/Sheets", "D/Archiv/QEL"})
        for (const auto& e : fs::directory_iterator(project / folder))
            if (e.path().extension() == ".csv") fs::remove(e.path());
    if (!standard) return project;
    WritePrivateProfileStringA("Machine1", "QELMainPictureStatus", "0",
                               (project / "Parameter" / "Program.ini").string().c_str(), DriveMap{});
    return project;
}

using Steps = std::vector<std::function<void(QWidget*)>>;

// The window's timers on simulated time: before each step a tenth of a second passes on
// their clock, and those that fell due run.
struct SimulatedTime {
    static constexpr double kStep = 0.1;
    double seconds = 0;
    PanelPump pump{{}, [this] { return seconds; }};
    // The runtime's clock (a date-time) moves with it from start on.
    void drive(PanelRuntime& rt, double start) {
        rt.set_clock([this, start] { return start + seconds / 86400; });
    }
};

// Opens the window (a kiosk window when fullscreen); each step runs once the window has
// settled from the one before, the first once the runtime has started. True when every
// step ran.
bool run_steps(PanelRuntime& rt, WindowFrontEnd& front_end, const Steps& steps, bool fullscreen = false,
               SimulatedTime* time = nullptr) {
    size_t next = 0;
    SimulatedTime own;
    SimulatedTime& simulated = time ? *time : own;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* w = panel_window();
        if (!w || (!rt.host() && next == 0)) return;
        simulated.seconds += SimulatedTime::kStep;
        simulated.pump.tick();
        if (next < steps.size()) {
            steps[next++](w);
            return;
        }
        w->close();
    });
    driver.start(1);  // a millisecond between steps lets the window system's own events through
    QTimer::singleShot(20000, [] { QApplication::quit(); });  // never hang the test run
    run_panel_window(rt, front_end, 0, nullptr, nullptr, fullscreen, &simulated.pump);
    return next == steps.size();
}

TEST(PanelWindow, PressesReachKeysFooterAndTheWayBack) {
    WindowFrontEnd front_end(false);  // message boxes answered with OK
    PanelRuntime rt(load_project(demo_copy("qel-qt-window")), &front_end);

    const Steps steps = {
        [&](QWidget* w) {
            ASSERT_NE(rt.host(), nullptr) << "the window starts the runtime";
            const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
            const int width = picture_width_for(screen.width(), screen.height());
            EXPECT_EQ(w->width(), width) << "the largest picture that fits the screen";
            EXPECT_LE(w->height(), screen.height());
            PanelRenderer renderer;
            Control* key = rt.find("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(2)");
            ASSERT_NE(key, nullptr);
            const QPointF at = renderer.rect_of(panel_view(rt), *key).center();
            press(w, at, QPointF(at.x(), at.y() + 200));  // slid off: nothing
            EXPECT_EQ(selected_shift(rt), 1);
            press(w, at);
            EXPECT_EQ(selected_shift(rt), 2);
        },
        [&](QWidget* w) {
            ASSERT_FALSE(rt.footer_key_in_use(5)) << "the demo leaves slot 5 empty";
            press(w, footer_key(rt, 5));
            QKeyEvent down(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
            QApplication::sendEvent(w, &down);
            QApplication::sendEvent(w, &up);
            EXPECT_NE(rt.host(), nullptr) << "an unused key leaves the screen alone";
            EXPECT_EQ(screens_opened(rt), 0u);
        },
        [&](QWidget* w) {
            press(w, footer_key(rt, 1));  // footer key 1: screen 1101
            EXPECT_EQ(rt.host(), nullptr) << "the main picture's screen closed";
            bool opened = false;
            for (const LogEntry& e : rt.log().entries())
                if (e.kind == "open-picture" && e.field("screen") && to_double(*e.field("screen")) == 1101)
                    opened = true;
            EXPECT_TRUE(opened);
        },
        [&](QWidget* w) {
            press(w, back_key_rect(w->size()).center());  // the key back to the main picture
            EXPECT_NE(rt.host(), nullptr);
        },
    };
    EXPECT_TRUE(run_steps(rt, front_end, steps));
}

void key(QWidget* w, int k) {
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Light pixels of the error list box where the window shows it.
int error_box_pixels(QWidget* w, PanelRuntime& rt) {
    PanelRenderer renderer;
    const OverlayGeometry g = overlay_geometry(renderer, panel_view(rt), 1);
    return count_near(w->grab().toImage(), g.error_box.toRect(), QColor(250, 250, 245), 8);
}

TEST(PanelWindow, EscapeAndTouchesBesideCloseTheSelectorAndTheErrorList) {
    WindowFrontEnd front_end(false);
    PanelRuntime rt(load_project(demo_copy("qel-qt-window-escape")), &front_end);
    const std::string archive_key = "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)";
    auto archive = [&](QWidget* w) {
        PanelRenderer renderer;
        Control* k = rt.find(archive_key);
        ASSERT_NE(k, nullptr);
        press(w, renderer.rect_of(panel_view(rt), *k).center());
        ASSERT_TRUE(rt.selector_shown());
    };

    const Steps steps = {
        [&](QWidget* w) {
            archive(w);
            press(w, QPointF(5, w->height() / 2.0));  // beside the list
            EXPECT_FALSE(rt.selector_shown());
            archive(w);
            key(w, Qt::Key_F1);
            EXPECT_EQ(rt.log().of_kind("open-picture").size(), 0u) << "the open list takes no footer key";
            key(w, Qt::Key_Escape);
            EXPECT_FALSE(rt.selector_shown());
            EXPECT_NE(rt.host(), nullptr);
        },
        [&](QWidget* w) {
            EXPECT_LT(error_box_pixels(w, rt), 100);
            rt.errors().add({13, "Type mismatch", "QEL_MainPictureExt", "###F:0###D BildInit", true});
            // Any call into the runtime lets the window see the report: a shift key here.
            PanelRenderer renderer;
            Control* shift = rt.find("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(2)");
            ASSERT_NE(shift, nullptr);
            press(w, renderer.rect_of(panel_view(rt), *shift).center());
            const OverlayGeometry g = overlay_geometry(renderer, panel_view(rt), 1);
            EXPECT_GT(error_box_pixels(w, rt), g.error_box.width() * g.error_box.height() / 3)
                << "a new report opens it";
            key(w, Qt::Key_Escape);
            EXPECT_LT(error_box_pixels(w, rt), 100) << "Escape closes it";
            EXPECT_TRUE(rt.errors().open()) << "the display itself stays open: the badge keeps the count";
        },
    };
    EXPECT_TRUE(run_steps(rt, front_end, steps));
}

// A plant's panel of three machines: the machine key shows the next machine on a new main
// picture, after the last the first, instead of a screen of its own.
TEST(PanelWindow, TheMachineKeyShowsTheNextMachine) {
    const fs::path project = demo_copy("qel-qt-window-machines", false);
    auto ini = [&](const char* file, const std::string& section, const std::string& key, const std::string& value) {
        WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), (project / file).string().c_str(),
                                   DriveMap{});
    };
    ini("Runtime.ini", "Variables", "parameter<.maschinenanzahl>", "3");
    for (const std::string n : {"1", "2", "3"}) {
        ini("Runtime.ini", "Variables", "parameter<.maschinenbez_" + n + ">", "\"Wrapper " + n + "\"");
        ini("C/WexolQEL/WQel.ini", "M0" + n, "Topic", "MAC0" + n);
        ini("QEL_MainPictureExt/QEL_MainPictureExt.ini", "Machine" + n, "F9", "true");
        ini("Parameter/Program.ini", "Machine" + n, "QELMainPictureStatus", "1");
    }
    WindowFrontEnd front_end(false);
    PanelRuntime rt(load_project(project), &front_end);

    Steps steps;
    for (const std::string next : {"2", "3", "1"})
        steps.push_back([&, next](QWidget* w) {
            ASSERT_TRUE(rt.footer_key_in_use(9));
            key(w, Qt::Key_F9);
            EXPECT_EQ(rt.machine_designation(), "Wrapper " + next);
            EXPECT_NE(rt.host(), nullptr) << "the main picture of the next machine, no screen of the HMI's own";
        });
    EXPECT_TRUE(run_steps(rt, front_end, steps));
}

// A sheet written on disk reaches its links at once: the store's folder watch wakes the
// window, long before the slow poll would.
TEST(PanelWindow, ASheetWrittenOnDiskReachesItsLinksWithoutThePoll) {
    WindowFrontEnd front_end(false);
    PanelRuntime rt(load_project(demo_copy("qel-qt-window-sheets")), &front_end);
    std::string topic;
    unsigned long before = 0;
    const Steps steps = {
        [&](QWidget*) {
            const std::string_view item = rt.sheets().first_item();
            topic = std::string(item.substr(0, item.find('!')));
            ASSERT_FALSE(topic.empty());
            before = rt.sheets().data_version(topic);
            std::ofstream(rt.config().sheets / (topic + ".csv"), std::ios::binary) << "1,2,3\n4,5,6\n";
        },
        [&](QWidget*) {
            QElapsedTimer waited;  // for the kernel's note of the change, not for a timer
            waited.start();
            while (rt.sheets().data_version(topic) == before && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_NE(rt.sheets().data_version(topic), before);
        },
    };
    EXPECT_TRUE(run_steps(rt, front_end, steps));
}

// The regions the window paints, as its paint events hand them over.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST(PanelWindow, RepaintsOnlyWhatChanged) {
    WindowFrontEnd front_end(false);
    PanelRuntime rt(load_project(demo_copy("qel-qt-window-repaint")), &front_end);
    SimulatedTime time;
    time.drive(rt, 46000 + 10 * 3600 / 86400.0);
    PaintRecorder recorder;
    QRegion header_extras;  // the clock and the freshness mark, which move with the time
    QRect key_rect, far_rect;
    const std::string key_path = "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(2)";
    const std::string far_path = "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)";
    auto wait = [](int steps) { return Steps(static_cast<size_t>(steps), [](QWidget*) {}); };

    Steps steps = {[&](QWidget* w) { w->installEventFilter(&recorder); }};
    auto add = [&](const Steps& more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add(wait(5));  // the first frame
    add({[&](QWidget*) {
        PanelRenderer renderer;
        const PanelView view = panel_view(rt);
        const OverlayGeometry g = overlay_geometry(renderer, view, 0);
        header_extras = QRegion(g.clock.toAlignedRect()) + QRegion(g.mark.toAlignedRect());
        Control* key = rt.find(key_path);
        Control* far = rt.find(far_path);
        ASSERT_NE(key, nullptr);
        ASSERT_NE(far, nullptr);
        key_rect = renderer.rect_of(view, *key).toAlignedRect().adjusted(-1, -1, 1, 1);  // and its edges
        far_rect = renderer.rect_of(view, *far).toAlignedRect();
        recorder.painted = {};
    }});
    add(wait(25));  // more than two ticks of the clock, each a notification of unchanged data
    add({[&](QWidget*) {
        EXPECT_TRUE(recorder.painted.intersects(header_extras)) << "the clock still ticks";
        EXPECT_TRUE((recorder.painted - header_extras).isEmpty()) << "unchanged data repaints nothing but the clock";
        rt.find(key_path)->set("Caption", Value("Repainted"));
        recorder.painted = {};
    }});
    add(wait(15));
    add({[&](QWidget*) {
        EXPECT_TRUE(recorder.painted.contains(key_rect)) << "the changed key is painted again";
        EXPECT_TRUE((recorder.painted - header_extras - QRegion(key_rect)).isEmpty()) << "and only it";
        EXPECT_FALSE(recorder.painted.intersects(far_rect));
    }});
    EXPECT_TRUE(run_steps(rt, front_end, steps, false, &time));
}

// The picture's corner on the window: a kiosk window larger than the picture centres it.
QPointF picture_origin(QWidget* w, PanelRuntime& rt) {
    const QSize picture = PanelRenderer().size(panel_view(rt));
    return QPoint(std::max(0, (w->width() - picture.width()) / 2), std::max(0, (w->height() - picture.height()) / 2));
}

QWidget* help_overlay(QWidget* w) {
    QWidget* overlay = w->findChild<QWidget*>(QStringLiteral("qel-help"), Qt::FindDirectChildrenOnly);
    return overlay && overlay->isVisible() ? overlay : nullptr;
}

bool chart_view_shown(QWidget* w) {
    for (QWidget* child : w->findChildren<QWidget*>())
        if (child->objectName() == "qel-chart-view" && child->isVisible()) return true;
    return false;
}

// The header's clock as the window shows it.
QImage clock_shown(QWidget* w, PanelRuntime& rt) {
    const OverlayGeometry g = overlay_geometry(PanelRenderer(), panel_view(rt), 0);
    return w->grab(g.clock.translated(picture_origin(w, rt)).toAlignedRect()).toImage();
}

// Footer key 21 opens the online help over the efficiency picture: its frames lie on the
// areas they describe, as the chart's web view lies on its browser, also on a kiosk
// window that centres the picture; the panel and its clock run on beneath it, the live
// chart hidden beneath it, the error list and the info panel; its close
// key, which covers none of the panel's keys, ends the help.
TEST(PanelWindow, HelpKeyOpensTheOverlayOnTheAreasAndItsKeyClosesIt) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "kiosk window" : "window");
        WindowFrontEnd front_end(false);
        PanelRuntime rt(load_project(demo_copy("qel-qt-window-help", false)), &front_end);
        SimulatedTime time;
        time.drive(rt, rt.now());
        double help_shown_at = 0;
        QImage clock_before;
        auto wait = [](int steps) { return Steps(static_cast<size_t>(steps), [](QWidget*) {}); };
        Steps steps = {[&](QWidget* w) {
            // A kiosk screen larger than the picture (the off-screen one is the picture's size).
            if (fullscreen) w->setGeometry(QRect(0, 0, 1000, 760));
        }};
        auto add = [&](const Steps& more) { steps.insert(steps.end(), more.begin(), more.end()); };
        add(wait(20));  // the first frame, the chart view program's views and a tick of the clock that places them
        add({[&](QWidget* w) {  // the chart view program may take longer to start on a busy machine
            QElapsedTimer waited;
            waited.start();
            const auto shown = [&] {
                for (QWidget* child : w->findChildren<QWidget*>())
                    if (child->objectName() == "qel-chart-view" && child->isVisible()) return true;
                return false;
            };
            while (!shown() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }});
        add({[&](QWidget* w) {
            const QPointF at = picture_origin(w, rt);
            const QSize picture = PanelRenderer().size(panel_view(rt));
            EXPECT_EQ(at, fullscreen ? QPointF((1000 - picture.width()) / 2, (760 - picture.height()) / 2) : QPointF());
            if (fullscreen) { EXPECT_GT(at.x() * at.y(), 0) << "the picture is smaller than the screen"; }
            PanelRenderer renderer;
            const PanelView view = panel_view(rt);
            const Control* browser = nullptr;  // the chart's browser control, in window part 4
            std::function<void(const Control&)> find = [&](const Control& c) {
                if (!c.visible()) return;
                if (c.name() == "WebBrowser") browser = &c;
                for (const auto& child : c.children()) find(*child);
            };
            find(*view.root);
            ASSERT_NE(browser, nullptr);
            QWidget* web = nullptr;
            for (QWidget* child : w->findChildren<QWidget*>())
                if (child->objectName() == "qel-chart-view" && child->isVisible()) web = child;
            ASSERT_NE(web, nullptr) << "the chart's view is shown";
            EXPECT_EQ(web->geometry(), renderer.rect_of(view, *browser).translated(at).toAlignedRect());

            press(w, footer_key(rt, 21) + at);  // the help shows, and the panel runs on
            help_shown_at = rt.now();
            QWidget* overlay = help_overlay(w);
            ASSERT_NE(overlay, nullptr) << "the help runs";
            const std::vector<const LogEntry*> help = rt.log().of_kind("help");
            ASSERT_FALSE(help.empty());
            // The description is gone once the library has shown it; the log keeps what it held.
            const std::vector<HelpArea> areas =
                help_areas(DescriptionFile(to_text(*help.back()->field("text"))).path.string());
            ASSERT_FALSE(areas.empty());
            const QImage shown = overlay->grab().toImage();
            int framed = 0;
            for (const HelpArea& area : areas) {
                const QRectF r(at.x() + area.rect.left() / 15, at.y() + area.rect.top() / 15, area.rect.width() / 15,
                               area.rect.height() / 15);
                const QRect top_edge(static_cast<int>(r.left()) + 2, static_cast<int>(std::round(r.top())) - 1,
                                     static_cast<int>(r.width()) - 4, 3);
                if (count_near(shown, top_edge, QColor(255, 210, 0), 30) >= top_edge.width()) ++framed;
            }
            EXPECT_EQ(framed, static_cast<int>(areas.size())) << "every area framed where it lies";
            clock_before = clock_shown(w, rt);
        }});
        add(wait(15));  // a second and a half on the window's clock
        add({[&](QWidget* w) {
            QWidget* overlay = help_overlay(w);
            ASSERT_NE(overlay, nullptr) << "the help stays until it is ended";
            EXPECT_FALSE(chart_view_shown(w)) << "the live chart, which nothing can be drawn over, hides beneath it";
            EXPECT_GT(rt.now(), help_shown_at + 1.0 / 86400) << "the clock runs on beneath the help";
            EXPECT_NE(clock_shown(w, rt), clock_before) << "and the header shows it";
            // Its close key covers none of the panel's keys.
            PanelRenderer renderer;
            const PanelView view = panel_view(rt);
            const QPointF at = picture_origin(w, rt);
            const QRectF key = overlay->property("close-key").toRectF();
            ASSERT_FALSE(key.isEmpty());
            for (double x = key.left(); x <= key.right(); x += key.width() / 8)
                for (double y = key.top(); y <= key.bottom(); y += key.height() / 8)
                    EXPECT_EQ(renderer.hit_test(view, QPointF(x, y) - at).kind, Hit::Kind::None)
                        << "the close key covers a key at " << x << ", " << y;
            press(overlay, key.center());
        }});
        add({[&](QWidget* w) {
            EXPECT_FALSE(to_flag(rt.footer_control()->get("KeyPressed", 21))) << "the key is released";
            EXPECT_EQ(help_overlay(w), nullptr) << "the overlay is gone";
            EXPECT_TRUE(chart_view_shown(w)) << "the live chart is back";
            rt.errors().add({13, "Type mismatch", "QEL_MainPictureExt", "###F:0###D BildInit", true});
        }});
        add(wait(12));  // the clock's next second finds the report
        add({[&](QWidget* w) {
            EXPECT_FALSE(chart_view_shown(w)) << "the error list lies over the chart";
            key(w, Qt::Key_Escape);
        }});
        add(wait(2));
        // An info key opens the info panel over the window column, the chart's window part too.
        QPointF info;
        add({[&](QWidget* w) {
            EXPECT_TRUE(chart_view_shown(w)) << "the error list closed";
            const Control* key = rt.find("MainPicture/QEL_MainPictureExtEffi/InfoTaste(20)");
            ASSERT_NE(key, nullptr);
            info = PanelRenderer().rect_of(panel_view(rt), *key).center() + picture_origin(w, rt);
            press(w, info);
        }});
        add(wait(2));
        add({[&](QWidget* w) {
            const Control* surface = rt.find("MainPicture/QEL_MainPictureExtEffi/InfoHinterPic");
            ASSERT_NE(surface, nullptr);
            EXPECT_TRUE(surface->visible()) << "the info key opened the info panel";
            EXPECT_FALSE(chart_view_shown(w)) << "the info panel lies over the chart";
            press(w, info);
        }});
        add(wait(2));
        add({[&](QWidget* w) { EXPECT_TRUE(chart_view_shown(w)) << "the info panel closed"; }});
        EXPECT_TRUE(run_steps(rt, front_end, steps, fullscreen, &time));
    }
}

// A framed window: the title bar and frame take room of the screen as well, so the picture
// is the largest that fits with them (the footer must not fall off the screen).
TEST(PanelWindow, AFramedWindowChoosesThePictureForTheRoomItsFrameLeaves) {
    struct Case {
        QSize screen;  // available space
        QSize frame;   // what the frame adds to the client area
        int width;     // picture chosen
    };
    const Case cases[] = {
        {{1280, 1024}, {0, 0}, 1280}, {{1280, 1024}, {4, 30}, 1024}, {{1024, 768}, {0, 0}, 1024},
        {{1024, 768}, {2, 24}, 800},  {{1920, 1080}, {4, 30}, 1280}, {{1366, 738}, {2, 24}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << " x " << c.screen.height() << " frame "
                                        << c.frame.width() << " x " << c.frame.height());
        const QRect client(10, 40, 800, 600);
        const QRect framed(client.left() - c.frame.width() / 2, client.top() - c.frame.height() + c.frame.width() / 2,
                           client.width() + c.frame.width(), client.height() + c.frame.height());
        const QSize room = picture_room(QRect(QPoint(0, 0), c.screen), framed, client);
        EXPECT_EQ(room, c.screen - c.frame);
        EXPECT_EQ(picture_width_for(room.width(), room.height()), c.width);
    }
}

// The clock's seconds are painted in the header alone; what the window then shows there
// is what a paint of the whole picture at the same moment shows, across a minute, an
// hour and a day; also under the veil of the open archive list.
TEST(PanelWindow, TheTickingClockShowsWhatAWholePaintShows) {
    for (const bool list_open : {false, true}) {
        SCOPED_TRACE(list_open ? "the archive list open" : "the picture alone");
        WindowFrontEnd front_end(false);
        PanelRuntime rt(load_project(demo_copy("qel-qt-window-clock")), &front_end);
        double now = 46000 + (9 * 3600 + 59 * 60 + 58) / 86400.0;  // 09:59:58 on a day of 2025
        rt.set_clock([&now] { return now; });
        auto shown = [](QWidget* w) {  // what the window's backing store holds
            return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        auto header = [&rt] {
            PanelRenderer renderer;
            return overlay_geometry(renderer, panel_view(rt), 0).header.toAlignedRect();
        };
        QImage first;
        Steps steps(5, [](QWidget*) {});  // the first frame
        if (list_open) {
            steps.push_back([&](QWidget* w) {
                Control* k = rt.find("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(8)");
                ASSERT_NE(k, nullptr);
                press(w, PanelRenderer().rect_of(panel_view(rt), *k).center());
                ASSERT_TRUE(rt.selector_shown());
            });
            steps.insert(steps.end(), 3, [](QWidget*) {});  // its paint
        }
        steps.push_back([&](QWidget* w) { first = shown(w).copy(header()); });
        for (const double seconds : {1.0, 1.0, 61.0, 86400.0}) {
            steps.push_back([&now, seconds](QWidget*) { now += seconds / 86400; });
            steps.insert(steps.end(), 12, [](QWidget*) {});  // more than a tick of the clock
        }
        steps.push_back([&](QWidget* w) {
            EXPECT_EQ(rt.selector_shown(), list_open);
            const QImage painted = shown(w).copy(header());
            ASSERT_FALSE(painted.isNull());
            EXPECT_NE(painted, first) << "the clock moved on";
            EXPECT_EQ(painted, render_panel(rt).copy(header())) << "as a whole paint shows it";
        });
        EXPECT_TRUE(run_steps(rt, front_end, steps));
    }
}

// The data goes stale on the window's clock: the figures below the header are drawn faint
// at once, as a whole paint draws them.
TEST(PanelWindow, FiguresGoFaintWhenTheDataStandsStill) {
    WindowFrontEnd front_end(false);
    PanelRuntime rt(load_project(demo_copy("qel-qt-window-stale")), &front_end);
    double now = 46000 + 10.0 / 24;
    rt.set_clock([&now] { return now; });
    auto below_header = [&rt] {
        PanelRenderer renderer;
        const PanelView view = panel_view(rt);
        const QRect header = overlay_geometry(renderer, view, 0).header.toAlignedRect();
        const QSize size = renderer.size(view);
        return QRect(0, header.bottom() + 1, size.width(), size.height() - header.bottom() - 1);
    };
    auto shown = [&](QWidget* w) {
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(below_header());
    };
    QImage live;
    std::string topic;
    unsigned long before = 0;
    Steps steps = {[&](QWidget*) {
                       const std::string_view item = rt.sheets().first_item();
                       topic = std::string(item.substr(0, item.find('!')));
                       before = rt.sheets().data_version(topic);
                       std::string csv;
                       for (int row = 0; row < 60; ++row) csv += "7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7\n";
                       std::ofstream(rt.config().sheets / (topic + ".csv"), std::ios::binary) << csv;
                   },
                   [&](QWidget*) {
                       QElapsedTimer waited;  // for the kernel's note of the change, not for a timer
                       waited.start();
                       while (rt.sheets().data_version(topic) == before && waited.elapsed() < 5000)
                           QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                   }};
    steps.insert(steps.end(), 12, [](QWidget*) {});
    steps.push_back([&](QWidget* w) {
        ASSERT_EQ(rt.data_status().state, "live") << rt.data_status().text;
        live = shown(w);
    });
    steps.push_back([&now](QWidget*) { now += 600.0 / 86400; });
    steps.insert(steps.end(), 12, [](QWidget*) {});  // more than a tick of the clock
    steps.push_back([&](QWidget* w) {
        ASSERT_EQ(rt.data_status().state, "stale");
        const QImage painted = shown(w);
        EXPECT_NE(painted, live) << "the figures went faint";
        EXPECT_EQ(painted, render_panel(rt).copy(below_header())) << "as a whole paint shows them";
    });
    EXPECT_TRUE(run_steps(rt, front_end, steps));
}

}  // namespace
}  // namespace qel
