/*
 * Checks how a screen width becomes scale factors and how those factors then size, place and align
 * controls in twips. Each fixture test has its own panel: screen() defines the width and language
 * variables and lets HoleAufloesung store its results in panel.module.screen, and place() hands
 * the same module to PosObjekt. So screen() has to run before place(), and again when the width or
 * the language changes. Failures are expected as entries in panel.reports(), not as exceptions,
 * which is why several tests end by counting them.
 */
#include <gtest/gtest.h>

#include "panel/control.h"
#include "shared/scaling.h"
#include "support/panel.h"

namespace qel {
namespace {

using testing::Panel;

class ScalingTest : public ::testing::Test {
protected:
    // Both variables are defined before the call because HoleAufloesung reads them at once and
    // reports each one it cannot find. The factors are relative to the design width 1280: 1024 /
    // 1280 = 0.8.
    void screen(int width, bool arabic = false) {
        panel.variables.define("parameter<.aufloesung>", Value(width));
        panel.variables.define("Ch-1.param_client<.arabisch>", Value(arabic));
        HoleAufloesung(panel.module, 1280);
    }
    // A length of 0 means "not given", and the length the control already has is scaled instead.
    // The order here is height, left, top, width, while set_placement takes left, top, width,
    // height.
    void place(Control& c, float height, float left, float top, float width, bool font, int16_t min_font = 0,
               bool mirror_off = false) {
        PosObjekt(panel.module, c, height, left, top, width, font, min_font, 1280, 15, 15, mirror_off);
    }
    Panel panel;
};

TEST_F(ScalingTest, HoleAufloesungClampsTheWidthAndComputesTheFactors) {
    struct Row {
        const char* name;
        int width;
        int16_t aufloesung;
        const char* text;
        float faktor_x, faktor_y;
    } rows[] = {
        {"design screen", 1280, 1280, "1280", 1.0f, 1.0f},    {"wider than the design", 1600, 1280, "1280", 1.0f, 1.0f},
        {"narrower than 800", 640, 1280, "1280", 1.0f, 1.0f}, {"1024 x 768", 1024, 1024, "1024", 0.8f, 0.75f},
        {"800", 800, 800, "800", 0.625f, 0.5859375f},
    };
    // The rows share one panel, so each call must replace what the row before left in the module.
    // FaktorY follows the screen height over 1024: 768 / 1024 = 0.75 and 600 / 1024 = 0.5859375.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        screen(r.width, true);
        const ScreenValues& s = panel.module.screen;
        EXPECT_EQ(s.Aufloesung, r.aufloesung);
        EXPECT_EQ(s.AufloesungText, r.text);
        EXPECT_FLOAT_EQ(s.FaktorX, r.faktor_x);
        EXPECT_FLOAT_EQ(s.FaktorY, r.faktor_y);
        EXPECT_TRUE(s.Arabisch);
        EXPECT_FLOAT_EQ(s.TwipsProPixelX, 15.0f);
    }
    EXPECT_TRUE(panel.reports().empty());
}

// 900 lies inside the clamp and gets its horizontal factor, but no screen height belongs to it.
// FaktorY therefore stays at the 0 of a fresh panel.
TEST_F(ScalingTest, WidthWithoutAHeightKeepsTheVerticalFactor) {
    screen(900);
    EXPECT_FLOAT_EQ(panel.module.screen.FaktorX, 900.0f / 1280.0f);
    EXPECT_EQ(panel.module.screen.FaktorY, 0.0f);
}

// Arabisch is set by hand first, so a failed read that reset it would show. The second read is
// still tried after the first one fails, hence two reports.
TEST_F(ScalingTest, FailedReadsKeepThePreviousValues) {
    panel.module.screen.Arabisch = true;
    HoleAufloesung(panel.module, 1280);  // neither variable exists
    EXPECT_EQ(panel.module.screen.Aufloesung, 1280);
    EXPECT_TRUE(panel.module.screen.Arabisch);
    ASSERT_EQ(panel.reports().size(), 2u);
    EXPECT_EQ(panel.reports()[0].procedure, "HoleAufloesung");
    EXPECT_EQ(panel.reports()[1].procedure, "HoleAufloesung");
}

TEST_F(ScalingTest, DesignScreenSetsGivenLengthsAndLeavesTheRest) {
    screen(1280);
    Label label("Text");
    label.set_placement(105, 195, 300, 405);
    // The four lengths are 7, 13, 20 and 27 pixels of 15 twips, so nothing needs rounding. The
    // write counter shows that an unchanged placement is not written again.
    long writes = label.writes();
    place(label, 0, 0, 0, 0, false);
    EXPECT_EQ(label.writes(), writes) << "whole pixels stay as they are";
    place(label, 420, 15, 0, 0, false);
    EXPECT_EQ(label.height(), 420);
    EXPECT_EQ(label.left(), 15);
    EXPECT_EQ(label.top(), 195);
    EXPECT_EQ(label.width(), 300);
}

// Every edge on a whole pixel: a given length, or a design length that is not a whole
// number of pixels, takes the whole pixels below it (a hair short counts as the pixel).
TEST_F(ScalingTest, LengthsBetweenPixelsTakeTheWholePixelsBelow) {
    struct Row {
        const char* name;
        int width;
        float given;  // 0: the design length below
        double design;
        double expected;
    } rows[] = {
        {"given on the design screen", 1280, 410.5f, 100, 405},
        {"given, less than a pixel", 1280, 7, 100, 0},
        {"design length between pixels", 1280, 0, 680, 675},
        {"given at 800: 8175 x 0.625", 800, 5109.375f, 100, 5100},
        {"a float a hair below a pixel", 1024, 3599.9995f, 100, 3600},
    };
    // 410.5 / 15 = 27.4 pixels, so 27 x 15 = 405 remains. A given length is not scaled again:
    // 5109.375 at width 800 is 340.6 pixels and becomes 340 x 15 = 5100.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        screen(r.width);
        Label label("Text");
        label.set_placement(r.design, 0, 0, 0);
        place(label, 0, r.given, 0, 0, false);
        EXPECT_EQ(label.left(), r.expected);
    }
}

