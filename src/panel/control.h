// The retained control model: every control placed on the panel is a Control
// with a name, a parent, placement in twips and the properties of its kind.
// Properties are reached by name, as late binding did: one the kind lacks fails
// with Object doesn't support this property or method (438). Every write is
// counted, so a test can prove that an unchanged notification writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/value.h"
#include "panel/shown.h"

namespace qel {

// Names of control-array members and indexed properties: "Wert(12)", "KeyPicture(3)".
[[nodiscard]] std::string indexed_name(std::string_view base, int index);
// "KeyPicture(3)" -> ("KeyPicture", 3); false for a name without a sound index.
[[nodiscard]] bool split_indexed_name(std::string_view name, std::string_view& base, int& index);

struct Property {
    std::string name;  // indexed members carry their index: "KeyPicture(3)"
    Value value;
};

// What kind a control is: the name kind() returns and the dump shows as Kind, and the
// kind it is built on (a window part is a PictureBox, a language label a Label). A
// descriptor lives as long as the process and is told apart by its address.
class ControlClass {
public:
    ControlClass(std::string name, const ControlClass* base) : m_name(std::move(name)), m_base(base) {}
    ControlClass(const ControlClass&) = delete;
    ControlClass& operator=(const ControlClass&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }
    // nullptr for Control, the root of every chain.
    [[nodiscard]] const ControlClass* base() const { return m_base; }
    // This kind is `kind` or built on it: a Window "is" a PictureBox.
    [[nodiscard]] bool is(const ControlClass& kind) const {
        for (const ControlClass* k = this; k; k = k->m_base)
            if (k == &kind) return true;
        return false;
    }

private:
    std::string m_name;
    const ControlClass* m_base;
};

class MemberHost;

class Control {
public:
    // A control of the kind named `kind`, built on Control (the library's pictures).
    // index < 0: not part of a control array.
    Control(std::string_view kind, std::string base_name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The descriptor of the kind every other is built on. Each kind of the model names
    // its own descriptor() once; as<T>() and is<T>() read it.
    [[nodiscard]] static const ControlClass& descriptor();
    [[nodiscard]] const ControlClass& control_class() const { return *m_class; }
    [[nodiscard]] const std::string& kind() const { return m_class->name(); }
    // The member table of a library control (the pictures, the window parts, the chart
    // view); nullptr for the panel's own controls, which have properties only.
    [[nodiscard]] virtual const MemberHost* member_host() const { return nullptr; }
    // "Wert(12)" for an array member, else the base name.
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] const std::string& base_name() const { return m_base_name; }
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] Control* parent() const { return m_parent; }
    // Names joined by "/" from the top of the tree.
    [[nodiscard]] std::string path() const;

    // Children in stacking order, bottom first.
    [[nodiscard]] const std::vector<std::unique_ptr<Control>>& children() const { return m_children; }
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        adopt(std::move(child));
        return ref;
    }
    void adopt(std::unique_ptr<Control> child);
    // A descendant by a relative path ("Window(3)/Wert1(2)"); nullptr when there is none.
    [[nodiscard]] Control* find(std::string_view relative_path) const;
    [[nodiscard]] Control* child(std::string_view name) const;

    // The properties every control declares first, in this order: reached by their
    // place, without a search by name.
    enum class Placement : uint8_t { Left, Top, Width, Height, Visible };
    [[nodiscard]] const Value& get(Placement property) const { return slot(static_cast<size_t>(property)).value; }
    void set(Placement property, Value value) { write(slot(static_cast<size_t>(property)), std::move(value)); }
    bool change(Placement property, const Value& value) { return change(slot(static_cast<size_t>(property)), value); }

    [[nodiscard]] bool has(std::string_view property) const;
    // The property's value, nullptr when the kind lacks it (one search for has() and get()).
    [[nodiscard]] const Value* find_value(std::string_view property) const;
    // Fails with 438 when the kind lacks the property.
    [[nodiscard]] const Value& get(std::string_view property) const;
    void set(std::string_view property, Value value);
    // Writes only when the value differs from what is shown; true when written.
    bool change(std::string_view property, const Value& value);
    // Indexed members ("KeyPicture", 3).
    [[nodiscard]] const Value& get(std::string_view property, int index) const;
    void set(std::string_view property, int index, Value value);

    [[nodiscard]] const std::vector<Property>& properties() const { return m_properties; }
    [[nodiscard]] long writes() const { return m_writes; }
    // Written since the screen last took note: every counted write, a drawing and a new
    // child mark the control, and a new control starts marked. The renderer clears the
    // mark when it has taken the control's rectangle; it is no property and no write.
    [[nodiscard]] bool is_dirty() const { return m_dirty; }
    // A control below this one is marked: a screen that took note of the whole tree need
    // look only below controls that are marked or have this note.
    [[nodiscard]] bool marked_below() const { return m_marked_below; }
    // Clears the mark and the note; the caller then takes note of the children.
    void clear_dirty() const {
        m_dirty = false;
        m_marked_below = false;
    }

    // Placement in twips.
    [[nodiscard]] double left() const { return to_double(get(Placement::Left)); }
    [[nodiscard]] double top() const { return to_double(get(Placement::Top)); }
    [[nodiscard]] double width() const { return to_double(get(Placement::Width)); }
    [[nodiscard]] double height() const { return to_double(get(Placement::Height)); }
    [[nodiscard]] bool visible() const { return to_flag(get(Placement::Visible)); }
    void set_placement(double left, double top, double width, double height);

