/*
 * Checks how delivered values become counter texts, bar widths and visible rows. deliver() puts
 * three parts into the fake data link, the time column, the production base and the production
 * row, and then calls OnNewData(), as a real notification would. The picture judges the shape of
 * each part, sets a fault flag for a bad one, keeps that part's last good values and shows the
 * section as "none   ". Values persist between deliveries, so many tests deliver good data first
 * and then look at what a second delivery changes.
 */
#include <gtest/gtest.h>

#include "standard/norm_fixture.h"

namespace qel {
namespace {

using testing::caption;
using testing::cells;
using testing::NormPanel;
using testing::row_of;
using testing::TestNorm;
using testing::Times;

// B13 twelve hours; B14 (row 5) three hours; B15 six; B16 eighteen; B17, B18 nothing.
const Times kTimes{0.5, 0.125, 0.25, 0.75, 0.0, 0.0};
// The cells F38 to K38 feed production rows 2 to 7, so kProd[n] belongs to row n + 2. Row 1 shows
// the base, which is delivered on its own.
const std::vector<Value> kProd{1300, 500, -5, 7, 0, 0};

bool shown(const Control& c) { return c.visible(); }

// A bar's width is value / base * 8610, so 500 of 1000 gives 4305 and 7 of 1000 gives 60.27, cut
// to 60. Times are fractions of a day: 0.25 reads 06:00:00 and, against the base of 0.5, also
// gives 4305. The time rows do not follow the order of the cells: B14 goes to row 5, B15 to row 2
// and B16 to row 3.
TEST(StandardValues, CountersAndBars) {
    NormPanel n;
    TestNorm& p = n.picture;
    n.deliver(kTimes, 1000, kProd);
    EXPECT_FALSE(p.ZeitWerteFehler || p.ProdBasisFehler || p.ProdWerteFehler);
    EXPECT_TRUE(n.panel.reported().empty()) << n.panel.reported().front();

    struct ProdRow {
        int i;
        const char* text;
        int width;
        bool visible;
    } prod[] = {
        {1, "1000", 8610, true},
        {2, "1300", 10335, true},  // 11193 is cut to 120 % of the base
        {3, "500", 4305, true},
        {4, "-5", 0, false},  // negative: width 0; an optional row shows only for a positive value
        {5, "7", 60, true},   // 60.27
        {6, "0", 0, false},
        {7, "0", 0, false},
    };
    for (const ProdRow& r : prod) {
        SCOPED_TRACE("production row " + std::to_string(r.i));
        EXPECT_EQ(caption(p.ProdZähler(r.i)), r.text);
        EXPECT_EQ(p.ProdBalken(r.i).width(), r.width);
        EXPECT_EQ(shown(p.ProdBalken(r.i)), r.visible);
        // The first three rows are fixed; from row 4 on, counter and label share the visibility of
        // the bar.
        if (r.i > 3) {
            EXPECT_EQ(shown(p.ProdZähler(r.i)), r.visible);
            EXPECT_EQ(shown(p.ProdBeschriftung(r.i)), r.visible);
        }
    }
    struct TimeRow {
        int i;
        const char* text;
        int width;
        // 0.75 of a base of 0.5 would be 12915 wide and stops at 8610. Row 5 comes to 2152.5, and
        // the half goes to the even 2152.
        bool visible;
    } time[] = {
        {1, "12:00:00", 8610, true}, {2, "06:00:00", 4305, true}, {3, "18:00:00", 8610, true},  // never beyond the base
        {4, "00:00:00", 0, false},   {5, "03:00:00", 2152, true}, {6, "00:00:00", 0, false},
    };
    for (const TimeRow& r : time) {
        SCOPED_TRACE("time row " + std::to_string(r.i));
        EXPECT_EQ(caption(p.ZeitZähler(r.i)), r.text);
        EXPECT_EQ(p.ZeitBalken(r.i).width(), r.width);
        EXPECT_EQ(shown(p.ZeitBalken(r.i)), r.visible);
        // AlteWerte holds the time value each row showed last; it must match after a delivery, as
        // it decides whether the next one writes the counter again.
        EXPECT_TRUE(loosely_equal(p.AlteWerte[r.i], p.ZeitWerte[r.i]));
        if (r.i > 4) { EXPECT_EQ(shown(p.ZeitZähler(r.i)), r.visible); }
    }
}

TEST(StandardValues, ARepeatedNotificationWritesNothing) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    // Taken after the first delivery, so that only the writes of later notifications count.
    long writes = n.writes();
    n.deliver(kTimes, 1000, kProd);
    EXPECT_EQ(n.writes(), writes);
    // One changed value writes its own counter and bar only.
    std::vector<Value> changed = kProd;
    // Index 1 is G38, row 3. Its new bar is 600 / 1000 * 8610 = 5166.
    changed[1] = 600;
    n.deliver(kTimes, 1000, changed);
    EXPECT_EQ(n.writes() - writes, 2) << "counter 3 text and bar 3 width";
    EXPECT_EQ(caption(n.picture.ProdZähler(3)), "600");
    EXPECT_EQ(n.picture.ProdBalken(3).width(), 5166);
}

TEST(StandardValues, ACounterShowsItsCountAgainAfterNone) {
    // The same value as last time must not leave "none" standing, nor a text in its place.
    NormPanel n;
    TestNorm& p = n.picture;
    n.deliver(kTimes, 1000, kProd);
    // An empty production part puts "none   " into the counters, while the picture still holds
    // 1300 as the last good value. A comparison of values alone would then skip the write on the
    // next good delivery.
    n.deliver(kTimes.part(), cells({{Value(1000)}}), Variant{Value()});
    ASSERT_EQ(caption(p.ProdZähler(2)), "none   ");
    n.deliver(kTimes, 1000, kProd);
    EXPECT_EQ(caption(p.ProdZähler(2)), "1300");
    EXPECT_EQ(caption(p.ProdZähler(1)), "1000");
    // A text that reads as the same number is shown as written.
    std::vector<Value> as_text = kProd;
    // The text equals 1300 as a number, so the bar needs no write, but the caption differs and
    // must be written.
    as_text[0] = Value("1300.0");
    const long writes = n.writes();
    n.deliver(kTimes, 1000, as_text);
    EXPECT_EQ(n.writes() - writes, 1) << "counter 2 text only";
    EXPECT_EQ(caption(p.ProdZähler(2)), "1300.0");
}

// A base of 0 has a valid shape but nothing can be divided by it: all counters read "none   ", and
// bars 2 and 3 keep the width of the layout. An empty cell is a fault of the part itself and sets
// the flag.
TEST(StandardValues, NoProductionBase) {
    for (Value base : {Value(0), Value()}) {
        SCOPED_TRACE(to_text(base));
        NormPanel n;
        n.deliver(kTimes.part(), cells({{base}}), row_of(kProd));
        TestNorm& p = n.picture;
        if (base.is_empty()) {
            EXPECT_TRUE(p.ProdBasisFehler) << "an empty B10 is a faulty part";
            continue;
        }
        for (int i = 1; i <= 7; ++i) EXPECT_EQ(caption(p.ProdZähler(i)), "none   ") << i;
        EXPECT_FALSE(shown(p.ProdBalken(1)));
        EXPECT_TRUE(shown(p.ProdBalken(2)));
        EXPECT_TRUE(shown(p.ProdBalken(3)));
        EXPECT_EQ(p.ProdBalken(2).width(), 600) << "design width, not sized";
        EXPECT_FALSE(shown(p.ProdZähler(5))) << "optional rows stay hidden";
    }
}

TEST(StandardValues, TimeBaseBelowOneSecond) {
    NormPanel n;
    Times t = kTimes;
    // A day has 86400 seconds, so this is half a second. The time base then counts as missing, yet
    // bar 1 stays visible, unlike the production bar 1 with a base of 0.
    t.b13 = 0.5 / 86400;
    n.deliver(t, 1000, kProd);
    TestNorm& p = n.picture;
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caption(p.ZeitZähler(i)), "none   ");
        EXPECT_EQ(p.ZeitBalken(i).width(), i == 1 ? 8610 : 600);
    }
    EXPECT_TRUE(shown(p.ZeitBalken(1)));
    EXPECT_TRUE(shown(p.ZeitBalken(2)));
    EXPECT_FALSE(shown(p.ZeitBalken(4)));
    EXPECT_FALSE(shown(p.ZeitZähler(5)));
}

