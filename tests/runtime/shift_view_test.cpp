// A second panel opened on another shift shows what the panel itself shows there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "panel/control.h"
#include "runtime/panel_runtime.h"
#include "runtime/shift_view.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

// A live topic ends in its shift, and the cases take 2 and 8 but refuse 0 and 9. An archived topic
// gives shift 8 and a key with the date turned round: 240613_02 becomes 13 06 24 02, so
// "13062402". Underscores may stand inside the names, as in M_1 and Line_4, so a split at the
// first one would misread them. An empty machine name, a short or non-digit date and an unclosed
// bracket give no choice.
TEST(ShiftChoice, ReadsLiveAndArchivedTopics) {
    struct Case {
        const char* topic;
        std::optional<ShiftChoice> choice;
    } cases[] = {
        {"MAC01_2d", ShiftChoice{"MAC01", 2, ""}},
        {"MAC01_8d", ShiftChoice{"MAC01", 8, ""}},
        {"MAC01_F(dWrapper A_240613_02)", ShiftChoice{"MAC01", 8, "13062402"}},
        {"M_1_F(dLine_4 B_240613_03)", ShiftChoice{"M_1", 8, "13062403"}},
        {"MAC01_9d", std::nullopt},
        {"MAC01_0d", std::nullopt},
        {"_1d", std::nullopt},
        {"MAC01_F(dWrapper A_24061_02)", std::nullopt},
        {"MAC01_F(dWrapper A_2406x3_02)", std::nullopt},
        {"MAC01_F(dWrapper A_240613_02", std::nullopt},
        {"MAC01", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(shift_choice(c.topic), c.choice) << c.topic;
}

TEST(ShiftSpan, ReadsTheHeaderOfASheet) {
    // Cells are addressed column first: (2, 7) is B7 with the date, (2, 8) is B8 with the begin
    // and (3, 8) is C8 with the end.
    const auto sheet = [](const std::string& date, const std::string& begin, const std::string& end) {
        Sheet s;
        s.set(2, 7, cell_value(date));
        s.set(2, 8, cell_value(begin));
        s.set(3, 8, cell_value(end));
        return s;
    };
    // Times are fractions of a day, so 06:00 is day + 0.25.
    const double day = testing::date_time("2024-06-14 00:00:00"), hour = 1.0 / 24;
    // An end that is not later than the begin falls on the next day: 22:00 to 06:00 ends at day +
    // 30 hours, and 00:00 to 00:00 lasts a full day. A header cell that does not read as its date
    // or time gives no span.
    struct Case {
        Sheet sheet;
        std::optional<ShiftSpan> span;
    } cases[] = {
        {sheet("2024-06-14", "06:00:00", "14:00:00"), ShiftSpan{day + 6 * hour, day + 14 * hour}},
        {sheet("2024-06-14", "22:00:00", "06:00:00"), ShiftSpan{day + 22 * hour, day + 30 * hour}},
        {sheet("2024-06-14", "00:00:00", "00:00:00"), ShiftSpan{day, day + 1}},
        {sheet("none", "06:00:00", "14:00:00"), std::nullopt},
        {sheet("2024-06-14", "", "14:00:00"), std::nullopt},
        {sheet("2024-06-14", "06:00:00", "2"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto span = shift_span(c.sheet);
        // Must be an ASSERT: it leaves the test on a mismatch, before c.span is dereferenced below
        // without a value.
        ASSERT_EQ(span.has_value(), c.span.has_value());
        if (span) {
            // The hour fractions are rounded sums, so the comparison allows 1e-9 day, about 0.1
            // ms.
            EXPECT_NEAR(span->begin, c.span->begin, 1e-9);
            EXPECT_NEAR(span->end, c.span->end, 1e-9);
        }
    }
}

// The captions of the efficiency picture's figure values.
std::map<std::string, std::string> figures(PanelRuntime& panel) {
    std::map<std::string, std::string> shown;
    for (const int row : {11, 15, 21, 29, 41, 42, 43}) {
        const std::string path = "MainPicture/QEL_MainPictureExtEffi/Wert(" + std::to_string(row) + ")";
        const Control* label = panel.find(path);
        // A control that is not found gets its own mark, so that it differs from one with an empty
        // caption.
        shown[path] = label ? to_text(label->get("Caption")) : "(none)";
    }
    return shown;
}

TEST(ShiftView, ShowsALiveOrArchivedShiftAsThePanelDoes) {
    const testing::DemoCopy demo;
    struct Case {
        const char* topic;
        const char* key;     // the shift key the operator presses
        const char* choice;  // then the selector's choice ("" none)
    } cases[] = {
        {"MAC01_2d", "SchichtTaste(2)", ""},
        {"MAC01_F(dWrapper A_260613_02)", "SchichtTaste(8)", "13062602"},
    };
    for (const Case& c : cases) {
        // The panel is the reference: it reaches the shift by the operator's own keys, and each
        // case starts from a new one.
        PanelRuntime panel(load_project(demo.dir()));
        panel.start();
        ASSERT_TRUE(panel.click(std::string("MainPicture/QEL_MainPictureExtEffi/") + c.key));
        if (*c.choice) { ASSERT_TRUE(panel.select(c.choice)); }
        // Checked before the comparison, since figures of another shift would say nothing about
        // the view.
        ASSERT_EQ(panel.shown_topic(), c.topic);

        const ShiftView view(load_project(demo.dir()), c.topic);
        EXPECT_EQ(view.error(), "") << c.topic;
        EXPECT_EQ(view.runtime().shown_topic(), c.topic);
        EXPECT_EQ(figures(view.runtime()), figures(panel)) << c.topic;
        // Two empty captions would be equal too. The map sorts by path, so the first entry is
        // Wert(11).
        EXPECT_NE(figures(view.runtime()).begin()->second, "");
    }
}

TEST(ShiftView, SaysWhyItShowsNothing) {
    const testing::DemoCopy demo;
    // The cases fail one step later each time: a topic that cannot be read, a readable one of
    // another machine, and an archived one of the right machine whose sheet does not exist.
    struct Case {
        const char* topic;
        const char* error;
    } cases[] = {
        {"nonsense", "nonsense names no shift sheet"},
        {"MAC02_1d", "MAC02_1d is no sheet this panel shows (it shows MAC01_1d)"},
        {"MAC01_F(dWrapper A_200101_01)", "No sheet MAC01_F(dWrapper A_200101_01)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftView(load_project(demo.dir()), c.topic).error(), c.error) << c.topic;
}

}  // namespace
}  // namespace qel
