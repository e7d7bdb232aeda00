#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "efficiency/effi_fixture.h"
#include "shared/ini_values.h"
#include "support/temp_project.h"

namespace qel {
namespace {

using testing::EffiPanel;

// The window part's geometry at 1280 pixels: a 435-twip key strip when collapsed, the
// strip, the rows and a 3-pixel edge when expanded.
constexpr int kStrip = 435;
constexpr int kRow = 405;
int expanded_height(int rows) { return 525 + kRow * rows; }

constexpr int kTop = 3570;  // the column: InfoTaste(10)'s top, InfoHinterPic's top
constexpr int kFensterAbstand = 150;
constexpr int kRahmenAbstand = 30;

struct Stack {
    int status;  // 1 collapsed, 2 expanded
    int rows;
};

// The picture with its column and window parts set up, then built and stacked.
struct Column : EffiPanel {
    std::filesystem::path presets = panel.drive_c / "WexolPresets.ini";

    Column(const std::vector<Stack>& windows, int height = 9930) {
        MainPictureEffi& p = picture;
        p.column().set_count(static_cast<int16_t>(windows.size()));
        p.column().set_part_gap(kFensterAbstand);
        p.column().set_frame_gap(kRahmenAbstand);
        p.InfoTaste(10).set("Top", kTop);
        p.InfoHinterPic().set_placement(8175, kTop, 10830, height);
        for (int w = 1; w <= 5; ++w) {
            const Stack set = w <= static_cast<int>(windows.size()) ? windows[w - 1] : Stack{1, 3};
            p.Window(w).let("AnzeigeStatus", set.status);
            p.Window(w).let("AnzahlZeilen", set.rows);
        }
        p.InitWindows();
        p.WindowPositionieren();
    }
    qel::Window& window(int i) { return picture.Window(i); }
    double top(int i) { return window(i).top(); }
    bool flag(int i, const char* member) { return to_flag(window(i).get_member(member)); }
    int16_t number(int i, const char* member) { return to_int16(window(i).get_member(member)); }
    std::string preset(const std::string& key) {
        return LoadIniString(panel.module, "QEL_MainEffi", key, "c:\\WexolPresets.ini", false, false);
    }
    std::string presets_text() const { return std::filesystem::exists(presets) ? testing::read_file(presets) : ""; }
    void toggle(int i) {
        int16_t index = static_cast<int16_t>(i);
        picture.Window_TasteClick(index);
    }
    void plus_minus(int i, bool plus, bool minus) {
        int16_t index = static_cast<int16_t>(i);
        picture.Window_PlusMinusClick(index, plus, minus);
    }
};

TEST(EffiArrangement, ThreeWindowsExpandedHangFromTheTop) {
    Column c({{2, 1}, {2, 2}, {2, 3}});
    // Heights 930, 1335, 1740 with standard gaps; the rest of the column stays empty.
    EXPECT_EQ(c.top(1), kTop);
    EXPECT_EQ(c.top(2), kTop + 930 + kFensterAbstand);
    EXPECT_EQ(c.top(3), kTop + 930 + 1335 + 2 * kFensterAbstand);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(c.window(i).visible());
        EXPECT_TRUE(to_flag(c.window(i).get_member("Init")));
        EXPECT_TRUE(c.flag(i, "PlusEnabled"));
    }
    EXPECT_FALSE(c.flag(1, "MinusEnabled")) << "one row";
    EXPECT_TRUE(c.flag(2, "MinusEnabled"));
    EXPECT_TRUE(c.flag(3, "MinusEnabled"));
    for (int i : {4, 5}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(c.window(i).visible());
        EXPECT_FALSE(to_flag(c.window(i).get_member("Init")));
    }
    EXPECT_TRUE(c.panel.reported().empty()) << c.panel.reported().front();
}

TEST(EffiArrangement, InitWindowsConfiguresEveryWindowPart) {
    Column c({{2, 1}, {2, 1}, {2, 1}, {2, 6}});
    struct Expected {
        int MaxZeilen, DatenTeil;
        bool MitProzent;
        int SpaltenStatus1, SpaltenStatus2;
    };
    const Expected expected[] = {{4, 1, false, 1, 0}, {10, 2, false, 1, 0}, {10, 3, true, 2, 1}, {6, 4, false, 3, 0}};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i - 1];
        EXPECT_EQ(c.number(i, "MaxZeilen"), e.MaxZeilen);
        EXPECT_EQ(c.number(i, "DatenTeil"), e.DatenTeil);
        EXPECT_EQ(c.flag(i, "MitProzent"), e.MitProzent);
        EXPECT_EQ(c.number(i, "SpaltenStatus1"), e.SpaltenStatus1);
        EXPECT_EQ(c.number(i, "SpaltenStatus2"), e.SpaltenStatus2);
        EXPECT_TRUE(c.window(i).visible());
    }
    EXPECT_EQ(c.number(5, "DatenTeil"), 5);
    EXPECT_EQ(c.number(5, "MaxZeilen"), 10);
    EXPECT_EQ(to_int32(c.window(5).get_member("MaxWertNummer")), 500);
    EXPECT_EQ(to_int32(c.window(5).get_member("MaxWertZeit")), 5000);
    EXPECT_FALSE(c.window(5).visible()) << "configured, never built";
    EXPECT_FALSE(c.flag(4, "MinusEnabled")) << "the chart window's minus key, whatever its rows";
}

