// The renderer on small hand-built control trees: what it paints where.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

#include "panel/control.h"
#include "pixels.h"
#include "qt/overlay_painter.h"
#include "qt/paint_support.h"
#include "qt/renderer.h"

namespace qel {
namespace {

// 200 x 100 pixels at 15 twips per pixel, teal background.
struct Panel {
    // The root is sized in twips: 3000 / 15 gives 200 pixels and 1500 / 15 gives 100. The view
    // gets only a raw pointer to the root, so the root must outlive every use of the view; both
    // live in this struct, and a test that wants another size places the root again instead of
    // replacing it.
    Panel() {
        root = std::make_unique<PictureBox>("Host");
        root->set_placement(0, 0, 3000, 1500);
        // Colours are written 0x00BBGGRR, so 0x808000 is blue 0x80, green 0x80 and red 0. A part
        // of the panel that nothing covers reads back as QColor(0x00, 0x80, 0x80).
        root->set("BackColor", 0x808000);
        view.root = root.get();
    }
    // Paints the whole panel, without a region, into a new image. QImage does not clear its
    // pixels, so comparing two renders holds only because the paint covers the full area. The
    // renderer is the same on each call, so what it keeps between paints is exercised as well.
    QImage render() {
        QImage image(renderer.size(view), QImage::Format_ARGB32);
        QPainter painter(&image);
        renderer.paint(painter, view);
        return image;
    }
    std::unique_ptr<PictureBox> root;
    PanelView view;
    // Kept for the life of the panel and not made anew for each paint, because dirty_region()
    // answers relative to the earlier calls on the same renderer.
    PanelRenderer renderer;
};

class FixedTexts : public LanguageTexts {
public:
    std::string Text(const std::string& key) override {
        // Only one leading '@' is dropped before the lookup: "@QEL_MainPicture.0" finds the entry
        // "QEL_MainPicture.0". A key that is not in the map comes back as it was given, with its
        // '@', so a missing entry would be seen in the picture. An empty key is allowed here,
        // since key[0] of an empty std::string is the null character.
        auto it = texts.find(key[0] == '@' ? key.substr(1) : key);
        return it == texts.end() ? key : it->second;
    }
    std::map<std::string, std::string> texts;
};

TEST(Renderer, PanelSizeIsTheHostsSizeInPixels) {
    Panel panel;
    EXPECT_EQ(panel.render().size(), QSize(200, 100));
    // Fewer twips to a pixel make the same host larger: 3000 / 12 = 250 and 1500 / 12 = 125. The
    // renderer is asked again with no paint in between, so the size follows the view as it stands.
    panel.view.twips_x = panel.view.twips_y = 12;
    EXPECT_EQ(panel.renderer.size(panel.view), QSize(250, 125));
}

TEST(Renderer, LabelTextTakesItsForeColourInPanelByteOrder) {
    struct Row {
        const char* name;
        // The low byte is red, the reverse of the usual RGB notation. Red and blue are both in the
        // table because a swap of the two bytes would turn one into the other; yellow adds the
        // green byte.
        int32_t fore;  // 0x00BBGGRR
        QColor seen;
    };
    const Row rows[] = {
        {"red", 0x0000FF, QColor(255, 0, 0)},
        {"blue", 0xFF0000, QColor(0, 0, 255)},
        {"yellow", 0x00FFFF, QColor(255, 255, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Panel panel;
        auto& label = panel.root->add<Label>("Wert", 11);
        // In pixels this is 100 x 40 at 10, 10, so the label ends above row 50. The strip checked
        // for stray text starts at row 60 and leaves a gap below the label.
        label.set_placement(150, 150, 1500, 600);
        label.set("Caption", "8888");
        label.set("FontSize", 20.25);
        label.set("FontBold", true);
        label.set("ForeColor", row.fore);
        const QImage image = panel.render();
        const QRect inside = panel.renderer.rect_of(panel.view, label).toRect();
        // The bound is low and the tolerance wide because smoothed glyph edges blend with the teal
        // behind them; only the cores of the strokes come near the full colour.
        EXPECT_GT(count_near(image, inside, row.seen), 20);
        EXPECT_EQ(count_near(image, QRect(0, 60, 200, 40), row.seen), 0) << "text outside its label";
    }
}

// Rows of a window part: labels 15 pixels high every 16 pixels, the window ending 3 pixels
// below its last row, so the next row reaches 2 pixels into it (5 for values raised for
// their bar). A row the window cuts off shows nothing, not the tops of its glyphs.
TEST(Renderer, ARowItsWindowCutsOffShowsNoSlivers) {
    for (const double raised : {0.0, 3.0}) {
        SCOPED_TRACE(raised);
        Panel panel;
        auto& window = panel.root->add<PictureBox>("Window", 3);
        // The height is 3 pixels above the first row, two row steps of 16, the third row's 15 and
        // 3 below it: 53 pixels, times 15 twips.
        window.set_placement(0, 0, 3000, (3 + 2 * 16 + 15 + 3) * 15);  // three rows shown
        for (int row = 1; row <= 4; ++row) {
            auto& label = window.add<Label>("Wert1", row);
            // The 45 twips are the 3 pixels above the first row. The fourth row starts at 3 * 16 +
            // 3 = 51 pixels, or at 48 when raised by 3, so 2 or 5 of its pixels lie inside the 53
            // of the window.
            label.set_placement(0, ((row - 1) * 16 - raised) * 15 + 45, 3000, 15 * 15);
            label.set("Caption", "00:05:16 Weight");
            label.set("FontName", "Lucida Sans Unicode");
            label.set("FontSize", 8.25);
            label.set("FontBold", true);
            label.set("ForeColor", 0xFFFFFF);
        }
        const QImage image = panel.render();
        const QColor ink(255, 255, 255);
        for (int row = 1; row <= 3; ++row) {
            SCOPED_TRACE(row);
            const QRect r = panel.renderer.rect_of(panel.view, *window.child(indexed_name("Wert1", row))).toRect();
            EXPECT_GT(count_near(image, r, ink, 80), 20) << "a row the window shows";
        }
        // The third row ends at pixel 50, or at 47 when raised. From there to the window's end at
        // 53 remain 3 or 6 rows, and since the third row's own ink stops above them, white found
        // there could only come from the fourth row.
        const double last = 3 + 2 * 16 - raised + 15;  // the third row's bottom
        EXPECT_EQ(count_near(image, QRect(0, static_cast<int>(last), 200, 53 - static_cast<int>(last)), ink, 80), 0)
            << "the fourth row reaches into the window";
    }
}

// A text wider than its label: wrapped at its blanks where the label holds several
// lines, cut at the label's edge where it holds one.
TEST(Renderer, ALongTextWrapsAtItsBlanksWhereTheLabelHoldsMoreLines) {
    struct Case {
        const char* what;
        // The label's width is 150 pixels in both cases and only the height differs, so the height
        // alone decides between wrapping and cutting. The count of lines is a range because the
        // wrap depends on the widths of the font in use.
        double height;                // pixels
        int least_lines, most_lines;  // bands of rows with ink
    };
    const Case cases[] = {
        {"room for five lines", 80, 3, 5},
        {"room for one line", 18, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel panel;
        auto& label = panel.root->add<Label>("LabelFehler");
        label.set_placement(0, 0, 150 * 15, c.height * 15);
        label.set("Caption", "Address:; M1=WA; MP=1; View=day; Width=702; Height=147; Language=LEN");
        label.set("FontName", "Lucida Sans Unicode");
        label.set("FontSize", 9.75);
        label.set("ForeColor", 0xFFFFFF);
        const QImage image = panel.render();
        // Bands of rows with ink, top down.
        int bands = 0;
        bool in_band = false;
        for (int y = 0; y < static_cast<int>(c.height); ++y) {
            const bool ink = count_near(image, QRect(0, y, 150, 1), QColor(255, 255, 255), 90) > 0;
            // A band is counted at its first inked row only. Rows read as blank, ink, ink, blank,
            // ink give two bands. This counts text lines as long as at least one row without ink
            // separates them.
            if (ink && !in_band) ++bands;
            in_band = ink;
        }
        EXPECT_GE(bands, c.least_lines);
        EXPECT_LE(bands, c.most_lines);
        // The label ends at column 149, so the 50 columns to its right must stay without ink in
        // both cases, over the full height of the panel and not only beside the label.
        EXPECT_EQ(count_near(image, QRect(150, 0, 50, 100), QColor(255, 255, 255), 90), 0) << "beyond the label";
    }
}

TEST(Renderer, LanguageLabelShowsItsKeysTextOnItsBackColour) {
    Panel panel;
    FixedTexts texts;
    texts.texts["QEL_MainPicture.0"] = "WWWW";
    // The view holds the address of a local object, which therefore has to live until the last
    // render of this test.
    panel.view.texts = &texts;
    auto& label = panel.root->add<LanguageLabel>("Überschrift");
    // 700 twips are 46.67 pixels. The areas counted below are 46 rows high, so they leave out the
    // last row, which the label covers only in part.
    label.set_placement(0, 0, 3000, 700);
    label.set("TextKey", "@QEL_MainPicture.0");
    label.set("FontClass", "LSU20");
    label.set("BackColor", 0x000000);
    label.set("ForeColor", 0xFFFFFF);
    const QImage image = panel.render();
    EXPECT_GT(count_near(image, QRect(0, 0, 200, 46), QColor(255, 255, 255)), 40);
    EXPECT_GT(count_near(image, QRect(0, 0, 200, 46), QColor(0, 0, 0)), 2000);

    // An empty key shows the back colour only.
    label.set("TextKey", "");
    EXPECT_EQ(count_near(panel.render(), QRect(0, 0, 200, 46), QColor(255, 255, 255)), 0);
}

TEST(Renderer, KeyIsRaisedOrLatchedDown) {
    struct Row {
        const char* name;
        bool pressed;
        // The two edges swap colours when the key goes down: light above and shadow below while
        // raised, the reverse while latched. The shadow is set as 0x800000 in panel byte order,
        // which is seen as QColor(0, 0, 128).
        QColor top_edge, bottom_edge;
    };
    const Row rows[] = {
        {"raised", false, QColor(255, 255, 255), QColor(0, 0, 128)},
        {"latched", true, QColor(0, 0, 128), QColor(255, 255, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Panel panel;
        auto& key = panel.root->add<Key>("SchichtTaste", 1);
        key.set_placement(300, 300, 900, 900);  // 60 x 60 pixels at 20, 20
        key.set("LightColour", 0xFFFFFF);
        key.set("ShadowColour", 0x800000);
        key.set("FaceColour", 0xC0C0C0);
        key.set("Pressed", row.pressed);
        const QImage image = panel.render();
        // The key covers rows 20 to 79. Rows 21 and 78 are each one pixel in from its outer edge,
        // and column 50 is halfway across, away from the corners where the light and shadow edges
        // meet.
        EXPECT_EQ(QColor(image.pixel(50, 21)), row.top_edge);
        EXPECT_EQ(QColor(image.pixel(50, 78)), row.bottom_edge);
        // A latched key's face is darker than a raised one.
        const QColor face(image.pixel(30, 30));
        // One comparison serves both rows of the table: the face must be darker than 0xC0 when
        // pressed and must not be darker when raised. The key has no caption, so no glyph can lie
        // on the pixel read.
        EXPECT_EQ(face.red() < 0xC0, row.pressed);
    }
}

TEST(Renderer, KeyCaptionGreysWhenNotOperable) {
    Panel panel;
    auto& key = panel.root->add<Key>("SchichtTaste", 8);
    key.set_placement(300, 300, 900, 900);
    key.set("Caption", "8");
    key.set("FontSize", 20.25);
    key.set("ShadowColour", 0x0000FF);  // red, to tell it from the black caption
    // The key covers pixels 20 to 79 each way. This rectangle covers 24 to 75 and so leaves out a
    // border of 4 pixels, where the key's red shadow edge would otherwise be counted as caption.
    const QRect face(24, 24, 52, 52);
    EXPECT_GT(count_near(panel.render(), face, QColor(0, 0, 0)), 20);
    key.set("Operable", false);
    const QImage greyed = panel.render();
    EXPECT_EQ(count_near(greyed, face, QColor(0, 0, 0)), 0);
    // The greyed caption is drawn in the key's shadow colour. Checking for red as well as for the
    // absence of black tells a greyed caption from one that is not drawn at all.
    EXPECT_GT(count_near(greyed, face, QColor(255, 0, 0)), 20);
}

TEST(Renderer, HiddenControlsAndTheirChildrenAreNotDrawn) {
    Panel panel;
    auto& bar = panel.root->add<Shape>("ProdBalken", 1);
    bar.set_placement(150, 150, 1500, 300);
    bar.set("FillColor", 0x0000FF);
    bar.set("BorderColor", 0x0000FF);
    auto& box = panel.root->add<PictureBox>("Balken", 10);
    box.set_placement(150, 900, 1500, 300);
    box.set("BackColor", 0x00FF00);
    // The inner shape is a child of the box, and its own "Visible" is not touched in this test.
    // Its blue can therefore vanish only because its parent is hidden.
    auto& inner = box.add<Shape>("Inner");
    inner.set_placement(0, 0, 300, 300);
    inner.set("FillColor", 0xFF0000);

    const QImage shown = panel.render();
    // The red bar is 100 x 20 pixels, 2000 in all, and the blue shape 20 x 20, 400 in all. The
    // bounds of 1000 and 300 lie well below these; for the blue shape that leaves room for a
    // border, as its border colour is not set here.
    EXPECT_GT(count_near(shown, shown.rect(), QColor(255, 0, 0)), 1000);
    EXPECT_GT(count_near(shown, shown.rect(), QColor(0, 0, 255)), 300);

    bar.set("Visible", false);
    box.set("Visible", false);
    const QImage hidden = panel.render();
    EXPECT_EQ(count_near(hidden, hidden.rect(), QColor(255, 0, 0)), 0);
    EXPECT_EQ(count_near(hidden, hidden.rect(), QColor(0, 255, 0)), 0);
    EXPECT_EQ(count_near(hidden, hidden.rect(), QColor(0, 0, 255)), 0);
}

TEST(Renderer, PictureBoxShowsSunkenFrameAndItsDrawing) {
    Panel panel;
    auto& box = panel.root->add<PictureBox>("BalkenPic", 10);
    box.set_placement(150, 150, 2700, 600);  // 180 x 40 at 10, 10
    box.set("BackColor", 0x000000);
    box.set("FrameWidth", 2);
    box.set("ShadedEdgeColour", 0x808080);
    box.set("LitEdgeColour", 0xFFFFFF);
    // Drawing coordinates are twips from the inner corner of the frame. With the box at 10, 10 and
    // a frame of 2 pixels the green starts at 12, 12 and reaches column 111 and row 31. Pixel 13,
    // 13 is thus green, while 150, 40 lies beyond it and shows the back colour.
    box.draw_box(0, 0, 1500, 300, 0x00FF00);  // 100 x 20 pixels inside the frame
    const QImage image = panel.render();
    EXPECT_EQ(QColor(image.pixel(50, 10)), QColor(128, 128, 128));  // top edge shaded
    EXPECT_EQ(QColor(image.pixel(50, 49)), QColor(255, 255, 255));  // bottom edge lit
    EXPECT_EQ(QColor(image.pixel(13, 13)), QColor(0, 255, 0));      // drawing starts inside the frame
    EXPECT_EQ(QColor(image.pixel(150, 40)), QColor(0, 0, 0));
}

// While the data stands still, its values and bars are drawn faint; the names are not, and
// live data again draws them in full.
TEST(Renderer, FiguresNoLongerCurrentAreDrawnDimmed) {
    Panel panel;
    panel.root->set("BackColor", 0x000000);
    // Both labels get the same font, colour and size; they differ only in name, place and caption.
    // Any difference in how they are dimmed therefore does not come from their look.
    auto white_label = [&](const char* name, int top, const char* caption) -> Label& {
        auto& label = panel.root->add<Label>(name, 1);
        label.set_placement(150, top, 1200, 450);
        label.set("Caption", caption);
        label.set("FontSize", 20.25);
        label.set("FontBold", true);
        label.set("ForeColor", 0xFFFFFF);
        return label;
    };
    const Label& value = white_label("Wert", 150, "8888");
    const Label& name = white_label("Name", 750, "Output");
    auto& bar = panel.root->add<PictureBox>("BalkenPic", 10);
    bar.set_placement(1650, 150, 1200, 600);
    bar.set("BackColor", 0x000000);
    bar.draw_box(0, 0, 900, 300, 0x00FF00);
    const QRect value_at = panel.renderer.rect_of(panel.view, value).toRect();
    const QRect name_at = panel.renderer.rect_of(panel.view, name).toRect();
    // The box covers 80 x 40 pixels and its green drawing 60 x 20 from the inner corner, so a
    // point 5 pixels in from the box's corner lies on the drawing.
    const QPoint bar_at = panel.renderer.rect_of(panel.view, bar).toRect().topLeft() + QPoint(5, 5);

    for (const bool dimmed : {true, false}) {
        SCOPED_TRACE(dimmed);
        panel.view.figures_dimmed = dimmed;
        // On the second pass the flag is all that has changed since the last call, so a region
        // that is not empty proves that switching back to live data asks for a repaint. On the
        // first pass nothing has been reported yet and the region would be filled in any case.
        EXPECT_FALSE(panel.renderer.dirty_region(panel.view).isEmpty()) << "the change repaints";
        const QImage image = panel.render();
        EXPECT_EQ(count_near(image, value_at, Qt::white) > 20, !dimmed);
        EXPECT_GT(count_near(image, name_at, Qt::white), 20);
        // Dimmed green must differ from the full green but still keep some green, which the next
        // check asks for. A bar that vanished into the black would pass this check and fail that
        // one.
        EXPECT_EQ(QColor(image.pixel(bar_at)) == QColor(0, 255, 0), !dimmed);
        EXPECT_GT(QColor(image.pixel(bar_at)).green(), 0) << "the bar stays visible";
    }
}

TEST(Renderer, PressFindsTheTopmostVisibleKey) {
    Panel panel;
    auto& under = panel.root->add<Key>("Unter");
    under.set_placement(0, 0, 1500, 1500);
    auto& over = panel.root->add<Key>("Ueber");
    over.set_placement(750, 0, 1500, 1500);
    // The keys cover columns 0 to 99 and 50 to 149, so column 75 lies on both, 25 on the lower one
    // and 190 on neither. The key added later wins. Nothing is painted in this test: the hit is
    // found from the view and its controls, so a hidden key stops being hit at once.
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(75, 50)).control, &over);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(25, 50)).control, &under);
    over.set("Visible", false);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(75, 50)).control, &under);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(190, 50)).kind, Hit::Kind::None);
}

