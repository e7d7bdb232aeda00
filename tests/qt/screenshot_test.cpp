// The demo project rendered at the three screen sizes: the things an operator looks
// at are where the layout puts them and drawn in their colours. Set QEL_SNAPSHOT_DIR
// to keep the pictures for a look.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "base/value.h"
#include "pixels.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

fs::path demo_copy(const std::string& name) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path from = fs::path(source ? source : ".") / "examples" / "demo-project";
    const fs::path to = fs::temp_directory_path() / ("qel-qt-" + name);
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    for (const char* folder : {"D/Sheets", "D/Archiv/QEL"})
        for (const auto& e : fs::directory_iterator(to / folder))
            if (e.path().extension() == ".csv") fs::remove(e.path());
    return to;
}

// Shift 1 of 14 June: 8 hours, 1000 packs of which 900 good and 60 rejects.
void fill_shift(PanelRuntime& rt) {
    SheetStore& s = rt.sheets();
    const std::string t = "MAC01_1d";
    s.set_cell(t, "B7", Value::date(serial_from_civil(2024, 6, 14)));
    s.set_cell(t, "B8", 0.25);
    s.set_cell(t, "C8", 14.0 / 24);
    s.set_cell(t, "B13", 8.0 / 24);  // shift time: the base of the time bars
    s.set_cell(t, "B14", 0.5 / 24);
    s.set_cell(t, "B15", 6.0 / 24);  // run time: three quarters
    s.set_cell(t, "B16", 1.0 / 24);
    s.set_cell(t, "B17", 0.5 / 24);
    s.set_cell(t, "B18", 0.25 / 24);
    s.set_cell(t, "B10", 1000);  // the base of the production bars
    s.set_cell(t, "F38", 900);
    s.set_cell(t, "G38", 60);
    s.set_cell(t, "H38", 12);
    s.set_cell(t, "I38", 25);
    s.set_cell(t, "J38", 18);
    s.set_cell(t, "K38", 5);
    rt.deliver();
}

struct Size {
    int width, height;
    QRect shift_key_1;  // pixels, as the standard layout places it
};

void PrintTo(const Size& size, std::ostream* os) { *os << size.width << " x " << size.height; }

class Screenshot : public testing::TestWithParam<Size> {};

TEST_P(Screenshot, DemoStandardPictureShowsKeysCountersAndBars) {
    const Size size = GetParam();
    const fs::path project = demo_copy(std::to_string(size.width));
    PanelRuntime rt(load_project(project));
    rt.variables().define("parameter<.aufloesung>", Value(size.width));
    rt.start();
    fill_shift(rt);

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    const QImage image = render_panel(rt);
    if (const char* dir = std::getenv("QEL_SNAPSHOT_DIR"))
        image.save(QString::fromStdString((fs::path(dir) / ("demo-" + std::to_string(size.width) + ".png")).string()));
    ASSERT_EQ(image.size(), QSize(size.width, size.height));

    const std::string norm = "MainPicture/QEL_MainPictureExtNorm/";
    auto rect = [&](const std::string& name) {
        Control* c = rt.find(norm + name);
        EXPECT_NE(c, nullptr) << name;
        return c ? renderer.rect_of(view, *c).toRect() : QRect();
    };
    const QColor background(0, 128, 128);  // teal scheme

    // Shift keys: key 1 where the layout puts it, latched down (shift 1 is shown),
    // key 2 raised beside it; both in the scheme's key colour.
    const QRect key1 = rect("SchichtTaste(1)");
    EXPECT_EQ(key1, size.shift_key_1);
    const QRect key2 = rect("SchichtTaste(2)");
    EXPECT_LT(key2.right(), key1.left());
    const QColor face1(image.pixel(key1.center() + QPoint(-key1.width() / 4, key1.height() / 4)));
    const QColor face2(image.pixel(key2.center() + QPoint(-key2.width() / 4, key2.height() / 4)));
    EXPECT_EQ(face2, QColor(0, 0xB0, 0xB0));
    EXPECT_LT(face1.green(), face2.green()) << "the selected shift's key is latched down";

    // Counters show their values in their row colours.
    EXPECT_GT(count_near(image, rect("ProdZähler(1)"), QColor(0, 255, 255)), 15) << "total packs in blue";
    EXPECT_GT(count_near(image, rect("ProdZähler(2)"), QColor(0, 255, 0)), 15) << "good packs in green";
    EXPECT_GT(count_near(image, rect("ZeitZähler(2)"), QColor(0, 255, 0)), 15) << "run time in green";
    EXPECT_GT(count_not(image, rect("Überschrift"), background), 30) << "title";
    EXPECT_GT(count_not(image, rect("DatumAnzeige"), background), 30) << "shift date";

    // Bars: the good packs' bar is 90 % of the base's, the run time's three quarters.
    const QRect base = rect("ProdBalken(1)");
    const QRect good = rect("ProdBalken(2)");
    EXPECT_NEAR(good.width(), base.width() * 0.9, 2);
    EXPECT_EQ(QColor(image.pixel(good.center())), QColor(0, 255, 0));
    EXPECT_NE(QColor(image.pixel(good.right() + 4, good.center().y())), QColor(0, 255, 0));
    const QRect run = rect("ZeitBalken(2)");
    EXPECT_NEAR(run.width(), rect("ZeitBalken(1)").width() * 0.75, 2);
    EXPECT_EQ(QColor(image.pixel(run.center())), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(rect("ProdBalken(3)").center())), QColor(255, 0x50, 0x50)) << "rejects in red";

    // The footer shows its exit key's picture; the header is on top.
    const QRect footer = rect("Fußzeile");
    const QRect exit_slot(footer.left() + footer.width() * 10 / 12, footer.top(), footer.width() / 12, footer.height());
    EXPECT_GT(count_near(image, exit_slot, QColor(0xC8, 0x1E, 0x1E), 10), 20) << "the exit key's arrow";
    EXPECT_GT(count_near(image, QRect(0, 0, size.width, size.height / 12), QColor(255, 255, 255), 60), 30) << "header";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screenshot,
                         testing::Values(Size{800, 600, QRect(409, 94, 26, 27)}, Size{1024, 768, QRect(649, 163, 43, 44)},
                                         Size{1280, 1024, QRect(649, 163, 43, 44)}),
                         [](const testing::TestParamInfo<Size>& info) { return std::to_string(info.param.width); });

}  // namespace
}  // namespace qel
