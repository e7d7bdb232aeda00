// Value semantics of the panel platform: the "any type" cells, variables and
// properties, two-dimensional arrays of them, and the runtime failure they raise.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qel {

// The library's name, used as the source of every failure it raises.
inline constexpr std::string_view kLibraryName = "QEL_MainPictureExt";

// Classic runtime error numbers of the platform.
namespace err {
inline constexpr int InvalidCall = 5;       // "Invalid procedure call or argument"
inline constexpr int Overflow = 6;          // "Overflow"
inline constexpr int OutOfMemory = 7;       // "Out of memory"
inline constexpr int Subscript = 9;         // "Subscript out of range"
inline constexpr int DivisionByZero = 11;   // "Division by zero"
inline constexpr int TypeMismatch = 13;     // "Type mismatch"
inline constexpr int BadFileName = 52;      // "Bad file name or number"
inline constexpr int FileNotFound = 53;     // "File not found"
inline constexpr int PathFileAccess = 75;   // "Path/File access error"
inline constexpr int PathNotFound = 76;     // "Path not found"
inline constexpr int ObjectNotSet = 91;     // "Object variable or With block variable not set"
inline constexpr int NoSuchMember = 438;    // "Object doesn't support this property or method"
inline constexpr int InvalidPicture = 481;  // "Invalid picture"
}  // namespace err

// The platform's description of an error number ("Application-defined or
// object-defined error" for numbers it has no text for).
[[nodiscard]] std::string_view error_description(int number);

// A failure of a step. Procedures catch it through the failure rule
// (shared/procedure.h) and report it; nothing else catches it.
struct RuntimeError : std::runtime_error {
    RuntimeError(int number, std::string description, std::string source);
    int number;
    std::string description;
    std::string source;
    // The variable, file with section and key, or sheet cell the failing value came
    // from; empty when it came from nowhere in particular.
    std::string where;
};

// Throws RuntimeError{number, error_description(number), source}.
[[noreturn]] void raise(int number, std::string_view source = kLibraryName);
// The same failure, naming the place its value came from (RuntimeError::where).
[[noreturn]] void raise_at(int number, std::string where, std::string_view source = kLibraryName);
// A place in a settings file as a failure names it: "file [section] key" (the key
// left out when empty).
[[nodiscard]] std::string file_place(std::string_view file, std::string_view section, std::string_view key = {});

// Runs f; a failure leaving it that names no place yet is named `where`, the place the
// value f works on was read from.
template <class F>
decltype(auto) from_place(std::string_view where, F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (RuntimeError& e) {
        if (e.where.empty()) e.where = where;
        throw;
    }
}

// *p, or failure 91 when p is null: the platform's answer to using a control or a
// service that is not there.
template <class T>
[[nodiscard]] T& deref(T* p) {
    if (!p) raise(err::ObjectNotSet);
    return *p;
}

class Value {
public:
    enum class Kind { Empty, Number, Date, Text, Boolean };

    Value() = default;
    static Value number(double v) { return Value(Kind::Number, v); }
    // Days since 1899-12-30; the fraction is the time of day.
    static Value date(double days) { return Value(Kind::Date, days); }
    static Value text(std::string s) {
        Value v;
        v.m_kind = Kind::Text;
        v.m_text = std::move(s);
        return v;
    }
    static Value boolean(bool b) { return Value(Kind::Boolean, b ? 1.0 : 0.0); }

    // Convenience conversions from C++ values.
    Value(int v) : Value(Kind::Number, v) {}
    Value(double v) : Value(Kind::Number, v) {}
    Value(bool v) : Value(Kind::Boolean, v ? 1.0 : 0.0) {}
    Value(const char* s) : m_kind(Kind::Text), m_text(s) {}
    Value(std::string s) : m_kind(Kind::Text), m_text(std::move(s)) {}
    Value(std::string_view s) : m_kind(Kind::Text), m_text(s) {}

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool is_empty() const { return m_kind == Kind::Empty; }
    [[nodiscard]] bool is_text() const { return m_kind == Kind::Text; }
    [[nodiscard]] bool is_numeric() const {
        return m_kind == Kind::Number || m_kind == Kind::Date || m_kind == Kind::Boolean;
    }
    // Raw payloads; meaningful only for the matching kind.
    [[nodiscard]] double raw_number() const { return m_number; }
    [[nodiscard]] const std::string& raw_text() const { return m_text; }

    // Same kind and same payload.
    friend bool operator==(const Value& a, const Value& b) {
        if (a.m_kind != b.m_kind) return false;
        if (a.m_kind == Kind::Text) return a.m_text == b.m_text;
        return a.m_kind == Kind::Empty || a.m_number == b.m_number;
    }
    // Same kind and the very same payload: numbers to the bit (0 and -0 differ, a NaN
    // equals itself), so that a text made of one stands for the other.
    [[nodiscard]] bool identical(const Value& other) const;

private:
    Value(Kind k, double n) : m_kind(k), m_number(n) {}
    Kind m_kind = Kind::Empty;
    double m_number = 0.0;
    std::string m_text;
};