TEST(Renderer, EachFooterKeyIsPressedInsideItsOwnRectangle) {
    Panel panel;
    auto& footer = panel.root->add<Footer>();
    footer.set_placement(0, 900, 3000, 600);
    for (int key : Footer::kShown) {
        SCOPED_TRACE(key);
        const QRectF r = panel.renderer.footer_key_rect(panel.view, footer, key);
        // An empty rectangle ends the test here, because its centre would not be a meaningful
        // point to press.
        ASSERT_FALSE(r.isEmpty());
        // The key's rectangle is in panel pixels, like that of rect_of(), and not relative to the
        // footer. This is why its centre can go straight to hit_test().
        EXPECT_TRUE(panel.renderer.rect_of(panel.view, footer).contains(r));
        const Hit hit = panel.renderer.hit_test(panel.view, r.center());
        EXPECT_EQ(hit.kind, Hit::Kind::FooterKey);
        EXPECT_EQ(hit.number, key);
    }
    EXPECT_TRUE(panel.renderer.footer_key_rect(panel.view, footer, 31).isEmpty()) << "the footer does not show it";
}

TEST(Renderer, RepaintingTheDirtyRegionShowsWhatAWholePaintShows) {
    Panel panel;
    auto& counter = panel.root->add<Label>("Wert", 1);
    counter.set_placement(150, 150, 1200, 300);
    counter.set("Caption", "1200");
    counter.set("ForeColor", 0xFFFFFF);
    auto& box = panel.root->add<PictureBox>("Balken", 10);
    box.set_placement(150, 600, 1800, 300);
    box.set("FrameWidth", 1);
    auto& bar = box.add<Shape>("ProdBalken", 1);
    bar.set_placement(0, 0, 1500, 200);
    bar.set("FillColor", 0x0000FF);
    auto& far = panel.root->add<Key>("Weit");
    far.set_placement(2400, 1050, 450, 300);

    // This image is kept for the whole test, as a window keeps its contents, and receives only the
    // dirty regions. Its pixels start undefined, which is harmless because the first region covers
    // the whole panel.
    QImage screen(panel.renderer.size(panel.view), QImage::Format_ARGB32);
    {
        QPainter painter(&screen);
        // Asking for the dirty region also marks it as handed out: a second call returns nothing
        // unless something was written in between. Each region must therefore be fetched once and
        // painted; fetching it again first would lose the repaint.
        panel.renderer.paint(painter, panel.view, panel.renderer.dirty_region(panel.view));
    }
    EXPECT_EQ(screen, panel.render()) << "the first region is the whole panel";
    EXPECT_TRUE(panel.renderer.dirty_region(panel.view).isEmpty()) << "nothing written since";

    // Rounded outward to whole pixels, so that a region touching even a part of a pixel of the key
    // is noticed. The key lies at columns 160 to 189 and rows 70 to 89, clear of the box in both
    // of its positions.
    const QRect far_rect = panel.renderer.rect_of(panel.view, far).toAlignedRect();
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // The cases build on each other and their order matters: the last one moves back the box that
    // the third one moved, together with the bar added just before. A move or a shrink must also
    // repaint the area left behind, or the old pixels would stay on the screen image.
    const Case cases[] = {
        {"new caption", [&] { counter.set("Caption", "1300"); }},
        {"bar shrinks", [&] { bar.set("Width", 450); }},
        {"box moves, its bar with it", [&] { box.set("Left", 600); }},
        {"counter hidden", [&] { counter.set("Visible", false); }},
        {"drawing on the box", [&] { box.draw_line(0, 0, 900, 0, 0x00FF00); }},
        {"new bar in the box",
         [&] {
             auto& more = box.add<Shape>("ProdBalken", 2);
             more.set_placement(0, 210, 900, 60);
             more.set("FillColor", 0x00FF00);
         }},
        {"box moves back, both bars with it", [&] { box.set("Left", 150); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        const QRegion region = panel.renderer.dirty_region(panel.view);
        ASSERT_FALSE(region.isEmpty());
        EXPECT_FALSE(region.intersects(far_rect)) << "an untouched key is not painted again";
        {
            QPainter painter(&screen);
            panel.renderer.paint(painter, panel.view, region);
        }
        // The screen patched together from all regions so far is compared with a paint of the full
        // panel. An area that a region left out shows up here as a difference, and it would go on
        // showing in the later cases.
        EXPECT_EQ(screen, panel.render());
        EXPECT_TRUE(panel.renderer.dirty_region(panel.view).isEmpty());
    }
}

TEST(Renderer, APartOfTheHeaderPaintedAloneShowsWhatAWholePaintShows) {
    // The header is 200 x 20 pixels. The middle part is then 80 x 10 at 60, 4, the left one 60
    // wide, and the right one covers columns 170 to 199.
    Panel panel;
    auto& header = panel.root->add<Header>();
    header.set_placement(0, 0, 3000, 300);
    header.set("Caption", "Wrapper A with a title long enough to reach the middle");
    panel.view.language_name = "English";
    const QImage whole = panel.render();
    const QRectF h = panel.renderer.rect_of(panel.view, header);
    struct Case {
        const char* name;
        QRectF part;
        int errors;
    };
    const Case cases[] = {
        {"middle, as the clock", QRectF(h.center().x() - 40, h.top() + 4, 80, h.height() / 2), 0},
        {"left, the title", QRectF(h.left(), h.top(), 60, h.height()), 0},
        {"right edge, the language key", QRectF(h.right() - 30, h.top(), 30, h.height()), 0},
        {"middle with an error badge", QRectF(h.center().x() - 40, h.top() + 4, 80, h.height() / 2), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.view.error_count = c.errors;
        // Taken after the error count is set, so the pixels around the part already show the badge
        // state of this case and only the part itself is left to be repaired.
        QImage screen = panel.render();
        {
            QPainter painter(&screen);
            painter.fillRect(c.part, Qt::magenta);  // what the part must paint over
            panel.renderer.paint(painter, panel.view, QRegion(c.part.toAlignedRect()));
        }
        EXPECT_EQ(screen, panel.render());
        // The header alone, as the clock's second paints it, after that whole paint.
        {
            QPainter painter(&screen);
            painter.fillRect(c.part, Qt::magenta);
            // The return value says whether the region could be painted from the header alone. A
            // caller that gets false has to paint the region in the ordinary way, as nothing has
            // been drawn.
            EXPECT_TRUE(panel.renderer.paint_header_part(painter, panel.view, QRegion(c.part.toAlignedRect())));
        }
        EXPECT_EQ(screen, panel.render());
    }
    panel.view.error_count = 0;
    // With the error count back at 0 the picture must equal the first one, so neither the badge
    // nor the partial paints leave anything behind in the renderer.
    EXPECT_EQ(panel.render(), whole);
    // A part reaching beyond the header is not the header's alone: nothing is painted.
    QImage screen = whole;
    {
        QPainter painter(&screen);
        // The rectangle covers rows 10 to 39, while the header ends at row 19.
        EXPECT_FALSE(panel.renderer.paint_header_part(painter, panel.view, QRegion(QRect(10, 10, 20, 30))));
    }
    EXPECT_EQ(screen, whole);
}

// With the archive list open its veil lies over the header: a part of the header beside
// the list's box, painted alone as the clock's second paints it, shows what a whole paint
// shows; a part the box reaches into is not the header's alone.
TEST(Renderer, APartOfTheHeaderBesideAnOpenListShowsItsVeil) {
    struct Case {
        const char* name;
        // At 15 twips a pixel, 600 puts the selector at row 40, clear of the 20 rows of the
        // header. At 0 it covers columns 100 to 179 from the top row down and so overlaps the part
        // at columns 60 to 139.
        int select_top;  // twips
        bool alone;
    };
    const Case cases[] = {
        {"the list below the header", 600, true},
        {"the list reaching into the header", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        auto& header = panel.root->add<Header>();
        header.set_placement(0, 0, 3000, 300);
        header.set("Caption", "Wrapper A");
        auto& select = panel.root->add<ShiftSelect>();
        select.set_placement(1500, c.select_top, 1200, 600);
        select.set("Active", true);
        for (int shift = 1; shift <= 3; ++shift) panel.view.archived.push_back({"2024-06-14/1", 45457, shift});
        const QImage whole = panel.render();
        const QRectF h = panel.renderer.rect_of(panel.view, header);
        const QRect part = QRectF(h.center().x() - 40, h.top() + 4, 80, h.height() / 2).toAlignedRect();
        QImage screen = whole;
        {
            QPainter painter(&screen);
            painter.fillRect(part, Qt::magenta);  // what the part must paint over
            EXPECT_EQ(panel.renderer.paint_header_part(painter, panel.view, QRegion(part)), c.alone);
        }
        // With tolerance 0 only exact magenta counts, and the count must equal the full area of
        // the part. This shows that a refused part is left untouched and not painted halfway.
        if (c.alone) EXPECT_EQ(screen, whole);
        else EXPECT_EQ(count_near(screen, part, Qt::magenta, 0), part.width() * part.height()) << "nothing painted";
    }
}

// A strip of header as the window paints the clock on it: white text in the font, the
// painter laid out left to right as a widget's is; draw does the drawing.
template <class Draw>
QImage clock_strip(const QFont& font, Draw&& draw) {
    // Filled at once, since a new QImage has undefined pixels and two strips are compared as whole
    // images. At the largest font size the text rectangle ends near column 280 and row 31, so it
    // fits into 300 x 40.
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(QColor(24, 44, 84));
    QPainter p(&image);
    p.setLayoutDirection(Qt::LeftToRight);
    p.setFont(font);
    p.setPen(Qt::white);
    draw(p);
    return image;
}

// The clock's text drawn from its shape's glyphs is drawText()'s, pixel for pixel: every
// digit in every place, the three date formats, the sizes the header takes, in a rectangle
// the text fits and in one it overflows (drawText() clips it there).
TEST(Renderer, TheClockTextIsDrawnAsDrawTextDrawsIt) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const double days[] = {45291, 45658.5, 46387.99};  // 2023-12-31, 2025-01-01 midday, 2026-12-31 late
    for (const int pixels : {9, 12, 19}) {
        font.setPixelSize(pixels);
        for (const double ems : {14.0, 11.0})
            for (const Qt::Alignment side : {Qt::AlignRight, Qt::AlignLeft}) {
                // The fractions in the origin make the rounding of glyph positions matter, so a
                // drawing that rounds differently from drawText() shows up. For a font of 12
                // pixels the two widths are 168 and 132.
                const QRectF r(13.5, 4.25, pixels * ems, pixels * 1.4);
                const int flags = static_cast<int>(side | Qt::AlignVCenter | Qt::TextSingleLine);
                for (const int format : {0, 1, 2})
                    for (const double day : days)
                        // Every digit in each place of the time of day.
                        for (int second = 0; second < 86400; second += 3600 + 7 * 60 + 7) {
                            // The extra 0.2 seconds keep the value off the exact second: a day
                            // fraction stored in a double may fall just below it and would then
                            // show the second before.
                            const QString text = clock_text(day + (second + 0.2) / 86400, format);
                            SCOPED_TRACE(text.toStdString());
                            const QImage expected = clock_strip(font, [&](QPainter& p) { p.drawText(r, flags, text); });
                            const QImage drawn =
                                clock_strip(font, [&](QPainter& p) { draw_clock_text(p, r, flags, text); });
                            // Stops at the first mismatch, since these loops make 2376 comparisons
                            // and one wrong rule would otherwise report nearly all of them.
                            ASSERT_EQ(drawn, expected);
                        }
            }
    }
}

// What changes between two clock texts lies in the region clock_text_change() names; where
// only digits changed that is their cells (a second mostly moves one), not the whole clock.
TEST(Renderer, TheClockTextsChangeLiesInTheCellsOfItsChangedDigits) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const double day = 45658;  // 2025-01-01
    // Hour 24 is allowed and gives midnight of the next day, which the day's turn uses to change
    // the date along with the time.
    auto at = [day](int h, int m, int s) { return day + (h * 3600 + m * 60 + s + 0.2) / 86400; };
    struct Case {
        const char* name;
        QString before, after;
        bool whole;  // the whole clock is painted again
    };
    const Case cases[] = {
        {"a second", clock_text(at(9, 59, 57), 1), clock_text(at(9, 59, 58), 1), false},
        {"ten seconds", clock_text(at(9, 58, 59), 1), clock_text(at(9, 59, 0), 1), false},
        {"the hour's turn", clock_text(at(9, 59, 59), 1), clock_text(at(10, 0, 0), 1), false},
        {"the day's turn", clock_text(at(23, 59, 59), 1), clock_text(at(24, 0, 0), 1), false},
        {"another date format", clock_text(at(9, 59, 57), 1), clock_text(at(9, 59, 58), 2), true},
    };
    for (const int pixels : {9, 12, 19}) {
        font.setPixelSize(pixels);
        const QRectF r(13.5, 4.25, pixels * 14.0, pixels * 1.4);
        const int flags = static_cast<int>(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine);
        // The width of one digit in whole pixels plus 4 of slack, for a cell that starts and ends
        // between pixels and is widened to whole ones.
        const int cell = static_cast<int>(QFontMetricsF(font).horizontalAdvance(QStringLiteral("0"))) + 4;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(pixels) + " px");
            // Drawn as the window draws it, `before` last.
            const QImage after = clock_strip(font, [&](QPainter& p) { draw_clock_text(p, r, flags, c.after); });
            const QImage before = clock_strip(font, [&](QPainter& p) { draw_clock_text(p, r, flags, c.before); });
            // The function receives neither font nor flags, only the rectangle and the two texts,
            // so it depends on the drawing that came before. That is why the strip for the old
            // text has to be made after the one for the new text.
            const QRegion changed = clock_text_change(r, c.before, c.after);
            int differing = 0;
            for (int y = 0; y < before.height(); ++y)
                for (int x = 0; x < before.width(); ++x)
                    if (before.pixel(x, y) != after.pixel(x, y)) {
                        ++differing;
                        EXPECT_TRUE(changed.contains(QPoint(x, y)))
                            << "a change at " << x << ", " << y << " is left out";
                    }
            // Without any differing pixel the loop above would check nothing and pass.
            EXPECT_GT(differing, 0);
            const QRect all = r.toAlignedRect();
            if (c.whole) {
                EXPECT_EQ(changed, QRegion(all));
                continue;
            }
            EXPECT_TRUE((changed - QRegion(all)).isEmpty()) << "only the clock's own pixels";
            int digits = 0, area = 0;
            // Compares place by place and so needs texts of equal length. The case that changes
            // the date format has already left the loop by this point.
            for (qsizetype i = 0; i < c.before.size(); ++i) digits += c.before[i] != c.after[i];
            // The rectangles of a QRegion do not overlap, so their areas can be added up.
            for (const QRect& part : changed) area += part.width() * part.height();
            EXPECT_LE(area, digits * cell * all.height()) << "the cells of " << digits << " digits";
        }
    }
}

