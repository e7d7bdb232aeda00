/*
 * Checks the parser that turns literal text into a number, boolean, text, date, empty value or
 * integer list. parse_literal returns a Variant or throws std::invalid_argument, and as_value and
 * as_array unpack that Variant. parse_whole reports through its return value instead and changes
 * its target only on success.
 */
#include <gtest/gtest.h>

#include <climits>

#include "services/literal.h"

namespace qel {
namespace {

TEST(ParseLiteral, Values) {
    struct Row {
        const char* text;
        Value expected;
    };
    // Dates are day serials with the time as a fraction, so 06:00:00 is 0.25 and a date with a
    // time is the sum of both.
    const Row rows[] = {
        {"1", Value::number(1)},
        {"-5", Value::number(-5)},
        {"0.5", Value::number(0.5)},
        {"0x808000", Value::number(0x808000)},
        {"true", Value::boolean(true)},
        {"FALSE", Value::boolean(false)},
        {"\"Wrapper A\"", Value::text("Wrapper A")},
        {"\"\"", Value::text("")},
        {"\"say \\\"hi\\\" \\\\\"", Value::text("say \"hi\" \\")},
        {"2024-06-14", Value::date(serial_from_civil(2024, 6, 14))},
        {"06:00:00", Value::date(0.25)},
        {"2024-06-14 06:00:00", Value::date(serial_from_civil(2024, 6, 14) + 0.25)},
        {"empty", Value()},
        {"  7  ", Value::number(7)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Variant v = parse_literal(row.text);
        ASSERT_TRUE(std::holds_alternative<Value>(v));
        EXPECT_EQ(std::get<Value>(v), row.expected);
    }
}

TEST(ParseLiteral, IntegerListIsAnArrayOfOneRow) {
    // at takes the column first: the three items lie at (0, 0), (1, 0) and (2, 0).
    Array2D a = as_array(parse_literal("[16720, 69, 0]"));
    ASSERT_EQ(a.columns(), 3);
    ASSERT_EQ(a.rows(), 1);
    EXPECT_EQ(a.at(0, 0), Value::number(16720));
    EXPECT_EQ(a.at(1, 0), Value::number(69));
    EXPECT_EQ(a.at(2, 0), Value::number(0));
    EXPECT_TRUE(as_array(parse_literal("[]")).is_empty());
}

TEST(ParseLiteral, IntegersAtTheEdgesOfTheirRange) {
    struct Row {
        const char* text;
        double value;
    };
    // The lowest value needs its sign taken into account in the range check, since its digits
    // alone are one above the signed 64-bit maximum. A double cannot hold 9223372036854775807
    // exactly and rounds it to 2^63, on both sides of the comparison.
    const Row rows[] = {
        {"-9223372036854775808", -9223372036854775808.0},
        {"9223372036854775807", 9223372036854775807.0},
        {"-0x10", -16},
        {"+7", 7},
        {"0x7FFFFFFFFFFFFFFF", 9223372036854775807.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(as_value(parse_literal(row.text)), Value::number(row.value));
    }
}

TEST(ParseWhole, TakesWholeNumbersAnIntHolds) {
    int v = 0;
    EXPECT_TRUE(parse_whole("-2147483648", v));
    EXPECT_EQ(v, INT_MIN);
    // An exponent or a point is fine as long as the value is whole: 2.0e1 is 20, while 2.5 is
    // refused below.
    EXPECT_TRUE(parse_whole("2.0e1", v));
    EXPECT_EQ(v, 20);
    for (const char* bad : {"2147483648", "1e10", "-1e300", "1e400", "2.5", "x", "", "--1"}) {
        SCOPED_TRACE(bad);
        // Presetting 7 shows that a refusal leaves the target alone. The first bad value is one
        // above INT_MAX, and 1e400 is beyond even a double.
        v = 7;
        EXPECT_FALSE(parse_whole(bad, v));
        EXPECT_EQ(v, 7);
    }
}

TEST(ParseLiteral, RefusesWithAReason) {
    // The range entries sit just past the accepted edges: 9223372036854775808 is refused without a
    // minus and accepted with one, and 0x10000000000000000 is 2^64. List items obey the same sign
    // and range rules as single numbers.
    const char* bad[] = {
        "",            // nothing
        "\"open",      // no closing quote
        "\"a\"b",      // text after the closing quote
        "\"a\\x\"",    // unknown escape
        "[1, 2",       // no closing bracket
        "[1, 2.5]",    // lists hold integers only
        "[1,]",        // comma without an item
        "abc",         // a bare word
        "2024-13-01",  // no such month
        "1.2.3",       // not a number
        // One sign at most, and integers within 64 bits.
        "--5",
        "+-7",
        "-+7",
        "-0x-10",
        "0x+10",
        "--9223372036854775808",
        "0x10000000000000000",
        "[--1]",
        "[9223372036854775808]",
        "9223372036854775808",  // nor read as a number with a point
        "-9223372036854775809",
        "123456789012345678901234567890",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)parse_literal(text), std::invalid_argument);
    }
}

}  // namespace
}  // namespace qel
