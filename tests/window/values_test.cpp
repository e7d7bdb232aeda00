/*
 * Checks how a window turns rows of data into descriptions, texts and bar widths. The usual path
 * is to fill the row table through the panel, choose a mode in the module and set NeueDaten, which
 * reads both and redraws; the test then looks at captions, visibility and widths. Bars and
 * percentages are scaled by MaxWertZeit for times and MaxWertNummer for counts, with 1710 as the
 * full bar width. A redraw writes only what differs from what is already shown, so repeating it
 * with the same data must cost no writes.
 */
#include <gtest/gtest.h>

#include "window/window_fixture.h"

namespace qel {
namespace {

using testing::caption;
using testing::shown;
using testing::WindowPanel;

// The alarm window: times with percentages and bars in column 1, counts in column 2.
struct AlarmWindow : WindowPanel {
    AlarmWindow() {
        // The data part is 3, which is why the tests with this window fill t.row(3, r).
        configure(3, 2, 1, true);
        window.let("MaxWertZeit", 7450);
        build();
    }
};

TEST(WindowValues, TimesCountsAndTimeBars) {
    AlarmWindow t;
    Window& w = t.window;
    const double W = w.Wert1(1).width();
    ASSERT_EQ(W, 1710);
    // Times are scaled against 7450, so 3725 gives a bar of 1710 / 2 = 855. For 90000 the text
    // drops the whole day and shows the remaining 3600 seconds, while the percentage keeps the
    // full time: 9000000 / 7450 = 1208.1. A time of 4 gives 1710 * 4 / 7450 = 0.9, too narrow to
    // show, and 9 gives 2.07, drawn as 2.
    struct Row {
        int32_t zeit;
        double zahl;
        const char *number, *percent, *count;
        bool visible;
        bool bar;
        double bar_width;
        const char* why;
    } rows[] = {
        {3725, 4, "01:02:05", "50.0", "4", true, true, 855, "half the reference"},
        {90000, 1, "01:00:00", "1208.1", "1", true, true, 1710, "25 hours: time of day, bar clamped"},
        {0, 7, "00:00:00", "0.0", "7", true, false, 0, "zero time, count shown"},
        {4, 0, "00:00:04", "0.1", "0", true, false, 0, "bar of 0.9 twip is hidden"},
        {9, 0, "00:00:09", "0.1", "0", true, true, 2, "a bar of 2 twips is shown"},
        {-3725, 0, "01:02:05", "-50.0", "0", true, false, 0, "a negative time hides its bar"},
        {0, 0, "", "", "", false, false, 0, "all zero: row hidden"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        t.row(3, static_cast<int>(i) + 1) = {"Alarms.Wrapper A." + std::to_string(i), rows[i].zeit, rows[i].zahl};
    }
    for (int modus : {0, 1}) {
        SCOPED_TRACE(modus ? "percent mode" : "number mode");
        t.module.ProzentModus = static_cast<int16_t>(modus);
        // NeueDaten reads the mode again, so no ModusGeändert is needed. The second pass runs on
        // the same window and must replace the texts of the first.
        w.let("NeueDaten", true);
        EXPECT_EQ(caption(w.ÜberText()), "QEL_MainPicture.Effi.130");
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row& r = rows[i];
            const int n = static_cast<int>(i) + 1;
            SCOPED_TRACE(r.why);
            EXPECT_EQ(shown(w.BeschText(n)), r.visible);
            EXPECT_EQ(shown(w.Wert1(n)), r.visible);
            EXPECT_EQ(shown(w.Wert2(n)), r.visible);
            if (r.visible) {
                EXPECT_EQ(caption(w.BeschText(n)), "Alarms.Wrapper A." + std::to_string(i));
                EXPECT_EQ(caption(w.Wert1(n)), modus ? r.percent : r.number);
                EXPECT_EQ(caption(w.Wert2(n)), r.count) << "column 2 never shows percentages";
            }
            EXPECT_EQ(shown(w.Wert1Shape(n)), r.bar) << "bars in both modes";
            if (r.bar) { EXPECT_EQ(w.Wert1Shape(n).width(), r.bar_width); }
        }
        for (int n = 8; n <= 10; ++n) EXPECT_FALSE(shown(w.BeschText(n)));
    }
    EXPECT_TRUE(t.reported().empty()) << t.reported().front();
}

// The four sheet values: counts, percentages against MaxWertNummer, count bars.
TEST(WindowValues, CountsAndCountBars) {
    // Text and percentage round differently: 2.5 becomes 3, but its 0.25 percent becomes 0.2. A
    // count bar stays visible even when it rounds to width 0 (1710 * 0.1 / 1000 = 0.17), unlike a
    // time bar, which is hidden when too narrow.
    struct Case {
        const char* name;
        int32_t max;
        double zahl;
        const char *number, *percent;
        bool bar;
        double width;
    } cases[] = {
        {"a quarter", 1000, 250, "250", "25.0", true, 428},  // 1710 * 250 / 1000 = 427.5, halves to even
        {"above the reference: clamped", 1000, 1500, "1500", "150.0", true, 1710},
        {"the pattern rounds halves away from zero, the percentage to even", 1000, 2.5, "3", "0.2", true, 4},
        {"count 0.5 shows 1", 1000, 0.5, "1", "0.0", true, 1},
        {"a zero-width count bar stays shown", 1000, 0.1, "0", "0.0", true, 0},
        {"no reference: bars hidden, 0.0 percent", 0, 250, "250", "0.0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPanel t;
        t.configure(1, 1, 0, true);
        t.window.let("MaxWertNummer", c.max);
        t.build();
        t.row(1, 1) = {"QEL_MainPicture.Wrapper A.13", 0, c.zahl};
        for (int modus : {0, 1}) {
            t.module.ProzentModus = static_cast<int16_t>(modus);
            t.window.let("NeueDaten", false);
            EXPECT_EQ(caption(t.window.Wert1(1)), modus ? c.percent : c.number);
            EXPECT_EQ(shown(t.window.Wert1Shape(1)), c.bar);
            if (c.bar) { EXPECT_EQ(t.window.Wert1Shape(1).width(), c.width); }
        }
        EXPECT_TRUE(t.reported().empty()) << t.reported().front();
    }
}

TEST(WindowValues, NegativeCountKeepsItsBarWidthAndIsReported) {
    WindowPanel t;
    t.configure(1, 1, 0, true);
    t.window.let("MaxWertNummer", 1000);
    t.build();
    t.row(1, 1).Zahl = 500;
    t.window.let("NeueDaten", true);
    ASSERT_EQ(t.window.Wert1Shape(1).width(), 855);
    // The bar of 1710 * 500 / 1000 = 855 gives this step something to keep. For -5 the width would
    // come out below zero, so the bar step ends in a report; the text is drawn all the same, and
    // the bar keeps its old width and stays visible.
    t.row(1, 1).Zahl = -5;
    t.window.let("NeueDaten", true);
    EXPECT_EQ(caption(t.window.Wert1(1)), "-5");
    EXPECT_TRUE(shown(t.window.Wert1(1)));
    EXPECT_EQ(t.window.Wert1Shape(1).width(), 855);
    EXPECT_TRUE(shown(t.window.Wert1Shape(1)));
    EXPECT_EQ(t.reported(), std::vector<std::string>{"W WerteAnzeigen e"});
}

TEST(WindowValues, PercentModeNeedsMitProzentAndModeOne) {
    for (auto [mit, modus] : {std::pair{false, 1}, std::pair{true, -1}, std::pair{true, 2}}) {
        SCOPED_TRACE(std::to_string(mit) + " " + std::to_string(modus));
        WindowPanel t;
        t.configure(1, 1, 0, mit);
        t.window.let("MaxWertNummer", 1000);
        t.build();
        t.row(1, 1).Zahl = 250;
        t.module.ProzentModus = static_cast<int16_t>(modus);
        t.window.let("NeueDaten", true);
        EXPECT_EQ(caption(t.window.Wert1(1)), "250");
        if (!mit) { EXPECT_FALSE(shown(t.window.Wert1Shape(1))) << "no bars without percentages"; }
    }
}

TEST(WindowValues, ColumnTwoKeepsARowWithZeroInColumnOne) {
    AlarmWindow t;
    t.row(3, 3) = {"Alarms.Wrapper A.12", 0, 6};
    t.window.let("NeueDaten", true);
    EXPECT_TRUE(shown(t.window.BeschText(3)));
    EXPECT_EQ(caption(t.window.Wert1(3)), "00:00:00");
    EXPECT_EQ(caption(t.window.Wert2(3)), "6");
    EXPECT_FALSE(shown(t.window.BeschText(2))) << "rows below a hidden row do not move up";
    // The position follows the row number alone: row 3 stays at 1290 though rows 1 and 2 are
    // hidden.
    EXPECT_EQ(t.window.BeschText(3).top(), 480 + 2 * 405);
}

TEST(WindowValues, ChartWindowRefreshesOnlyItsTitle) {
    WindowPanel t;
    t.configure(4, 3, 0, false, 2, 6);
    t.build();
    // Row 1 gets real data, so an empty caption shows that the rows were skipped and not that
    // there was nothing to draw.
    t.row(4, 1) = {"x", 10, 10};
    t.window.let("NeueDaten", true);
    EXPECT_EQ(caption(t.window.ÜberText()), "QEL_MainPicture.Effi.140");
    EXPECT_EQ(caption(t.window.BeschText(1)), "");
    EXPECT_FALSE(shown(t.window.BeschText(1)));
}

TEST(WindowValues, DataPartOutOfRangeHidesEveryRow) {
    AlarmWindow t;
    t.row(3, 1) = {"Alarms.Wrapper A.1", 60, 1};
    t.window.let("NeueDaten", true);
    ASSERT_TRUE(shown(t.window.BeschText(1)));
    t.window.let("DatenTeil", 6);
    t.window.let("NeueDaten", true);
    EXPECT_EQ(caption(t.window.BeschText(1)), "");
    EXPECT_FALSE(shown(t.window.BeschText(1)));
    EXPECT_EQ(caption(t.window.Wert1(1)), "00:01:00") << "no value is written";
    const std::vector<std::string> reports = t.reported();
    // These steps fail separately for each of the ten rows, so one failing step does not skip the
    // listed ones after it. Counting ignores any other reports in the list.
    for (const char* step : {"W WerteAnzeigen a", "W WerteAnzeigen b", "W WerteAnzeigen c", "W WerteAnzeigen e"})
        EXPECT_EQ(std::count(reports.begin(), reports.end(), step), 10) << step;
}

TEST(WindowValues, AnUnchangedNotificationWritesNothing) {
    AlarmWindow t;
    for (int r = 1; r <= 10; ++r) t.row(3, r) = {"Alarms.Wrapper A." + std::to_string(r), 60 * r, double(r)};
    long before = t.writes();
    t.window.let("NeueDaten", true);
    long first = t.writes();
    // Guards against a first fill that draws nothing, which would leave the next comparison
    // without meaning.
    ASSERT_GT(first, before);
    t.window.let("NeueDaten", true);
    EXPECT_EQ(t.writes(), first);
    // One changed time writes its text and its bar width, nothing else.
    t.row(3, 2).Zeit = 130;
    t.window.let("NeueDaten", true);
    EXPECT_EQ(t.writes() - first, 2);
    EXPECT_EQ(caption(t.window.Wert1(2)), "00:02:10");
}

// A description is looked up again when the language changed, or the texts were read
// again, though the data stayed as it was; the same key in the same language is not.
TEST(WindowValues, DescriptionsFollowTheLanguage) {
    AlarmWindow t;
    t.panel.project_file("Texts/1.txt", "Alarms.A=Jam\n");
    t.panel.project_file("Texts/2.txt", "Alarms.A=Stau\n");
    for (int r = 1; r <= 10; ++r) t.row(3, r) = {"Alarms.A", 60 * r, double(r)};
    t.window.let("NeueDaten", true);
    ASSERT_EQ(caption(t.window.BeschText(1)), "Jam");
    // The row keys stay the same, so comparing keys alone would keep the old text.
    t.panel.stand_ins.texts.set_current(2);
    t.window.let("NeueDaten", true);
    EXPECT_EQ(caption(t.window.BeschText(1)), "Stau");
    EXPECT_EQ(caption(t.window.BeschText(10)), "Stau");
    t.panel.project_file("Texts/2.txt", "Alarms.A=Staus\n");
    // The current language stays 2, so the reload by itself must be enough to make the window look
    // the keys up again.
    t.panel.stand_ins.texts.reload();
    t.window.let("NeueDaten", true);
    EXPECT_EQ(caption(t.window.BeschText(1)), "Staus");
    const long writes = t.writes();
    t.window.let("NeueDaten", true);
    EXPECT_EQ(t.writes(), writes);
}

TEST(WindowValues, ProzentBerechnung) {
    WindowPanel t;
    EXPECT_NEAR(t.window.ProzentBerechnung(1, 3), 33.3333333, 1e-6);
    EXPECT_EQ(t.window.ProzentBerechnung(5, 0), 0.0);
    EXPECT_EQ(t.window.ProzentBerechnung(5, -2), 0.0);
    EXPECT_TRUE(t.reported().empty());
    // 30000000 * 100 is 3000000000, above the 32-bit limit of 2147483647. The result is 0, just as
    // for a reference of zero or below, and the report is what tells the two apart.
    EXPECT_EQ(t.window.ProzentBerechnung(30000000, 7), 0.0) << "the hundredfold overflows";
    EXPECT_EQ(t.reported(), std::vector<std::string>{"W ProzentBerechnung"});
}

}  // namespace
}  // namespace qel