TEST(Renderer, AChangedViewRepaintsTheWholePanel) {
    Panel panel;
    panel.root->add<Label>("Wert", 1).set_placement(150, 150, 1200, 300);
    const QRegion all(QRect(QPoint(0, 0), panel.renderer.size(panel.view)));
    EXPECT_EQ(panel.renderer.dirty_region(panel.view), all);
    struct Case {
        const char* name;
        std::function<void(PanelView&)> change;
    };
    // The changes pile up on the same view, each differing from the state last reported. The
    // resolution comes last and alters the panel's size to 250 x 125, so the expected region is
    // worked out anew in the loop and not taken from the constant above.
    const Case cases[] = {
        {"language", [](PanelView& v) { v.language_name = "Deutsch"; }},
        {"reading direction", [](PanelView& v) { v.right_to_left = true; }},
        {"error badge", [](PanelView& v) { v.error_count = 1; }},
        {"selector page", [](PanelView& v) { v.selector_first = 12; }},
        {"archived shifts",
         [](PanelView& v) {
             v.archived.push_back({"2024-06-14/1", 0, 1});
         }},
        {"resolution", [](PanelView& v) { v.twips_x = v.twips_y = 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(panel.view);
        EXPECT_EQ(panel.renderer.dirty_region(panel.view),
                  QRegion(QRect(QPoint(0, 0), panel.renderer.size(panel.view))));
        // No paint happens in between: the call before has itself taken note of the new view.
        EXPECT_TRUE(panel.renderer.dirty_region(panel.view).isEmpty());
    }
}

TEST(Renderer, PicturesAreReadOnceAndDrawnTheSame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An 8-bit picture, as the backgrounds are.
    QImage indexed(20, 10, QImage::Format_Indexed8);
    // Index 0 is red and index 1 blue. The picture is filled with index 0, and then columns 10 to
    // 19 are set to 1, which gives a left half in red and a right half in blue.
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y) indexed.setPixel(x, y, 1);
    const std::string path = (dir.path() + "/Hinter.bmp").toStdString();
    ASSERT_TRUE(indexed.save(QString::fromStdString(path)));

    Panel panel;
    const QImage& first = panel.renderer.picture(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_Indexed8) << "kept in its 8 bits a pixel";
    // The cache key identifies the pixel data of a QImage. Reading the file a second time would
    // make a new image with another key, even if its pixels were equal.
    EXPECT_EQ(panel.renderer.picture(path).cacheKey(), first.cacheKey()) << "the same picture again";

    auto& background = panel.root->add<PictureBox>("HinterPic");
    background.set_placement(0, 0, 3000, 1500);
    background.set("Picture", path);
    const QImage image = panel.render();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
    // The picture is 20 pixels wide in a box of 200. Column 15 is blue only if it is drawn at its
    // own size; stretched to the box, that column would still lie in the red half.
    EXPECT_EQ(QColor(image.pixel(15, 5)), QColor(0, 0, 255));
}

TEST(Renderer, PicturesReadAheadPaintAsPicturesReadAtThePaint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A background of more than 16 colours (stored with 8 bits a pixel), a key symbol and
    // a footer key picture.
    QImage background(200, 100, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 40; ++i) colours.push_back(qRgb(i * 6, 255 - i * 6, (i * 37) % 256));
    background.setColorTable(colours);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) background.setPixel(x, y, (x / 5 + y / 7) % 40);
    QImage symbol(16, 16, QImage::Format_ARGB32);
    // Partly transparent, so the result depends on what lies beneath. An error in the order or the
    // blending of pictures prepared ahead would change the pixels.
    symbol.fill(qRgba(200, 30, 30, 180));
    const QString background_path = dir.filePath("Hinter.bmp"), symbol_path = dir.filePath("Symbol.png");
    ASSERT_TRUE(background.save(background_path));
    ASSERT_TRUE(symbol.save(symbol_path));
    ASSERT_TRUE(symbol.save(dir.filePath("F3.png")));

    // Each call builds its own panel with a new renderer, so pictures read in one run cannot serve
    // the other.
    auto render = [&](bool ahead) {
        Panel panel;
        auto& box = panel.root->add<PictureBox>("HinterPic");
        box.set_placement(0, 0, 3000, 1500);
        box.set("Picture", background_path.toStdString());
        auto& key = box.add<Key>("Taste");
        key.set_placement(150, 150, 600, 600);
        key.set("Symbol", symbol_path.toStdString());
        auto& footer = panel.root->add<Footer>();
        footer.set_placement(0, 1050, 3000, 450);
        footer.set("KeyEnabled", 3, true);
        footer.set("KeyPicture", 3, "F3.png");
        // The footer key's picture is given as a bare file name, and this function turns it into a
        // path in the temporary directory. It refers to the directory object, which outlives both
        // runs.
        panel.view.resolve = [&](const std::string& name) {
            return dir.filePath(QString::fromStdString(name)).toStdString();
        };
        if (ahead) panel.renderer.read_pictures_ahead(panel.view);
        return panel.render();
    };
    const QImage at_paint = render(false);
    // The footer starts at row 70, so the area holds 200 x 70 = 14000 pixels. More than 10000 of
    // them must differ from the teal host; otherwise two panels that both lack the background
    // would compare as equal below.
    EXPECT_GT(count_not(at_paint, QRect(0, 0, 200, 70), QColor(0x00, 0x80, 0x80)), 10000) << "the background shows";
    EXPECT_EQ(render(true), at_paint);
}

