/*
 * Pins down how a Value turns into numbers and text, along with code-page text and array copies.
 * Conversion cases feed doubles or texts in and compare the result, or the error number of the
 * RuntimeError that is raised. Formatting cases cover fixed decimals, the plain form and dates
 * kept as day serials with the time as the fraction. The decimal separator is shared state that
 * outlives a test, so whoever changes it must put the point back.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "base/value.h"

namespace qel {
namespace {

// out is an int so that the overflow marker, outside -32768 to 32767, can never equal a real
// result.
struct Int16Case {
    const char* name;
    double in;
    int out;  // -99999: Overflow
};

// Rounding comes before the range check: 32767.5 goes to the even 32768 and overflows, and
// -32768.6 goes to -32769.
TEST(ValueConversion, Int16RoundsHalvesToEvenAndOverflows) {
    const Int16Case cases[] = {
        {"half down to even", 0.5, 0},      {"half up to even", 1.5, 2},     {"2.5 to even", 2.5, 2},
        {"negative half", -2.5, -2},        {"max", 32767, 32767},           {"min", -32768, -32768},
        {"just over max", 32767.5, -99999}, {"below min", -32768.6, -99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.out == -99999) {
            try {
                (void)to_int16(Value(c.in));
                // Reached only when nothing was thrown; FAIL returns from the whole test, so later
                // cases are skipped too.
                FAIL() << "no overflow";
            } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::Overflow); }
        } else {
            EXPECT_EQ(to_int16(Value(c.in)), c.out);
        }
    }
}

TEST(ValueConversion, TextThatIsNoNumberIsTypeMismatch) {
    EXPECT_EQ(to_double(Value("12.5")), 12.5);
    EXPECT_EQ(to_double(Value(" -3 ")), -3);
    EXPECT_EQ(to_double(Value()), 0);
    // A comma is no decimal point in data, and a text is never read only as far as its digits go:
    // 12x fails instead of giving 12.
    for (const char* bad : {"", "abc", "1,5", "12x", "."}) {
        SCOPED_TRACE(bad);
        try {
            (void)to_double(Value(bad));
            FAIL();
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::TypeMismatch); }
    }
}

// Unlike to_int16, which takes -2.5 to -2, this gives -3. The double nearest 1.005 lies just below
// it and must still give 1.01, and a result that rounds to zero loses its minus sign.
TEST(ValueFormat, FixedPatternsRoundHalvesAwayFromZero) {
    struct Case {
        double v;
        int decimals;
        const char* out;
    } cases[] = {
        {1234.5, 0, "1235"}, {-2.5, 0, "-3"}, {99.96, 1, "100.0"}, {10.04, 1, "10.0"}, {10, 2, "10.00"},
        {1.005, 2, "1.01"},  {0, 1, "0.0"},   {-0.04, 1, "0.0"},   {0.05, 1, "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(format_fixed(c.v, c.decimals), c.out);
    }
}

TEST(ValueFormat, FixedPatternsTakeTheRegionalSeparator) {
    struct Case {
        // A text, since a separator may take several bytes in UTF-8. The last expected literal is
        // split because \xB71 would be read as one hex escape.
        const char* separator;
        double v;
        int decimals;
        const char* out;
    } cases[] = {
        {",", 2.5, 2, "2,50"},
        {",", -99.96, 1, "-100,0"},
        {",", 1234.5, 0, "1235"},
        {"\xC2\xB7", 0.05, 1,
         "0\xC2\xB7"
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        set_decimal_separator(c.separator);
        EXPECT_EQ(format_fixed(c.v, c.decimals), c.out);
        EXPECT_EQ(to_text(Value(2.75)), "2.75") << "the plain form, as data is written, keeps its point";
    }
    // The EXPECT checks above do not leave the function, so this reset is reached even after a
    // failed case.
    set_decimal_separator(".");
    EXPECT_EQ(format_fixed(2.5, 2), "2.50");
}

// At most 15 significant digits are kept and trailing zeros dropped: 4503599627370497 has 16,
// rounds to 4.50359962737050 and loses the last zero. Negative zero prints without a sign.
TEST(ValueFormat, PlainTextForm) {
    struct Case {
        double v;
        const char* out;
    } cases[] = {
        {0, "0"},
        {1000, "1000"},
        {-5, "-5"},
        {-0.0, "0"},
        {999999999999999.0, "999999999999999"},  // the largest whole number without an exponent
        {1e15, "1E+15"},
        {-1e15, "-1E+15"},
        {4503599627370497.0, "4.5035996273705E+15"},
        {-12.5, "-12.5"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1E+20"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {0.000125, "0.000125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(format_plain(c.v), c.out);
    }
}

TEST(ValueFormat, TimeOfDayAndDateParts) {
    struct Case {
        const char* name;
        // In days: 0.5 - 0.4 / 86400 is 11:59:59.6, which rounds up to noon. Doubles near 1e15 are
        // 0.125 apart, so the added 0.25 survives exactly.
        double v;
        const char* out;
    } cases[] = {
        {"seconds", 3725.0 / 86400, "01:02:05"},
        {"hours modulo 24", 25.0 / 24, "01:00:00"},
        {"nearest second", 0.5 - 0.4 / 86400, "12:00:00"},
        {"a huge value keeps its time of day", 1e15 + 0.25, "06:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_hms(c.v), c.out);
    }
    Value d = Value::date(serial_from_civil(2024, 6, 14) + 0.25);
    EXPECT_EQ(format_dd(d), "14");
    EXPECT_EQ(format_mm(d), "06");
    EXPECT_EQ(format_yyyy(d), "2024");
    EXPECT_EQ(serial_from_civil(1899, 12, 30), 0);
    EXPECT_EQ(to_text(Value::date(0)), "00:00:00");  // midnight alone is a time, not 1899-12-30
    EXPECT_EQ(to_text(Value::date(0.25)), "06:00:00");
    EXPECT_EQ(to_text(Value::date(serial_from_civil(2024, 6, 14))), "2024-06-14");
    EXPECT_EQ(to_text(d), "2024-06-14 06:00:00");
    // 1900 is no leap year here: serial 60 is 28 February, and 1 March follows directly as 61.
    EXPECT_EQ(serial_from_civil(1900, 3, 1), 61);
}

TEST(ValueFormat, DatePartsOutsideThePlatformsDatesOverflow) {
    EXPECT_EQ(format_yyyy(Value::date(serial_from_civil(9999, 12, 31) + 0.5)), "9999");
    // Before day 0 the fraction counts away from zero, so half a day less is still 1 January 100,
    // at noon; only a whole day less leaves the range.
    EXPECT_EQ(format_yyyy(Value::date(serial_from_civil(100, 1, 1) - 0.5)), "0100");
    // 1e300 fits no integer type, so the range has to be tested on the double before any
    // narrowing.
    for (double serial : {serial_from_civil(9999, 12, 31) + 1, serial_from_civil(100, 1, 1) - 1.0, 1e300}) {
        SCOPED_TRACE(serial);
        try {
            (void)format_dd(Value::date(serial));
            FAIL() << "no overflow";
        } catch (const RuntimeError& e) { EXPECT_EQ(e.number, err::Overflow); }
    }
}

TEST(Text, Windows1252RoundTripKeepsEveryByte) {
    std::string bytes;
    // Starts at 1, leaving NUL out. The five bytes that Windows-1252 leaves undefined, such as
    // 0x81, must survive as well.
    for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(bytes)), bytes);
}

// Copies share their cells until written: a write through either copy is its own.
TEST(Array2D, CopiesAreWrittenApart) {
    Array2D a(2, 1);
    a.at(0, 0) = Value(1);
    Array2D b = a;
    b.at(1, 0) = Value("b");
    a.at(0, 0) = Value(2);
    // Shares with a again after b has split off, so the next write to a must split once more and
    // leave c's second cell Empty.
    const Array2D c = a;
    a.at(1, 0) = Value(3);
    EXPECT_EQ(a.at(0, 0), Value(2));
    EXPECT_EQ(a.at(1, 0), Value(3));
    EXPECT_EQ(b.at(0, 0), Value(1));
    EXPECT_EQ(b.at(1, 0), Value("b"));
    EXPECT_EQ(c.at(0, 0), Value(2));
    EXPECT_EQ(c.at(1, 0), Value());
    EXPECT_TRUE(Array2D(0, 3).is_empty());
    // Three columns but no rows means no cells at all, so even the first index is out of range.
    EXPECT_THROW((void)Array2D(0, 3).at(0, 0), RuntimeError);
}

}  // namespace
}  // namespace qel
