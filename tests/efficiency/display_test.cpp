// The efficiency figures as texts and bars, and what a faulty notification shows.
#include <gtest/gtest.h>

#include <array>

#include <functional>
#include <string>
#include <vector>

#include "efficiency/effi_sheet.h"

namespace qel {
namespace {

using testing::caption;
using testing::cells;
using testing::deliver;
using testing::deliver_changed;
using testing::EffiPanel;
using testing::EffiSheet;
using testing::kSecond;

// i picks the label as Wert(i), and text is its exact caption. Labels that a case does not list go
// unchecked, so each case names only the rows it is about.
struct Text {
    int i;
    const char* text;
};

TEST(EffiDisplay, FigureTextsInBothModes) {
    struct Case {
        const char* name;
        int16_t modus;
        // In percent mode, status 1 takes X and W as shares of Z, and status 3 takes them as
        // shares of Y. X = 33 therefore reads 3.3 with Z = 1000 but 13.2 with Y = 250, while V
        // stays a share of Z at 71.7.
        int16_t status;  // MainPictureStatus
        std::function<void(EffiSheet&)> set;
        std::vector<Text> texts;
    };
    auto none = [](EffiSheet&) {};
    // The L cases pin down how the decimals shrink as the value grows: 10 gets two, 10.04 and
    // 99.96 get one, 100 gets none. The choice goes by the value before rounding, so 99.96 becomes
    // 100.0 and not 100. Halves round away from zero, as -2.5 to -3 shows.
    const Case cases[] = {
        {"numbers",
         0,
         1,
         none,
         {{11, "1000"},
          {12, "250"},
          {13, "33"},
          {14, "10"},
          {15, "717"},
          {21, "00:47:00"},
          {22, "00:05:00"},
          {29, "00:02:00"},
          {41, "85.3 %"},
          {42, "90.0 %"},
          {43, "12.5"}}},
        {"numbers, Z 1234.5 rounds away from zero", 0, 1, [](EffiSheet& s) { s.Q(2) = 1234.5; }, {{11, "1235"}}},
        {"numbers, a time of 3725 s", 0, 1, [](EffiSheet& s) { s.Q(17) = 3725 * kSecond; }, {{22, "01:02:05"}}},
        {"percent",
         1,
         1,
         [](EffiSheet& s) { s.Q(17) = 3725 * kSecond; },
         {{11, "100"},
          {12, "25.0"},
          {13, "3.3"},
          {14, "1.0"},
          {15, "71.7"},
          {22, "12.9"},
          {41, "85.3 %"},
          {42, "90.0 %"},
          {43, "12.5"}}},
        {"percent, X and W of Y", 1, 3, none, {{12, "25.0"}, {13, "13.2"}, {14, "4.0"}, {15, "71.7"}}},
        {"percent, ZBasis 0",
         1,
         1,
         [](EffiSheet& s) { s.Q(2) = 0.4; },
         {{11, "100"}, {12, "0.0"}, {13, "0.0"}, {14, "0.0"}, {15, "0.0"}}},
        {"percent, V negative",
         1,
         1,
         [](EffiSheet& s) {
             // V = 1000 - 600 - 405 = -5, which is -0.5 % of Z. A negative share is shown as it
             // is, not clamped to 0.
             s.Q(4) = 600;
             s.Q(5) = 405;
         },
         {{15, "-0.5"}}},
        {"percent, shift time 0", 1, 1, [](EffiSheet& s) { s.b13 = 0.0; }, {{21, "0.0"}, {22, "0.0"}, {29, "0.0"}}},
        {"percent, Y beyond 32 bits clears its label", 1, 1, [](EffiSheet& s) { s.Q(4) = 3e9; }, {{12, ""}}},
        {"percent, X x 100 overflows: 0", 1, 1, [](EffiSheet& s) { s.Q(5) = 30000000; }, {{13, "0.0"}}},
        {"L 10", 0, 1, [](EffiSheet& s) { s.Q(25) = 10; }, {{43, "10.00"}}},
        {"L 10.04", 1, 1, [](EffiSheet& s) { s.Q(25) = 10.04; }, {{43, "10.0"}}},
        {"L 99.96", 0, 1, [](EffiSheet& s) { s.Q(25) = 99.96; }, {{43, "100.0"}}},
        {"L 100", 0, 1, [](EffiSheet& s) { s.Q(25) = 100; }, {{43, "100"}}},
        {"L 0", 0, 1, [](EffiSheet& s) { s.Q(25) = 0; }, {{43, "0"}}},
        {"L -2.5", 0, 1, [](EffiSheet& s) { s.Q(25) = -2.5; }, {{43, "-3"}}},
        {"L 0.005", 0, 1, [](EffiSheet& s) { s.Q(25) = 0.005; }, {{43, "0.01"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffiPanel e;
        // Mode and status must be in place before the delivery, because the notification it raises
        // formats the labels.
        e.panel.module.ProzentModus = c.modus;
        e.panel.module.MainPictureStatus = c.status;
        deliver_changed(e, c.set);
        for (const Text& t : c.texts) EXPECT_EQ(caption(e.picture.Wert(t.i)), t.text) << "Wert(" << t.i << ")";
    }
}

TEST(EffiDisplay, FailingFiguresAreReported) {
    EffiPanel e;
    MainPictureEffi& p = e.picture;
    deliver(e, EffiSheet{});
    e.panel.module.ProzentModus = 1;
    p.figures()[12].Zahl = 3e9;   // Y cannot be rounded to 32 bits
    p.figures()[13].Zahl = 3e7;   // X × 100 overflows
    p.figures()[15].Zahl = -3e9;  // V neither
    e.panel.forget_reports();
    p.WerteAnzeigen();
    EXPECT_EQ(e.panel.reported(),
              (std::vector<std::string>{"E WerteAnzeigen", "E ProzentBerechnung", "E WerteAnzeigen"}));
    EXPECT_EQ(caption(p.Wert(12)), "");
    EXPECT_EQ(caption(p.Wert(13)), "0.0");
    EXPECT_EQ(caption(p.Wert(14)), "1.0");
    EXPECT_EQ(caption(p.Wert(15)), "");
}

struct Box {
    double x1, x2;
    int32_t colour;
};

void expect_boxes(const PictureBox& bar, const std::vector<Box>& boxes) {
    // A different count leaves this helper at once, which keeps the loop from indexing past the
    // drawing; the calling test carries on.
    ASSERT_EQ(bar.drawing().size(), boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE("box " + std::to_string(k + 1));
        const DrawOp& op = bar.drawing()[k];
        EXPECT_EQ(op.kind, DrawOp::Kind::Box);
        // The edges are compared exactly, so the expected ones must have gone through the same
        // float rounding as the drawn ones.
        EXPECT_EQ(op.x1, boxes[k].x1);
        EXPECT_EQ(op.x2, boxes[k].x2);
        EXPECT_EQ(op.y1, 0);
        EXPECT_EQ(op.y2, bar.height());
        EXPECT_EQ(op.colour, boxes[k].colour);
    }
}

// Narrows to float and widens again, which drops the digits a float cannot hold. Without it the
// exact comparison in expect_boxes could fail in the last digits.
double single(double v) { return static_cast<float>(v); }

TEST(EffiDisplay, BarsAreStackedBoxesNotClamped) {
    // The first two segments as value / base of the width; a base below 1 leaves one box
    // over the whole width, which replaces the picture's drawing.
    struct Share {
        double first, second;
        int base;
    };
    struct Case {
        const char* name;
        std::function<void(EffiSheet&)> set;
        Share count, time;
    };
    const Share times{300, 180 + 900 + 600, 28800};  // B; C + D + E
    const Case cases[] = {
        {"shares of the bases", [](EffiSheet&) {}, {250, 33, 1000}, times},
        {"Y beyond Z runs past the edge",
         [](EffiSheet& s) {
             // The first edge lies at 1.5 widths and the second at 1.6. The third box then runs
             // backwards, from 1.6 widths to the right edge at 1.0.
             s.Q(4) = 1500;
             s.Q(5) = 100;
         },
         {1500, 100, 1000},
         times},
        {"ZBasis 0 and shift time 0",
         [](EffiSheet& s) {
             // 0.4 rounds to a ZBasis of 0, and the shift time is 0 as well, so both bars fall
             // back to their single box.
             s.Q(2) = 0.4;
             s.b13 = 0.0;
         },
         {250, 33, 0},
         {300, 1680, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffiPanel e;
        deliver_changed(e, c.set);
        const ColourScheme& f = e.picture.Farben;
        auto boxes = [](const PictureBox& bar, const Share& share, std::array<int32_t, 3> colours) {
            const double w = bar.width();
            // Has to come before the divisions below, which would otherwise divide by a base of 0.
            if (share.base < 1) return std::vector<Box>{{0, w, colours[2]}};
            const double e1 = single(w * share.first / share.base);
            // The second edge starts from the first one after its float rounding, not from the sum
            // of the two shares. Rounding only once at the end could give a slightly different
            // edge.
            const double e2 = single(e1 + w * share.second / share.base);
            return std::vector<Box>{{0, e1, colours[0]}, {e1, e2, colours[1]}, {e2, w, colours[2]}};
        };
        const PictureBox& count = e.picture.BalkenPic(10);
        const PictureBox& time = e.picture.BalkenPic(20);
        expect_boxes(count, boxes(count, c.count, {f.GruenFarbe, f.RotFarbe, f.TextFarbe}));
        expect_boxes(time, boxes(time, c.time, {f.GruenFarbe, f.RotFarbe, f.GelbFarbe}));
        // Applies to the overrun case alone: the second box must start beyond the bar's width,
        // which a clamped first edge could not produce.
        if (c.count.base >= 1 && c.count.first > c.count.base) { EXPECT_GT(count.drawing()[1].x1, count.width()); }
    }
}

// Writes of the value labels and bar pictures.
long figure_writes(const MainPictureEffi& p) {
    long n = p.BalkenPic(10).writes() + p.BalkenPic(20).writes();
    for (int i : kFigureRows) n += p.Wert(i).writes();
    return n;
}

// How often the picture told window part w of new data.
long new_data(MainPictureEffi& p, int w) { return p.Window(w).lets("NeueDaten"); }

TEST(EffiDisplay, WritesOnlyWhatChanged) {
    EffiPanel e;
    MainPictureEffi& p = e.picture;
    long labels = figure_writes(p), all = e.writes();
    deliver(e, EffiSheet{});
    // Makes sure the first delivery wrote something, so that the unchanged counts further down
    // mean skipped writes and not a counter that stands still.
    ASSERT_GT(figure_writes(p) - labels, 0);
    labels = figure_writes(p);
    all = e.writes();

    deliver(e, EffiSheet{});
    EXPECT_EQ(figure_writes(p), labels);
    // The window parts hear of it (MaxWertZeit to 3, NeueDaten to 1, 2, 3 and 5) but,
    // their rows unchanged, write nothing either.
    EXPECT_EQ(e.writes() - all, 0);

    // Y changes: its label, V's label and the count bar (cleared and three boxes).
    EffiSheet s;
    // V follows as 1000 - 260 - 33 = 707. J and K arrive in cells of their own and do not depend
    // on Y here, so their labels stay unwritten, as does the time bar.
    s.Q(4) = 260;
    all = e.writes();
    deliver(e, s);
    EXPECT_EQ(e.writes() - all, 2 + 4);
    EXPECT_EQ(caption(p.Wert(15)), "707");

    // The same figures in the other mode are new texts.
    e.panel.module.ProzentModus = 1;
    labels = figure_writes(p);
    // The mode was set on the module directly and not through a key, so the display has to be
    // asked for by hand.
    p.WerteAnzeigen();
    EXPECT_EQ(caption(p.Wert(12)), "26.0");
    EXPECT_GT(figure_writes(p), labels);
}

TEST(EffiDisplay, FaultLeavesFiguresButWindowsHearOfIt) {
    EffiPanel e;
    testing::TestEffi& p = e.picture;
    deliver(e, EffiSheet{});
    std::array<long, 6> told{};
    for (int w = 1; w <= 5; ++w) told[w] = new_data(p, w);

    // WerteAnzeigen with a fault set touches no label and no bar.
    p.DatenFehler = true;
    p.figures()[12].Zahl = 999;
    const long labels = figure_writes(p);
    p.WerteAnzeigen();
    EXPECT_EQ(figure_writes(p), labels);
    EXPECT_EQ(caption(p.Wert(12)), "250");
    for (int w : {1, 2, 3, 5}) EXPECT_EQ(new_data(p, w), told[w] + 1) << "window " << w;
    EXPECT_EQ(new_data(p, 4), told[4]);

    // A faulty notification shows "none", clears the bars and tells every window part.
    for (int w = 1; w <= 5; ++w) told[w] = p.Window(w).lets("NoneAnzeigen");
    auto parts = EffiSheet{}.parts();
    parts[4] = cells({{1, 2}});
    deliver(e, parts);
    for (int i : kFigureRows) EXPECT_EQ(caption(p.Wert(i)), "none") << i;
    EXPECT_TRUE(p.BalkenPic(10).drawing().empty());
    EXPECT_TRUE(p.BalkenPic(20).drawing().empty());
    for (int w = 1; w <= 5; ++w) EXPECT_GT(p.Window(w).lets("NoneAnzeigen"), told[w]) << "window " << w;
    EXPECT_EQ(caption(p.DatumAnzeige()), "none") << "no shift header yet";

    // The same figures as before the fault are shown again, bars too.
    deliver(e, EffiSheet{});
    EXPECT_EQ(caption(p.Wert(12)), "250");
    EXPECT_EQ(caption(p.Wert(43)), "12.5");
    EXPECT_EQ(p.BalkenPic(10).drawing().size(), 3u);
    EXPECT_EQ(p.BalkenPic(20).drawing().size(), 3u);
}

TEST(EffiDisplay, ProzentBerechnung) {
    EffiPanel e;
    MainPictureEffi& p = e.picture;
    EXPECT_DOUBLE_EQ(p.ProzentBerechnung(250, 1000), 25.0);
    EXPECT_DOUBLE_EQ(p.ProzentBerechnung(1, 3), 100.0 / 3);  // not rounded
    // A base of 0 or below yields 0 quietly; no report is made for it.
    EXPECT_EQ(p.ProzentBerechnung(5, 0), 0.0);
    EXPECT_EQ(p.ProzentBerechnung(5, -4), 0.0);
    // The 32-bit limit applies to value × 100: 2147483600 still fits below 2147483647, while one
    // more in the value gives 2147483700 and fails. Both signs fail alike, each with a report of
    // its own and a result of 0.
    EXPECT_DOUBLE_EQ(p.ProzentBerechnung(21474836, 1), 2147483600.0);
    EXPECT_TRUE(e.panel.reported().empty());
    EXPECT_EQ(p.ProzentBerechnung(21474837, 1), 0.0);
    EXPECT_EQ(p.ProzentBerechnung(-21474837, 1), 0.0);
    EXPECT_EQ(e.panel.reported(), (std::vector<std::string>{"E ProzentBerechnung", "E ProzentBerechnung"}));
}

}  // namespace
}  // namespace qel