TEST(Renderer, ArchiveDatesFollowTheDateFormat) {
    // The added quarter of a day is six in the morning. The time of day must not alter the date
    // shown.
    const double june_14 = serial_from_civil(2024, 6, 14) + 0.25;
    EXPECT_EQ(archive_date_text(june_14, 1), "14.06.2024");
    EXPECT_EQ(archive_date_text(june_14, 2), "2024/06/14");
    EXPECT_EQ(archive_date_text(june_14, 5), "06-14-2024");
}

// No text is cut into another meaning: a line too wide for its label is drawn smaller,
// down to a readable size, and beyond that as "###".
const QColor kValueInk(255, 255, 255);

// A white value, centred, on a picture 400 pixels wide.
Label& value_label(Panel& panel, int width_px, const std::string& caption) {
    // The root is widened because a label of 200 pixels starting at 10 would run past the usual
    // 200 of the panel.
    panel.root->set_placement(0, 0, 6000, 1500);
    auto& label = panel.root->add<Label>("Wert", 11);
    label.set_placement(150, 150, width_px * 15.0, 405);
    label.set("Caption", caption);
    label.set("Alignment", 2);
    label.set("FontSize", 15.75);
    label.set("FontBold", true);
    label.set("ForeColor", 0xFFFFFF);
    return label;
}