TEST(EffiArrangement, ARowMoreThatStillFitsSpreadsTheRestInPixelSteps) {
    // 2145 + 2145 + 1740 + 2955 and three gaps leave 515 twips: room for a row.
    Column c({{2, 4}, {2, 4}, {2, 3}, {2, 6}}, 9950);
    ASSERT_TRUE(c.flag(2, "PlusEnabled"));
    ASSERT_EQ(c.top(4), kTop + 2145 + 2145 + 1740 + 3 * kFensterAbstand);

    c.plus_minus(2, true, false);
    EXPECT_EQ(c.number(2, "AnzahlZeilen"), 5);
    // 110 twips are left: 36.7 and 40 snap to 30 each, the last window ends at the bottom.
    EXPECT_EQ(c.top(1), kTop);
    EXPECT_EQ(c.top(2), kTop + 2145 + kFensterAbstand + 30);
    EXPECT_EQ(c.top(3), c.top(2) + 2550 + kFensterAbstand + 30);
    EXPECT_EQ(c.top(4), kTop + 9950 - 2955);
    EXPECT_EQ(c.top(4) - (c.top(3) + 1740), kFensterAbstand + 50) << "the remainder lands above the last";
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(c.flag(i, "PlusEnabled")) << i;
    EXPECT_EQ(c.preset("WindowRows2"), "5");
    EXPECT_TRUE(c.panel.reported().empty()) << c.panel.reported().front();
}

