/*
 * Keeps a tree of named controls whose state is a list of properties looked up by name.
 * Constructors declare the properties with their first values; set and change then reach declared
 * names only and raise an error for others. Writes end in write, which stores the value, counts it
 * and calls on_set, the hook through which Footer follows its key colours. declare bypasses both
 * the count and the hook. Changes are noted on the control itself and on the controls above it, so
 * a reader can find them from the top of the tree.
 */
#include "panel/control.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

#include "panel/language_texts.h"

#include "base/text.h"

namespace qel {

namespace {
constexpr const char* kFont = "Lucida Sans Unicode";
}  // namespace

// Serves names of controls and of element properties alike: "KeyHelp" and 3 give "KeyHelp(3)".
std::string indexed_name(std::string_view base, int index) {
    return std::string(base) + "(" + std::to_string(index) + ")";
}

// Takes apart what indexed_name builds: "KeyColour(21)" gives "KeyColour" and 21. A missing base,
// empty brackets or a character that is no digit gives false and leaves both outputs untouched.
// base is a view into name, so it lives no longer than the text behind name.
bool split_indexed_name(std::string_view name, std::string_view& base, int& index) {
    const size_t open = name.find('(');
    if (open == std::string_view::npos || open == 0 || name.back() != ')' || open + 2 >= name.size()) return false;
    int n = 0;
    for (char c : name.substr(open + 1, name.size() - open - 2)) {
        // The limit is tested before the next digit is added, so an index can reach 999999 but not
        // overflow.
        if (c < '0' || c > '9' || n > 99999) return false;
        n = n * 10 + (c - '0');
    }
    base = name.substr(0, open);
    index = n;
    return true;
}

// A descriptor's address stands for the class. As a local static it is made on first use, so a
// derived descriptor can point to its base whatever the order of static initialisation.
const ControlClass& Control::descriptor() {
    static const ControlClass kind("Control", nullptr);
    return kind;
}

const ControlClass& Control::kind_named(std::string_view name, const ControlClass& base) {
    // Few such kinds, each made once and shared by every tree of the process: under a lock.
    static std::mutex guard;
    // A deque leaves its elements in place when it grows. Controls keep a pointer to their kind,
    // which a vector would break on reallocation.
    static std::deque<ControlClass> kinds;
    const std::lock_guard lock(guard);
    // Both base and name have to match, so the same name under Control and under PictureBox makes
    // two kinds.
    for (const ControlClass& k : kinds)
        if (k.base() == &base && k.name() == name) return k;
    return kinds.emplace_back(std::string(name), &base);
}

Control::Control(std::string_view kind, std::string base_name, int index)
    : Control(kind_named(kind, descriptor()), std::move(base_name), index) {}

// A negative index means the control has none and its name is the bare base name. m_name is built
// from m_base_name because the parameter has been moved from by then, so m_base_name must stay
// declared ahead of m_name in the class.
Control::Control(const ControlClass& kind, std::string base_name, int index)
    : m_class(&kind),
      m_base_name(std::move(base_name)),
      m_name(index >= 0 ? indexed_name(m_base_name, index) : m_base_name),
      m_index(index) {
    // In the order of Placement.
    declare("Left", 0);
    declare("Top", 0);
    declare("Width", 0);
    declare("Height", 0);
    declare("Visible", true);
}

Control::~Control() = default;

// Begins with the root's own name, whereas find expects a path that starts below the control it is
// called on.
std::string Control::path() const { return m_parent ? m_parent->path() + "/" + m_name : m_name; }

void Control::adopt(std::unique_ptr<Control> child) {
    child->m_parent = this;
    // Taken before the move, as child is empty once it is in the list.
    Control& adopted = *child;
    m_children.push_back(std::move(child));
    mark();
    // A child changed before it had a parent could not note that further up, so it is caught up
    // here. mark has already noted the controls above this one, which leaves only this control's
    // own flag to set.
    if (adopted.m_dirty || adopted.m_marked_below) m_marked_below = true;
}

void Control::mark() {
    // m_dirty concerns this control, m_marked_below some control beneath it. The loop below stops
    // at the first noted ancestor, so code that clears the flags must not clear an upper control
    // and leave a lower one noted.
    m_dirty = true;
    // Every control above a noted one is noted already.
    for (Control* up = m_parent; up && !up->m_marked_below; up = up->m_parent) up->m_marked_below = true;
}

Control* Control::child(std::string_view name) const {
    // With duplicate names the child adopted first is found.
    for (const auto& c : m_children)
        if (c->name() == name) return c.get();
    return nullptr;
}

// Goes down one name at a time: "A/B" looks for A here, then for B in A. An empty path gives this
// control itself, and a name that is not found gives null.
Control* Control::find(std::string_view relative_path) const {
    const Control* at = this;
    while (!relative_path.empty()) {
        size_t slash = relative_path.find('/');
        std::string_view head = relative_path.substr(0, slash);
        at = at->child(head);
        if (!at) return nullptr;
        relative_path = slash == std::string_view::npos ? std::string_view{} : relative_path.substr(slash + 1);
    }
    return const_cast<Control*>(at);
}

// Declaring a name again replaces its value at the same position, without a counted write and
// without on_set.
void Control::declare(std::string property, Value initial) {
    if (Property* p = lookup(property)) {
        p->value = std::move(initial);
        return;
    }
    m_properties.push_back({std::move(property), std::move(initial)});
}

Property* Control::lookup(std::string_view property) {
    return const_cast<Property*>(std::as_const(*this).lookup(property));
}

const Property* Control::lookup(std::string_view property) const {
    // Names are short: compared in place, a name of another length not at all.
    const size_t n = property.size();
    auto same = [&](const Property& p) {
        if (p.name.size() != n) return false;
        size_t i = 0;
        while (i < n && p.name[i] == property[i]) ++i;
        return i == n;
    };
    for (const Property& p : m_properties)
        if (same(p)) return &p;
    return nullptr;
}

bool Control::has(std::string_view property) const { return lookup(property) != nullptr; }

// Gives null for an undeclared property, where get raises an error.
const Value* Control::find_value(std::string_view property) const {
    const Property* p = lookup(property);
    return p ? &p->value : nullptr;
}

const Value& Control::get(std::string_view property) const {
    const Property* p = lookup(property);
    if (!p) raise(err::NoSuchMember);
    return p->value;
}

// Writes even when the value is the same as before, so on_set runs each time.
void Control::set(std::string_view property, Value value) {
    Property* p = lookup(property);
    if (!p) raise(err::NoSuchMember);
    write(*p, std::move(value));
}

bool Control::change(std::string_view property, const Value& value) {
    Property* p = lookup(property);
    if (!p) raise(err::NoSuchMember);
    return change(*p, value);
}

void Control::write(Property& property, Value value) {
    // Stored first, so on_set already finds the new value in the control. The hook is handed the
    // stored value, since the parameter has been moved from.
    property.value = std::move(value);
    count_write();
    on_set(property.name, property.value);
}

bool Control::change_differing(Property& property, const Value& value) {
    const Value& now = property.value;
    // Values of different kinds that are loosely equal count as unchanged, and the old kind stays.
    // Two values of the same kind are written without a comparison, so the caller must already
    // know that they differ.
    if (now.kind() != value.kind() && loosely_equal(now, value)) return false;
    write(property, value);
    return true;
}

const Value& Control::get(std::string_view property, int index) const { return get(indexed_name(property, index)); }

void Control::set(std::string_view property, int index, Value value) {
    set(indexed_name(property, index), std::move(value));
}

void Control::set_placement(double left, double top, double width, double height) {
    set(Placement::Left, left);
    set(Placement::Top, top);
    set(Placement::Width, width);
    set(Placement::Height, height);
}

// Does nothing by default; an override is called after each write, but not for values set by
// declare.
void Control::on_set(std::string_view, const Value&) {}

const ControlClass& Label::descriptor() {
    static const ControlClass kind("Label", &Control::descriptor());
    return kind;
}

Label::Label(std::string name, int index) : Label(descriptor(), std::move(name), index) {}

Label::Label(const ControlClass& kind, std::string name, int index) : Control(kind, std::move(name), index) {
    // Being the first of Label's own declarations, it takes position 5, after the five of Control
    // at 0 to 4. A declaration placed before it, here or in Control, would shift it.
    declare("Caption", "");  // at kCaption
    declare("ForeColor", 0);
    declare("BackColor", 0xFFFFFF);
    declare("FontName", kFont);
    declare("FontSize", 8.25);
    declare("FontBold", false);
    declare("Alignment", 0);
}

const ControlClass& LanguageLabel::descriptor() {
    static const ControlClass kind("VWSIndex", &Label::descriptor());
    return kind;
}

LanguageLabel::LanguageLabel(std::string name, int index) : Label(descriptor(), std::move(name), index) {
    declare("TextKey", "");
    declare("FontClass", "");
}

// Without a key or a source of texts the label shows its Caption. When the lookup raises a runtime
// error the key itself is shown, so the label does not stay blank and the error goes no further.
Value LanguageLabel::shown_text(LanguageTexts* texts) const {
    const std::string key = to_text(get("TextKey"));
    if (key.empty() || !texts) return get("Caption");
    try {
        return texts->Text(key);
    } catch (const RuntimeError&) { return key; }
}

const ControlClass& Key::descriptor() {
    static const ControlClass kind("Key", &Control::descriptor());
    return kind;
}

Key::Key(std::string name, int index) : Control(descriptor(), std::move(name), index) {
    declare("Pressed", false);
    declare("Selectable", true);
    declare("Operable", true);
    declare("Redraw", false);
    declare("Symbol", Value());
    declare("Caption", "");
    declare("BackgroundColour", 0xC0C0C0);
    declare("FaceColour", 0xC0C0C0);
    declare("LightColour", 0xFFFFFF);
    declare("ShadowColour", 0x808080);
    declare("FontName", kFont);
    declare("FontSize", 8.25);
    declare("FontBold", true);
}

// A hidden, inoperable or unselectable key refuses the press. True means that the press was
// accepted, even when no Click handler is attached.
bool Key::press() {
    if (!visible() || !to_flag(get("Operable")) || !to_flag(get("Selectable"))) return false;
    if (Click) Click();
    return true;
}

const ControlClass& Shape::descriptor() {
    static const ControlClass kind("Shape", &Control::descriptor());
    return kind;
}

Shape::Shape(std::string name, int index) : Control(descriptor(), std::move(name), index) {
    declare("BorderColor", 0xFFFFFF);
    declare("FillColor", 0xFFFFFF);
}

const ControlClass& PictureBox::descriptor() {
    static const ControlClass kind("PictureBox", &Control::descriptor());
    return kind;
}

PictureBox::PictureBox(std::string name, int index) : Control(descriptor(), std::move(name), index) { declare_box(); }

// For boxes with a kind name of their own: the kind is based on PictureBox's descriptor, and the
// properties are the same as those of a plain box.
PictureBox::PictureBox(std::string_view kind, std::string name, int index)
    : Control(kind_named(kind, descriptor()), std::move(name), index) {
    declare_box();
}

void PictureBox::declare_box() {
    declare("BackColor", 0x808000);
    declare("ShadedEdgeColour", 0x808080);
    declare("LitEdgeColour", 0xFFFFFF);
    declare("FrameWidth", 0);
    declare("Picture", Value());
}

void PictureBox::draw_line(double x1, double y1, double x2, double y2, int32_t colour) {
    // Drawing is recorded as a list of operations in the order of the calls. The list grows until
    // clear_drawing or a box across the whole width empties it.
    m_drawing.push_back({DrawOp::Kind::Line, x1, y1, x2, y2, colour});
    count_write();
}

void PictureBox::draw_box(double x1, double y1, double x2, double y2, int32_t colour) {
    // A box across the whole width replaces what was drawn: the surface is redrawn.
    if (x1 <= 0 && x2 >= width()) m_drawing.clear();
    m_drawing.push_back({DrawOp::Kind::Box, x1, y1, x2, y2, colour});
    count_write();
}

void PictureBox::clear_drawing() {
    m_drawing.clear();
    count_write();
}

const ControlClass& Image::descriptor() {
    static const ControlClass kind("Image", &Control::descriptor());
    return kind;
}

Image::Image(std::string name, int index) : Control(descriptor(), std::move(name), index) {
    declare("Picture", Value());
}

const ControlClass& Footer::descriptor() {
    static const ControlClass kind("Footer", &Control::descriptor());
    return kind;
}

Footer::Footer(std::string name) : Control(descriptor(), std::move(name), -1) {
    // Every key needs its full set of element properties here, because a later set on an
    // undeclared name raises an error.
    for (int k : kKeys) {
        declare(indexed_name("KeyPicture", k), "");
        declare(indexed_name("KeyEnabled", k), false);
        declare(indexed_name("KeyScreen", k), 10000);
        declare(indexed_name("KeyColour", k), 0xC0C0C0);
        declare(indexed_name("KeyColourShown", k), 0xC0C0C0);
        declare(indexed_name("KeyHelp", k), "");
        declare(indexed_name("KeyPressed", k), false);
    }
    declare("HelpRequest", Value());
}

void Footer::on_set(std::string_view property, const Value& value) {
    // The footer shows the colour it is given; the shown colour is its own state, not a write.
    std::string_view base;
    int key = 0;
    // KeyColourShown splits to a different base and is not matched, so only a write to KeyColour
    // changes the shown colour. Writing KeyColour(2), for example, copies the value to
    // KeyColourShown(2).
    if (split_indexed_name(property, base, key) && base == "KeyColour")
        declare(indexed_name("KeyColourShown", key), value);
}

bool Footer::key_in_use(int key) const {
    // Key 21 counts as in use whatever its KeyEnabled says.
    if (key == 21) return true;
    const std::string name = indexed_name("KeyEnabled", key);
    // A key number without properties is simply not in use; get would raise an error for it.
    if (!has(name)) return false;
    try {
        return to_flag(get(name));
    } catch (const RuntimeError&) { return false; }  // what is no flag enables nothing
}

// Gives left, top, width and height of a key within the footer, in twips. With a height of 900 the
// gap is 60; if a slot is 1000 wide, the key is 940 wide and min(940, 780) = 780 high, and its top
// is (900 - 780) / 2 = 60.
std::array<double, 4> Footer::key_slot(int key) const {
    // Gaps of 4 pixels on a footer of at least 60 pixels, else 2 (15 twips a pixel).
    const double gap = height() >= 900 ? 60 : 30;
    // One gap is taken off first because each slot includes only one. The first key then starts a
    // gap from the left edge and the last one ends a gap from the right edge.
    const double slot = (width() - gap) / static_cast<double>(std::size(kShown));
    const double side = std::min(slot - gap, height() - 2 * gap);
    for (size_t i = 0; i < std::size(kShown); ++i)
        if (kShown[i] == key) return {gap + slot * static_cast<double>(i), (height() - side) / 2, slot - gap, side};
    // A key that is not among the shown ones has no place and gets zeros.
    return {0.0, 0.0, 0.0, 0.0};
}

// Writes one numbered section for the footer and one for each key in use that has a help text.
// position is the number of the next section and is handed back advanced, so a caller can continue
// the numbering with another control.
void Footer::HelpRequest(int16_t top, int16_t left, int16_t& position,
                         const std::function<void(const std::string&)>& write_line) {
    const auto& line = write_line;
    auto twips = [](double v) { return std::to_string(to_int32(v)); };
    auto section = [&](const char* name, int index, double x, double y, double w, double h) {
        line("[" + std::to_string(position) + "]");
        line(std::string("Name=") + name);
        line("Index=" + std::to_string(index));
        line("Height=" + twips(h));
        line("Left=" + twips(x));
        line("Top=" + twips(y));
        line("Width=" + twips(w));
        position = to_int16(position + 1.0);
    };
    section("Footer", 0, left, top, width(), height());
    for (int k : kKeys) {
        const std::string help = to_text(get("KeyHelp", k));
        // A skipped key uses up no number, so the sections stay consecutive. Key 21 also needs a
        // help text to appear.
        if (help.empty() || !key_in_use(k)) continue;
        const auto [x, y, w, h] = key_slot(k);
        // The key's place is relative to the footer, unlike the footer's own section, which uses
        // the left and top passed in. The container lines that follow name the footer as the
        // reference and still belong to this section, although position has already moved on.
        section("FooterKey", k, x, y, w, h);
        line("ContainerName=Footer");
        line("ContainerIndex=0");
        line("Tag=" + help);
    }
}

const ControlClass& Header::descriptor() {
    static const ControlClass kind("Header", &Control::descriptor());
    return kind;
}

Header::Header(std::string name) : Control(descriptor(), std::move(name), -1) { declare("Caption", ""); }

const ControlClass& ShiftSelect::descriptor() {
    static const ControlClass kind("ShiftSelect", &Control::descriptor());
    return kind;
}

ShiftSelect::ShiftSelect(std::string name) : Control(descriptor(), std::move(name), -1) {
    declare("ArchiveDate", "");
    declare("Active", false);
    declare("Initialised", false);
    declare("TypeSuffix", "");
    declare("ArchiveFolder", "");
    declare("MachineName", "");
    declare("DateFormat", 0);
    declare("MachineNumber", 0);
}

const ControlClass& LanguageSelect::descriptor() {
    static const ControlClass kind("LanguageSelect", &Control::descriptor());
    return kind;
}

LanguageSelect::LanguageSelect(LanguageTexts* texts, std::string name)
    : Control(descriptor(), std::move(name), -1), m_texts(texts) {}

std::string LanguageSelect::LanguageText(const std::string& key) const { return deref(m_texts).Text(key); }

// Without a source of texts the version is 0, while LanguageText needs a source to be there.
unsigned long LanguageSelect::texts_version() const { return m_texts ? m_texts->version() : 0; }

// Packs a font into one text of name, size and weight, such as "Lucida Sans Unicode|8.25|1" for a
// bold one. font_from_value reads the same layout back, so the two must change together.
Value font_value(const Font& font) { return font.name + "|" + format_plain(font.size) + "|" + (font.bold ? "1" : "0"); }

// Needs a control that declares all three font properties, as Label and Key do; get raises an
// error for others.
Font font_of(const Control& control) {
    return {to_text(control.get("FontName")), to_double(control.get("FontSize")), to_flag(control.get("FontBold"))};
}

void apply_font(Control& control, const Font& font) {
    control.change("FontName", font.name);
    control.change("FontSize", font.size);
    control.change("FontBold", font.bold);
}

Font font_from_value(const Value& font) {
    // The name may hold a bar itself: size and weight are the last two fields.
    const std::string text = font.is_text() ? font.raw_text() : std::string();
    // Searching from the end keeps bars in the name: "A|B|8.25|1" has its last bars at 8 and 3,
    // which gives the name "A|B", the size 8.25 and the weight 1.
    const size_t bold_at = text.rfind('|');
    // A bar at position 0 leaves no room for a second one before it, and bold_at - 1 would wrap
    // round and search the whole text again.
    const size_t size_at =
        bold_at == std::string::npos || bold_at == 0 ? std::string::npos : text.rfind('|', bold_at - 1);
    double size = 0;
    const std::string bold = size_at == std::string::npos ? std::string() : text.substr(bold_at + 1);
    // The missing bar is tested first, so the size is cut out only when both positions are valid.
    // The size must be a number above zero and the weight exactly 0 or 1; an empty name is
    // accepted.
    if (size_at == std::string::npos || !parse_number(text.substr(size_at + 1, bold_at - size_at - 1), size) ||
        size <= 0 || (bold != "0" && bold != "1"))
        raise(err::InvalidCall);
    return {text.substr(0, size_at), size, bold == "1"};
}

}  // namespace qel
