#include <gtest/gtest.h>

#include "panel/control.h"

namespace qel {
namespace {

int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number;
    }
    return 0;
}

TEST(Control, MissingPropertyFailsLikeLateBinding) {
    Shape bar("ProdBalken", 3);
    EXPECT_EQ(error_of([&] { bar.set("FontSize", 12); }), err::NoSuchMember);
    EXPECT_EQ(error_of([&] { (void)bar.get("Caption"); }), err::NoSuchMember);
    EXPECT_EQ(bar.writes(), 0);
    EXPECT_EQ(bar.name(), "ProdBalken(3)");
}

TEST(Control, EveryWriteCountsAndChangeWritesOnlyDifferences) {
    Label l("Wert", 12);
    l.set("Caption", "25.0");
    l.set("Caption", "25.0");
    EXPECT_EQ(l.writes(), 2);
    EXPECT_FALSE(l.change("Caption", "25.0"));
    EXPECT_TRUE(l.change("Caption", "26.0"));
    EXPECT_FALSE(l.change("Width", 0));   // 0 shown, 0 given
    EXPECT_FALSE(l.change("Visible", true));
    EXPECT_EQ(l.writes(), 3);
}

TEST(Control, PathsAndLookupFollowTheTree) {
    Control top("MainPicture", "MainPicture");
    auto& pic = top.add<Control>("MainPictureNorm", "QEL_MainPictureExtNorm");
    auto& key = pic.add<Key>("SchichtTaste", 3);
    EXPECT_EQ(key.path(), "MainPicture/QEL_MainPictureExtNorm/SchichtTaste(3)");
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(3)"), &key);
    EXPECT_EQ(top.find("QEL_MainPictureExtNorm/SchichtTaste(9)"), nullptr);
}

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
    EXPECT_EQ(p.writes(), 4);
}

}  // namespace
}  // namespace qel
