// The demo's pictures at each picture width: a symbol shown unscaled in a window part's
// second column header is the size of its place, and what it draws stays inside the
// frame of the box that holds it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/simulator.h"
#include "qt/paint_support.h"
#include "qt/panel_geometry.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

fs::path demo_copy(int width) {
    const char* source = std::getenv("QEL_SOURCE_DIR");
    const fs::path from = fs::path(source ? source : ".") / "examples" / "demo-project";
    const fs::path to =
        fs::temp_directory_path() / ("qel-qt-pictures-" + std::to_string(width) + "-" + std::to_string(getpid()));
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
}

// The smallest rectangle holding the picture's drawn (not transparent) pixels.
QRect drawn_part(const QImage& image) {
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) drawn |= QRect(x, y, 1, 1);
    return drawn;
}

class DemoPictures : public testing::TestWithParam<int> {};

TEST_P(DemoPictures, ColumnHeaderSymbolsFitTheirPlace) {
    const int width = GetParam();
    const fs::path project = demo_copy(width);
    PanelRuntime rt(load_project(project));
    Simulator(rt.config(), 45457.0 + 11.0 / 24).step(1);
    rt.variables().define("parameter<.aufloesung>", Value(width));
    rt.start();
    rt.refresh();

    PanelRenderer renderer;
    const PanelView view = panel_view(rt);
    int checked = 0;
    for (int part = 1; part <= 4; ++part) {
        const std::string box_path = "MainPicture/QEL_MainPictureExtEffi/Window(" + std::to_string(part) + ")/Wert2Pic";
        const Control* box = rt.find(box_path);
        const Control* sym = rt.find(box_path + "/Wert2Sym");
        if (!box || !sym || !box->visible() || !sym->visible()) continue;
        const std::string name = paint::text_of(*sym, "Picture");
        if (name.empty()) continue;
        const QImage& image = renderer.picture(name);
        ASSERT_FALSE(image.isNull()) << name;
        const QRect place = renderer.rect_of(view, *sym).toRect();
        const double f = PanelGeometry::frame_px(*box);
        const QRectF inner = renderer.rect_of(view, *box).adjusted(f, f, -f, -f);
        // From where it is drawn to the far corner of what its box lets show.
        const QRect shows = place & inner.toAlignedRect();
        EXPECT_EQ(image.size(), QSize(shows.right() - place.left() + 1, shows.bottom() - place.top() + 1)) << name;
        const QRect drawn = drawn_part(image).translated(place.topLeft());
        EXPECT_TRUE(inner.toAlignedRect().contains(drawn)) << name << " draws outside its box";
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no window part shows a column symbol";
    fs::remove_all(project);
}

INSTANTIATE_TEST_SUITE_P(Widths, DemoPictures, testing::Values(800, 1024, 1280));

}  // namespace
}  // namespace qel
