// The previous shift beside the one shown: which shift it is, and the changes and marks
// the front end draws of it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/json.h"
#include "runtime/dump.h"
#include "runtime/insight.h"
#include "runtime/panel_runtime.h"
#include "runtime/shift_view.h"
#include "support/demo_copy.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The dump's insight section as one line; "(none)" when the dump has none.
std::string insight_text(PanelRuntime& panel) {
    for (const auto& [name, part] : panel_json(panel).members)
        if (name == "insight") return json_text(part);
    return "(none)";
}

// The cells the comparison is made of: Z, Y, X (Q2, Q4, Q5), J and K as fractions (Q8,
// Q7), the shift time (B13) and B, C (Q17, Q15) in days; D and E (Q16 + Q23, Q22) none.
struct Figures {
    double z, y, x, j, k, shift_time, b, c;
};

void write_figures(PanelRuntime& panel, const std::string& topic, const Figures& f) {
    const std::pair<const char*, double> cells[] = {{"Q2", f.z},  {"Q4", f.y},           {"Q5", f.x},  {"Q8", f.j},
                                                    {"Q7", f.k},  {"B13", f.shift_time}, {"Q17", f.b}, {"Q15", f.c},
                                                    {"Q16", 0.0}, {"Q23", 0.0},          {"Q22", 0.0}};
    for (const auto& [cell, value] : cells) panel.sheets().set_cell(topic, cell, Value::number(value));
}

void append(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::app);
    out << text;
}

// The demo's shifts stand in 2026; the selector lists archived shifts of the last 150 days
// by the local clock, of a hundred years here.
void keep_archive(const testing::DemoCopy& demo) {
    const fs::path settings = demo.dir() / "C/WexolQEL/WQel.ini";
    std::string text;
    {
        std::ifstream in(settings);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find("ArchivMaxAgeInDays=150");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 22, "ArchivMaxAgeInDays=36500");
    std::ofstream(settings) << text;
}