// An optional row appears with its first positive value and then stays, even at 0. Hiding it again
// is left to the fault display.
TEST(StandardValues, OptionalRowReturnsAndStays) {
    NormPanel n;
    TestNorm& p = n.picture;
    std::vector<Value> prod = kProd;
    prod[3] = 0;  // H38, row 5
    n.deliver(kTimes, 1000, prod);
    EXPECT_FALSE(shown(p.ProdZähler(5)));
    prod[3] = 40;
    n.deliver(kTimes, 1000, prod);
    EXPECT_TRUE(shown(p.ProdBeschriftung(5)));
    EXPECT_TRUE(shown(p.ProdZähler(5)));
    EXPECT_TRUE(shown(p.ProdBalken(5)));
    prod[3] = 0;
    n.deliver(kTimes, 1000, prod);
    EXPECT_TRUE(shown(p.ProdZähler(5))) << "never hidden by the values";
    EXPECT_TRUE(shown(p.ProdBalken(5)));
    EXPECT_EQ(caption(p.ProdZähler(5)), "0");
}

// Each case spoils one part, by its size, its orientation or an empty cell, except the last, which
// spoils all three. A row of six cells is accepted where the same six values as a column are not.
TEST(StandardValues, FaultyPartsSetTheirOwnFlag) {
    const Array2D good_times = kTimes.part();
    const Array2D good_base = cells({{Value(1000)}});
    const Array2D good_prod = row_of(kProd);
    struct Row {
        const char* name;
        Variant times, base, prod;
        bool zeit, basis, werte;
    } rows[] = {
        {"TimesFiveRows", testing::column_of({0.5, 0.1, 0.1, 0.1, 0.1}), good_base, good_prod, true, false, false},
        {"TimesNotAnArray", Variant{Value(0.5)}, good_base, good_prod, true, false, false},
        {"TimesFirstCellEmpty", Times{Value(), 0.1, 0.1, 0.1, 0.1, 0.1}.part(), good_base, good_prod, true, false,
         false},
        {"BaseTwoCells", good_times, cells({{Value(1000), Value(2)}}), good_prod, false, true, false},
        {"BaseEmptyArray", good_times, Array2D(), good_prod, false, true, false},
        {"ProdFiveCells", good_times, good_base, row_of({1, 2, 3, 4, 5}), false, false, true},
        {"ProdAsColumn", good_times, good_base, testing::column_of(kProd), false, false, true},
        {"NothingDelivered", Variant{Value()}, Variant{Value()}, Variant{Value()}, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NormPanel n;
        // Good values come first, so that there is something to keep when the faulty delivery
        // follows.
        n.deliver(good_times, good_base, good_prod);
        n.deliver(r.times, r.base, r.prod);
        TestNorm& p = n.picture;
        EXPECT_EQ(p.ZeitWerteFehler, r.zeit);
        EXPECT_EQ(p.ProdBasisFehler, r.basis);
        EXPECT_EQ(p.ProdWerteFehler, r.werte);
        EXPECT_TRUE(n.panel.reported().empty());
        // Faulty parts keep their last good values.
        EXPECT_TRUE(loosely_equal(p.ZeitWerte[1], Value(0.5)));
        // ProdWerte[1] is the base and ProdWerte[2] the first cell of the production row, so the
        // two checks cover two different parts.
        EXPECT_TRUE(loosely_equal(p.ProdWerte[1], Value(1000)));
        EXPECT_TRUE(loosely_equal(p.ProdWerte[2], Value(1300)));
        EXPECT_EQ(caption(p.ZeitZähler(1)), r.zeit ? "none   " : "12:00:00");
        EXPECT_EQ(shown(p.ZeitBalken(1)), !r.zeit);
        EXPECT_EQ(shown(p.ZeitZähler(5)), !r.zeit);
        // The production section needs both of its parts: one faulty part is enough to show all
        // its counters as "none   ". The time section depends on its own part only.
        const bool prod_fault = r.basis || r.werte;
        EXPECT_EQ(caption(p.ProdZähler(2)), prod_fault ? "none   " : "1300");
        EXPECT_EQ(shown(p.ProdZähler(5)), !prod_fault);
        // The next good notification shows everything again.
        n.deliver(good_times, good_base, good_prod);
        // The values are the same as before the fault, so this also proves that the fault display
        // makes the picture write them again.
        EXPECT_EQ(caption(p.ZeitZähler(1)), "12:00:00");
        EXPECT_EQ(caption(p.ProdZähler(2)), "1300");
        EXPECT_TRUE(shown(p.ProdZähler(5)));
        EXPECT_TRUE(shown(p.ZeitZähler(5)));
    }
}

TEST(StandardValues, OnlyTheProductionValuesFaulty) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    // B10 changes, F38..K38 faulty: rows 2..7 are sized against the new base with their old values.
    n.deliver(kTimes.part(), cells({{Value(2000)}}), Variant{Value()});
    TestNorm& p = n.picture;
    EXPECT_TRUE(p.ProdWerteFehler);
    EXPECT_FALSE(p.ProdBasisFehler);
    // The width can still be read after the fault display, which hides the bar but leaves its size
    // alone.
    EXPECT_EQ(p.ProdBalken(3).width(), 2152) << "500 / 2000 of 8610 (2152.5, halves to even)";
    EXPECT_EQ(caption(p.ProdZähler(3)), "none   ") << "and then shown as faulty";
}

