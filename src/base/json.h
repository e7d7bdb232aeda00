// JSON values and their compact text: the dump, the demo chart's data and other
// machine-readable output share one writer.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/value.h"

namespace qel {

// A JSON value; objects keep their members in the order they were added.
struct Json {
    enum class Type { Null, Boolean, Number, Text, Array, Object };
    Type type = Type::Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    static Json null() { return {}; }
    static Json boolean(bool b);
    static Json num(double n);
    static Json str(std::string s);
    static Json array(std::vector<Json> items = {});
    static Json object() {
        Json j;
        j.type = Type::Object;
        return j;
    }

    Json& add(std::string name, Json value);
    // The member of that name; nullptr when there is none (or this is no object).
    [[nodiscard]] const Json* member(std::string_view name) const;
};

// Compact JSON text: strings escaped, numbers in their plain form (integers without a point).
[[nodiscard]] std::string json_text(const Json& value);
// value's compact text appended to out.
void append_json(std::string& out, const Json& value);
// s as a JSON string (quoted, escaped; bytes that are not UTF-8 become U+FFFD).
void append_json_string(std::string& out, std::string_view s);
// A script value as JSON: Empty -> null, numbers, true/false, texts, dates as their text
// ("2024-06-14", "06:00:00", "2024-06-14 06:00:00").
[[nodiscard]] Json json_of(const Value& value);
// Arrays of one row as a flat list, others as a list of rows.
[[nodiscard]] Json json_of(const Variant& value);

}  // namespace qel
