/*
 * Turns the text of a literal into a Variant. parse_literal tries the forms in a fixed order: the
 * number and date helpers report a mismatch through their result, so the next form gets its turn,
 * while fail throws std::invalid_argument once a form is certain but malformed, or when none fits.
 * Integers come before dates and decimals, so one beyond 64 bits is refused instead of being read
 * by parse_decimal. parse_whole builds on parse_decimal and stands outside that chain.
 */
#include "services/literal.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"

namespace qel {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Has no check for overflow or for other characters: callers pass at most four characters that
// all_digits has accepted.
int digits_value(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table.
int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// "YYYY-MM-DD"
bool parse_date(std::string_view s, double& serial) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    auto y = s.substr(0, 4), m = s.substr(5, 2), d = s.substr(8, 2);
    if (!all_digits(y) || !all_digits(m) || !all_digits(d)) return false;
    int year = digits_value(y), month = digits_value(m), day = digits_value(d);
    // The month is tested before days_in_month uses it as an index. 2023-02-29 is refused because
    // that month has 28 days, and 2024-02-29 passes.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    serial = serial_from_civil(year, month, day);
    return true;
}

// "h:mm:ss" or "hh:mm:ss"
bool parse_time(std::string_view s, double& fraction) {
    size_t colon = s.find(':');
    // The colon must be at index 1 or 2, which leaves one or two digits for the hours.
    if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
    auto h = s.substr(0, colon);
    auto rest = s.substr(colon + 1);
    if (rest.size() != 5 || rest[2] != ':') return false;
    auto m = rest.substr(0, 2), sec = rest.substr(3, 2);
    if (!all_digits(h) || !all_digits(m) || !all_digits(sec)) return false;
    int hours = digits_value(h), minutes = digits_value(m), seconds = digits_value(sec);
    if (hours > 23 || minutes > 59 || seconds > 59) return false;
    // The share of the day that has passed: 18:00:00 gives 64800 / 86400 = 0.75. With hours capped
    // at 23 the result stays below 1.
    fraction = (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    return true;
}

// Being noreturn, it lets callers end a branch, or a whole function, without returning a value.
[[noreturn]] void fail(std::string_view text, std::string_view why) {
    throw std::invalid_argument("bad value '" + std::string(text) + "': " + std::string(why));
}

// An integer's form: one sign at most, then decimal digits or 0x and hex digits.
struct IntegerForm {
    bool negative = false;
    int base = 10;
    std::string_view digits;
};

bool integer_form(std::string_view s, IntegerForm& form) {
    form.negative = !s.empty() && s.front() == '-';
    std::string_view body = form.negative || (!s.empty() && s.front() == '+') ? s.substr(1) : s;
    form.base = 10;
    // A bare "0x" is too short to count as hex; it stays decimal and is refused at the 'x'.
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        form.base = 16;
        body.remove_prefix(2);
    }
    if (body.empty()) return false;
    for (char c : body) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && form.base == 16)) return false;
    }
    form.digits = body;
    return true;
}

// Taken only within int64_t; the caller refuses an integer beyond it, rather than read
// it as a number with a point that would lose its last digits.
enum class Integer { None, Value, OutOfRange };

Integer parse_integer(std::string_view s, int64_t& out) {
    IntegerForm form;
    if (!integer_form(s, form)) return Integer::None;
    uint64_t v = 0;
    // The form holds only valid digits by now, so a failure here means that the magnitude does not
    // fit in 64 bits.
    auto [end, ec] = std::from_chars(form.digits.data(), form.digits.data() + form.digits.size(), v, form.base);
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    // A negative number may be one larger in magnitude: -9223372036854775808 is accepted,
    // 9223372036854775808 is not.
    if (ec != std::errc() || end != form.digits.data() + form.digits.size() || v > kMax + (form.negative ? 1u : 0u))
        return Integer::OutOfRange;
    // Negated while still unsigned, because negating the lowest int64_t as a signed value would
    // overflow.
    out = form.negative ? static_cast<int64_t>(0u - v) : static_cast<int64_t>(v);
    return Integer::Value;
}

constexpr std::string_view kBeyondRange = "the integer is beyond the 64-bit range";

std::string unquote(std::string_view text) {
    // text starts with '"'; the closing quote must be its last character.
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // A backslash at the very end escapes nothing, so the text counts as unclosed.
            if (i + 1 >= text.size()) break;
            char next = text[++i];
            if (next != '"' && next != '\\') fail(text, "only \\\" and \\\\ may follow a backslash");
            out += next;
        } else if (c == '"') {
            if (i + 1 != text.size()) fail(text, "something follows the closing quote");
            return out;
        } else {
            out += c;
        }
    }
    fail(text, "the text has no closing quote");
}

}  // namespace