TEST_F(ScalingTest, Screen1024ScalesLengthsToWholePixels) {
    screen(1024);
    Shape shape("Bar");
    // Scaling comes before the cut to whole pixels: left 1000 x 0.8 = 800 twips is 53.3 pixels,
    // which gives 53 x 15 = 795.
    shape.set_placement(1000, 100, 1234, 3000);  // left, top, width, height
    place(shape, 0, 0, 0, 0, false);
    EXPECT_EQ(shape.height(), 2250);  // 150 of the 768 pixels, as 200 of 1024
    EXPECT_EQ(shape.left(), 795);     // 53 pixels
    EXPECT_EQ(shape.top(), 75);       // 5 pixels
    EXPECT_EQ(shape.width(), 975);    // 65 pixels of 65.8
}

TEST_F(ScalingTest, Fonts) {
    struct Row {
        const char* name;
        int width;
        double size;
        int16_t min;
        double expected;
    } rows[] = {
        {"design screen rounds the size", 1280, 8.25, 0, 8},
        {"1024: whole part of 12 x 0.75", 1024, 12, 0, 9},
        {"1024: whole part of 11 x 0.75 = 8.25", 1024, 11, 0, 8},
        {"1024: 6.75 raised to the minimum", 1024, 9, 8, 8},
        {"800: whole part of 7.03", 800, 12, 0, 7},
    };
    // The size is cut to its whole part first and then raised to the minimum. A minimum of 0 has
    // no effect.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        screen(r.width);
        Label label("Text");
        label.set("FontSize", r.size);
        place(label, 0, 0, 0, 0, true, r.min);
        EXPECT_EQ(label.get("FontSize"), Value(r.expected));
    }
}

