// No text is cut into another meaning: a line too wide for its label is drawn smaller,
// down to a readable size, and beyond that as "###"; the header's title keeps clear of
// the clock.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "panel/control.h"
#include "pixels.h"
#include "qt/paint_support.h"
#include "qt/renderer.h"

namespace qel {
namespace {

const QColor kInk(255, 255, 255);

// A value label on a teal picture, 15 twips a pixel.
struct Panel {
    Panel(int label_width_px, const std::string& caption) {
        root->set_placement(0, 0, 6000, 1500);
        root->set("BackColor", 0x808000);
        label.set_placement(150, 150, label_width_px * 15.0, 405);
        label.set("Caption", caption);
        label.set("Alignment", 2);
        label.set("FontSize", 15.75);
        label.set("FontBold", true);
        label.set("ForeColor", 0xFFFFFF);
        view.root = root.get();
    }
    QImage render() {
        QImage image(renderer.size(view), QImage::Format_ARGB32);
        QPainter painter(&image);
        renderer.paint(painter, view);
        return image;
    }
    QRect rect() const { return renderer.rect_of(view, label).toRect(); }
    std::unique_ptr<PictureBox> root = std::make_unique<PictureBox>("Host");
    Label& label = root->add<Label>("Wert", 11);
    PanelView view;
    PanelRenderer renderer;
};

// Ink in the outer three columns of a label: a glyph cut by the label's edge, or one
// drawn over its two-pixel margin.
int edge_ink(const QImage& image, const QRect& r, bool left) {
    return count_near(image, QRect(left ? r.left() : r.right() - 2, r.top(), 3, r.height()), kInk, 90);
}

TEST(TextFit, AValueTooWideForItsLabelIsDrawnWholeInASmallerFont) {
    const std::string value = "-99947433";
    Panel wide(200, value);
    const QImage whole = wide.render();
    const int ink_wide = count_near(whole, wide.rect(), kInk, 90);
    ASSERT_GT(ink_wide, 50);

    // 80 pixels hold the value only in a smaller font.
    Panel narrow(80, value);
    const QImage image = narrow.render();
    const QRect r = narrow.rect();
    EXPECT_EQ(edge_ink(image, r, true), 0) << "cut at the left";
    EXPECT_EQ(edge_ink(image, r, false), 0) << "cut at the right";
    EXPECT_GT(count_near(image, r, kInk, 90), ink_wide / 5) << "drawn, smaller";
    EXPECT_NE(image, Panel(80, "###").render()) << "the value itself, not the hashes";
}

TEST(TextFit, AValueThatDoesNotFitEvenAtTheSmallestSizeShowsHashesInItsColours) {
    Panel hashes(40, "###");
    Panel value(40, "-99947433");
    EXPECT_EQ(value.render(), hashes.render());
}

TEST(TextFit, FittedTexts) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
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
        EXPECT_LE(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text), r.width);
        if (fitted.text != QStringLiteral("###")) { EXPECT_GE(fitted.font.pixelSize(), paint::kMinTextPixels); }
    }
}

TEST(TextFit, ALongMachineNameInTheHeaderStopsShortOfTheClock) {
    auto header_image = [](const std::string& title) {
        Panel panel(100, "");
        auto& header = panel.root->add<Header>();
        header.set_placement(0, 0, 6000, 600);  // 400 x 40 pixels
        header.set("Caption", title);
        panel.view.language_name = "English";
        const QImage image = panel.render();
        const QRectF clock = panel.renderer.header_clock_rect(panel.renderer.rect_of(panel.view, header), false);
        return image.copy(clock.toAlignedRect());
    };
    // The clock's column as it is without a title: no glyph of the name reaches into it.
    EXPECT_EQ(header_image("Wrapper A, line 3, hall 2, north!"), header_image(""));
}

}  // namespace
}  // namespace qel