protected:
    Control(const ControlClass& kind, std::string base_name, int index);
    // The descriptor of a kind known by its name only (the library's own controls pass
    // theirs to the kind they are built on), made at its first use. Never the descriptor
    // of a kind of the model: a control named "Label" built on Control is no Label.
    [[nodiscard]] static const ControlClass& kind_named(std::string_view name, const ControlClass& base);

    void declare(std::string property, Value initial);
    void count_write() {
        ++m_writes;
        mark();
    }
    // Called after a property was written; kinds that react to writes override it.
    virtual void on_set(std::string_view property, const Value& value);
    // The property declared at place `at` (from 0, in declaration order): a kind's
    // constructor knows where it put its own.
    [[nodiscard]] const Property& slot(size_t at) const { return m_properties[at]; }
    Property& slot(size_t at) { return m_properties[at]; }
    void write(Property& property, Value value);
    // Most changes find the value shown already: that test is made in place.
    bool change(Property& property, const Value& value) {
        return !(property.value.kind() == value.kind() && property.value == value) && change_differing(property, value);
    }

private:
    // change() of a value of another kind or payload.
    bool change_differing(Property& property, const Value& value);
    Property* lookup(std::string_view property);
    [[nodiscard]] const Property* lookup(std::string_view property) const;
    // Marks the control and notes it in every control above.
    void mark();

    const ControlClass* m_class;
    std::string m_base_name;
    std::string m_name;
    int m_index;
    Control* m_parent = nullptr;
    std::vector<std::unique_ptr<Control>> m_children;
    std::vector<Property> m_properties;
    long m_writes = 0;
    mutable bool m_dirty = true;
    mutable bool m_marked_below = false;
};

