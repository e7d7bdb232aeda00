/*
 * Implements the platform's loosely typed values: failures, shared array cells, conversions
 * between kinds, and number and date formatting. Text becomes a number through parse_number(),
 * which to_double() and to_flag() turn into a Type mismatch when it refuses; the integer
 * conversions then round and check the range. In the other direction to_text() picks the form by
 * kind. format_plain() and format_fixed() both work on the 15-digit form from decimal_of(), but
 * the regional separator, one setting shared by the whole program, affects format_fixed() alone.
 */
#include "base/value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text.h"

namespace qel {

std::string_view error_description(int number) {
    switch (number) {
        case err::InvalidCall: return "Invalid procedure call or argument";
        case err::Overflow: return "Overflow";
        case err::OutOfMemory: return "Out of memory";
        case err::Subscript: return "Subscript out of range";
        case err::DivisionByZero: return "Division by zero";
        case err::TypeMismatch: return "Type mismatch";
        case err::BadFileName: return "Bad file name or number";
        case err::FileNotFound: return "File not found";
        case err::PathFileAccess: return "Path/File access error";
        case err::PathNotFound: return "Path not found";
        case err::ObjectNotSet: return "Object variable or With block variable not set";
        case err::NoSuchMember: return "Object doesn't support this property or method";
        case err::InvalidPicture: return "Invalid picture";
        default: return "Application-defined or object-defined error";
    }
}

// The base class is initialised before the members, so it copies d before the move into
// description empties it.
RuntimeError::RuntimeError(int n, std::string d, std::string s)
    : std::runtime_error(d), number(n), description(std::move(d)), source(std::move(s)) {}

// Leaves where empty, so that an enclosing from_place() can fill it in as the failure passes
// through.
void raise(int number, std::string_view source) {
    throw RuntimeError(number, std::string(error_description(number)), std::string(source));
}

// Sets where before throwing; from_place() then keeps this more precise place instead of its own.
void raise_at(int number, std::string where, std::string_view source) {
    RuntimeError e(number, std::string(error_description(number)), std::string(source));
    e.where = std::move(where);
    throw e;
}

std::string file_place(std::string_view file, std::string_view section, std::string_view key) {
    std::string place(file);
    place += " [";
    place += section;
    place += ']';
    if (!key.empty()) {
        place += ' ';
        place += key;
    }
    return place;
}

// Comparing the bits tells 0 from -0 and lets a NaN match itself when its bits are the same. Two
// Empty values match because both hold the default 0.0.
bool Value::identical(const Value& other) const {
    if (m_kind != other.m_kind) return false;
    if (m_kind == Kind::Text) return m_text == other.m_text;
    return std::bit_cast<uint64_t>(m_number) == std::bit_cast<uint64_t>(other.m_number);
}

Array2D::Array2D(int columns, int rows) : m_columns(columns), m_rows(rows) {
    if (columns < 0 || rows < 0) raise(err::Subscript);
    // Without cells m_cells stays null. at() can rely on that, since its bounds check fails for
    // every index of such an array before the pointer is used. The factors are widened before
    // multiplying, so the product is not computed in int.
    if (columns > 0 && rows > 0)
        m_cells = std::make_shared<std::vector<Value>>(static_cast<size_t>(columns) * static_cast<size_t>(rows));
}

const Value& Array2D::at(int column, int row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) raise(err::Subscript);
    // Cells lie row after row: with 3 columns, at(1, 2) is element 2 * 3 + 1 = 7.
    return (*m_cells)[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
}

Value& Array2D::at(int column, int row) {
    // The read access checks the bounds first, so an index outside them raises before any cells
    // are copied.
    const Value& cell = static_cast<const Array2D&>(*this).at(column, row);
    if (m_cells.use_count() == 1) return const_cast<Value&>(cell);
    m_cells = std::make_shared<std::vector<Value>>(*m_cells);  // the others keep the cells as they were
    // Looks the cell up again, because the reference found above still points into the cells the
    // other arrays share.
    return const_cast<Value&>(static_cast<const Array2D&>(*this).at(column, row));
}

// The reference points into v, so v has to outlive its use; the same holds for as_value().
const Array2D& as_array(const Variant& v) {
    const auto* a = std::get_if<Array2D>(&v);
    if (!a) raise(err::TypeMismatch);
    return *a;
}

const Value& as_value(const Variant& v) {
    const auto* a = std::get_if<Value>(&v);
    if (!a) raise(err::TypeMismatch);
    return *a;
}

// Checks the whole grammar by hand before calling strtod, which would also take forms such as
// "inf", "nan" or hexadecimal. On failure out keeps its old value.
bool parse_number(std::string_view text, double& out) {
    std::string_view t = trim(text);
    if (t.empty()) return false;
    if (iequals(t, "true")) {
        out = -1;
        return true;
    }
    if (iequals(t, "false")) {
        out = 0;
        return true;
    }
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point will do: ".5" and "5." pass, while "." and "-" alone do
    // not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t exp_digits = 0;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            ++j;
            ++exp_digits;
        }
        // An exponent mark needs digits after it: "1e" and "1e+" are refused as a whole, not read
        // as 1.
        if (exp_digits == 0) return false;
        i = j;
    }
    if (i != t.size()) return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string s(t);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // A well-formed number too large for a double, such as "1e999", comes back infinite and is
    // refused.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