TEST(Insight, ComparesWithThePreviousShiftAsComputedByHand) {
    const testing::DemoCopy demo;  // 2026-06-15 10:00: shift 1 runs, last night's shift 3 ended at 06:00
    PanelRuntime panel(load_project(demo.dir()));
    // Shown, shift 1: the count bar's boundaries at Y/Z = 0.6 and (Y+X)/Z = 0.7 of its width,
    // the time bar's at B/ST = 3 h / 6 h = 0.5 and (B+C)/ST = 4 h / 6 h; J 80.0 %, K 60.0 %.
    write_figures(panel, "MAC01_1d", {1000, 600, 100, 0.8, 0.6, 0.25, 0.125, 1.0 / 24});
    // Previous, shift 3: count bar 1500/2000 = 0.75 and 1600/2000 = 0.8, time bar
    // 6 h / 8 h = 0.75 and 7 h / 8 h = 0.875; J 75.5 %, K 64.2 %.
    write_figures(panel, "MAC01_3d", {2000, 1500, 100, 0.755, 0.642, 1.0 / 3, 0.25, 1.0 / 24});
    // The shown picture is 800 pixels wide, its bars 4815 twips; the previous shift's quiet
    // panel draws at 1280, so its boundaries come as shares of its own bars' width.
    panel.fit_screen(800, 600);
    panel.start();
    ASSERT_EQ(panel.shown_topic(), "MAC01_1d");
    // J: 80.0 - 75.5 = 4.5 up; K: 60.0 - 64.2 = 4.2 down. Marks: 0.75 * 4815 = 3611.25,
    // 0.8 * 4815 = 3852, 0.875 * 4815 = 4213.125, in whole twips.
    EXPECT_EQ(insight_text(panel),
              "{\"previous\": \"MAC01_3d\", \"deltas\": {\"J\": \"\u25B2 4.5\", \"K\": \"\u25BC 4.2\"}, \"marks\": "
              "{\"BalkenPic(10)\": [3611, 3852], \"BalkenPic(20)\": [3611, 4213]}}");
    const InsightState* state = panel.insight();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->deltas.size(), 2u);
    EXPECT_EQ(state->deltas[0].colour, panel.module().colours.GruenFarbe);
    EXPECT_EQ(state->deltas[1].colour, panel.module().colours.RotFarbe);

    // The changes are those of the figures as shown: 80.049 % and 79.951 % both show
    // 80.0, so J is the same (where the unrounded 0.098 would make 0.1); K 60.0 against 60.0.
    panel.sheets().set_cell("MAC01_1d", "Q8", Value::number(0.80049));
    panel.sheets().set_cell("MAC01_3d", "Q8", Value::number(0.79951));
    panel.sheets().set_cell("MAC01_3d", "Q7", Value::number(0.6));
    panel.refresh();
    EXPECT_EQ(insight_text(panel),
              "{\"previous\": \"MAC01_3d\", \"deltas\": {\"J\": \"= 0.0\", \"K\": \"= 0.0\"}, \"marks\": "
              "{\"BalkenPic(10)\": [3611, 3852], \"BalkenPic(20)\": [3611, 4213]}}");
    EXPECT_EQ(panel.insight()->deltas[0].colour, panel.module().colours.TextFarbe);

    // A previous shift at its start: no count yet (both count boundaries at 0), and all of
    // its time stopped (C = ST: the time bar's first boundary at 0, its second at the width).
    for (const auto& [cell, value] : {std::pair{"Q2", 0.0}, {"Q4", 0.0}, {"Q5", 0.0}, {"Q17", 0.0}, {"Q15", 1.0 / 3}})
        panel.sheets().set_cell("MAC01_3d", cell, Value::number(value));
    panel.refresh();
    EXPECT_EQ(insight_text(panel),
              "{\"previous\": \"MAC01_3d\", \"deltas\": {\"J\": \"= 0.0\", \"K\": \"= 0.0\"}, \"marks\": "
              "{\"BalkenPic(10)\": [0, 0], \"BalkenPic(20)\": [0, 4815]}}");

    // The previous shift without figures: nothing to compare, the shift is still named.
    panel.sheets().set_cell("MAC01_3d", "Q2", Value::text("n/a"));
    panel.refresh();
    EXPECT_EQ(insight_text(panel), "{\"previous\": \"MAC01_3d\", \"deltas\": {}, \"marks\": {}}");
}

TEST(Insight, ThePreviousShiftIsTheRunThatEndedLastBeforeTheShownOneBegan) {
    struct Case {
        const char* at;  // the demo machine's time
        const char* shown;
        const char* previous;
    } cases[] = {
        // At 10:00 shift 1 runs; shifts 2 and 3 of the day before are live; the archive
        // holds the five runs before those: the 14th's 1, the 13th's 3, 2, 1 and the 12th's 3.
        {"2026-06-15 10:00:00", "MAC01_1d", "MAC01_3d"},
        {"2026-06-15 10:00:00", "MAC01_3d", "MAC01_2d"},
        {"2026-06-15 10:00:00", "MAC01_2d", "MAC01_F(dWrapper A_260614_01)"},
        {"2026-06-15 10:00:00", "MAC01_F(dWrapper A_260614_01)", "MAC01_F(dWrapper A_260613_03)"},
        {"2026-06-15 10:00:00", "MAC01_F(dWrapper A_260613_01)", "MAC01_F(dWrapper A_260612_03)"},
        {"2026-06-15 10:00:00", "MAC01_F(dWrapper A_260612_03)", ""},
        // At 15:00 shift 2 runs after today's shift 1.
        {"2026-06-15 15:00:00", "MAC01_2d", "MAC01_1d"},
        {"2026-06-15 15:00:00", "MAC01_1d", "MAC01_3d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.at) + " " + c.shown);
        const testing::DemoCopy demo(c.at);
        keep_archive(demo);
        const ShiftView view(load_project(demo.dir()), c.shown);
        ASSERT_EQ(view.error(), "");
        const InsightState* state = view.runtime().insight();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->previous, c.previous);
        EXPECT_EQ(state->deltas.size(), *c.previous ? 2u : 0u);
    }

    // An archived copy of a live run: the live sheet comes first, and the run before the
    // archived copy is a live one.
    const testing::DemoCopy demo;
    keep_archive(demo);
    fs::copy_file(demo.dir() / "D/Sheets/MAC01_3d.csv", demo.dir() / "D/Archiv/QEL/MAC01_F(dWrapper A_260614_03).csv");
    EXPECT_EQ(ShiftView(load_project(demo.dir()), "MAC01_1d").runtime().insight()->previous, "MAC01_3d");
    EXPECT_EQ(ShiftView(load_project(demo.dir()), "MAC01_F(dWrapper A_260614_03)").runtime().insight()->previous,
              "MAC01_2d");
}

