// The key in the open info panel's corner: where it stands at each picture width and in
// both directions, and that a press on it changes what the formula rows show, as
// painted, and back again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "demo/simulator.h"
#include "qt/panel_input.h"
#include "qt/renderer.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

struct Look {
    int width;
    bool arabic;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.width << (look.arabic ? " Arabic" : ""); }

class FormulaKey : public testing::TestWithParam<Look> {
protected:
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir = fs::temp_directory_path() / ("qel-qt-formulas-" + std::to_string(getpid()));
};

constexpr const char* kEffi = "MainPicture/QEL_MainPictureExtEffi/";

TEST_P(FormulaKey, StandsInTheInfoPanelsCornerAndSwitchesThePaintedFormulas) {
    const Look look = GetParam();
    const char* source = std::getenv("QEL_SOURCE_DIR");
    fs::remove_all(m_dir);
    fs::copy(fs::path(source ? source : ".") / "examples" / "demo-project", m_dir, fs::copy_options::recursive);
    PanelRuntime rt(load_project(m_dir));
    Simulator(rt.config(), 45457.0 + 11.0 / 24).step(1);  // 14 June 2024, 11:00
    rt.variables().define("parameter<.aufloesung>", Value(look.width));
    rt.start();
    if (look.arabic) rt.language(3);
    rt.refresh();

    PanelRenderer renderer;
    EXPECT_TRUE(renderer.formula_key_rect(panel_view(rt)).isEmpty()) << "no key while the info panel is closed";
    ASSERT_TRUE(rt.click(std::string(kEffi) + "InfoTaste(10)"));
    const PanelView view = panel_view(rt);
    ASSERT_EQ(view.right_to_left, look.arabic);
    auto rect = [&](const std::string& path) { return renderer.rect_of(view, *rt.find(kEffi + path)); };

    // In the info panel's heading row, at the end the heading's text does not start from
    // (the library draws it from the left either way), over no formula.
    const QRectF key = renderer.formula_key_rect(view);
    const QRectF panel = rect("InfoHinterPic"), heading = rect("InfoHinterPic/InfoText(10)");
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(panel.contains(key));
    EXPECT_GE(key.top(), heading.top());
    EXPECT_LE(key.bottom(), heading.bottom());
    EXPECT_GT(key.center().x(), panel.center().x());
    for (int row : {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42, 43})
        EXPECT_FALSE(key.intersects(rect("InfoHinterPic/InfoText(" + std::to_string(row) + ")"))) << row;

    const Hit hit = renderer.hit_test(view, key.center());
    ASSERT_EQ(hit.kind, Hit::Kind::FormulaKey);
    EXPECT_EQ(renderer.hit_rect(view, hit), key) << "what shows pressed while it is held";

    // The rows as painted: letters, then numbers after a press, then letters again.
    auto painted = [&](const QRectF& r) { return render_panel(rt).copy(r.toAlignedRect()); };
    const QRectF formulas = rect("InfoHinterPic/InfoText(12)") | rect("InfoHinterPic/InfoText(41)");
    const QRectF j_row = rect("InfoHinterPic/InfoText(41)");
    const QImage letters = painted(formulas), letters_key = painted(key), j_letters = painted(j_row);
    PanelInput input(rt);
    auto press = [&] {
        const PanelInput::Outcome outcome = input.release(renderer.hit_test(panel_view(rt), key.center()), {}, 0);
        ASSERT_TRUE(outcome.call);
        outcome.call();
    };
    (void)renderer.dirty_region(panel_view(rt));  // the screen as it is now
    press();
    EXPECT_TRUE(rt.formula_numbers());
    EXPECT_EQ(renderer.dirty_region(panel_view(rt)), QRegion(QRect(QPoint(0, 0), renderer.size(view))))
        << "the whole panel is painted again";
    EXPECT_NE(painted(formulas), letters);
    EXPECT_NE(painted(key), letters_key) << "the key offers the letters now";
    EXPECT_EQ(to_text(rt.find(kEffi + std::string("InfoHinterPic/InfoText(41)"))->get("Caption")),
              "J = 100% * ( Y + W ) / ( L * ( B + E ) )")
        << "the library's label keeps its letters";

    // New figures repaint the rows whose numbers changed.
    rt.sheets().set_cell("MAC01_1d", "Q4", Value(12345));
    rt.refresh();
    EXPECT_TRUE(renderer.dirty_region(panel_view(rt)).contains(rect("InfoHinterPic/InfoText(12)").toAlignedRect()));

    press();
    EXPECT_FALSE(rt.formula_numbers());
    EXPECT_EQ(painted(key), letters_key);
    EXPECT_EQ(painted(j_row), j_letters) << "the letters again";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormulaKey,
                         testing::Values(Look{800, false}, Look{1024, false}, Look{1280, false}, Look{800, true},
                                         Look{1024, true}, Look{1280, true}),
                         [](const testing::TestParamInfo<Look>& info) {
                             return std::to_string(info.param.width) + (info.param.arabic ? "Arabic" : "");
                         });

}  // namespace
}  // namespace qel