double to_double(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty: return 0.0;
        case Value::Kind::Number:
        case Value::Kind::Date: return v.raw_number();
        // A Boolean is stored as 1 or 0, but true counts as -1 in arithmetic; callers of
        // raw_number() see the stored 1.
        case Value::Kind::Boolean: return v.raw_number() != 0.0 ? -1.0 : 0.0;
        case Value::Kind::Text: {
            double d = 0;
            if (!parse_number(v.raw_text(), d)) raise(err::TypeMismatch);
            return d;
        }
    }
    return 0.0;
}

double round_half_even(double v) {
    return std::nearbyint(v);  // the default rounding mode rounds halves to even
}

double percent_of(int32_t value, int32_t base) {
    if (base < 1) return 0.0;
    // The product is formed as a double and then range-checked, so it cannot overflow silently:
    // 21474836 gives 2147483600 and passes, 21474837 gives 2147483700 and raises Overflow. A base
    // below 1 has already returned 0, even for such a value.
    const int32_t hundredfold = to_int32(static_cast<double>(value) * 100.0);
    return hundredfold / static_cast<double>(base);
}

int16_t to_int16(double v) {
    // NaN has to be caught here: it compares false against both limits below and would reach the
    // cast.
    if (!std::isfinite(v)) raise(err::Overflow);
    double r = round_half_even(v);
    // The range is checked after rounding: 32767.4 gives 32767 and 32767.5 overflows, while
    // -32768.5 rounds to the even -32768 and passes.
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) raise(err::Overflow);
    return static_cast<int16_t>(r);
}

int32_t to_int32(double v) {
    if (!std::isfinite(v)) raise(err::Overflow);
    double r = round_half_even(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) raise(err::Overflow);
    return static_cast<int32_t>(r);
}

// to_double() returns a double, which matches the double overload exactly, so these calls do not
// come back here through Value's implicit constructor.
int16_t to_int16(const Value& v) { return to_int16(to_double(v)); }
int32_t to_int32(const Value& v) { return to_int32(to_double(v)); }

bool to_flag(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty: return false;
        case Value::Kind::Text: {
            double d = 0;
            // An empty text does not read as a number and raises Type mismatch, unlike an Empty
            // value, which is false.
            if (!parse_number(v.raw_text(), d)) raise(err::TypeMismatch);
            return d != 0.0;
        }
        default: return v.raw_number() != 0.0;
    }
}

namespace {

// Decimal digits and exponent of |v| rounded to 15 significant digits.
struct Decimal {
    std::string digits;  // no leading zeros, at least one digit
    int exponent = 0;    // value = 0.d1d2d3... * 10^exponent
};

// The sign is dropped, and the callers put it back. 1234.5 gives digits "12345" and exponent 4;
// 0.05 gives "5" and -1. Rounding to 15 digits hides binary noise: 0.1 + 0.2 gives just "3" with
// exponent 0.
Decimal decimal_of(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));  // d.dddddddddddddde±XX
    Decimal d;
    std::string s(buf);
    size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    // printf puts the point after the first digit, Decimal before it, hence one more.
    d.exponent = std::atoi(s.c_str() + e + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits == "0") d.exponent = 1;
    return d;
}

}  // namespace