TEST(StandardValues, TextInNumberCells) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    TestNorm& p = n.picture;
    std::vector<Value> prod = kProd;
    // A production counter takes its cell as text, so "abc" appears as it is. A time counter must
    // convert its cell first, which fails for "late", and so the old time stays.
    prod[0] = Value("abc");  // F38, row 2
    Times t = kTimes;
    t.b15 = Value("late");  // time row 2
    n.deliver(t, 1000, prod);
    EXPECT_FALSE(p.ProdWerteFehler) << "the shape is right; the text fails only where it is used";
    EXPECT_EQ(caption(p.ProdZähler(2)), "abc");
    EXPECT_EQ(p.ProdBalken(2).width(), 10335) << "the bar stays as it was";
    EXPECT_EQ(caption(p.ProdZähler(3)), "500") << "the next rows still run";
    EXPECT_EQ(caption(p.ZeitZähler(2)), "06:00:00") << "a text cannot be shown as a time";
    EXPECT_EQ(caption(p.ZeitZähler(3)), "18:00:00");
    // ASSERT rather than EXPECT: the loop below would pass on an empty list without checking
    // anything.
    ASSERT_FALSE(n.panel.reported().empty());
    for (const std::string& r : n.panel.reported()) EXPECT_EQ(r, "D WerteAnzeigen");
    // The same text again is not reported again for the time counter (it is remembered as shown).
    size_t reports = n.panel.reported().size();
    n.deliver(t, 1000, prod);
    EXPECT_EQ(n.panel.reported().size() - reports, 4u) << "only the visibility and width of both bars 2";
}