TEST_F(ScalingTest, LanguageLabelGetsAFontClassAndMirroredAlignment) {
    struct Row {
        const char* name;
        bool arabic;
        bool mirror_off;
        int alignment;
        int expected;
    } rows[] = {
        {"right-to-left", true, false, 1, 4},    {"right-to-left, left aligned", true, false, 0, 3},
        {"mirror off", true, true, 1, 1},        {"left-to-right", false, false, 1, 1},
        {"already mirrored", true, false, 3, 3},
    };
    // The scaled size goes into the class name, 12 x 0.75 = 9 giving "LSU9". Mirroring turns 0
    // into 3 and 1 into 4 but leaves 3 alone, so placing a label twice does not flip it back.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        screen(1024, r.arabic);
        LanguageLabel label("Beschreibung");
        label.set("FontSize", 12);
        label.set("Alignment", r.alignment);
        place(label, 0, 0, 0, 0, true, 0, r.mirror_off);
        EXPECT_EQ(label.get("FontClass"), Value("LSU9"));
        EXPECT_EQ(label.get("FontSize"), Value(12));  // the class carries the size
        EXPECT_EQ(label.get("Alignment"), Value(r.expected));
    }
    screen(1024, true);
    // A plain Label keeps its alignment even on a right-to-left screen; mirroring belongs to the
    // language label.
    Label plain("Text");
    plain.set("Alignment", 1);
    place(plain, 0, 0, 0, 0, true);
    EXPECT_EQ(plain.get("Alignment"), Value(1));
}

// The failing font access must not end PosObjekt early: the height is still scaled, 3000 x 0.75 =
// 2250.
TEST_F(ScalingTest, ControlWithoutAFontIsReportedOnceAndStillPlaced) {
    screen(1024);
    Shape shape("Bar");
    shape.set_placement(0, 0, 0, 3000);
    place(shape, 0, 0, 0, 0, true, 8);
    ASSERT_EQ(panel.reports().size(), 1u);
    EXPECT_EQ(panel.reports()[0].number, err::NoSuchMember);
    EXPECT_EQ(panel.reports()[0].procedure, "PosObjekt");
    EXPECT_EQ(shape.height(), 2250);
}

TEST_F(ScalingTest, KorrekturTwipPix) {
    screen(1280);
    EXPECT_EQ(KorrekturTwipPix(panel.module, 1000, true, 0, 15, 15), 990);
    EXPECT_EQ(KorrekturTwipPix(panel.module, 1000, false, 0, 15, 15), 990);
    EXPECT_EQ(KorrekturTwipPix(panel.module, 14, true, 0, 15, 15), 0);
    // 1000 / 9.6 is 104.2, so 104 steps of 9 give 936. Only the vertical value changes here, and
    // the call passes false to use it.
    panel.module.screen.TwipsProPixelY = 12;  // k = 9.6: whole part 9 x 104 steps
    EXPECT_EQ(KorrekturTwipPix(panel.module, 1000, false, 0, 15, 15), 936);
    EXPECT_TRUE(panel.reports().empty());

    // A failed calculation returns 0 and adds a report. The check for no reports has to stand
    // before these two calls.
    EXPECT_EQ(KorrekturTwipPix(panel.module, 1e6f, true, 0, 15, 15), 0);  // beyond 16 bits
    EXPECT_EQ(KorrekturTwipPix(panel.module, 1000, true, 0, 0, 15), 0);   // no design twips
    ASSERT_EQ(panel.reports().size(), 2u);
    EXPECT_EQ(panel.reports()[0].number, err::Overflow);
    EXPECT_EQ(panel.reports()[1].number, err::DivisionByZero);
    EXPECT_EQ(panel.reports()[1].procedure, "KorrekturTwipPix");
}

TEST(Scaling, HoleOCXNamen) {
    Module module;
    EXPECT_EQ(HoleOCXNamen(module), "QEL_MainPictureExt");
}

}  // namespace
}  // namespace qel