QImage value_image(int width_px, const std::string& caption) {
    Panel panel;
    value_label(panel, width_px, caption);
    return panel.render();
}

// Ink in the outer three columns of a label: a glyph cut by the label's edge, or one
// drawn over its two-pixel margin.
int edge_ink(const QImage& image, const QRect& r, bool left) {
    // QRect::right() is the last column inside the rectangle, not the one after it. A label at 10
    // that is 80 wide ends at column 89, so the right strip covers 87 to 89 and the left one 10 to
    // 12.
    return count_near(image, QRect(left ? r.left() : r.right() - 2, r.top(), 3, r.height()), kValueInk, 90);
}

TEST(Renderer, AValueTooWideForItsLabelIsDrawnWholeInASmallerFont) {
    const std::string value = "-99947433";
    const QImage wide = value_image(200, value);
    const int ink_wide = count_near(wide, wide.rect(), kValueInk, 90);
    ASSERT_GT(ink_wide, 50);

    // 80 pixels hold the value only in a smaller font.
    Panel narrow;
    // The call that makes the label sits inside the argument, so the label exists before its
    // rectangle is asked for and before the render below.
    const QRect r = narrow.renderer.rect_of(narrow.view, value_label(narrow, 80, value)).toRect();
    const QImage image = narrow.render();
    EXPECT_EQ(edge_ink(image, r, true), 0) << "cut at the left";
    EXPECT_EQ(edge_ink(image, r, false), 0) << "cut at the right";
    // A smaller font leaves less ink, so the bound is only a fifth of the wide label's. It rules
    // out an empty label, while the comparison below rules out the hashes.
    EXPECT_GT(count_near(image, r, kValueInk, 90), ink_wide / 5) << "drawn, smaller";
    EXPECT_NE(image, value_image(80, "###")) << "the value itself, not the hashes";
}