// A plain text label.
class Label : public Control {
public:
    explicit Label(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
    // Caption, declared right after the placement: reached by its place.
    [[nodiscard]] const Value& caption() const { return slot(kCaption).value; }
    bool change_caption(const Value& value) { return change(slot(kCaption), value); }

protected:
    static constexpr size_t kCaption = static_cast<size_t>(Placement::Visible) + 1;
    Label(const ControlClass& kind, std::string name, int index);
};

// The language-indexed label: shows the text of its key in the current language.
class LanguageTexts;

class LanguageLabel : public Label {
public:
    explicit LanguageLabel(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
    // What the label shows: the text of its key, the key itself when the texts
    // have no answer, its caption when it has no key or there are no texts.
    [[nodiscard]] Value shown_text(LanguageTexts* texts) const;
};

// The maker's push key. A press raises Click when the key is operable and selectable.
class Key : public Control {
public:
    explicit Key(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
    std::function<void()> Click;
    // An operator press; true when the key reacted.
    bool press();
};

// A filled rectangle (bars).
class Shape : public Control {
public:
    explicit Shape(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
};

struct DrawOp {
    enum class Kind { Line, Box };
    Kind kind;
    double x1, y1, x2, y2;  // twips inside the surface
    int32_t colour;
};

// A framed area with a picture and a drawing surface.
class PictureBox : public Control {
public:
    explicit PictureBox(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
    [[nodiscard]] const std::vector<DrawOp>& drawing() const { return m_drawing; }
    void draw_line(double x1, double y1, double x2, double y2, int32_t colour);
    void draw_box(double x1, double y1, double x2, double y2, int32_t colour);
    void clear_drawing();

protected:
    // A kind known by its name, built on PictureBox (a window part).
    PictureBox(std::string_view kind, std::string name, int index);

private:
    void declare_box();
    std::vector<DrawOp> m_drawing;
};

// A picture shown at its place.
class Image : public Control {
public:
    explicit Image(std::string name, int index = -1);
    [[nodiscard]] static const ControlClass& descriptor();
};

// The footer key bar: keys 1 to 11 along the bottom, the help key 21 and key 31.
class Footer : public Control {
public:
    explicit Footer(std::string name = "Fußzeile");
    [[nodiscard]] static const ControlClass& descriptor();
    static constexpr int kKeys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 31};
    // KeyColourShown(key) reads as the colour the key shows now.
    std::function<void(int16_t&)> TasteClick;
    // The online help's request: appends the footer's section ("Name=Footer", "Index=0",
    // "Height=", "Left=" left, "Top=" top, "Width=") and one for each key in use that has
    // a help entry ("Name=FooterKey", "Index=" key, its place inside the footer,
    // "ContainerName=Footer", "ContainerIndex=0", "Tag=" its KeyHelp), in twips, numbered
    // from position on, one line per call of write_line; position ends at the next free
    // number. The caller opens and closes the description file.
    void HelpRequest(int16_t top, int16_t left, int16_t& position,
                     const std::function<void(const std::string&)>& write_line);
    // The keys the footer shows, left to right: 1 to 11, then the help key (key 31 has no
    // place of its own).
    static constexpr int kShown[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21};
    // The key is in use: drawn as a key and taking presses. A key is in use when it is
    // enabled; the help key 21 is the footer's own and always in use.
    [[nodiscard]] bool key_in_use(int key) const;
    // Where key k is drawn inside the footer, in twips (left, top, width, height): the
    // shown keys share its width in equal slots, each key a gap narrower than its slot
    // and a gap clear of the footer's edges. All zero for a key the footer does not show.
    // The panel draws, hits and describes the keys at these places.
    [[nodiscard]] std::array<double, 4> key_slot(int key) const;

protected:
    void on_set(std::string_view property, const Value& value) override;
};

// The title bar; raises SpracheGeandert with the new language number.
class Header : public Control {
public:
    explicit Header(std::string name = "Header");
    [[nodiscard]] static const ControlClass& descriptor();
    std::function<void(int16_t&)> SpracheGeandert;
};

// The archive shift selector; raises Ergebnis with the operator's choice.
class ShiftSelect : public Control {
public:
    explicit ShiftSelect(std::string name = "QELShiftSelect");
    [[nodiscard]] static const ControlClass& descriptor();
    std::function<void(std::string&)> Ergebnis;
};

// The language selector: texts of the current language by key.
class LanguageSelect : public Control {
public:
    LanguageSelect(LanguageTexts* texts, std::string name = "VWLanguage");
    [[nodiscard]] static const ControlClass& descriptor();
    // Fails with 91 when no language texts are there.
    [[nodiscard]] std::string LanguageText(const std::string& key) const;
    // LanguageTexts::version of its texts (0 without texts).
    [[nodiscard]] unsigned long texts_version() const;

private:
    LanguageTexts* m_texts;
};

// The control is of kind T (T's descriptor or one built on it): what a dynamic_cast
// would say for the kinds of the model, told by the descriptor alone.
template <class T>
[[nodiscard]] bool is(const Control& control) {
    return control.control_class().is(T::descriptor());
}
// The control as a T; nullptr when it is of another kind.
template <class T>
[[nodiscard]] T* as(Control* control) {
    return control && is<T>(*control) ? static_cast<T*>(control) : nullptr;
}
template <class T>
[[nodiscard]] const T* as(const Control* control) {
    return control && is<T>(*control) ? static_cast<const T*>(control) : nullptr;
}

// What a walk does after a control was visited.
enum class Walk : uint8_t {
    Continue,  // on to its children, then its next sibling
    Skip,      // on to its next sibling, leaving out what is below it
    Stop,      // nowhere: the walk ends
};

namespace detail {
// false when the visitor stopped the walk.
template <class F>
bool walk_below(const Control& control, F& visit) {
    for (const auto& child : control.children()) {
        Walk next = Walk::Continue;
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Control&>>) visit(*child);
        else next = visit(*child);
        if (next == Walk::Stop || (next == Walk::Continue && !walk_below(*child, visit))) return false;
    }
    return true;
}
}  // namespace detail

// Calls visit(Control&) for every control below `control`, depth first in stacking order
// (a control before its children, bottom first). visit returns nothing (the walk goes
// everywhere) or a Walk. The tree must not change while it is walked.
template <class F>
void for_each_descendant(const Control& control, F&& visit) {
    detail::walk_below(control, visit);
}
// The same walk that visits `control` itself first (C: Control or const Control).
template <class C, class F>
void for_each_control(C& control, F&& visit) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Control&>>) visit(control);
    else if (visit(control) != Walk::Continue) return;
    detail::walk_below(control, visit);
}

// The first control of kind T below `control`, in the order of for_each_descendant;
// nullptr when there is none.
template <class T>
[[nodiscard]] T* find_first(const Control& control) {
    T* found = nullptr;
    for_each_descendant(control, [&](Control& c) {
        found = as<T>(&c);
        return found ? Walk::Stop : Walk::Continue;
    });
    return found;
}

// Values attached to kinds, found for a kind along its bases: the row of PictureBox serves
// every kind built on it that has no row of its own. The Qt layer keeps its painters so.
template <class V>
class KindTable {
public:
    struct Row {
        const ControlClass* kind;
        V value;
    };
    KindTable(std::initializer_list<Row> rows) : m_rows(rows) {}
    // The value of the kind or of the nearest kind it is built on; nullptr when none has one.
    [[nodiscard]] const V* find(const ControlClass& kind) const {
        for (const ControlClass* k = &kind; k; k = k->base())
            for (const Row& row : m_rows)
                if (row.kind == k) return &row.value;
        return nullptr;
    }

private:
    std::vector<Row> m_rows;
};

// The two values a caption is made of, the same when Value::identical.
struct CaptionSource {
    Value a, b;
    bool operator==(const CaptionSource& o) const { return a.identical(o.a) && b.identical(o.b); }
};

// A caption made of values, formatted only when they differ from the values it was last
// made of or the caption no longer shows the text made then: an unchanged notification
// compares and formats nothing.
class ShownCaption {
public:
    // Writes label's Caption = make() (a std::string) unless it shows what make gave for
    // these values already; true when written. When make or the write fails, nothing is kept.
    template <class Make>
    bool show(Label& label, const Value& a, const Value& b, Make&& make) {
        if (shows(label, a, b)) return false;
        forget();
        std::string text = make();
        const bool written = label.change_caption(Value(text));
        remember(a, b, std::move(text));
        return written;
    }
    // For a caller that makes and writes the text itself: whether label shows the text
    // last made of these values; what it made and wrote; that it starts again.
    [[nodiscard]] bool shows(const Label& label, const Value& a, const Value& b) const {
        return m_shown.valid() && a.identical(m_shown.source().a) && b.identical(m_shown.source().b) &&
               shows_text(label);
    }
    // The same with a text key for a, compared as the text Value(key) would be.
    [[nodiscard]] bool shows_key(const Label& label, std::string_view key, const Value& b) const {
        const CaptionSource& s = m_shown.source();
        return m_shown.valid() && s.a.is_text() && s.a.raw_text() == key && b.identical(s.b) && shows_text(label);
    }
    void remember(const Value& a, const Value& b, std::string text) { m_shown.keep({a, b}, std::move(text)); }
    void forget() { m_shown.forget(); }

private:
    [[nodiscard]] bool shows_text(const Label& label) const {
        const Value& caption = label.caption();
        return caption.is_text() && caption.raw_text() == m_shown.text();
    }
    Shown<CaptionSource> m_shown;
};

// A font as one control hands it to another (the label properties it sets).
struct Font {
    std::string name = "Lucida Sans Unicode";
    double size = 15.75;
    bool bold = true;
    bool operator==(const Font&) const = default;
};
// A font in a Value, "name|size|bold" ("Arial|12|1"); the name may hold a bar itself.
[[nodiscard]] Value font_value(const Font& font);
// The font of a font_value; fails with 5 when the value is no font.
[[nodiscard]] Font font_from_value(const Value& font);
[[nodiscard]] Font font_of(const Control& control);
[[nodiscard]] inline Value font_value(const Control& control) { return font_value(font_of(control)); }
// Gives a control a font, writing only what differs.
void apply_font(Control& control, const Font& font);
inline void apply_font(Control& control, const Value& font) { apply_font(control, font_from_value(font)); }

}  // namespace qel