std::string format_plain(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (v == 0.0) return "0";
    // A whole number of at most 15 digits is its own 15-digit form; counts mostly are.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, end);
    }
    Decimal d = decimal_of(v);
    std::string out = v < 0 ? "-" : "";
    int n = static_cast<int>(d.digits.size());
    // 1e15 has exponent 16 and becomes "1E+15"; 1e-15 has exponent -14 and is still written out,
    // and 1e-16 becomes "1E-16".
    if (d.exponent > 15 || d.exponent < -14) {
        out += d.digits.substr(0, 1);
        if (n > 1) out += "." + d.digits.substr(1);
        int e = d.exponent - 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        return out + buf;
    }
    if (d.exponent <= 0) {
        out += "0." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
    } else if (d.exponent >= n) {
        // Reached by a value that became whole through the rounding to 15 digits, such as
        // 2.9999999999999996, which gives "3".
        out += d.digits + std::string(static_cast<size_t>(d.exponent - n), '0');
    } else {
        out += d.digits.substr(0, static_cast<size_t>(d.exponent)) + "." +
               d.digits.substr(static_cast<size_t>(d.exponent));
    }
    return out;
}

std::string format_fixed(double v, int decimals) {
    if (!std::isfinite(v)) return format_plain(v);
    if (decimals < 0) decimals = 0;
    // Round on the 15-digit decimal form, so 10.04 stays 10.0 and 1.005 gives 1.01
    // as on the platform, instead of following the binary representation.
    Decimal d = decimal_of(v);
    std::string digits = d.digits;
    int exponent = d.exponent;
    // For 1.005 with 2 decimals the digits are "1005" and the exponent 1, so keep is 3: "100" is
    // kept and the next digit, 5, rounds it up to "101".
    int keep = exponent + decimals;  // digits before the rounding position
    std::string kept;
    // With keep below 0 the value is less than a tenth of the last place shown and becomes zero.
    // With keep at 0 nothing is kept, but the first digit still decides the rounding: 0.05 with 1
    // decimal gives "0.1".
    if (v == 0.0 || keep < 0) {
        kept = "";
    } else if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<size_t>(keep - static_cast<int>(digits.size())), '0');
    } else {
        kept = digits.substr(0, static_cast<size_t>(keep));
        if (digits[static_cast<size_t>(keep)] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
            // The carry ran through all kept digits, or there were none: 9.96 with 1 decimal keeps
            // "99", which becomes "00" and then "100", written as "10.0".
            if (i < 0) {
                kept.insert(kept.begin(), '1');
                ++exponent;
            } else ++kept[static_cast<size_t>(i)];
        }
    }
    // kept holds the digits of round(|v| * 10^decimals).
    if (kept.empty()) kept = "0";
    size_t first = kept.find_first_not_of('0');
    // A value that rounds to zero loses its minus sign: -0.04 with 1 decimal is "0.0".
    bool is_zero = first == std::string::npos;
    // Pads to one digit more than the decimals, so that the split below finds an integer digit:
    // "5" with 2 decimals becomes "005" and then "0.05".
    if (static_cast<int>(kept.size()) <= decimals)
        kept = std::string(static_cast<size_t>(decimals + 1 - static_cast<int>(kept.size())), '0') + kept;
    std::string int_part = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    size_t nz = int_part.find_first_not_of('0');
    int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
    std::string out = (v < 0 && !is_zero) ? "-" : "";
    out += int_part;
    if (decimals > 0) out += decimal_separator() + kept.substr(kept.size() - static_cast<size_t>(decimals));
    return out;
}

namespace {
// A static inside the function is created on first use, so the separator exists even when it is
// asked for during the start-up of other globals.
std::string& regional_separator() {
    static std::string separator = ".";
    return separator;
}
}  // namespace

