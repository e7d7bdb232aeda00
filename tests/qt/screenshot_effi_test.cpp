// The demo's efficiency picture painted at the three picture widths and once right to
// left, on the simulator's sheets: the groups, the window column and the keys where an
// operator looks for them. Set QEL_SNAPSHOT_DIR to keep the pictures for a look.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "demo/simulator.h"
#include "pixels.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

fs::path effi_demo_copy(const std::string& name) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path from = fs::path(source ? source : ".") / "examples" / "demo-project";
    const fs::path to = fs::temp_directory_path() / ("qel-qt-effi-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
}

// 14 June 2024, 11:00: shift 1 has run for five hours.
constexpr double kAt = 45457.0 + 11.0 / 24;

struct Look {
    int width, height;
    bool arabic;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.width << (look.arabic ? " Arabic" : ""); }

class ScreenshotEffi : public testing::TestWithParam<Look> {};

TEST_P(ScreenshotEffi, GroupsWindowColumnAndKeysStandWhereTheyBelong) {
    const Look look = GetParam();
    const std::string name = std::to_string(look.width) + (look.arabic ? "-arabic" : "");
    PanelRuntime rt(load_project(effi_demo_copy(name)));
    Simulator(rt.config(), kAt).step(1);
    rt.variables().define("parameter<.aufloesung>", Value(look.width));
    rt.start();
    if (look.arabic) rt.language(3);
    rt.refresh();

    const QImage image = render_panel(rt);
    if (const char* dir = std::getenv("QEL_SNAPSHOT_DIR"))
        image.save(QString::fromStdString((fs::path(dir) / ("effi-" + name + ".png")).string()));
    ASSERT_EQ(image.size(), QSize(look.width, look.height));

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    ASSERT_EQ(view.right_to_left, look.arabic);
    const std::string picture = "MainPicture/QEL_MainPictureExtEffi/";
    auto control = [&](const std::string& path) {
        Control* c = rt.find(picture + path);
        EXPECT_NE(c, nullptr) << path;
        return c;
    };
    auto rect = [&](const Control* c) { return c ? renderer.rect_of(view, *c).toRect() : QRect(); };
    const QColor background(0, 128, 128);
    const QRect footer = rect(control("Fußzeile"));

    // The groups, top down, each with its title and its first value drawn.
    QRect groups;
    int above = 0;
    for (int group : {10, 20, 40}) {
        SCOPED_TRACE(group);
        const QRect title = rect(control(indexed_name("ÜberText", group)));
        const QRect value = rect(control(indexed_name("Wert", group + 1)));
        EXPECT_GE(title.top(), above);
        above = title.bottom();
        EXPECT_GT(count_not(image, title, background), 30) << "the group's title";
        EXPECT_GT(count_not(image, value, background), 30) << "its first value";
        groups |= title;
    }
    EXPECT_LT(groups.bottom(), footer.top());

    // The window column: the parts shown stand in their order, one below the other, above
    // the footer and beside the groups (on the other side when mirrored).
    QRect column;
    int last_bottom = 0, shown = 0;
    for (int w = 1; w <= 5; ++w) {
        Control* window = control(indexed_name("Window", w));
        if (!window || !window->visible()) continue;
        SCOPED_TRACE(w);
        ++shown;
        const QRect r = rect(window);
        EXPECT_GE(r.top(), last_bottom) << "below the part before";
        last_bottom = r.bottom();
        column |= r;
        EXPECT_GT(count_not(image, rect(window->child("ÜberText")), background), 20) << "the part's title";
        // Nothing of a row the part cuts off shows under its last row.
        int rows_bottom = -1;
        for (int row = 1; row <= 10; ++row) {
            const Control* text = window->child(indexed_name("BeschText", row));
            if (!text || !text->visible() || rect(text).bottom() > r.bottom()) continue;
            rows_bottom = std::max(rows_bottom, rect(text).bottom());
        }
        if (rows_bottom >= 0) {
            const QRect band(r.left() + 2, rows_bottom + 1, r.width() - 4, r.bottom() - 1 - rows_bottom);
            EXPECT_EQ(count_near(image, band, QColor(255, 255, 255), 60), 0) << "a cut row under the last one";
        }
    }
    EXPECT_EQ(shown, 4) << "windows 1 to 4";
    EXPECT_LT(column.bottom(), footer.top());
    EXPECT_FALSE(column.intersects(groups));
    // Right to left mirrors the picture's title; the library places the parts as they are.
    EXPECT_GT(column.left(), groups.right()) << "the column right of the groups";
    QRect title = rect(control("Überschrift"));
    title.setWidth(title.width() / 2);
    const int title_left = count_not(image, title, background);
    const int title_right = count_not(image, title.translated(title.width(), 0), background);
    EXPECT_GT(look.arabic ? title_right : title_left, 4 * (look.arabic ? title_left : title_right))
        << "the title starts at its reading side";

    // The shift keys stand in a row, key 1 rightmost, with their frames drawn.
    int right_edge = look.width;
    for (int key = 1; key <= 8; ++key) {
        SCOPED_TRACE(key);
        const QRect r = rect(control(indexed_name("SchichtTaste", key)));
        EXPECT_LE(r.right(), right_edge);
        right_edge = r.left();
        const QRect edge(r.left() + 2, r.top() + 1, r.width() - 4, 1);
        EXPECT_GT(count_not(image, edge, background), edge.width() / 2) << "its top edge";
    }

    // Footer keys: the ones in use drawn as keys, the help key among them; the others recesses.
    const Footer* bar = rt.footer_control();
    ASSERT_NE(bar, nullptr);
    int in_use = 0;
    for (int key : Footer::kShown) {
        SCOPED_TRACE(key);
        const QRect place = renderer.footer_key_rect(view, *bar, key).toRect().adjusted(3, 3, -3, -3);
        const int recess = count_near(image, place, QColor(35, 38, 43), 6);
        if (bar->key_in_use(key)) {
            ++in_use;
            EXPECT_GT(count_near(image, place, QColor(0xC0, 0xC0, 0xC0), 8), place.width() * place.height() / 10)
                << "the key's face";
        } else {
            EXPECT_GT(recess, place.width() * place.height() * 9 / 10);
        }
    }
    EXPECT_TRUE(bar->key_in_use(21));
    EXPECT_GE(in_use, 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotEffi,
                         testing::Values(Look{800, 600, false}, Look{1024, 768, false}, Look{1280, 1024, false},
                                         Look{1280, 1024, true}),
                         [](const testing::TestParamInfo<Look>& info) {
                             return std::to_string(info.param.width) + (info.param.arabic ? "Arabic" : "");
                         });

}  // namespace
}  // namespace qel
