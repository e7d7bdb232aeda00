/*
 * Checks the controls' property store and what hangs on it: write counts, marks for redrawing, the
 * tree of children, and the extra rules of keys, footers, picture boxes and language labels. A
 * write by set, by a differing change or by drawing raises the count and marks the control, and
 * the controls above it note that something below is marked. clear_dirty then takes the marks
 * away, as the screen does once it has shown them, so tests clear them between steps to see the
 * effect of one step alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "panel/control.h"
#include "shared/ports.h"

namespace qel {
namespace {

// Gives the number of the RuntimeError that f raises, or 0 if f returns normally. Other exceptions
// pass through and fail the test.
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
    // The failed set must not be counted: the property is looked up before the write takes effect.
    EXPECT_EQ(bar.writes(), 0);
    EXPECT_EQ(bar.name(), "ProdBalken(3)");
}

// set counts even when the value stays the same, change only when it differs. The two sets give 2,
// the change to "26.0" gives 3, and the three unchanged calls add nothing.
TEST(Control, EveryWriteCountsAndChangeWritesOnlyDifferences) {
    Label l("Wert", 12);
    l.set("Caption", "25.0");
    l.set("Caption", "25.0");
    EXPECT_EQ(l.writes(), 2);
    EXPECT_FALSE(l.change("Caption", "25.0"));
    EXPECT_TRUE(l.change("Caption", "26.0"));
    EXPECT_FALSE(l.change("Width", 0));  // 0 shown, 0 given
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
        // The values grow by 10 from one property to the next, so Left gets 100 and 101, Top 110
        // and 111, and so on. A place that led to a neighbouring property would therefore return a
        // visibly wrong number.
        double v = 100;
        for (const auto& [place, name] : placement) {
            SCOPED_TRACE(name);
            const long writes = c->writes();
            EXPECT_TRUE(c->change(place, Value(v)));
            EXPECT_EQ(c->get(name), Value(v));
            c->set(name, Value(v + 1));
            EXPECT_EQ(c->get(place), Value(v + 1));
            EXPECT_FALSE(c->change(place, Value(v + 1)));
            // The differing change and the set count one each; the final change repeats the stored
            // value and counts nothing.
            EXPECT_EQ(c->writes(), writes + 2);
            v += 10;
        }
    }
    // The cast gives both list entries the type Label*; with two pointer types the list would have
    // no common type and not compile.
    for (Label* l : {&label, static_cast<Label*>(&language_label)}) {
        SCOPED_TRACE(l->kind());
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
    // The rows run in order on the same box and build on each other: the first relies on 0x808000
    // being the initial colour, and the repeated set writes the 0xFF that the row before it
    // stored.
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
        // Without this the mark of one row would still stand in the next and hide a step that
        // marks nothing.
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
    // Pointers to const are enough, as clear_dirty can be called on a const control.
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
    // A control's own mark is noted above it, not in itself: drawing on the box is noted in top
    // but leaves the box's marked_below false, while a write to the bar is noted in both.
    const Case cases[] = {
        {"write below", [&] { bar.set("Width", 10); }, true},
        {"drawing on the box", [&] { box.draw_line(0, 0, 10, 10, 0); }, false},
        {"new child below", [&] { (void)box.add<Label>("Wert"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(top.marked_below());
        EXPECT_FALSE(top.is_dirty());
        EXPECT_EQ(box.marked_below(), c.box_noted);
        take_note();
    }
    (void)bar.get("Width");
    (void)bar.change("Width", 10);
    // The bar's width is still the 10 written by the first row, so the change just before finds no
    // difference.
    EXPECT_FALSE(top.marked_below()) << "reads and unchanged values mark nothing";
}

// A path starts with the control's own name, but find looks below the control it is called on, so
// the leading "MainPicture" is left out there. An unknown index gives nullptr, not an error.
TEST(Control, PathsAndLookupFollowTheTree) {
    Control top("MainPicture", "MainPicture");
    auto& pic = top.add<Control>("MainPictureNorm", "QEL_MainPictureExtNorm");
    auto& key = pic.add<Key>("SchichtTaste", 3);
    EXPECT_EQ(key.path(), "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(3)");
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(3)"), &key);
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(9)"), nullptr);
}

// Each property is restored before the next is switched off, so every refusal has a single cause.
// The one click comes from the first press.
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

// Setting KeyColour 3 also updates KeyColourShown 3, yet the count is 1; key 4 keeps its initial
// colour. An index outside the footer's range fails like an unknown property.
TEST(Footer, ShownColourFollowsTheGivenColourWithoutCountingAWrite) {
    Footer f;
    f.set("KeyColour", 3, 0x123456);
    EXPECT_EQ(to_int32(f.get("KeyColourShown", 3)), 0x123456);
    EXPECT_EQ(to_int32(f.get("KeyColourShown", 4)), 0xC0C0C0);
    EXPECT_EQ(f.writes(), 1);
    EXPECT_EQ(error_of([&] { f.set("KeyPicture", 12, "x.gif"); }), err::NoSuchMember);
}

// A box from 0 across the full 7000 hides what was drawn before, so the older entries are dropped
// and the list does not grow with each redraw. The count still rises: one set and three boxes make
// 4.
TEST(PictureBox, BoxOverTheWholeWidthReplacesTheDrawing) {
    PictureBox p("BalkenPic", 10);
    p.set("Width", 7000);
    p.draw_box(0, 0, 3000, 300, 0xFF);
    p.draw_box(3000, 0, 5000, 300, 0xFF00);
    ASSERT_EQ(p.drawing().size(), 2u);
    p.draw_box(0, 0, 7000, 300, 0x808000);
    ASSERT_EQ(p.drawing().size(), 1u);
    EXPECT_EQ(p.drawing()[0].colour, 0x808000);
    EXPECT_EQ(p.writes(), 4);
}

TEST(IndexedNames, BuildAndSplitAreOnePair) {
    EXPECT_EQ(indexed_name("Wert", 12), "Wert(12)");
    std::string_view base;
    int index = -1;
    // base becomes a view into this string, so the string must outlive it; a temporary passed here
    // would leave base dangling.
    const std::string name = indexed_name("KeyPicture", 31);
    ASSERT_TRUE(split_indexed_name(name, base, index));
    EXPECT_EQ(base, "KeyPicture");
    EXPECT_EQ(index, 31);
    // Each of these is refused, including a negative index and one too large for an int, and a
    // refusal leaves base as it was.
    for (const char* name : {"Wert", "Wert()", "(3)", "Wert(3", "Wert(x)", "Wert(-1)", "Wert(99999999999)"}) {
        SCOPED_TRACE(name);
        base = "unchanged";
        EXPECT_FALSE(split_indexed_name(name, base, index));
        EXPECT_EQ(base, "unchanged");
    }
}

// Answers one key with a text, returns unknown keys unchanged and raises an error for "@broken",
// which lets the test reach the label's failure path.
struct FixedTexts : LanguageTexts {
    std::string Text(const std::string& key) override {
        if (key == "@broken") raise(err::InvalidCall);
        return key == "@QEL.1" ? "Laufzeit" : key;
    }
};

TEST(LanguageLabel, ShowsTheTextOfItsKeyTheKeyOrItsCaption) {
    FixedTexts texts;
    LanguageLabel l("Beschriftung", 1);
    l.set("Caption", "design");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "design") << "no key";
    l.set("TextKey", "@QEL.1");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "Laufzeit");
    // Missing texts fall back to the caption, whereas texts that raise an error fall back to the
    // key; the two cases must stay apart.
    EXPECT_EQ(to_text(l.shown_text(nullptr)), "design") << "no texts";
    l.set("TextKey", "@broken");
    EXPECT_EQ(to_text(l.shown_text(&texts)), "@broken") << "texts that fail show the key";
}

}  // namespace
}  // namespace qel
