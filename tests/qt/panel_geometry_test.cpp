// Where the geometry places controls, and what it reports when it takes note of a change.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "panel/control.h"
#include "qt/panel_geometry.h"

namespace qel {
namespace {

// At 15 twips a pixel: a 200 x 100 host, a box at (10, 20) with a frame of 3 pixels, a
// label in the box and a key in the host.
struct Tree {
    Tree() {
        host.set_placement(0, 0, 3000, 1500);
        box.set_placement(150, 300, 1500, 900);
        box.set("FrameWidth", 3);
        label.set_placement(150, 150, 600, 300);
        key.set_placement(1800, 150, 450, 450);
        shape.set_placement(15, 15, 30, 30);
    }
    Control host{"MainPicture", "MainPicture"};
    PictureBox& box = host.add<PictureBox>("Hinter");
    Label& label = box.add<Label>("Wert", 1);
    Key& key = host.add<Key>("Taste", 1);
    Shape& shape = key.add<Shape>("Punkt");  // a key has no frame: its children start at its corner
};

using Changes = std::map<std::string, std::pair<bool, QRect>>;  // name: (had a rectangle, now)

Changes take_note(PanelGeometry& g, const Control& root, PanelGeometry::Scale scale, bool afresh = false) {
    Changes seen;
    g.take_note(root, scale, afresh, [&](const Control& c, const QRect* before, const QRect& after) {
        seen[c.name()] = {!!before, after};
    });
    return seen;
}

TEST(PanelGeometry, PlacesEachControlInsideItsContainersAndAFramedBoxsFrame) {
    Tree t;
    PanelGeometry g;
    const PanelGeometry::Scale scale{15, 15};
    struct Case {
        const Control* control;
        QRectF rect;
    };
    const Case cases[] = {
        {&t.host, {0, 0, 200, 100}},
        {&t.box, {10, 20, 100, 60}},
        {&t.label, {10 + 3 + 10, 20 + 3 + 10, 40, 20}},  // inside the box's frame
        {&t.key, {120, 10, 30, 30}},
        {&t.shape, {121, 11, 2, 2}},
    };
    for (bool noted : {false, true}) {
        if (noted) (void)take_note(g, t.host, scale);
        ASSERT_EQ(g.current(&t.host, scale), noted);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control->name() + (noted ? " noted" : " placed now"));
            EXPECT_EQ(g.rect_of(&t.host, scale, *c.control), c.rect);
        }
    }
    EXPECT_EQ(g.rect_of(&t.host, {30, 30}, t.label), QRectF(5 + 3 + 5, 10 + 3 + 5, 20, 10)) << "another scale";
}

TEST(PanelGeometry, TakingNoteReportsWhatWasWrittenAndWhatMovedWithIt) {
    Tree t;
    PanelGeometry g;
    const PanelGeometry::Scale scale{15, 15};
    const Changes first = take_note(g, t.host, scale);
    EXPECT_EQ(first.size(), 5u) << "every control is new";
    for (const auto& [name, change] : first) EXPECT_FALSE(change.first) << name;
    EXPECT_TRUE(take_note(g, t.host, scale).empty()) << "nothing written";

    t.label.change_caption("12");
    Changes seen = take_note(g, t.host, scale);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen["Wert(1)"], std::pair(true, PanelGeometry::touched({23, 33, 40, 20})));

    t.box.set("Left", 300);  // the label moves with the box
    seen = take_note(g, t.host, scale);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen["Hinter"].second, PanelGeometry::touched({20, 20, 100, 60}));
    EXPECT_EQ(seen["Wert(1)"].second, PanelGeometry::touched({33, 33, 40, 20}));
    EXPECT_TRUE(g.current(&t.host, scale));
    t.shape.set("Visible", false);
    EXPECT_FALSE(g.current(&t.host, scale)) << "written since";

    EXPECT_EQ(take_note(g, t.host, {30, 30}).size(), 5u) << "another scale places everything";
    EXPECT_EQ(take_note(g, t.host, {30, 30}, true).size(), 5u) << "and so does a note afresh";
}

}  // namespace
}  // namespace qel
