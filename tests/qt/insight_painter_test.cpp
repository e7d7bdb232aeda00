// The previous shift drawn beside this one: the marks across the bars and the changes
// beside J and K where they belong, over nothing else, and gone with Compare=none.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <ostream>
#include <string>

#include "host/main_picture.h"
#include "pixels.h"
#include "qt/insight_painter.h"
#include "qt/repaint_plan.h"
#include "qt/runtime_view.h"
#include "runtime/panel_runtime.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

// Checks the comparison with the previous shift on three levels. The parameterised test renders
// two runtimes that differ only in compare_previous and counts pixels in both images at the places
// the state and the geometry name. InsightDrawn asks the geometry alone, before and after the
// archive list opens. The InsightRepaint tests tell a RepaintPlan what was painted and ask whether
// a differing comparison is noticed.
struct Look {
    int width;
    bool arabic;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; it has to
// stay in Look's namespace.
void PrintTo(const Look& look, std::ostream* os) { *os << look.width << (look.arabic ? " Arabic" : ""); }

class InsightPainted : public ::testing::TestWithParam<Look> {};

TEST_P(InsightPainted, MarksAndChangesStandWhereTheyBelongAndGoWithCompareNone) {
    const Look look = GetParam();
    // 2026-06-15 10:00: shift 1 beside last night's shift 3, the demo machine's figures.
    const testing::DemoCopy demo;
    // Both configurations come from the same copy, so the figures agree and a difference between
    // the images comes from the comparison.
    ProjectConfig quiet = load_project(demo.dir());
    quiet.compare_previous = false;
    PanelRuntime compared(load_project(demo.dir())), plain(quiet);
    // Both runtimes take the same steps in the same order: the width is defined before start(),
    // the language is switched after it.
    for (PanelRuntime* rt : {&compared, &plain}) {
        rt->variables().define("parameter<.aufloesung>", Value(look.width));
        rt->start();
        if (look.arabic) rt->language(3);
    }
    const QImage with = render_panel(compared), without = render_panel(plain);
    // The same coordinates are read in both images below, which needs equal sizes.
    ASSERT_EQ(with.size(), without.size());

    PanelRenderer renderer;
    const PanelView view = panel_view(compared);
    ASSERT_EQ(view.right_to_left, look.arabic);
    const InsightState* state = compared.insight();
    ASSERT_NE(state, nullptr);
    // The checks below rest on these figures; a state with no marks or deltas would let the loops
    // pass without testing anything.
    ASSERT_EQ(state->previous, "MAC01_3d");
    ASSERT_EQ(state->marks.size(), 2u);
    ASSERT_EQ(state->deltas.size(), 2u);
    const QColor background(0, 128, 128), dark(20, 20, 20);

    // Each mark: a dark column across the bar where the previous boundary lay, none there without.
    for (const InsightMarks& marks : state->marks) {
        const Control* bar = compared.find("MainPicture/QEL_MainPictureExtEffi/Balken(" + std::to_string(marks.bar) +
                                           ")/BalkenPic(" + std::to_string(marks.bar) + ")");
        ASSERT_NE(bar, nullptr);
        const QRect r = renderer.rect_of(view, *bar).toRect();
        for (const double x : marks.x) {
            SCOPED_TRACE("bar " + std::to_string(marks.bar) + " at " + std::to_string(x));
            // x counts in twips from the inside of the bar's frame, so the frame's pixels are
            // added and the twips converted. With the bar at 100, no frame and 15 twips a pixel, x
            // = 3611 gives 340.7 and so column 340.
            const int at = static_cast<int>(std::floor(r.left() + PanelGeometry::frame_px(*bar) + x / view.twips_x));
            // One pixel to either side allows for rounding; the bar's top and bottom pixel rows
            // are left out.
            const QRect column(at - 1, r.top() + 1, 3, r.height() - 2);
            // As many dark pixels as the strip is high: one full column out of its three is
            // enough.
            EXPECT_GE(count_near(with, column, dark, 30), column.height());
            EXPECT_EQ(count_near(without, column, dark, 30), 0);
        }
    }

    // Each change: in its colour beside its value, where nothing is drawn without it.
    const InsightGeometry g = insight_geometry(renderer, view, *state);
    ASSERT_EQ(g.deltas.size(), 2u) << "both fit beside their values";
    // Two bars with two boundaries each.
    ASSERT_EQ(g.marks.size(), 4u);
    // The geometry's changes are paired with the state's by index, which holds because both lists
    // have two entries here and none was dropped.
    for (size_t i = 0; i < g.deltas.size(); ++i) {
        const InsightGeometry::Delta& d = g.deltas[i];
        SCOPED_TRACE(d.text.toStdString());
        // The aligned rectangle takes in pixels the box covers only in part, so the check for an
        // empty background below is the stricter one.
        const QRect box = d.box.toAlignedRect();
        const Control* value =
            compared.find("MainPicture/QEL_MainPictureExtEffi/Wert(" + std::to_string(state->deltas[i].row) + ")");
        ASSERT_NE(value, nullptr);
        const QRectF v = renderer.rect_of(view, *value);
        EXPECT_FALSE(d.box.intersects(v));
        EXPECT_LT(std::abs(d.box.center().y() - v.center().y()), 1.0) << "on the value's line";
        // The text fills only part of its box, so a small count of pixels near its colour is asked
        // for, not a full area.
        EXPECT_GT(count_near(with, box, panel_colour(state->deltas[i].colour), 60), 10);
        EXPECT_EQ(count_not(without, box, background), 0) << "it covers nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, InsightPainted,
                         ::testing::Values(Look{800, false}, Look{1024, false}, Look{1280, false}, Look{800, true},
                                           Look{1024, true}, Look{1280, true}));

TEST(InsightDrawn, NotOverTheOpenArchiveList) {
    const testing::DemoCopy demo;
    PanelRuntime rt(load_project(demo.dir()));
    rt.start();
    PanelRenderer renderer;
    ASSERT_NE(rt.insight(), nullptr);
    // The marks are there before the click, so their absence afterwards is due to the open list.
    EXPECT_EQ(insight_geometry(renderer, panel_view(rt), *rt.insight()).marks.size(), 4u);
    ASSERT_TRUE(rt.click("MainPicture/QEL_MainPictureExtEffi/SchichtTaste(8)"));
    ASSERT_TRUE(rt.selector_shown());
    const InsightGeometry g = insight_geometry(renderer, panel_view(rt), *rt.insight());
    EXPECT_TRUE(g.marks.empty());
    EXPECT_TRUE(g.deltas.empty());
}

TEST(InsightRepaint, AChangedComparisonIsPaintedAgain) {
    ShownOverlay painted;
    painted.insight = {"MAC01_3d", {{41, "\u25B2 1.0", 1, 0xFF00}}, {{10, {3611, 3852}}}};
    RepaintPlan plan;
    plan.painted_tree(painted);
    EXPECT_FALSE(plan.changes(painted).insight);
    ShownOverlay moved = painted, gone = painted;
    // One boundary moved by a single twip, from 3852 to 3853, already counts as a change.
    moved.insight.marks[0].x[1] = 3853;
    // An empty comparison stands for one that has gone since the paint.
    gone.insight = {};
    for (const ShownOverlay* now : {&moved, &gone}) {
        const RepaintPlan::Parts parts = plan.changes(*now);
        EXPECT_TRUE(parts.insight);
        EXPECT_FALSE(parts.all) << "only the comparison's places";
    }
}

TEST(InsightRepaint, TheWindowIsNotQuietWhileTheComparisonIsNotAsPainted) {
    const testing::DemoCopy demo;
    PanelRuntime rt(load_project(demo.dir()));
    rt.start();
    PanelRenderer renderer;
    (void)renderer.dirty_region(panel_view(rt));  // the tree as painted
    // Reports that came in during the start are counted as seen, so they do not make the window
    // busy in the checks below.
    const size_t seen = rt.errors().open() ? rt.errors().received() : 0;
    ASSERT_NE(rt.insight(), nullptr);
    ShownOverlay painted;
    painted.insight = *rt.insight();
    RepaintPlan plan;
    plan.painted_tree(painted);
    // The same runtime is quiet when the record matches it; only the recorded comparison differs
    // in the second check.
    EXPECT_TRUE(plan.quiet(rt, rt.host(), seen, false));
    // The plan is told that no comparison was painted while the runtime has one.
    painted.insight = {};
    plan.painted_tree(painted);
    EXPECT_FALSE(plan.quiet(rt, rt.host(), seen, false)) << "the previous shift came since the paint";
}

}  // namespace
}  // namespace qel