TEST(StandardValues, TextAsProductionBase) {
    NormPanel n;
    // The shape check accepts one filled cell, whatever it holds, so no flag is set. The text
    // fails at its first use as a number, and that must end the production section only.
    n.deliver(kTimes.part(), cells({{Value("many")}}), row_of(kProd));
    TestNorm& p = n.picture;
    EXPECT_FALSE(p.ProdBasisFehler);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(caption(p.ProdZähler(i)), "none   ") << i;
    EXPECT_EQ(caption(p.ZeitZähler(1)), "12:00:00") << "the time section still runs";
    EXPECT_FALSE(n.panel.reported().empty());
}

TEST(StandardValues, FehlerAnzeigenAll) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    // FehlerAnzeigen takes its argument by reference, so a variable is needed. With true it covers
    // both sections as well as the date and time displays.
    bool alle = true;
    n.picture.FehlerAnzeigen(alle);
    TestNorm& p = n.picture;
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caption(p.ProdZähler(i)), "none   ");
        EXPECT_FALSE(shown(p.ProdBalken(i)));
        // Fixed rows keep counter and label in view to show "none   "; optional rows vanish. The
        // time section has four fixed rows, the production section three.
        EXPECT_EQ(shown(p.ProdZähler(i)), i <= 3);
        EXPECT_EQ(shown(p.ProdBeschriftung(i)), i <= 3);
    }
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caption(p.ZeitZähler(i)), "none   ");
        EXPECT_FALSE(shown(p.ZeitBalken(i)));
        EXPECT_EQ(shown(p.ZeitZähler(i)), i <= 4);
        // -1 equals none of the delivered times, so the next good delivery writes every time
        // counter again.
        EXPECT_TRUE(loosely_equal(p.AlteWerte[i], Value(-1)));
    }
    // Date and time read "none" without the trailing blanks that the counters have.
    EXPECT_EQ(caption(p.DatumAnzeige()), "none");
    EXPECT_EQ(caption(p.ZeitAnzeige()), "none");
}

// The new shift brings exactly the same values. If the remembered ones outlived the change of
// shift, the delivery would count as a repeat and write nothing.
TEST(StandardValues, ANewShiftWritesTheTimeCountersAgain) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    int16_t key = 2;
    n.picture.SchichtTaste_Click(key);
    n.deliver(kTimes, 1000, kProd);
    EXPECT_EQ(caption(n.picture.ZeitZähler(1)), "12:00:00");
    EXPECT_EQ(caption(n.picture.ZeitZähler(5)), "03:00:00");
    EXPECT_TRUE(shown(n.picture.ZeitZähler(5)));
}

TEST(StandardValues, FailingReadIsAFaultyPart) {
    NormPanel n;
    n.deliver(kTimes, 1000, kProd);
    // The link stays in place but its reads fail. That counts as three faulty parts and, like an
    // empty delivery, is not reported as an error.
    n.data().fail_read = true;
    n.picture.DatenQel()->OnNewData();
    EXPECT_TRUE(n.picture.ZeitWerteFehler && n.picture.ProdBasisFehler && n.picture.ProdWerteFehler);
    EXPECT_TRUE(n.panel.reported().empty());
}

}  // namespace
}  // namespace qel
