/*
 * Checks where a window puts its children, which of them it shows, and what it draws, for three
 * screen widths and several window kinds. Each test configures a WindowPanel, builds it and reads
 * positions, properties and recorded drawing operations back from the window; some then change a
 * property and expect the layout to follow without another build. Lengths are in units of 15 to
 * the pixel, while frame widths and browser sizes are in pixels. Any layout step that fails shows
 * up in the fixture's list of reports.
 */
#include <gtest/gtest.h>

#include "window/window_fixture.h"

namespace qel {
namespace {

using testing::flag;
using testing::kBack;
using testing::kDark;
using testing::kLit;
using testing::shown;
using testing::symbol;
using testing::WindowPanel;

// The drawing a Rahmen call leaves: its fill box and its lines.
struct Frame {
    // The fill box comes first, then the lines in drawing order.
    std::vector<DrawOp> ops;
};
Frame frame_of(Window& w, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Drops what the layout drew, so the result holds this one Rahmen call. Checks on the window's
    // own drawing must therefore come before it.
    w.clear_drawing();
    w.Rahmen(x1, y1, x2, y2, kDark, kLit, true, kBack);
    return {w.drawing()};
}

// One screen width and the places expected on it; the initialisers below follow this member order.
struct Screen {
    int width;
    // expected places
    double plus_left, minus_left, title_left, title_width, nummer_left, prozent_left, pic_left;
    double key_height, key_width, row1_top, row_pitch, row_left, row_width, value_raise;
    // The frame width in pixels. The two fields after it follow from it: four lines per pixel, and
    // an inset of 15 per pixel, so 2 gives 8 lines and 30.
    int16_t rahmen;
    size_t frame_lines;
    double inset;
};

TEST(WindowLayout, ChildrenAtEachScreenSize) {
    const Screen screens[] = {
        // The values stand higher than their rows, but never into the key strip.
        {1280, 495, 990, 1485, 6135, 7635, 8520, 9420, 435, 480, 480, 405, 30, 7530, 45, 2, 8, 30},
        {1024, 390, 780, 1170, 4920, 6105, 6810, 7530, 315, 375, 375, 330, 15, 6015, 60, 2, 8, 30},
        {800, 315, 630, 945, 3810, 4770, 5325, 5880, 255, 300, 285, 240, 15, 4695, 30, 1, 4, 15},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.width);
        WindowPanel t(s.width);
        t.configure(3, 2, 1, true);
        t.build();
        Window& w = t.window;
        // The streamed front() runs only on failure, when the list is not empty.
        EXPECT_TRUE(t.reported().empty()) << t.reported().front();
        EXPECT_EQ(w.RahmenBreite(), s.rahmen);
        EXPECT_EQ(w.TasteKleinGross().left(), 0);
        EXPECT_EQ(w.TasteKleinGross().width(), s.key_width);
        for (const Key* k :
             {&w.TasteKleinGross(), &w.TastePlus(), &w.TasteMinus(), &w.NummerTaste(), &w.ProzentTaste()})
            EXPECT_EQ(k->height(), s.key_height) << k->name();
        EXPECT_EQ(w.Wert2Pic().height(), s.key_height);
        EXPECT_EQ(w.TastePlus().left(), s.plus_left);
        EXPECT_EQ(w.TasteMinus().left(), s.minus_left);
        EXPECT_EQ(w.ÜberText().left(), s.title_left);
        EXPECT_EQ(w.ÜberText().width(), s.title_width);
        EXPECT_EQ(w.NummerTaste().left(), s.nummer_left);
        EXPECT_EQ(w.ProzentTaste().left(), s.prozent_left);
        EXPECT_EQ(w.Wert2Pic().left(), s.pic_left);
        // The column-2 header takes what is left up to the window's right edge: 10830 - 9420 =
        // 1410 at 1280.
        EXPECT_EQ(w.Wert2Pic().width(), w.width() - s.pic_left);
        const double frame_px = to_double(w.Wert2Pic().get("FrameWidth"));
        EXPECT_EQ(frame_px, s.rahmen) << "the picture box frame follows the window's frame";
        for (int r = 1; r <= Window::kRows; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(w.BeschText(r).top(), s.row1_top + s.row_pitch * (r - 1));
            EXPECT_EQ(w.BeschText(r).left(), s.row_left);
            EXPECT_EQ(w.BeschText(r).width(), s.row_width);
            // Row 1 at 1280 gives 480 - 45 = 435, exactly the lower edge of the key strip; 375 -
            // 60 = 315 and 285 - 30 = 255 do the same on the smaller screens.
            EXPECT_EQ(w.Wert1(r).top(), w.BeschText(r).top() - s.value_raise);
            EXPECT_EQ(w.Wert2(r).top(), w.BeschText(r).top());
            // The values stand inside the picture box's frame, which takes its width off both
            // sides: at 1280 they start at 9420 + 30 = 9450 and are 1410 - 60 = 1350 wide.
            EXPECT_EQ(w.Wert2(r).left(), s.pic_left + frame_px * 15);
            EXPECT_EQ(w.Wert2(r).width(), w.Wert2Pic().width() - 2 * frame_px * 15);
            EXPECT_EQ(w.Wert1Shape(r).left(), w.Wert1(r).left());
        }
        // An expanded window ends 3 pixels below its last row.
        EXPECT_EQ(w.height(), w.BeschText(10).top() + w.BeschText(10).height() + 45);
        // All ten rows are on show here, so the present height is also the largest.
        EXPECT_EQ(to_int16(w.get_member("MaxHoehe")), w.height());
        EXPECT_EQ(to_int16(w.get_member("ZeilenHöhe")), w.BeschText(1).height());

        const Frame f = frame_of(w, 100, 200, 1000, 900);
        // ASSERT, because the lines below index into the list.
        ASSERT_EQ(f.ops.size(), 1 + s.frame_lines);
        EXPECT_EQ(f.ops[0].kind, DrawOp::Kind::Box);
        // The fill starts inside the lines: with an inset of 30 the box runs from x 130 to y 870.
        EXPECT_EQ(f.ops[0].x1, 100 + s.inset);
        EXPECT_EQ(f.ops[0].y2, 900 - s.inset);
        EXPECT_EQ(f.ops[0].colour, kBack);
    }
}

// Two rings of four lines, the outer one first, each in the order top, bottom, left, right. Dark
// above and left with light below and right gives the sunken look. The far edges are drawn one
// pixel inside the given corner, so a bottom of 300 puts the outer line at 285 and the inner one
// at 270.
TEST(WindowLayout, SunkenFrameEdges) {
    WindowPanel t(1280);
    t.build();
    const Frame f = frame_of(t.window, 0, 0, 600, 300);
    struct Line {
        double x1, y1, x2, y2;
        int32_t colour;
    } expected[] = {
        {0, 0, 600, 0, kDark},   {0, 285, 600, 285, kLit},  {0, 0, 0, 285, kDark},    {585, 15, 585, 285, kLit},
        {0, 15, 585, 15, kDark}, {15, 270, 600, 270, kLit}, {15, 15, 15, 270, kDark}, {570, 30, 570, 285, kLit},
    };
    ASSERT_EQ(f.ops.size(), 9u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Operation 0 is the fill box, so line i is operation i + 1.
        const DrawOp& op = f.ops[i + 1];
        EXPECT_EQ(op.kind, DrawOp::Kind::Line);
        EXPECT_EQ(op.x1, expected[i].x1);
        EXPECT_EQ(op.y1, expected[i].y1);
        EXPECT_EQ(op.x2, expected[i].x2);
        EXPECT_EQ(op.y2, expected[i].y2);
        EXPECT_EQ(op.colour, expected[i].colour);
    }
    // A corner whose inset leaves the 16-bit range is skipped and reported; the other lines are drawn.
    const Frame over = frame_of(t.window, 32755, 0, 32760, 300);
    // 32755 + 15 = 32770 is above the int16_t limit of 32767, and the box's inset of 30 goes
    // further still. Three of the nine operations drop out, leaving 6.
    EXPECT_EQ(over.ops.size(), 6u) << "the box and the two inner lines at x1 + 15";
    EXPECT_EQ(t.reported().back(), "W Rahmen");
}

TEST(WindowLayout, CollapsedWindowIsItsTitleStrip) {
    WindowPanel t(1280);
    t.configure(2, 1, 0, false, 1, 5);
    t.build();
    Window& w = t.window;
    // Just the key strip's height; the five configured rows do not count while the window is
    // collapsed.
    EXPECT_EQ(w.height(), 435);
    // The casts are needed because a braced list in a range-for must have a single element type,
    // and these children are of different classes.
    for (const Control* c :
         {static_cast<const Control*>(&w.TastePlus()), static_cast<const Control*>(&w.TasteMinus()),
          static_cast<const Control*>(&w.NummerTaste()), static_cast<const Control*>(&w.ProzentTaste()),
          static_cast<const Control*>(&w.Wert2Pic())})
        EXPECT_FALSE(shown(*c)) << c->name();
    EXPECT_EQ(symbol(w.TasteKleinGross()), "down.gif");
    EXPECT_FALSE(flag(w.TasteKleinGross(), "Operable")) << "TasteEnabled is false";
    w.let("TasteEnabled", true);
    EXPECT_TRUE(flag(w.TasteKleinGross(), "Operable"));

    // Expanding shows the row keys again and the up arrow; the key stays operable.
    w.let("AnzeigeStatus", 2);
    // All five configured rows return: 480 + 4 * 405 + 405 + 45 = 2550.
    EXPECT_EQ(w.height(), 480 + 4 * 405 + 405 + 45);
    EXPECT_TRUE(shown(w.TastePlus()));
    EXPECT_TRUE(shown(w.TasteMinus()));
    EXPECT_TRUE(shown(w.NummerTaste()));
    EXPECT_TRUE(shown(w.Wert2Pic())) << "the column-2 header is shown whatever its kind";
    EXPECT_EQ(symbol(w.TasteKleinGross()), "up.gif");
    EXPECT_TRUE(flag(w.TasteKleinGross(), "Operable"));
}

TEST(WindowLayout, WindowWithoutPercentages) {
    WindowPanel t(1280);
    t.configure(2, 1, 0, false, 2, 4);
    t.build();
    Window& w = t.window;
    EXPECT_EQ(w.height(), 480 + 3 * 405 + 405 + 45);
    EXPECT_EQ(w.Wert1(1).top(), w.BeschText(1).top()) << "no bar: values level with their descriptions";
    // The number key reaches from its own left edge to the right edge of the percent key: 9405 -
    // 7635 = 1770, against 870 with percentages.
    EXPECT_EQ(w.NummerTaste().width(), 8520 + 885 - 7635) << "widened over the percent key";
    EXPECT_EQ(to_int32(w.NummerTaste().get("FaceColour")), kBack);
    EXPECT_FALSE(flag(w.NummerTaste(), "Selectable"));
    EXPECT_EQ(symbol(w.NummerTaste()), "number.gif");
    EXPECT_TRUE(shown(w.ProzentTaste()));
    EXPECT_EQ(symbol(w.ProzentTaste()), "") << "no percent symbol without percentages";
}

TEST(WindowLayout, PercentWindowHeaders) {
    WindowPanel t(1280);
    t.configure(3, 2, 1, true);
    t.build();
    Window& w = t.window;
    // The symbol follows the column's kind: kind 2 in column 1 gives the clock, kind 1 in column 2
    // the number sign, as it does for column 1 in the test above.
    EXPECT_EQ(symbol(w.NummerTaste()), "clock.gif");
    EXPECT_EQ(symbol(w.ProzentTaste()), "percent.gif");
    EXPECT_TRUE(flag(w.NummerTaste(), "Selectable"));
    EXPECT_EQ(w.NummerTaste().width(), 870);
    EXPECT_EQ(to_text(w.Wert2Sym().get("Picture")), "number.gif");
    // Centred in the header: (1410 - 330) / 2 = 540 across and 75 down.
    EXPECT_EQ(w.Wert2Sym().left(), (w.Wert2Pic().width() - 330) / 2);
    EXPECT_EQ(w.Wert2Sym().top(), (435 - 285) / 2.0);
    EXPECT_EQ(symbol(w.TastePlus()), "plus.gif");
    EXPECT_EQ(symbol(w.TasteMinus()), "minus.gif");
    EXPECT_EQ(to_int32(w.get("BackColor")), kBack);
    EXPECT_EQ(to_int32(w.Wert1Shape(1).get("FillColor")), kDark);
    // Row 1's value is raised to 435, so its bar starts at 435 + 375 = 810.
    EXPECT_EQ(w.Wert1Shape(1).top(), w.Wert1(1).top() + 405 - 30) << "the bar lies along the value's bottom edge";
    EXPECT_EQ(w.Wert1Shape(1).height(), 120);
    // Title frame, two cleared strips, three column frames.
    size_t boxes = 0;
    // Counts boxes alone, so the number of lines per frame does not matter.
    for (const DrawOp& op : w.drawing()) boxes += op.kind == DrawOp::Kind::Box;
    EXPECT_EQ(boxes, 6u);
}

TEST(WindowLayout, ColumnOneKindNoneHidesItsHeaderAndValues) {
    WindowPanel t(1280);
    t.configure(5, 0, 1, false);
    t.build();
    EXPECT_FALSE(shown(t.window.NummerTaste()));
    // Covers all ten rows, since a value left visible would stand under a header that is gone.
    for (int r = 1; r <= Window::kRows; ++r) EXPECT_FALSE(shown(t.window.Wert1(r)));
}

TEST(WindowLayout, ChartWindowFillsItsBody) {
    for (int screen : {1280, 1024, 800}) {
        SCOPED_TRACE(screen);
        WindowPanel t(screen);
        t.configure(4, 3, 0, false, 2, 6);
        t.build();
        Window& w = t.window;
        EXPECT_FALSE(shown(w.NummerTaste()));
        EXPECT_FALSE(shown(w.ProzentTaste()));
        EXPECT_FALSE(shown(w.Wert2Pic()));
        qel::ProdVerlauf& chart = w.ProdVerlauf();
        const double frame = w.RahmenBreite() * 15.0;
        EXPECT_TRUE(shown(chart));
        EXPECT_EQ(chart.left(), frame);
        EXPECT_EQ(chart.top(), w.BeschText(1).top());
        EXPECT_EQ(chart.width(), w.width() - 2 * frame);
        EXPECT_EQ(w.height(), w.BeschText(6).top() + w.BeschText(6).height() + 45);
        // The chart fills the space from the first row down to the bottom frame: at 1280 that is
        // 2955 - 480 - 30 = 2445.
        EXPECT_EQ(chart.height(), w.height() - w.BeschText(1).top() - frame);
        EXPECT_EQ(to_int32(chart.get_member("BackColor")), testing::kBack);
        EXPECT_TRUE(to_flag(chart.get_member("Init")));
        // Browser area: a margin of 6 pixels (4 on 800-pixel screens) each side, in pixels less 4.
        const double margin = screen == 800 ? 60 : 90;
        // The margin comes off in length units before the change to pixels, and the 4 afterwards.
        EXPECT_EQ(to_int16(w.get_member("WebWidth")), to_int16((chart.width() - 2 * margin) / 15 - 4));
        EXPECT_EQ(to_int16(w.get_member("WebHeight")), to_int16((chart.height() - 2 * margin) / 15 - 4));
        // Title frame and chart frame only.
        size_t boxes = 0;
        for (const DrawOp& op : w.drawing()) boxes += op.kind == DrawOp::Kind::Box;
        EXPECT_EQ(boxes, 2u);
        EXPECT_TRUE(t.reported().empty()) << t.reported().front();
    }
    // The same window against fixed figures, so that the check does not rest on sizes read from
    // the window alone: 10590 / 15 - 4 = 702 wide and 2265 / 15 - 4 = 147 high.
    WindowPanel t(1280);
    t.configure(4, 3, 0, false, 2, 6);
    t.build();
    EXPECT_EQ(to_int16(t.window.get_member("WebWidth")), (10770 - 180) / 15 - 4);
    EXPECT_EQ(to_int16(t.window.get_member("WebHeight")), (2445 - 180) / 15 - 4);
}

TEST(WindowLayout, RelayoutsReplaceTheDrawing) {
    WindowPanel t(1280);
    t.configure(1, 1, 0, false, 2, 3);
    t.build();
    const size_t drawn = t.window.drawing().size();
    // Without this, a window that draws nothing would pass the comparison below as 0 == 0.
    ASSERT_GT(drawn, 0u);
    // Each value differs from the one before, so every step is a real change, and the last returns
    // to the 3 rows measured above. Drawing that piled up would make the count grow.
    for (int16_t rows : {4, 3, 4, 3}) t.window.let("AnzahlZeilen", rows);
    EXPECT_EQ(t.window.drawing().size(), drawn);
}

}  // namespace
}  // namespace qel
