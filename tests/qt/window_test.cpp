// The panel window driven by presses, as an operator drives it: a shift key, a
// footer key that leaves for another screen, and the key that comes back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "qt/panel_window.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

void press(QWidget* w, QPointF at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

QWidget* panel_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("QEL panel")) return w;
    return nullptr;
}

int16_t selected_shift(PanelRuntime& rt) {
    return to_int16(as_value(rt.variables().ReadVariable("Ch-1.intern<.angewaehlteschicht>")));
}

TEST(PanelWindow, PressesReachKeysFooterAndTheWayBack) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path project = fs::temp_directory_path() / "qel-qt-window";
    fs::remove_all(project);
    fs::copy(fs::path(source ? source : ".") / "examples" / "demo-project", project, fs::copy_options::recursive);
    PanelRuntime rt(load_project(project));

    // Each step runs once the window has settled from the one before.
    std::vector<std::function<void(QWidget*)>> steps = {
        [&](QWidget* w) {
            ASSERT_NE(rt.host(), nullptr) << "the window starts the runtime";
            EXPECT_EQ(w->size(), QSize(1280, 1024));
            PanelRenderer renderer;
            Control* key = rt.find("MainPicture/QEL_MainPictureExtNorm/SchichtTaste(2)");
            ASSERT_NE(key, nullptr);
            press(w, renderer.rect_of(panel_view(rt), *key).center());
            EXPECT_EQ(selected_shift(rt), 2);
        },
        [&](QWidget* w) {
            press(w, QPointF(1280.0 / 24, 1024 - 30));  // footer key 1: screen 1101
            EXPECT_EQ(rt.host(), nullptr) << "the main picture's screen closed";
            bool opened = false;
            for (const LogEntry& e : rt.log().entries())
                if (e.kind == "open-picture" && e.field("screen") && to_double(*e.field("screen")) == 1101) opened = true;
            EXPECT_TRUE(opened);
        },
        [&](QWidget* w) {
            press(w, QPointF(640, 1024 * 0.6));  // the key back to the main picture
            EXPECT_NE(rt.host(), nullptr);
        },
    };
    size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* w = panel_window();
        if (!w || (!rt.host() && next == 0)) return;
        if (next < steps.size()) {
            steps[next++](w);
            return;
        }
        w->close();
    });
    driver.start(100);
    QTimer::singleShot(20000, [] { QApplication::quit(); });  // never hang the test run
    run_panel_window(rt, 0, nullptr, nullptr);
    EXPECT_EQ(next, steps.size());
}

}  // namespace
}  // namespace qel
