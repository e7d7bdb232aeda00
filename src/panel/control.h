// The retained control model: every control placed on the panel is a Control
// with a name, a parent, placement in twips and the properties of its kind.
// Properties are reached by name, as late binding did: one the kind lacks fails
// with Object doesn't support this property or method (438). Every write is
// counted, so a test can prove that an unchanged notification writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"

namespace qel {

struct Property {
    std::string name;  // indexed members carry their index: "KeyPicture(3)"
    Value value;
};

class Control {
public:
    // index < 0: not part of a control array.
    Control(std::string kind, std::string base_name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] const std::string& kind() const { return m_kind; }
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

    [[nodiscard]] bool has(std::string_view property) const;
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

    // Placement in twips.
    [[nodiscard]] double left() const { return to_double(get("Left")); }
    [[nodiscard]] double top() const { return to_double(get("Top")); }
    [[nodiscard]] double width() const { return to_double(get("Width")); }
    [[nodiscard]] double height() const { return to_double(get("Height")); }
    [[nodiscard]] bool visible() const { return to_flag(get("Visible")); }
    void set_placement(double left, double top, double width, double height);

protected:
    void declare(std::string property, Value initial);
    void count_write() { ++m_writes; }
    // Called after a property was written; kinds that react to writes override it.
    virtual void on_set(std::string_view property, const Value& value);

private:
    Property* lookup(std::string_view property);
    [[nodiscard]] const Property* lookup(std::string_view property) const;

    std::string m_kind;
    std::string m_base_name;
    std::string m_name;
    int m_index;
    Control* m_parent = nullptr;
    std::vector<std::unique_ptr<Control>> m_children;
    std::vector<Property> m_properties;
    long m_writes = 0;
};

// A plain text label.
class Label : public Control {
public:
    explicit Label(std::string name, int index = -1);

protected:
    Label(std::string kind, std::string name, int index);
};

// The language-indexed label: shows the text of its key in the current language.
class LanguageLabel : public Label {
public:
    explicit LanguageLabel(std::string name, int index = -1);
};

// The maker's push key. A press raises Click when the key is operable and selectable.
class Key : public Control {
public:
    explicit Key(std::string name, int index = -1);
    std::function<void()> Click;
    // An operator press; true when the key reacted.
    bool press();
};

// A filled rectangle (bars).
class Shape : public Control {
public:
    explicit Shape(std::string name, int index = -1);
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
    [[nodiscard]] const std::vector<DrawOp>& drawing() const { return m_drawing; }
    void draw_line(double x1, double y1, double x2, double y2, int32_t colour);
    void draw_box(double x1, double y1, double x2, double y2, int32_t colour);
    void clear_drawing();

protected:
    PictureBox(std::string kind, std::string name, int index);

private:
    std::vector<DrawOp> m_drawing;
};

// A picture shown at its place.
class Image : public Control {
public:
    explicit Image(std::string name, int index = -1);
};

// The footer key bar: keys 1 to 11 along the bottom, the help key 21 and key 31.
class Footer : public Control {
public:
    explicit Footer(std::string name = "Fußzeile");
    static constexpr int kKeys[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 31};
    // KeyColourShown(key) reads as the colour the key shows now.
    std::function<void(int16_t&)> TasteClick;

protected:
    void on_set(std::string_view property, const Value& value) override;
};

// The title bar; raises SpracheGeandert with the new language number.
class Header : public Control {
public:
    explicit Header(std::string name = "Header");
    std::function<void(int16_t&)> SpracheGeandert;
};

// The archive shift selector; raises Ergebnis with the operator's choice.
class ShiftSelect : public Control {
public:
    explicit ShiftSelect(std::string name = "QELShiftSelect");
    std::function<void(std::string&)> Ergebnis;
};

class LanguageTexts;

// The language selector: texts of the current language by key.
class LanguageSelect : public Control {
public:
    LanguageSelect(LanguageTexts* texts, std::string name = "VWLanguage");
    // Fails with 91 when no language texts are there.
    [[nodiscard]] std::string LanguageText(const std::string& key) const;

private:
    LanguageTexts* m_texts;
};

}  // namespace qel