bool parse_decimal(std::string_view s, double& out) {
    std::string_view body = s;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // from_chars would also accept "inf" and "nan"; requiring a digit or a point first keeps them
    // out, along with a second sign as in "+-5".
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.')) return false;
    // from_chars does not take a leading '+'.
    std::string_view parse = !s.empty() && s.front() == '+' ? s.substr(1) : s;
    double v = 0;
    auto [end, ec] = std::from_chars(parse.data(), parse.data() + parse.size(), v, std::chars_format::general);
    // The whole text must be used up, so "12abc" fails, as does "1e999", which is out of range.
    // out is then left as it was.
    if (ec != std::errc() || end != parse.data() + parse.size()) return false;
    out = v;
    return true;
}

bool parse_whole(std::string_view s, int& out) {
    double v = 0;
    // The value decides, not the spelling: "3.0" and "1e3" pass, "2.5" does not. The range is
    // tested before the cast, which would be undefined for a double that int cannot hold.
    if (!parse_decimal(s, v) || !(v >= INT_MIN && v <= INT_MAX) || v != std::trunc(v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_date_time(std::string_view s, double& serial) {
    double day = 0, time = 0;
    if (s.size() == 10 && parse_date(s, day)) {
        serial = day;
        return true;
    }
    if (s.size() <= 8 && parse_time(s, time)) {
        serial = time;
        return true;
    }
    // The length test comes first so that index 10 exists. For a negative day the time is
    // subtracted: day -2 at 06:00:00 becomes -2.25, and day 2 becomes 2.25.
    if (s.size() > 11 && (s[10] == ' ' || s[10] == 'T') && parse_date(s.substr(0, 10), day) &&
        parse_time(s.substr(11), time)) {
        // Serials before 1899-12-30 are negative; the time still counts forward within the day.
        serial = day >= 0 ? day + time : day - time;
        return true;
    }
    return false;
}

Variant parse_literal(std::string_view raw) {
    std::string_view text = trim(raw);
    if (text.empty()) fail(raw, "no value given");
    // Matched in lower case only, unlike true and false.
    if (text == "empty") return Value();
    if (iequals(text, "true")) return Value::boolean(true);
    if (iequals(text, "false")) return Value::boolean(false);
    if (text.front() == '"') return Value::text(unquote(text));
    if (text.front() == '[') {
        // This also refuses a lone "[", so the text has at least two characters when both brackets
        // are cut off below.
        if (text.back() != ']') fail(raw, "the list has no closing bracket");
        std::string_view inner = trim(text.substr(1, text.size() - 2));
        std::vector<double> items;
        while (!inner.empty()) {
            size_t comma = inner.find(',');
            std::string_view item = trim(inner.substr(0, comma));
            int64_t v = 0;
            const Integer read = parse_integer(item, v);
            if (read == Integer::OutOfRange) fail(raw, kBeyondRange);
            if (read == Integer::None) fail(raw, "a list holds integers only");
            items.push_back(static_cast<double>(v));
            if (comma == std::string_view::npos) break;
            inner = inner.substr(comma + 1);
            // Without this check "[1,2,]" would end the loop as if the last comma were not there.
            // An empty item in the middle, as in "[1,,2]", fails as a non-integer.
            if (trim(inner).empty()) fail(raw, "a comma without an item after it");
        }
        // One row per item in a single column: "[4,7]" puts 7 at (1, 0), and "[]" gives no rows.
        Array2D list(static_cast<int>(items.size()), 1);
        for (size_t i = 0; i < items.size(); ++i) list.at(static_cast<int>(i), 0) = Value::number(items[i]);
        return list;
    }
    int64_t whole = 0;
    switch (parse_integer(text, whole)) {
        case Integer::Value: return Value::number(static_cast<double>(whole));
        case Integer::OutOfRange: fail(raw, kBeyondRange);
        case Integer::None: break;
    }
    double serial = 0;
    // A time alone becomes a date value too, with a serial below 1: 06:00:00 gives 0.25.
    if (parse_date_time(text, serial)) return Value::date(serial);
    double number = 0;
    if (parse_decimal(text, number)) return Value::number(number);
    fail(raw, "expected a number, true/false, a quoted text, [integers], a date, a time or empty");
}

}  // namespace qel
