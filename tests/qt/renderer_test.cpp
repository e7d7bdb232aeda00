// The renderer on small hand-built control trees: what it paints where.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <map>
#include <memory>

#include "panel/control.h"
#include "pixels.h"
#include "qt/renderer.h"

namespace qel {
namespace {

// 200 x 100 pixels at 15 twips per pixel, teal background.
struct Panel {
    Panel() {
        root = std::make_unique<PictureBox>("Host");
        root->set_placement(0, 0, 3000, 1500);
        root->set("BackColor", 0x808000);
        view.root = root.get();
    }
    QImage render() {
        QImage image(renderer.size(view), QImage::Format_ARGB32);
        QPainter painter(&image);
        renderer.paint(painter, view);
        return image;
    }
    std::unique_ptr<PictureBox> root;
    PanelView view;
    PanelRenderer renderer;
};

class FixedTexts : public LanguageTexts {
public:
    std::string Text(const std::string& key) override {
        auto it = texts.find(key[0] == '@' ? key.substr(1) : key);
        return it == texts.end() ? key : it->second;
    }
    std::map<std::string, std::string> texts;
};

TEST(Renderer, PanelSizeIsTheHostsSizeInPixels) {
    Panel panel;
    EXPECT_EQ(panel.render().size(), QSize(200, 100));
    panel.view.twips_x = panel.view.twips_y = 12;
    EXPECT_EQ(panel.renderer.size(panel.view), QSize(250, 125));
}

TEST(Renderer, LabelTextTakesItsForeColourInPanelByteOrder) {
    struct Row {
        const char* name;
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
        label.set_placement(150, 150, 1500, 600);
        label.set("Caption", "8888");
        label.set("FontSize", 20.25);
        label.set("FontBold", true);
        label.set("ForeColor", row.fore);
        const QImage image = panel.render();
        const QRect inside = panel.renderer.rect_of(panel.view, label).toRect();
        EXPECT_GT(count_near(image, inside, row.seen), 20);
        EXPECT_EQ(count_near(image, QRect(0, 60, 200, 40), row.seen), 0) << "text outside its label";
    }
}

TEST(Renderer, LanguageLabelShowsItsKeysTextOnItsBackColour) {
    Panel panel;
    FixedTexts texts;
    texts.texts["QEL_MainPicture.0"] = "WWWW";
    panel.view.texts = &texts;
    auto& label = panel.root->add<LanguageLabel>("Überschrift");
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
        EXPECT_EQ(QColor(image.pixel(50, 21)), row.top_edge);
        EXPECT_EQ(QColor(image.pixel(50, 78)), row.bottom_edge);
        // A latched key's face is darker than a raised one.
        const QColor face(image.pixel(30, 30));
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
    const QRect face(24, 24, 52, 52);
    EXPECT_GT(count_near(panel.render(), face, QColor(0, 0, 0)), 20);
    key.set("Operable", false);
    const QImage greyed = panel.render();
    EXPECT_EQ(count_near(greyed, face, QColor(0, 0, 0)), 0);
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
    auto& inner = box.add<Shape>("Inner");
    inner.set_placement(0, 0, 300, 300);
    inner.set("FillColor", 0xFF0000);

    const QImage shown = panel.render();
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
    box.draw_box(0, 0, 1500, 300, 0x00FF00);  // 100 x 20 pixels inside the frame
    const QImage image = panel.render();
    EXPECT_EQ(QColor(image.pixel(50, 10)), QColor(128, 128, 128));   // top edge shaded
    EXPECT_EQ(QColor(image.pixel(50, 49)), QColor(255, 255, 255));   // bottom edge lit
    EXPECT_EQ(QColor(image.pixel(13, 13)), QColor(0, 255, 0));       // drawing starts inside the frame
    EXPECT_EQ(QColor(image.pixel(150, 40)), QColor(0, 0, 0));
}

TEST(Renderer, PressFindsTheTopmostVisibleKey) {
    Panel panel;
    auto& under = panel.root->add<Key>("Unter");
    under.set_placement(0, 0, 1500, 1500);
    auto& over = panel.root->add<Key>("Ueber");
    over.set_placement(750, 0, 1500, 1500);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(75, 50)).control, &over);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(25, 50)).control, &under);
    over.set("Visible", false);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(75, 50)).control, &under);
    EXPECT_EQ(panel.renderer.hit_test(panel.view, QPointF(190, 50)).kind, Hit::Kind::None);
}

TEST(Renderer, ArchiveDatesFollowTheDateFormat) {
    const double june_14 = serial_from_civil(2024, 6, 14) + 0.25;
    EXPECT_EQ(archive_date_text(june_14, 1), "14.06.2024");
    EXPECT_EQ(archive_date_text(june_14, 2), "2024/06/14");
    EXPECT_EQ(archive_date_text(june_14, 5), "06-14-2024");
}

}  // namespace
}  // namespace qel