TEST(Insight, PreviousRunIsTheLatestToEndInTime) {
    const double day = testing::date_time("2026-06-15 00:00:00"), hour = 1.0 / 24;
    const std::vector<ShiftRun> runs = {
        {"late", {day + 6 * hour, day + 14 * hour}},
        {"night", {day - 2 * hour, day + 6 * hour}},
        {"copy of the night", {day - 2 * hour, day + 6 * hour}},
        {"day before", {day - 10 * hour, day - 2 * hour}},
    };
    EXPECT_EQ(previous_run(runs, day + 6 * hour), "night");
    EXPECT_EQ(previous_run(runs, day + 5 * hour), "day before");
    EXPECT_EQ(previous_run(runs, day - 3 * hour), "");
}

TEST(Insight, CompareNoneComparesWithNothing) {
    const testing::DemoCopy demo;
    append(demo.dir() / "Runtime.ini", "\n[Insight]\nCompare=none\n");
    PanelRuntime panel(load_project(demo.dir()));
    panel.start();
    ASSERT_EQ(panel.shown_topic(), "MAC01_1d");
    EXPECT_EQ(insight_text(panel), "{\"previous\": null, \"deltas\": {}, \"marks\": {}}");

    EXPECT_TRUE(parse_project("/p", "[insight]\ncompare = Previous\n").compare_previous);
    try {
        (void)parse_project("/p", "[Insight]\nCompare=yesterday\n");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Runtime.ini:2: Compare is previous or none, not 'yesterday'");
    }
}

TEST(Insight, OnlyTheEfficiencyPictureHasIt) {
    const testing::DemoCopy demo;
    std::string program;
    {
        std::ifstream in(demo.dir() / "Parameter/Program.ini");
        program.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = program.find("QELMainPictureStatus=1");
    ASSERT_NE(at, std::string::npos);
    program.replace(at, 22, "QELMainPictureStatus=0");
    std::ofstream(demo.dir() / "Parameter/Program.ini") << program;
    PanelRuntime panel(load_project(demo.dir()));
    EXPECT_EQ(insight_text(panel), "(none)") << "before the start";
    panel.start();
    EXPECT_EQ(insight_text(panel), "(none)") << "the standard picture";
}

TEST(Insight, TheSelectorListsTheArchiveAfreshAfterTheComparisonLookedAtIt) {
    const testing::DemoCopy demo;
    keep_archive(demo);
    PanelRuntime panel(load_project(demo.dir()));
    panel.start();
    ASSERT_NE(panel.insight(), nullptr);  // it lists the archive
    const size_t listed = panel.archived_shifts().size();
    fs::copy_file(demo.dir() / "D/Sheets/MAC01_3d.csv", demo.dir() / "D/Archiv/QEL/MAC01_F(dWrapper A_260614_03).csv");
    ASSERT_TRUE(panel.click("MainPicture/QEL_MainPictureExtEffi/SchichtTaste(8)"));
    ASSERT_TRUE(panel.selector_shown());
    EXPECT_EQ(panel.archived_shifts().size(), listed + 1);
}

}  // namespace
}  // namespace qel