void set_decimal_separator(std::string separator) { regional_separator() = std::move(separator); }
// Returns a reference to the shared string, so a holder sees later changes. parse_number() does
// not consult it and accepts "." alone.
const std::string& decimal_separator() { return regional_separator(); }

std::string format_hms(double day_fraction) {
    if (!std::isfinite(day_fraction)) return "00:00:00";
    // Only the time of day counts, so whole days go before the rounding: a huge
    // value must not overflow the seconds.
    double frac = std::fmod(std::fabs(day_fraction), 1.0);
    // 0.999999 of a day rounds up to 86400 seconds; the modulo on the hours makes that 00:00:00
    // instead of 24:00:00.
    long long secs = std::llround(frac * 86400.0);
    long long h = (secs / 3600) % 24, m = (secs / 60) % 60, s = secs % 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, m, s);
    return buf;
}

namespace {
// The platform's dates: 0100-01-01 to 9999-12-31.
constexpr double kFirstDate = -657434.0;
constexpr double kLastDate = 2958465.0;
}  // namespace

CivilDate civil_from_serial(double serial) {
    // Outside the platform's dates the day is held at the nearest end.
    double day = std::isnan(serial) ? 0.0 : std::clamp(std::trunc(serial), kFirstDate, kLastDate);
    // Days from 1970-01-01: 1899-12-30 is day -25569.
    long long z = static_cast<long long>(day) - 25569 + 719468;
    // Counts in 400-year blocks of 146097 days, with years starting on 1 March so that the leap
    // day comes last. Serial 45457 gives z 739356, era 5 and day 8871 of the block, then year 24
    // of it, day 105 and month index 3: 2024-06-14.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// The inverse of civil_from_serial(), with the same March-based years: 2024, 6, 14 gives 45457.
// The day is not checked against the month but simply runs on: 30 February 2024 gives the serial
// of 1 March.
double serial_from_civil(int year, int month, int day) {
    long long y = year - (month <= 2);
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = month > 2 ? month - 3 : month + 9;
    long long doy = (153 * mp + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<double>(era * 146097 + doe - 719468 + 25569);
}

namespace {
std::string two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
}  // namespace

CivilDate civil_of(const Value& date) {
    double serial = to_double(date);
    // The limits are a day wider because the time of day is cut off towards zero: 2958465.75 is
    // still the last date. Written as a negated range so that NaN fails too, where
    // civil_from_serial() would quietly take day 0.
    if (!(serial > kFirstDate - 1.0 && serial < kLastDate + 1.0)) raise(err::Overflow);
    return civil_from_serial(serial);
}

std::string format_date(const CivilDate& d, int date_format) {
    char buf[32];
    if (date_format == 1) std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    else if (date_format == 2) std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
    else std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
    return buf;
}

std::string format_dd(const Value& date) { return two(civil_of(date).day); }
std::string format_mm(const Value& date) { return two(civil_of(date).month); }
std::string format_yyyy(const Value& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", civil_of(date).year);
    return buf;
}

std::string to_text(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty: return "";
        case Value::Kind::Number: return format_plain(v.raw_number());
        case Value::Kind::Boolean: return v.raw_number() != 0.0 ? "True" : "False";
        case Value::Kind::Text: return v.raw_text();
        case Value::Kind::Date: {
            double d = v.raw_number();
            double whole = std::trunc(d);
            bool has_time = d != whole;
            // Day 0 shows no date: 0.25 is "06:00:00", while 45457.25 is "2024-06-14 06:00:00".
            if (whole == 0) return format_hms(d);  // a time of day alone, midnight too
            std::string s = format_yyyy(v) + "-" + format_mm(v) + "-" + format_dd(v);
            return has_time ? s + " " + format_hms(d) : s;
        }
    }
    return "";
}

// With a text on either side the plain forms are compared exactly: the number 1 equals "1" but not
// "1.0", and Empty equals "". Between numeric values true counts as -1, so it equals -1 and not 1.
bool loosely_equal(const Value& a, const Value& b) {
    bool a_num = a.is_numeric() || a.is_empty();
    bool b_num = b.is_numeric() || b.is_empty();
    if (a_num && b_num) return to_double(a) == to_double(b);
    return to_text(a) == to_text(b);
}

}  // namespace qel
