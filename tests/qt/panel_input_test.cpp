// The window's input map and repaint plan, without a window.
#include <gtest/gtest.h>

#include <string>

#include "qt/panel_input.h"
#include "qt/repaint_plan.h"
#include "runtime/panel_runtime.h"

namespace qel {
namespace {

// Drives PanelInput and RepaintPlan by plain calls and checks their answers, with no window or
// painting. The paging and error-list tests bring an input into a known state and then read what
// it shows. The repaint test records one overlay as painted and compares altered copies with it.
TEST(PanelInput, TheSelectorPagesByAPageLessARowWithinItsShifts) {
    struct Case {
        const char* what;
        int first, direction, rows, count, expected;
    };
    // A page moves by rows - 1 but by at least one, and stays between 0 and count - rows: from 12
    // with 5 of 20 rows, 12 + 4 = 16 is held at 15; from 2 upwards, -2 becomes 0.
    const Case cases[] = {
        {"down a page, a row kept in sight", 0, +1, 5, 20, 4},
        {"down to the last page, no further", 12, +1, 5, 20, 15},
        {"up a page", 8, -1, 5, 20, 4},
        {"up to the top, no further", 2, -1, 5, 20, 0},
        {"one row: a row a page", 3, +1, 1, 20, 4},
        {"fewer shifts than rows: stays at the top", 0, +1, 5, 3, 0},
    };
    PanelRuntime runtime{ProjectConfig{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelInput input(runtime);
        while (input.selector_first() < c.first) input.page(+1, 2, 100);  // one row a page
        // Stops the case if the steps above did not land on the wanted row, since the page below
        // would then be measured from a wrong start.
        ASSERT_EQ(input.selector_first(), c.first);
        input.page(c.direction, c.rows, c.count);
        EXPECT_EQ(input.selector_first(), c.expected);
    }
}

TEST(PanelInput, ANewReportOpensTheErrorListAndNoneClosesIt) {
    PanelRuntime runtime{ProjectConfig{}};
    PanelInput input(runtime);
    input.note_reports(1);
    EXPECT_TRUE(input.errors_shown());
    input.close_errors();
    // The count is compared with the one noted before: an unchanged 1 does not reopen the list, a
    // 2 does.
    input.note_reports(1);
    EXPECT_FALSE(input.errors_shown()) << "closed, it stays hidden for the same reports";
    input.note_reports(2);
    EXPECT_TRUE(input.errors_shown()) << "until the next one";
    // A count of 0 hides the list without close_errors() being called.
    input.note_reports(0);
    EXPECT_FALSE(input.errors_shown());
    const PanelInput::Outcome shown = input.release(Hit{Hit::Kind::Errors}, {}, 0);
    EXPECT_TRUE(input.errors_shown()) << "the header's badge opens it";
    EXPECT_TRUE(shown.repaint);
    // The outcome tells the caller what is left to do: here a repaint and nothing to run.
    EXPECT_FALSE(shown.call) << "without a call into the runtime";
}

TEST(RepaintPlan, TheOverlayPartsThatChangedSinceTheLastPaint) {
    const ShownOverlay painted{"14.06.2024  09:30:00", "", {{13, "Type mismatch", "D BildInit"}}, true, {{1, 0.25}}};
    struct Case {
        const char* what;
        ShownOverlay now;
        bool all, clock, mark;
    };
    // Copies of what was painted; each has one field changed below, so a reported part can be
    // traced to that field.
    ShownOverlay second = painted, stale = painted, more = painted, hidden = painted, again = painted;
    second.clock = "14.06.2024  09:30:01";
    stale.mark = "2 1 09:29:00";
    more.errors.emplace_back(6, "Overflow", "D WerteAnzeigen");
    hidden.errors_shown = false;
    // The error list stays the same and only the repeat entry differs, which still asks for a full
    // repaint.
    again.repeats = {{2, 0.5}};
    const Case cases[] = {
        {"nothing", painted, false, false, false},         {"the clock's second", second, false, true, false},
        {"the freshness mark", stale, false, false, true}, {"another report", more, true, false, false},
        {"the list closed", hidden, true, false, false},   {"the same report again", again, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepaintPlan plan;
        // Asked before painted_tree(), when there is nothing to compare with.
        EXPECT_FALSE(plan.changes(c.now).all) << "nothing is painted before the first paint";
        plan.painted_tree(painted);
        const RepaintPlan::Parts parts = plan.changes(c.now);
        // The three flags are checked together: a change that needs the whole overlay leaves clock
        // and mark unset.
        EXPECT_EQ(parts.all, c.all);
        EXPECT_EQ(parts.clock, c.clock);
        EXPECT_EQ(parts.mark, c.mark);
    }
}

}  // namespace
}  // namespace qel
