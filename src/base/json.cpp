/*
 * Builds JSON trees, turns script values into them and writes them as text. json_of() makes a tree
 * from a Value or an array; append_json() walks a tree depth first and appends to one string,
 * handing texts and member names to append_json_string() and numbers to append_number(). The type
 * tag decides which field of a node is read, so it has to be set together with its payload, as the
 * factories do.
 */
#include "base/json.h"

#include "base/text.h"

#include <cmath>
#include <cstdint>

namespace qel {

Json Json::boolean(bool b) {
    Json j;
    j.type = Type::Boolean;
    j.flag = b;
    return j;
}

Json Json::num(double n) {
    Json j;
    j.type = Type::Number;
    j.number = n;
    return j;
}

Json Json::str(std::string s) {
    Json j;
    j.type = Type::Text;
    j.text = std::move(s);
    return j;
}

Json Json::array(std::vector<Json> items) {
    Json j;
    j.type = Type::Array;
    j.items = std::move(items);
    return j;
}

// The tag becomes Object whatever the node held before. Names are not checked for duplicates: a
// second "a" is stored and written too, while member() finds the first. The returned reference
// points into the members vector, so a later add() on the same node can invalidate it.
Json& Json::add(std::string name, Json value) {
    type = Type::Object;
    members.emplace_back(std::move(name), std::move(value));
    return members.back().second;
}

const Json* Json::member(std::string_view name) const {
    if (type != Type::Object) return nullptr;
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

void append_json_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = utf8_sequence(s, i);
        // A refused byte is replaced and skipped alone, and the scan resumes at the very next one:
        // E2 82 41 gives two U+FFFD and then "A".
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s.substr(i, n));
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    out += '"';
}

namespace {

void append_number(std::string& out, double n) {
    if (!std::isfinite(n)) {
        out += "null";  // JSON has no infinities
        return;
    }
    // Below 2^53 a whole double converts to int64_t exactly and keeps its digits: 9007199254740991
    // is written as such, where format_plain() would give 9.00719925474099E+15.
    if (n == std::floor(n) && std::fabs(n) < 9.007199254740992e15) {
        out += std::to_string(static_cast<int64_t>(n));
        return;
    }
    out += format_plain(n);
}

}  // namespace

void append_json(std::string& out, const Json& j) {
    switch (j.type) {
        case Json::Type::Null: out += "null"; break;
        case Json::Type::Boolean: out += j.flag ? "true" : "false"; break;
        case Json::Type::Number: append_number(out, j.number); break;
        case Json::Type::Text: append_json_string(out, j.text); break;
        case Json::Type::Array:
            out += '[';
            for (size_t i = 0; i < j.items.size(); ++i) {
                if (i) out += ", ";
                append_json(out, j.items[i]);
            }
            out += ']';
            break;
        case Json::Type::Object:
            out += '{';
            for (size_t i = 0; i < j.members.size(); ++i) {
                if (i) out += ", ";
                append_json_string(out, j.members[i].first);
                out += ": ";
                append_json(out, j.members[i].second);
            }
            out += '}';
            break;
    }
}

std::string json_text(const Json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

Json json_of(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Empty: return Json::null();
        case Value::Kind::Number: return Json::num(value.raw_number());
        case Value::Kind::Boolean: return Json::boolean(value.raw_number() != 0.0);
        case Value::Kind::Date: return Json::str(to_text(value));
        case Value::Kind::Text: return Json::str(value.raw_text());
    }
    return Json::null();
}

Json json_of(const Variant& value) {
    if (const Value* v = std::get_if<Value>(&value)) return json_of(*v);
    const Array2D& a = std::get<Array2D>(value);
    auto row = [&](int r) {
        Json items = Json::array();
        for (int c = 0; c < a.columns(); ++c) items.items.push_back(json_of(a.at(c, r)));
        return items;
    };
    // Three columns by one row give [x, y, z], one column by three rows [[x], [y], [z]]. With no
    // rows the loop below does not run and the result is an empty list.
    if (a.rows() == 1) return row(0);
    Json rows = Json::array();
    for (int r = 0; r < a.rows(); ++r) rows.items.push_back(row(r));
    return rows;
}

}  // namespace qel
