/*
 * Builds a JSON picture of a running panel and writes it to a file. write_dump asks panel_json for
 * the whole tree, which gathers the controls, variables, log and data status, plus insight and
 * formulas when the panel has them. dump_text then lays the tree out as text, and
 * write_requested_file stores it. Control entries come from control_json, where a small table adds
 * what certain kinds show in a form of their own. The functions keep no state between calls.
 */
#include "runtime/dump.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "host/main_picture.h"
#include "panel/control.h"
#include "runtime/formula_numbers.h"
#include "runtime/panel_runtime.h"
#include "services/event_log.h"
#include "services/host_files.h"
#include "services/project.h"
#include "shared/member_control.h"
#include "shared/ports.h"

namespace qel {

namespace {

// The last part of a picture path, either separator.
Json picture_name(const Value& v) {
    if (v.is_empty()) return Json::null();
    std::string path = to_text(v);
    if (path.empty()) return Json::null();
    size_t cut = path.find_last_of("/\\");
    return Json::str(cut == std::string::npos ? path : path.substr(cut + 1));
}

// These five are written first by control_json, so its property walk skips them to avoid repeating
// the keys.
bool is_placement(std::string_view name) {
    return name == "Left" || name == "Top" || name == "Width" || name == "Height" || name == "Visible";
}

// Gathers the indexed properties, such as KeyHelp(3), into one object per key number. A property
// the footer does not have is left out, so key objects can differ in their entries.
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

// Each operation becomes a flat array of kind, x1, y1, x2, y2 and colour, in drawing order. Every
// kind other than Line is shown as box.
Json drawing_json(const PictureBox& box) {
    Json list = Json::array();
    for (const DrawOp& op : box.drawing())
        list.items.push_back(
            Json::array({Json::str(op.kind == DrawOp::Kind::Line ? "line" : "box"), Json::num(op.x1), Json::num(op.y1),
                         Json::num(op.x2), Json::num(op.y2), Json::num(static_cast<double>(op.colour))}));
    return list;
}

}  // namespace

namespace {

// What a kind adds to the generic walk: properties it shows in a form of its own
// (hidden from the walk) and entries after them.
struct KindExtra {
    // Also guards add, which may cast the control to the kind tested here.
    bool (*applies)(const Control&);
    // May be null, in which case no property is hidden.
    bool (*hides)(std::string_view property);
    void (*add)(Json&, const Control&);
};

// True for names that split into a base and an index. The parts themselves are not needed here.
bool indexed_property(std::string_view name) {
    std::string_view base;
    int index = 0;
    return split_indexed_name(name, base, index);
}

// control_json takes the last entry that applies, so the kinds listed here should not overlap. The
// footer hides its indexed properties because footer_keys shows them under Keys.
constexpr KindExtra kKindExtras[] = {
    {[](const Control& c) { return is<Footer>(c); }, indexed_property,
     [](Json& j, const Control& c) { j.add("Keys", footer_keys(c)); }},
    {[](const Control& c) { return is<PictureBox>(c); }, nullptr,
     [](Json& j, const Control& c) { j.add("Drawing", drawing_json(static_cast<const PictureBox&>(c))); }},
};

// Picture paths are cut to the file name, so the dump does not depend on the folder a project lies
// in. With texts given, a language label shows its caption as displayed; with null, the stored
// value is used.
Json property_json(const Control& control, const Property& p, LanguageTexts* texts) {
    if (p.name == "Symbol" || p.name == "Picture") return picture_name(p.value);
    if (p.name == "Caption" && texts)
        if (const auto* label = as<LanguageLabel>(&control)) return json_of(label->shown_text(texts));
    return json_of(p.value);
}

}  // namespace

// Entries come in a fixed order: kind, placement, write count, properties, stored members, then
// the extra of the kind. A stored member that is also a property is skipped, as the property walk
// has already written it.
Json control_json(const Control& control, LanguageTexts* texts) {
    Json j = Json::object();
    j.add("Kind", Json::str(control.kind()));
    // A missing placement property is written as null, so these five keys are there for every
    // control.
    for (const char* name : {"Left", "Top", "Width", "Height", "Visible"})
        j.add(name, control.has(name) ? json_of(control.get(name)) : Json::null());
    j.add("Writes", Json::num(static_cast<double>(control.writes())));

    const KindExtra* extra = nullptr;
    for (const KindExtra& e : kKindExtras)
        if (e.applies(control)) extra = &e;
    for (const Property& p : control.properties()) {
        if (is_placement(p.name) || (extra && extra->hides && extra->hides(p.name))) continue;
        j.add(p.name, property_json(control, p, texts));
    }
    // The members of the library's own controls that keep a value.
    if (const MemberHost* owner = control.member_host())
        for (const Member& m : owner->members())
            if (m.stored && !control.has(m.name)) j.add(m.name, json_of(m.value));
    if (extra) extra->add(j, control);
    return j;
}

// Keys are the control paths, so the tree becomes one flat object. A null root gives an empty
// object.
Json controls_json(const Control* root, LanguageTexts* texts) {
    Json all = Json::object();
    if (!root) return all;
    for_each_control(*root, [&](const Control& c) { all.add(c.path(), control_json(c, texts)); });
    return all;
}

// std::map iterates in name order, so the output order does not depend on when a variable was set.
Json variables_json(const std::map<std::string, Variant>& variables) {
    Json j = Json::object();
    for (const auto& [name, value] : variables) j.add(name, json_of(value));
    return j;
}

// Entries stay in log order, each with its kind ahead of its fields.
Json log_json(const EventLog& log) {
    Json list = Json::array();
    for (const LogEntry& e : log.entries()) {
        Json entry = Json::object();
        entry.add("kind", Json::str(e.kind));
        for (const auto& [name, value] : e.fields) entry.add(name, json_of(value));
        list.items.push_back(std::move(entry));
    }
    return list;
}

// Puts each direct entry of a top-level part on a line of its own and everything deeper on that
// same line, so a line comparison of two dumps points to single controls or variables. Scalars and
// empty parts stay on the line of their name.
std::string dump_text(const Json& dump) {
    std::string out = "{\n";
    for (size_t i = 0; i < dump.members.size(); ++i) {
        const auto& [name, part] = dump.members[i];
        append_json_string(out, name);
        out += ": ";
        const bool object = part.type == Json::Type::Object;
        // The part keeps its entries in members or in items depending on its type, so the count
        // has to come from the matching list.
        const size_t count = object ? part.members.size() : part.items.size();
        if ((part.type != Json::Type::Object && part.type != Json::Type::Array) || count == 0) {
            append_json(out, part);
        } else {
            out += object ? "{\n" : "[\n";
            for (size_t k = 0; k < count; ++k) {
                out += "  ";
                if (object) {
                    append_json_string(out, part.members[k].first);
                    out += ": ";
                    append_json(out, part.members[k].second);
                } else {
                    append_json(out, part.items[k]);
                }
                // The comma depends on a following entry, as JSON allows none after the last.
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

// Insight and formulas are left out entirely when the panel has none, so a reader must allow for
// missing keys. The other parts are there even when empty.
Json panel_json(PanelRuntime& panel) {
    Json dump = Json::object();
    dump.add("controls", controls_json(panel.host(), &panel.texts()));
    dump.add("variables", variables_json(panel.variables().all()));
    dump.add("log", log_json(panel.log()));
    if (const InsightState* insight = panel.insight()) dump.add("insight", insight_json(*insight));
    // Read once, so that state, since and text below come from the same status.
    const DataStatus status = panel.data_status();
    Json shown = Json::object();
    shown.add("state", Json::str(status.state));
    // Zero means no start time and is written as null, not as a date.
    shown.add("since", status.since != 0 ? Json::str(to_text(Value::date(status.since))) : Json::null());
    shown.add("text", Json::str(status.text));
    dump.add("status", std::move(shown));
    if (Json formulas = formulas_json(panel); formulas.type != Json::Type::Null)
        dump.add("formulas", std::move(formulas));
    return dump;
}

// Throws std::runtime_error when the file cannot be written, adding the reason if one was given.
// The dump text is complete before the write begins.
void write_dump(PanelRuntime& panel, const std::filesystem::path& file) {
    std::string why;
    if (!write_requested_file(file, dump_text(panel_json(panel)), project_drives(panel.config()), &why))
        throw std::runtime_error("cannot write the dump " + file.string() + (why.empty() ? "" : ": " + why));
}

}  // namespace qel