TEST(EffiArrangement, AStackTallerThanTheColumnShrinksTheGapsInPixelSteps) {
    // Presets of 4, 10 and 6 rows: windows of 2145, 4575 and 2955 twips with two standard
    // gaps make a stack of 9975. The gaps take an equal share of what is missing, in whole
    // pixels towards minus infinity, and the last window ends at the column's bottom.
    struct Case {
        const char* name;
        int height;  // the column
        int first_gap, second_gap;
    } cases[] = {
        // 45 twips missing: shares of -22.5 and then -15 twips are -2 and -1 pixels.
        {"three pixels missing", 9930, kFensterAbstand - 30, kFensterAbstand - 15},
        // 12 twips missing: -6 (-0.4 pixel) is a whole pixel less; the second share, 3
        // twips, is no pixel, so the last gap takes the remainder and ends up wider.
        {"less than a pixel missing", 9963, kFensterAbstand - 15, kFensterAbstand + 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Column c({{2, 4}, {2, 10}, {2, 6}}, k.height);
        EXPECT_EQ(c.top(1), kTop);
        EXPECT_EQ(c.top(2) - (c.top(1) + 2145), k.first_gap);
        EXPECT_EQ(c.top(3) - (c.top(2) + expanded_height(10)), k.second_gap);
        EXPECT_EQ(c.top(3) + expanded_height(6), kTop + k.height) << "the last window part ends at the bottom";
        for (int i = 1; i <= 3; ++i) EXPECT_FALSE(c.flag(i, "PlusEnabled")) << i;
        EXPECT_TRUE(c.panel.reported().empty()) << c.panel.reported().front();
    }
}

TEST(EffiArrangement, CollapsedNeighboursSitAFrameApart) {
    // Window 1 expanded (1335), 2 and 3 collapsed: the stack is 2385 high.
    struct Case {
        const char* name;
        int height;
        std::array<double, 3> tops;
    };
    const Case cases[] = {
        {"hanging",
         9930,
         {kTop, kTop + 1335 + kFensterAbstand, kTop + 1335 + kFensterAbstand + kStrip + kRahmenAbstand}},
        // 100 twips short of a row: only the gap above window 2 stretches (90, a whole
        // number of pixels); window 3 keeps its frame gap and ends at the bottom.
        {"stretched", 2485, {kTop, kTop + 1335 + kFensterAbstand + 90, kTop + 2485 - kStrip}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Column c({{2, 2}, {1, 3}, {1, 3}}, k.height);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.top(i), k.tops[i - 1]) << i;
        EXPECT_TRUE(c.panel.reported().empty());
    }
}

TEST(EffiArrangement, ACollapsedWindowExpandsOnlyWhereItFits) {
    // Free: 9930 - (2145 + 4575 + 435 + 2 gaps) = 2475. Window 3 expanded would need
    // 2955 - 435 = 2520 with six rows, 2115 with five.
    for (int rows : {6, 5}) {
        SCOPED_TRACE(rows);
        Column c({{2, 4}, {2, 10}, {1, rows}});
        const bool fits = rows == 5;
        EXPECT_EQ(c.flag(3, "TasteEnabled"), fits);
        const std::string before = c.presets_text();
        c.toggle(3);
        EXPECT_EQ(c.number(3, "AnzeigeStatus"), fits ? 2 : 1);
        if (fits) {
            EXPECT_EQ(c.preset("WindowModus3"), "2");
            EXPECT_EQ(c.window(3).height(), expanded_height(5));
            EXPECT_EQ(c.top(3), kTop + 9930 - expanded_height(5)) << "restacked: the column is full now";
        } else {
            EXPECT_EQ(c.presets_text(), before) << "a refused expansion writes nothing";
            EXPECT_EQ(c.top(3), kTop + 2145 + 4575 + 2 * kFensterAbstand);
        }
    }
}

TEST(EffiArrangement, ExtraGapsCountWhenCollapsedNeighboursWouldSpreadOut) {
    // Windows 2 and 3 collapsed below window 1: window 3 expanding turns the 30-twip
    // frame gap into a standard one, so its room is free space minus one gap.
    const int stack = expanded_height(4) + kFensterAbstand + kStrip + kRahmenAbstand + kStrip;
    const int need = expanded_height(2) - kStrip;
    for (int spare : {0, -1}) {
        SCOPED_TRACE(spare);
        Column c({{2, 4}, {1, 2}, {1, 2}}, stack + need + kFensterAbstand + spare);
        EXPECT_EQ(c.flag(3, "TasteEnabled"), spare == 0);
        EXPECT_EQ(c.flag(2, "TasteEnabled"), spare == 0) << "window 2 has one collapsed neighbour";
    }
}

TEST(EffiArrangement, CollapsingAlwaysWorksAndIsStored) {
    Column c({{2, 4}, {2, 9}, {2, 6}});  // a full column: 360 twips free, less than a row
    ASSERT_EQ(c.top(3), kTop + 9930 - expanded_height(6));
    c.toggle(2);
    EXPECT_EQ(c.number(2, "AnzeigeStatus"), 1);
    EXPECT_EQ(c.preset("WindowModus2"), "1");
    EXPECT_EQ(c.top(3), kTop + 2145 + kStrip + 2 * kFensterAbstand) << "hangs again";
    EXPECT_TRUE(c.flag(2, "TasteEnabled"));
    c.toggle(2);
    EXPECT_EQ(c.preset("WindowModus2"), "2");
    EXPECT_EQ(c.number(2, "AnzeigeStatus"), 2);
}

TEST(EffiArrangement, PlusAndMinusKeys) {
    Column c({{2, 4}, {2, 2}, {2, 3}});
    c.plus_minus(2, false, true);
    EXPECT_EQ(c.number(2, "AnzahlZeilen"), 1);
    EXPECT_FALSE(c.flag(2, "MinusEnabled"));
    EXPECT_EQ(c.preset("WindowRows2"), "1");
    EXPECT_EQ(c.top(3), kTop + 2145 + expanded_height(1) + 2 * kFensterAbstand);

    c.plus_minus(2, false, true);  // at one row: stays, still stored
    EXPECT_EQ(c.number(2, "AnzahlZeilen"), 1);

    c.plus_minus(2, true, false);
    EXPECT_EQ(c.number(2, "AnzahlZeilen"), 2);
    EXPECT_TRUE(c.flag(2, "MinusEnabled"));
    EXPECT_EQ(c.preset("WindowRows2"), "2");

    // Window 1 is at its MaxZeilen: only a repositioning and the unchanged count stored.
    const double top3 = c.top(3);
    c.plus_minus(1, true, false);
    EXPECT_EQ(c.number(1, "AnzahlZeilen"), 4);
    EXPECT_EQ(c.preset("WindowRows1"), "4");
    EXPECT_EQ(c.top(3), top3);
    EXPECT_FALSE(c.flag(1, "PlusEnabled"));
    EXPECT_TRUE(c.panel.reported().empty());
}

TEST(EffiArrangement, PresetsAreWrittenForTheNextStart) {
    Column c({{2, 2}, {2, 2}, {1, 3}});
    c.toggle(3);
    c.plus_minus(1, true, false);
    c.toggle(2);
    const std::string text = c.presets_text();
    EXPECT_EQ(text.find("[QEL_MainEffi]\r\n"), 0u) << text;
    for (const char* line : {"WindowModus3=2\r\n", "WindowRows1=3\r\n", "WindowModus2=1\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
}

TEST(EffiArrangement, TheFrameDrawsItsEdges) {
    struct Case {
        const char* name;
        int16_t thin;
        std::vector<DrawOp> lines;
    };
    const int32_t s = 0x404040, l = 0xE0E0E0;
    using K = DrawOp::Kind;
    const std::vector<DrawOp> outer = {{K::Line, 100, 200, 1000, 200, s},
                                       {K::Line, 100, 485, 1000, 485, l},
                                       {K::Line, 100, 200, 100, 485, s},
                                       {K::Line, 985, 215, 985, 485, l}};
    std::vector<DrawOp> both = outer;
    for (const DrawOp& d : std::vector<DrawOp>{{K::Line, 100, 215, 985, 215, s},
                                               {K::Line, 115, 470, 1000, 470, l},
                                               {K::Line, 115, 215, 115, 470, s},
                                               {K::Line, 970, 230, 970, 485, l}})
        both.push_back(d);
    const Case cases[] = {{"thick", 0, both}, {"thin", 1, outer}, {"thin flag -1", -1, outer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffiPanel e;
        PictureBox surface("Surface");
        e.picture.Rahmen(surface, 100, 200, 1000, 500, s, l, c.thin);
        ASSERT_EQ(surface.drawing().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            const DrawOp& d = surface.drawing()[i];
            const DrawOp& x = c.lines[i];
            EXPECT_EQ(d.kind, K::Line);
            EXPECT_EQ((std::array<double, 4>{d.x1, d.y1, d.x2, d.y2}), (std::array<double, 4>{x.x1, x.y1, x.x2, x.y2}));
            EXPECT_EQ(d.colour, x.colour);
        }
    }
}

TEST(EffiArrangement, AFrameCoordinateOutOfRangeSkipsOnlyItsLines) {
    EffiPanel e;
    PictureBox surface("Surface");
    e.picture.Rahmen(surface, 0, 32760, 1000, 2000, 1, 2, 0);  // y1 + 15 and y1 + 30 overflow
    // The four lines without y1 + 15 or + 30 are drawn; the four others fail one by one.
    EXPECT_EQ(surface.drawing().size(), 4u);
    const std::vector<std::string> expected(4, "E Rahmen");
    EXPECT_EQ(e.panel.reported(), expected);
}

TEST(EffiArrangement, LeavingEndsEveryWindowPart) {
    EffiPanel e;
    int16_t key = 1;
    e.picture.Fußzeile_TasteClick(key);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(e.picture.Window(i).lets("Terminate"), 1) << i;
    EXPECT_TRUE(e.panel.module.BildBeendet);
}

}  // namespace
}  // namespace qel
