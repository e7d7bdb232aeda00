/*
 * Checks the panel's controls through their public calls: properties reached by name or by place,
 * the write count, the marks a screen clears once it has shown a control, and the lookup and
 * walking of the tree. Later tests cover single kinds, such as the key, the footer, the picture
 * box and the language label. Tables of cases run under SCOPED_TRACE, so a failure names its case.
 * In the tables about marks the cases share their controls and run in order, so a value written by
 * one is still there for the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "panel/control.h"
#include "shared/ports.h"

namespace qel {
namespace {

// Gives the number of the RuntimeError that f throws, or 0 when f returns normally, so that a
// failure can be compared like a value. An exception of another type passes through and fails the
// test.
int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) { return e.number; }
    return 0;
}

TEST(Control, MissingPropertyFailsLikeLateBinding) {
    Shape bar("ProdBalken", 3);
    EXPECT_EQ(error_of([&] { bar.set("FontSize", 12); }), err::NoSuchMember);
    EXPECT_EQ(error_of([&] { (void)bar.get("Caption"); }), err::NoSuchMember);
    // A refused write is not counted, so the count is still 0 after the failed set.
    EXPECT_EQ(bar.writes(), 0);
    EXPECT_EQ(bar.name(), "ProdBalken(3)");
}

// set counts even when the value stays the same, so writing "25.0" twice gives 2. change compares
// first, and both counts and returns true only for a difference: of the four calls only "26.0"
// differs, which makes 3.
TEST(Control, EveryWriteCountsAndChangeWritesOnlyDifferences) {
    Label l("Wert", 12);
    l.set("Caption", "25.0");
    l.set("Caption", "25.0");
    EXPECT_EQ(l.writes(), 2);
    EXPECT_FALSE(l.change("Caption", "25.0"));
    EXPECT_TRUE(l.change("Caption", "26.0"));
    EXPECT_FALSE(l.change("Width", 0));  // 0 shown, 0 given
    // A new label is visible already, so giving true is no change.
    EXPECT_FALSE(l.change("Visible", true));
    EXPECT_EQ(l.writes(), 3);
}

TEST(Control, PropertiesReachedByTheirPlaceAreTheNamedOnes) {
    // Writes through the place show by name, and the other way round, in every kind;
    // a kind that declared its properties in another order would break this.
    using P = Control::Placement;
    const std::pair<P, const char*> placement[] = {
        {P::Left, "Left"}, {P::Top, "Top"}, {P::Width, "Width"}, {P::Height, "Height"}, {P::Visible, "Visible"}};
    Label label("Wert", 1);
    LanguageLabel language_label("BeschText", 2);
    Shape shape("Balken");
    Key key("Taste");
    PictureBox box("Hinter");
    Image image("Bild");
    Footer footer;
    Control* kinds[] = {&label, &language_label, &shape, &key, &box, &image, &footer};
    for (Control* c : kinds) {
        SCOPED_TRACE(c->kind());
        // The value rises by 10 per place, so Left gets 100 and 101, Top 110 and 111, up to
        // Visible with 140 and 141. A place that led to a neighbouring property would therefore
        // read back the wrong number.
        double v = 100;
        for (const auto& [place, name] : placement) {
            SCOPED_TRACE(name);
            const long writes = c->writes();
            EXPECT_TRUE(c->change(place, Value(v)));
            EXPECT_EQ(c->get(name), Value(v));
            c->set(name, Value(v + 1));
            EXPECT_EQ(c->get(place), Value(v + 1));
            EXPECT_FALSE(c->change(place, Value(v + 1)));
            // The first change and the set count one write each; the change to the value already
            // there counts none.
            EXPECT_EQ(c->writes(), writes + 2);
            v += 10;
        }
    }
    // The cast gives both entries the type Label*, without which the braced list has no common
    // type to loop over.
    for (Label* l : {&label, static_cast<Label*>(&language_label)}) {
        SCOPED_TRACE(l->kind());
        // change_caption and caption work on the same value as the property named "Caption": what
        // one way writes the other reads, and the last call finds "13:00:00" already there.
        EXPECT_TRUE(l->change_caption("12:00:00"));
        EXPECT_EQ(l->get("Caption"), Value("12:00:00"));
        l->set("Caption", "13:00:00");
        EXPECT_EQ(l->caption(), Value("13:00:00"));
        EXPECT_FALSE(l->change_caption("13:00:00"));
    }
}

TEST(Control, WritesMarkTheControlUntilTheScreenTakesNote) {
    PictureBox box("Hinter");
    EXPECT_TRUE(box.is_dirty()) << "a new control has never been shown";
    box.clear_dirty();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool marks;
    };
    // The order matters. The first case relies on 0x808000 being the colour of a new box, and
    // "repeated set" writes the 0xFF that the case before it stored, which shows that set marks
    // the control without comparing.
    const Case cases[] = {
        {"unchanged change", [&] { (void)box.change("BackColor", 0x808000); }, false},
        {"read", [&] { (void)box.get("Width"); }, false},
        {"failed write", [&] { (void)error_of([&] { box.set("Caption", "x"); }); }, false},
        {"changed value", [&] { (void)box.change("BackColor", 0xFF); }, true},
        {"repeated set", [&] { box.set("BackColor", 0xFF); }, true},
        {"drawing", [&] { box.draw_line(0, 0, 10, 10, 0); }, true},
        {"new child", [&] { (void)box.add<Shape>("Balken", 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(box.is_dirty(), c.marks);
        // Each case must start from an unmarked box, or a mark left by the one before would hide a
        // missing one.
        box.clear_dirty();
    }
    // Clearing the mark is no write.
    const long writes = box.writes();
    box.clear_dirty();
    EXPECT_EQ(box.writes(), writes);
}

TEST(Control, AMarkIsNotedInEveryControlAboveUntilTheScreenTakesNote) {
    Control top("MainPicture", "MainPicture");
    auto& box = top.add<PictureBox>("Hinter");
    auto& bar = box.add<Shape>("Balken", 1);
    const Control* all[] = {&top, &box, &bar};
    // clear_dirty works on a const control, so whoever shows the tree can take note without being
    // able to write to it.
    auto take_note = [&] {
        for (const Control* c : all) c->clear_dirty();
    };
    EXPECT_TRUE(top.marked_below() && box.marked_below()) << "new controls are marked";
    EXPECT_FALSE(bar.marked_below()) << "nothing is below the bar";
    take_note();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool box_noted;  // the box has a marked control below it
    };
    // A write to the bar or a new child is noted in both the box and the top. Drawing marks the
    // box itself, so the top notes it but the box has nothing marked below it.
    const Case cases[] = {
        {"write below", [&] { bar.set("Width", 10); }, true},
        {"drawing on the box", [&] { box.draw_line(0, 0, 10, 10, 0); }, false},
        {"new child below", [&] { (void)box.add<Label>("Wert"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(top.marked_below());
        // A note about a control below is kept apart from the control's own mark, so the top does
        // not count as changed itself.
        EXPECT_FALSE(top.is_dirty());
        EXPECT_EQ(box.marked_below(), c.box_noted);
        take_note();
    }
    (void)bar.get("Width");
    (void)bar.change("Width", 10);
    // The bar's Width is still 10 from the first case, so the change just above finds no
    // difference.
    EXPECT_FALSE(top.marked_below()) << "reads and unchanged values mark nothing";
}

// path starts with the name of the topmost control, while find takes a path relative to the
// control it is called on, so "MainPicture" is left out there. Paths use a control's name with its
// index, not its kind, and an unknown path gives nullptr.
TEST(Control, PathsAndLookupFollowTheTree) {
    Control top("MainPicture", "MainPicture");
    auto& pic = top.add<Control>("MainPictureNorm", "QEL_MainPictureExtNorm");
    auto& key = pic.add<Key>("SchichtTaste", 3);
    EXPECT_EQ(key.path(), "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(3)");
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(3)"), &key);
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(9)"), nullptr);
}

// A kind known by its name and built on PictureBox, as a window part is.
class NamedBox : public PictureBox {
public:
    explicit NamedBox(const char* kind) : PictureBox(kind, "Teil", 1) {}
};

// is and as go by the descriptor and its bases, not by the text of the kind. A LanguageLabel
// therefore passes as a Label although its kind reads "VWSIndex", while a plain Control whose kind
// reads "Label" does not.
TEST(ControlClass, KindsAreToldApartByTheirDescriptorsAlongTheirBases) {
    Label label("Wert", 1);
    LanguageLabel language_label("BeschText");
    PictureBox box("Hinter");
    NamedBox part("Window");
    Control picture("MainPictureNorm", "QEL_MainPictureExtNorm");
    Control named_label("Label", "Wert");  // a kind's name alone makes no Label
    struct Case {
        const Control* control;
        const char* kind;
        bool label, language_label, picture_box;
    };
    const Case cases[] = {
        {&label, "Label", true, false, false},
        {&language_label, "VWSIndex", true, true, false},
        {&box, "PictureBox", false, false, true},
        {&part, "Window", false, false, true},
        {&picture, "MainPictureNorm", false, false, false},
        {&named_label, "Label", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.control->kind(), c.kind);
        EXPECT_EQ(c.control->control_class().name(), c.kind);
        EXPECT_EQ(is<Label>(*c.control), c.label);
        EXPECT_EQ(as<LanguageLabel>(c.control) != nullptr, c.language_label);
        // as gives nullptr for another kind, so the comparison also holds the cases that are no
        // picture box.
        EXPECT_EQ(as<PictureBox>(c.control) == c.control, c.picture_box);
        EXPECT_TRUE(is<Control>(*c.control));
    }
    EXPECT_EQ(&NamedBox("Window").control_class(), &part.control_class()) << "one descriptor per kind";
    EXPECT_NE(&named_label.control_class(), &Label::descriptor());
}

// find looks for the kind itself and then for its bases, so LanguageLabel ends at the row of
// Label. It does not look the other way: Control gets no row although kinds built on it have one.
TEST(ControlClass, ATableFindsAKindsRowAlongItsBases) {
    const KindTable<const char*> table{
        {&Label::descriptor(), "label"}, {&PictureBox::descriptor(), "box"}, {&Footer::descriptor(), "footer"}};
    struct Case {
        const ControlClass* kind;
        const char* found;  // nullptr: no row
    };
    // The "box" case takes its descriptor from a temporary NamedBox that is gone before the loop
    // runs, so a descriptor has to outlive the controls of its kind.
    const Case cases[] = {
        {&Label::descriptor(), "label"},
        {&LanguageLabel::descriptor(), "label"},  // by its base
        {&NamedBox("Window").control_class(), "box"},
        {&Footer::descriptor(), "footer"},
        {&Key::descriptor(), nullptr},
        {&Control::descriptor(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->name());
        const char* const* found = table.find(*c.kind);
        EXPECT_EQ(found ? *found : nullptr, c.found);
    }
}

TEST(ControlWalk, VisitsDepthFirstInStackingOrderAndFollowsTheVisitorsDecision) {
    Control top("MainPicture", "MainPicture");
    auto& box = top.add<PictureBox>("Hinter");
    box.add<Label>("Wert", 1);
    box.add<Key>("Taste", 1);
    top.add<Key>("Taste", 2);
    top.add<Footer>();
    // Notes each control before asking for the decision, so a control answered with Skip or Stop
    // still appears in the text.
    auto names = [&](auto decide) {
        std::string seen;
        for_each_descendant(top, [&](Control& c) {
            seen += c.name() + " ";
            return decide(c);
        });
        return seen;
    };
    EXPECT_EQ(names([](Control&) { return Walk::Continue; }), "Hinter Wert(1) Taste(1) Taste(2) Fußzeile ");
    // Skip leaves out only what is below the box; its siblings still follow. Stop, in the next
    // check, ends the whole walk, so Taste(2) and the footer are not reached either.
    EXPECT_EQ(names([](Control& c) { return is<PictureBox>(c) ? Walk::Skip : Walk::Continue; }),
              "Hinter Taste(2) Fußzeile ");
    EXPECT_EQ(names([](Control& c) { return is<Key>(c) ? Walk::Stop : Walk::Continue; }), "Hinter Wert(1) Taste(1) ");
    std::string with_top;
    // Unlike for_each_descendant, this walk begins with the given control, and its visitor returns
    // no decision.
    for_each_control(top, [&](Control& c) { with_top += c.name() + " "; });
    EXPECT_EQ(with_top, "MainPicture Hinter Wert(1) Taste(1) Taste(2) Fußzeile ");

    // Depth comes first, so the key inside the box is found before Taste(2), which lies directly
    // under the top.
    EXPECT_EQ(find_first<Key>(top), top.find("Hinter/Taste(1)"));
    EXPECT_EQ(find_first<Footer>(top), top.find("Fußzeile"));
    EXPECT_EQ(find_first<Header>(top), nullptr);
    EXPECT_EQ(find_first<Control>(box), box.find("Wert(1)")) << "below the control, not the control itself";
}

// Each property is switched off alone and restored before the next, so each one is shown to block
// the key by itself. Only the first press raises Click.
TEST(Key, PressRaisesClickOnlyWhenOperableSelectableAndVisible) {
    Key k("SchichtTaste", 1);
    int clicks = 0;
    k.Click = [&] { ++clicks; };
    EXPECT_TRUE(k.press());
    k.set("Selectable", false);
    EXPECT_FALSE(k.press());
    k.set("Selectable", true);
    k.set("Operable", false);
    EXPECT_FALSE(k.press());
    k.set("Operable", true);
    k.set("Visible", false);
    EXPECT_FALSE(k.press());
    EXPECT_EQ(clicks, 1);
}

// Writing KeyColour for key 3 also changes KeyColourShown for that key, yet the count stays at 1.
// Key 4 keeps its grey, and an index without a property fails like an unknown name.
TEST(Footer, ShownColourFollowsTheGivenColourWithoutCountingAWrite) {
    Footer f;
    f.set("KeyColour", 3, 0x123456);
    EXPECT_EQ(to_int32(f.get("KeyColourShown", 3)), 0x123456);
    EXPECT_EQ(to_int32(f.get("KeyColourShown", 4)), 0xC0C0C0);
    EXPECT_EQ(f.writes(), 1);
    EXPECT_EQ(error_of([&] { f.set("KeyPicture", 12, "x.gif"); }), err::NoSuchMember);
}

TEST(PictureBox, BoxOverTheWholeWidthReplacesTheDrawing) {
    PictureBox p("BalkenPic", 10);
    p.set("Width", 7000);
    p.draw_box(0, 0, 3000, 300, 0xFF);
    p.draw_box(3000, 0, 5000, 300, 0xFF00);
    ASSERT_EQ(p.drawing().size(), 2u);
    p.draw_box(0, 0, 7000, 300, 0x808000);
    ASSERT_EQ(p.drawing().size(), 1u);
    EXPECT_EQ(p.drawing()[0].colour, 0x808000);
    // The count goes on although the drawing shrinks: one write for Width and one for each of the
    // three boxes.
    EXPECT_EQ(p.writes(), 4);
}

TEST(IndexedNames, BuildAndSplitAreOnePair) {
    EXPECT_EQ(indexed_name("Wert", 12), "Wert(12)");
    std::string_view base;
    int index = -1;
    const std::string name = indexed_name("KeyPicture", 31);
    ASSERT_TRUE(split_indexed_name(name, base, index));
    EXPECT_EQ(base, "KeyPicture");
    EXPECT_EQ(index, 31);
    // Refused are a missing, empty or unclosed index, a missing base, anything but digits, and a
    // number too large for an int. base keeps its old text on failure.
    for (const char* name : {"Wert", "Wert()", "(3)", "Wert(3", "Wert(x)", "Wert(-1)", "Wert(99999999999)"}) {
        SCOPED_TRACE(name);
        base = "unchanged";
        EXPECT_FALSE(split_indexed_name(name, base, index));
        EXPECT_EQ(base, "unchanged");
    }
}

// Gives one key a text, fails for "@broken" and returns any other key unchanged.
struct FixedTexts : LanguageTexts {
    std::string Text(const std::string& key) override {
        if (key == "@broken") raise(err::InvalidCall);
        return key == "@QEL.1" ? "Laufzeit" : key;
    }
};

// The caption shows when there is no key or no source of texts. Once both are there the text
// counts, and a failing lookup falls back to the key, not to the caption, without letting the
// error out.
TEST(LanguageLabel, ShowsTheTextOfItsKeyTheKeyOrItsCaption) {
    FixedTexts texts;
    LanguageLabel l("Beschriftung", 1);
    l.set("Caption", "design");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "design") << "no key";
    l.set("TextKey", "@QEL.1");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "Laufzeit");
    EXPECT_EQ(to_text(l.shown_text(nullptr)), "design") << "no texts";
    l.set("TextKey", "@broken");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "@broken") << "texts that fail show the key";
}

}  // namespace
}  // namespace qel
