/*
 * Turns the live panel state into a tree of Json nodes and prints that tree as text. The json_of
 * overloads convert script values, and control_json, controls_json, variables_json and log_json
 * build the parts from them. panel_json joins those parts under three fixed names. append_json
 * prints any node on one line, while dump_text breaks only the two outermost levels into lines.
 * write_dump runs the whole path and hands the finished text to the file replacement in a single
 * call.
 */
#include "runtime/dump.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/event_log.h"
#include "runtime/host_files.h"
#include "runtime/panel_runtime.h"
#include "shared/member_control.h"
#include "shared/ports.h"

namespace qel {

Json Json::boolean(bool b) {
    Json j;
    j.type = Type::Boolean;
    j.flag = b;
    return j;
}

// Takes any double, including infinities and NaN; append_number decides how they are written.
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

// Turns the node into an object whatever it was before. Names are not checked for duplicates: a
// second add of the same name appends another entry, and both are printed. The returned reference
// points into the members vector, so the next add to this node may invalidate it.
Json& Json::add(std::string name, Json value) {
    type = Type::Object;
    members.emplace_back(std::move(name), std::move(value));
    return members.back().second;
}

const Json* Json::member(std::string_view name) const {
    if (type != Type::Object) return nullptr;
    // A linear search in insertion order, so the first of several equal names is the one found.
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a sound one.
size_t utf8_sequence(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text gives 0, and this test must come before the loop
    // below, which reads up to s[i + n - 1].
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and values above U+10FFFF.
    if (n == 3 && c == 0xE0 && byte(i + 1) < 0xA0) return 0;
    // ED A0 80 would decode to U+D800, the first surrogate; ED 9F BF (U+D7FF) is the last value
    // let through here.
    if (n == 3 && c == 0xED && byte(i + 1) >= 0xA0) return 0;
    // Four bytes starting F0 80 to F0 8F would encode a value below U+10000, which has a shorter
    // form.
    if (n == 4 && c == 0xF0 && byte(i + 1) < 0x90) return 0;
    // F4 8F BF BF is U+10FFFF, so a second byte of 90 or more goes past the end of Unicode.
    if (n == 4 && c == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return n;
}

// Writes s as a quoted JSON string. Line breaks are escaped as well, which is what lets dump_text
// promise one line for each entry.
void append_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = utf8_sequence(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            // Skips only the one bad byte and tries again at the next, so sound text right after
            // it is kept. Each byte rejected this way gives its own U+FFFD.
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

void append_number(std::string& out, double n) {
    if (!std::isfinite(n)) {
        out += "null";  // JSON has no infinities
        return;
    }
    // Below 2^53 every whole double is exact and fits int64_t, so the cast loses nothing: 3.0
    // prints as 3, and -0.0 as 0. Larger whole numbers and fractions such as 2.5 go to
    // format_plain.
    if (n == std::floor(n) && std::fabs(n) < 9.007199254740992e15) {
        out += std::to_string(static_cast<int64_t>(n));
        return;
    }
    out += format_plain(n);
}

// Recurses through arrays and objects and reads only the field that belongs to the node's type, so
// leftovers in the other fields never show.
void append_json(std::string& out, const Json& j) {
    switch (j.type) {
        case Json::Type::Null: out += "null"; break;
        case Json::Type::Boolean: out += j.flag ? "true" : "false"; break;
        case Json::Type::Number: append_number(out, j.number); break;
        case Json::Type::Text: append_string(out, j.text); break;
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
                append_string(out, j.members[i].first);
                out += ": ";
                append_json(out, j.members[i].second);
            }
            out += '}';
            break;
    }
}

// The last part of a picture path, either separator.
Json picture_name(const Value& v) {
    // An Empty value and an empty text both mean no picture and give null. A path that ends in a
    // separator is different: it gives an empty string.
    if (v.is_empty()) return Json::null();
    std::string path = to_text(v);
    if (path.empty()) return Json::null();
    size_t cut = path.find_last_of("/\\");
    return Json::str(cut == std::string::npos ? path : path.substr(cut + 1));
}

// The same five names that control_json writes up front; the two lists must match, or a property
// would appear twice or go missing.
bool is_placement(std::string_view name) {
    return name == "Left" || name == "Top" || name == "Width" || name == "Height" || name == "Visible";
}

// Regroups flat properties by key number: for key 3, the property named KeyPicture(3) becomes
// Picture inside the object "3". A property the footer lacks is left out, but the key's object is
// added even when it stays empty.
Json footer_keys(const Control& footer) {
    static constexpr std::pair<std::string_view, std::string_view> members[] = {
        {"KeyPicture", "Picture"},    {"KeyEnabled", "Enabled"}, {"KeyScreen", "Screen"},
        {"KeyColourShown", "Colour"}, {"KeyHelp", "Help"},       {"KeyPressed", "Pressed"}};
    Json keys = Json::object();
    for (int k : Footer::kKeys) {
        Json key = Json::object();
        for (const auto& [member, shown] : members)
            if (footer.has(std::string(member) + "(" + std::to_string(k) + ")"))
                key.add(std::string(shown), json_of(footer.get(member, k)));
        keys.add(std::to_string(k), std::move(key));
    }
    return keys;
}

// Each drawing operation becomes a flat array of kind, x1, y1, x2, y2 and colour, in drawing
// order. Every kind other than Line is shown as "box".
Json drawing_json(const PictureBox& box) {
    Json list = Json::array();
    for (const DrawOp& op : box.drawing())
        list.items.push_back(
            Json::array({Json::str(op.kind == DrawOp::Kind::Line ? "line" : "box"), Json::num(op.x1), Json::num(op.y1),
                         Json::num(op.x2), Json::num(op.y2), Json::num(static_cast<double>(op.colour))}));
    return list;
}

}  // namespace

std::string json_text(const Json& value) {
    std::string out;
    append_json(out, value);
    return out;
}

Json json_of(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Empty: return Json::null();
        case Value::Kind::Number: return Json::num(value.raw_number());
        // Any nonzero raw number counts as true, so -1 and 1 give the same result.
        case Value::Kind::Boolean: return Json::boolean(value.raw_number() != 0.0);
        case Value::Kind::Date: return Json::str(to_text(value));
        case Value::Kind::Text: return Json::str(value.raw_text());
    }
    // Reached only if the kind is none of the enumerators handled above.
    return Json::null();
}

// The variant holds either a single Value or an Array2D; std::get would throw for anything else.
Json json_of(const Variant& value) {
    if (const Value* v = std::get_if<Value>(&value)) return json_of(*v);
    const Array2D& a = std::get<Array2D>(value);
    // Array2D::at takes the column first, then the row, both from 0.
    auto row = [&](int r) {
        Json items = Json::array();
        for (int c = 0; c < a.columns(); ++c) items.items.push_back(json_of(a.at(c, r)));
        return items;
    };
    // One row of three cells gives [1, 2, 3], while three rows of one cell give [[1], [2], [3]].
    // An array without rows gives [].
    if (a.rows() == 1) return row(0);
    Json rows = Json::array();
    for (int r = 0; r < a.rows(); ++r) rows.items.push_back(row(r));
    return rows;
}

namespace {

// What a kind adds to the generic walk: properties it shows in a form of its own
// (hidden from the walk) and entries after them.
struct KindExtra {
    // Decides by dynamic type whether the entry belongs to a control; add relies on it, since its
    // cast to PictureBox is unchecked.
    bool (*applies)(const Control&);
    // May be null, which hides nothing.
    bool (*hides)(std::string_view property);
    void (*add)(Json&, const Control&);
};

// Only whether the name splits into a base and an index matters here; both parts are discarded.
bool indexed_property(std::string_view name) {
    std::string_view base;
    int index = 0;
    return split_indexed_name(name, base, index);
}

// To give another kind its own form, add an entry here; control_json needs no change. If several
// entries apply to one control, the last one is used.
constexpr KindExtra kKindExtras[] = {
    {[](const Control& c) { return dynamic_cast<const Footer*>(&c) != nullptr; }, indexed_property,
     [](Json& j, const Control& c) { j.add("Keys", footer_keys(c)); }},
    {[](const Control& c) { return dynamic_cast<const PictureBox*>(&c) != nullptr; }, nullptr,
     [](Json& j, const Control& c) { j.add("Drawing", drawing_json(static_cast<const PictureBox&>(c))); }},
};

// The value shown for one property. Symbol and Picture are cut to the file name on every kind of
// control. A Caption is replaced only when texts is given and the control is a LanguageLabel;
// otherwise the stored value is shown.
Json property_json(const Control& control, const Property& p, LanguageTexts* texts) {
    if (p.name == "Symbol" || p.name == "Picture") return picture_name(p.value);
    if (p.name == "Caption" && texts)
        if (const auto* label = dynamic_cast<const LanguageLabel*>(&control)) return json_of(label->shown_text(texts));
    return json_of(p.value);
}

}  // namespace

// Order matters to readers of the dump: kind and placement first, then the write count, the
// remaining properties, stored members and finally the extra of the kind. The five placement names
// are always present, with null for one the control does not have.
Json control_json(const Control& control, LanguageTexts* texts) {
    Json j = Json::object();
    j.add("Kind", Json::str(control.kind()));
    for (const char* name : {"Left", "Top", "Width", "Height", "Visible"})
        j.add(name, control.has(name) ? json_of(control.get(name)) : Json::null());
    j.add("Writes", Json::num(static_cast<double>(control.writes())));

    const KindExtra* extra = nullptr;
    for (const KindExtra& e : kKindExtras)
        if (e.applies(control)) extra = &e;
    for (const Property& p : control.properties()) {
        // Placement is already written above, and hidden properties come back in another form
        // through extra->add below.
        if (is_placement(p.name) || (extra && extra->hides && extra->hides(p.name))) continue;
        j.add(p.name, property_json(control, p, texts));
    }
    // The members of the library's own controls that keep a value.
    if (const auto* owner = dynamic_cast<const MemberHost*>(&control))
        for (const Member& m : owner->members())
            if (m.stored && !control.has(m.name)) j.add(m.name, json_of(m.value));
    if (extra) extra->add(j, control);
    return j;
}

Json controls_json(const Control* root, LanguageTexts* texts) {
    Json all = Json::object();
    if (!root) return all;
    // A std::function because the lambda has to call itself. It adds a control before its
    // children, and the result stays flat: nesting shows only in the path used as the key.
    std::function<void(const Control&)> walk = [&](const Control& c) {
        all.add(c.path(), control_json(c, texts));
        for (const auto& child : c.children()) walk(*child);
    };
    walk(*root);
    return all;
}

Json variables_json(const std::map<std::string, Variant>& variables) {
    Json j = Json::object();
    // std::map iterates in name order, so two dumps list the same variables in the same order
    // whatever order they were set in.
    for (const auto& [name, value] : variables) j.add(name, json_of(value));
    return j;
}

Json log_json(const EventLog& log) {
    Json list = Json::array();
    for (const LogEntry& e : log.entries()) {
        Json entry = Json::object();
        // The kind goes first, followed by the fields in the order the entry holds them.
        entry.add("kind", Json::str(e.kind));
        for (const auto& [name, value] : e.fields) entry.add(name, json_of(value));
        list.items.push_back(std::move(entry));
    }
    return list;
}

// Expects an object such as panel_json builds; only its members are read. A variables part holding
// a = 1 prints as an opening line, an indented line "a": 1 and a closing brace. Everything deeper
// stays on its entry's line.
std::string dump_text(const Json& dump) {
    std::string out = "{\n";
    for (size_t i = 0; i < dump.members.size(); ++i) {
        const auto& [name, part] = dump.members[i];
        append_string(out, name);
        out += ": ";
        const bool object = part.type == Json::Type::Object;
        const size_t count = object ? part.members.size() : part.items.size();
        // Scalars and empty containers are printed inline, so an empty log reads "log": [] on one
        // line.
        if ((part.type != Json::Type::Object && part.type != Json::Type::Array) || count == 0) {
            append_json(out, part);
        } else {
            out += object ? "{\n" : "[\n";
            for (size_t k = 0; k < count; ++k) {
                out += "  ";
                if (object) {
                    append_string(out, part.members[k].first);
                    out += ": ";
                    append_json(out, part.members[k].second);
                } else {
                    append_json(out, part.items[k]);
                }
                // Commas go between entries only, since JSON does not allow one after the last.
                out += k + 1 < count ? ",\n" : "\n";
            }
            out += object ? "}" : "]";
        }
        out += i + 1 < dump.members.size() ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

}  // namespace qel

namespace qel {

Json panel_json(PanelRuntime& panel) {
    Json dump = Json::object();
    // A null host gives an empty controls object. The texts are always passed, so language labels
    // show their caption in the current language.
    dump.add("controls", controls_json(panel.host(), &panel.texts()));
    dump.add("variables", variables_json(panel.variables().all()));
    dump.add("log", log_json(panel.log()));
    return dump;
}

void write_dump(PanelRuntime& panel, const std::filesystem::path& file) {
    // The complete text is built before the file is touched, so an exception while collecting the
    // state leaves an existing dump as it was.
    if (!replace_file_atomically(file, dump_text(panel_json(panel))))
        throw std::runtime_error("cannot write the dump " + file.string());
}

}  // namespace qel