// A two-dimensional array indexed (column, row), both from 0. Copies share their cells
// until one of them is written through at(): a data link hands out the same parts on
// every notification, and copying them is then free. (A reference from the writing at()
// is the array's own only until the array is copied again.)
class Array2D {
public:
    Array2D() = default;
    Array2D(int columns, int rows);
    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] int rows() const { return m_rows; }
    [[nodiscard]] int upper_column() const { return m_columns - 1; }
    [[nodiscard]] int upper_row() const { return m_rows - 1; }
    [[nodiscard]] bool is_empty() const { return m_columns == 0 || m_rows == 0; }
    // Fails with Subscript out of range (9) outside the bounds.
    [[nodiscard]] const Value& at(int column, int row) const;
    Value& at(int column, int row);

private:
    int m_columns = 0;
    int m_rows = 0;
    std::shared_ptr<std::vector<Value>> m_cells;  // row-major; null when empty
};

// What a data link hands out for one part: a plain value or an array.
using Variant = std::variant<Value, Array2D>;

// Fails with Type mismatch (13) unless v holds an array.
[[nodiscard]] const Array2D& as_array(const Variant& v);
// Fails with Type mismatch (13) when v holds an array.
[[nodiscard]] const Value& as_value(const Variant& v);

// ---- Conversions, as the platform converts "any type" values ----

// Text that reads as a number: optional blanks, sign, digits with an optional
// "." fraction, optional exponent; also "true"/"false" (any case) as -1/0.
[[nodiscard]] bool parse_number(std::string_view text, double& out);

// Empty -> 0, Boolean true -> -1, text must read as a number (else 13).
[[nodiscard]] double to_double(const Value& v);
// Rounds halves to even; Overflow (6) outside the range.
[[nodiscard]] int16_t to_int16(const Value& v);
[[nodiscard]] int32_t to_int32(const Value& v);
[[nodiscard]] int16_t to_int16(double v);
[[nodiscard]] int32_t to_int32(double v);
// Rounds to the nearest whole number, halves to even.
[[nodiscard]] double round_half_even(double v);
// value in percent of base; 0 for a base below 1. value × 100 is a 32-bit product on the
// platform: Overflow (6) above 21474836. Example: percent_of(1, 3) is 33.333...
[[nodiscard]] double percent_of(int32_t value, int32_t base);
// Empty -> false, numbers -> non-zero, text "true"/"false" (any case) or a number; else 13.
[[nodiscard]] bool to_flag(const Value& v);
// The plain text form: Empty -> "", numbers -> format_plain, Boolean -> "True"/"False",
// Date -> "YYYY-MM-DD", "hh:mm:ss" or both.
[[nodiscard]] std::string to_text(const Value& v);

// A number in its plain text form: at most 15 significant digits, no point when
// integral, "." as separator, exponent form ("1E+20") for very large or small values.
[[nodiscard]] std::string format_plain(double v);
// Patterns "0", "0.0", "0.00": fixed decimals, halves away from zero, the fraction after
// the regional decimal separator.
[[nodiscard]] std::string format_fixed(double v, int decimals);
// The panel's regional decimal separator ("." until set); one for the whole panel.
void set_decimal_separator(std::string separator);
[[nodiscard]] const std::string& decimal_separator();
// "hh:mm:ss" of a day fraction: hours modulo 24, rounded to the nearest second.
[[nodiscard]] std::string format_hms(double day_fraction);

struct CivilDate {
    int year;
    int month;
    int day;
};
// The calendar date of a date value (whole days since 1899-12-30); a day outside
// the platform's dates (years 100 to 9999) is held at the nearest end.
[[nodiscard]] CivilDate civil_from_serial(double serial);
[[nodiscard]] double serial_from_civil(int year, int month, int day);
// "DD", "MM", "YYYY" of a date value (numbers and numeric text are read as date serials);
// Overflow (6) for a number outside the platform's dates.
[[nodiscard]] std::string format_dd(const Value& date);
[[nodiscard]] std::string format_mm(const Value& date);
[[nodiscard]] std::string format_yyyy(const Value& date);
// The calendar date of a date value as format_dd() reads it (Overflow (6) alike).
[[nodiscard]] CivilDate civil_of(const Value& date);
// A date in the panel's date formats: 1 "14.06.2024", 2 "2024/06/14", any other "06-14-2024".
[[nodiscard]] std::string format_date(const CivilDate& date, int date_format);

// Values as compared by the library: numerically when both sides are numeric
// (Empty counts as 0 against a number), as text otherwise.
[[nodiscard]] bool loosely_equal(const Value& a, const Value& b);

}  // namespace qel
