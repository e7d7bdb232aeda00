#include "panel/control.h"

#include "shared/ports.h"

namespace qel {

namespace {
std::string indexed(std::string_view name, int index) {
    return std::string(name) + "(" + std::to_string(index) + ")";
}
constexpr const char* kFont = "Lucida Sans Unicode";
}  // namespace

Control::Control(std::string kind, std::string base_name, int index)
    : m_kind(std::move(kind)),
      m_base_name(std::move(base_name)),
      m_name(index >= 0 ? indexed(m_base_name, index) : m_base_name),
      m_index(index) {
    declare("Left", 0);
    declare("Top", 0);
    declare("Width", 0);
    declare("Height", 0);
    declare("Visible", true);
}

Control::~Control() = default;

std::string Control::path() const {
    return m_parent ? m_parent->path() + "/" + m_name : m_name;
}

void Control::adopt(std::unique_ptr<Control> child) {
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

Control* Control::child(std::string_view name) const {
    for (const auto& c : m_children)
        if (c->name() == name) return c.get();
    return nullptr;
}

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

void Control::declare(std::string property, Value initial) {
    if (Property* p = lookup(property)) {
        p->value = std::move(initial);
        return;
    }
    m_properties.push_back({std::move(property), std::move(initial)});
}

Property* Control::lookup(std::string_view property) {
    for (auto& p : m_properties)
        if (p.name == property) return &p;
    return nullptr;
}

const Property* Control::lookup(std::string_view property) const {
    for (const auto& p : m_properties)
        if (p.name == property) return &p;
    return nullptr;
}

bool Control::has(std::string_view property) const { return lookup(property) != nullptr; }

const Value& Control::get(std::string_view property) const {
    const Property* p = lookup(property);
    if (!p) raise(err::NoSuchMember);
    return p->value;
}

void Control::set(std::string_view property, Value value) {
    Property* p = lookup(property);
    if (!p) raise(err::NoSuchMember);
    p->value = std::move(value);
    ++m_writes;
    on_set(p->name, p->value);
}

bool Control::change(std::string_view property, const Value& value) {
    const Value& now = get(property);
    if (now.kind() == value.kind() ? now == value : loosely_equal(now, value)) return false;
    set(property, value);
    return true;
}

const Value& Control::get(std::string_view property, int index) const { return get(indexed(property, index)); }

void Control::set(std::string_view property, int index, Value value) { set(indexed(property, index), std::move(value)); }

void Control::set_placement(double left, double top, double width, double height) {
    set("Left", left);
    set("Top", top);
    set("Width", width);
    set("Height", height);
}

void Control::on_set(std::string_view, const Value&) {}

Label::Label(std::string name, int index) : Label("Label", std::move(name), index) {}

Label::Label(std::string kind, std::string name, int index) : Control(std::move(kind), std::move(name), index) {
    declare("Caption", "");
    declare("ForeColor", 0);
    declare("BackColor", 0xFFFFFF);
    declare("FontName", kFont);
    declare("FontSize", 8.25);
    declare("FontBold", false);
    declare("Alignment", 0);
}

LanguageLabel::LanguageLabel(std::string name, int index) : Label("VWSIndex", std::move(name), index) {
    declare("TextKey", "");
    declare("FontClass", "");
}

Key::Key(std::string name, int index) : Control("Key", std::move(name), index) {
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

bool Key::press() {
    if (!visible() || !to_flag(get("Operable")) || !to_flag(get("Selectable"))) return false;
    if (Click) Click();
    return true;
}

Shape::Shape(std::string name, int index) : Control("Shape", std::move(name), index) {
    declare("BorderColor", 0xFFFFFF);
    declare("FillColor", 0xFFFFFF);
}

PictureBox::PictureBox(std::string name, int index) : PictureBox("PictureBox", std::move(name), index) {}

PictureBox::PictureBox(std::string kind, std::string name, int index) : Control(std::move(kind), std::move(name), index) {
    declare("BackColor", 0x808000);
    declare("ShadedEdgeColour", 0x808080);
    declare("LitEdgeColour", 0xFFFFFF);
    declare("FrameWidth", 0);
    declare("Picture", Value());
}

void PictureBox::draw_line(double x1, double y1, double x2, double y2, int32_t colour) {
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

Image::Image(std::string name, int index) : Control("Image", std::move(name), index) { declare("Picture", Value()); }

Footer::Footer(std::string name) : Control("Footer", std::move(name)) {
    for (int k : kKeys) {
        declare(indexed("KeyPicture", k), "");
        declare(indexed("KeyEnabled", k), false);
        declare(indexed("KeyScreen", k), 10000);
        declare(indexed("KeyColour", k), 0xC0C0C0);
        declare(indexed("KeyColourShown", k), 0xC0C0C0);
        declare(indexed("KeyHelp", k), "");
        declare(indexed("KeyPressed", k), false);
    }
    declare("HelpRequest", Value());
}

void Footer::on_set(std::string_view property, const Value& value) {
    // The footer shows the colour it is given; the shown colour is its own state, not a write.
    if (property.rfind("KeyColour(", 0) == 0) declare("KeyColourShown" + std::string(property.substr(9)), value);
}

Header::Header(std::string name) : Control("Header", std::move(name)) { declare("Caption", ""); }

ShiftSelect::ShiftSelect(std::string name) : Control("ShiftSelect", std::move(name)) {
    declare("ArchiveDate", "");
    declare("Active", false);
    declare("Initialised", false);
    declare("TypeSuffix", "");
    declare("ArchiveFolder", "");
    declare("MachineName", "");
    declare("DateFormat", 0);
    declare("MachineNumber", 0);
}

LanguageSelect::LanguageSelect(LanguageTexts* texts, std::string name)
    : Control("LanguageSelect", std::move(name)), m_texts(texts) {}

std::string LanguageSelect::LanguageText(const std::string& key) const {
    if (!m_texts) raise(err::ObjectNotSet);
    return m_texts->Text(key);
}

}  // namespace qel