TEST(Renderer, AValueThatDoesNotFitEvenAtTheSmallestSizeShowsHashesInItsColours) {
    // The two panels differ in their caption only, so equal images mean that the hashes have the
    // colour, font and alignment of the value they replace.
    EXPECT_EQ(value_image(40, "-99947433"), value_image(40, "###"));
}

TEST(Renderer, AKeyCaptionFarTooWideForItsKeyShowsHashes) {
    auto key_image = [](const char* caption) {
        Panel panel;
        auto& key = panel.root->add<Key>("SchichtTaste", 1);
        key.set_placement(300, 300, 375, 450);  // 25 x 30 pixels
        key.set("Caption", caption);
        key.set("FontSize", 20.25);
        return panel.render();
    };
    EXPECT_EQ(key_image("12345678"), key_image("###"));
}

TEST(Renderer, FittedTexts) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    // Widths are given as shares of the measured text, so the rows hold whatever the font's real
    // metrics are. At 0.8 the 20 pixel font has to shrink to about 16; at 0.2 it would need about
    // 4, which is too small to read.
    const double full = QFontMetricsF(font).horizontalAdvance(QStringLiteral("12345678"));
    struct Row {
        const char* name;
        double width;
        bool same_font;
        const char* shown;
    } rows[] = {
        {"fits", full + 1, true, "12345678"},
        {"a little too wide: smaller", full * 0.8, false, "12345678"},
        {"far too wide: hashes", full * 0.2, false, "###"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const paint::FittedText fitted = paint::fit_text(font, QStringLiteral("12345678"), r.width);
        EXPECT_EQ(fitted.text, QString::fromUtf8(r.shown));
        EXPECT_EQ(fitted.font == font, r.same_font);
        // Holds for the hashes too: they replace the text but must still fit the width, and may be
        // made smaller for that. The smallest readable size is therefore asked only of the real
        // text in the check below.
        EXPECT_LE(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text), r.width);
        if (fitted.text != QStringLiteral("###")) { EXPECT_GE(fitted.font.pixelSize(), paint::kMinTextPixels); }
    }
}

TEST(Renderer, ALongMachineNameInTheHeaderStopsShortOfTheClock) {
    auto clock_column = [](const std::string& title) {
        Panel panel;
        panel.root->set_placement(0, 0, 6000, 1500);
        auto& header = panel.root->add<Header>();
        header.set_placement(0, 0, 6000, 600);  // 400 x 40 pixels
        header.set("Caption", title);
        panel.view.language_name = "English";
        const QImage image = panel.render();
        // Only the clock's column is cut out, rounded outward to whole pixels. The rest of the
        // header differs between the two titles and must not enter the comparison.
        return image.copy(
            panel.renderer.header_clock_rect(panel.renderer.rect_of(panel.view, header), false).toAlignedRect());
    };
    // The clock's column as it is without a title: no glyph of the name reaches into it.
    EXPECT_EQ(clock_column("Wrapper A, line 3, hall 2, north!"), clock_column(""));
}

}  // namespace
}  // namespace qel
