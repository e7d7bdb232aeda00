// A built window part as the panel paints it: its sunken frames come from its own
// drawing, its keys and labels from the children the renderer already knows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "pixels.h"
#include "qt/renderer.h"
#include "shared/module.h"
#include "window/window.h"

namespace qel {
namespace {

constexpr int32_t kBack = 0x404000, kDark = 0x202080, kLit = 0xE0E0E0;

TEST(WindowPart, FramesKeysAndRowsArePainted) {
    Module module;
    module.screen = {1280, "1280", 1.0f, 1.0f, 15.0f, 15.0f, false};
    module.effi.TastenHoehe = 435;
    module.effi.ZeilenStart = 480;
    module.effi.ZeilenAbstand = 405;
    module.colours.Hintergrund = kBack;
    module.colours.DunkelFarbe = kDark;
    module.colours.HellFarbe = kLit;
    module.colours.TastenFarbe = 0xC0C0C0;

    PictureBox root("Host");
    root.set_placement(0, 0, 10830, 3000);
    root.set("BackColor", 0);
    Window& w = root.add<Window>(module, "Window", 1);
    w.set("Width", 10830);
    w.let("SpaltenStatus1", 1);
    w.let("MitProzent", true);
    w.let("AnzeigeStatus", 2);
    w.let("AnzahlZeilen", 3);
    w.let("Init", true);

    PanelView view;
    view.root = &root;
    PanelRenderer renderer;
    QImage image(renderer.size(view), QImage::Format_ARGB32);
    QPainter painter(&image);
    renderer.paint(painter, view);
    painter.end();

    // Title frame from 1485 to 7605 twips (pixels 99 to 507), 435 twips high.
    EXPECT_EQ(count_near(image, QRect(110, 0, 380, 1), panel_colour(kDark), 8), 380) << "shaded top edge";
    EXPECT_EQ(count_near(image, QRect(110, 28, 380, 1), panel_colour(kLit), 8), 380) << "lit bottom edge";
    // The description frame below the strip: shaded left edge, filled inside.
    EXPECT_EQ(count_near(image, QRect(0, 35, 1, 60), panel_colour(kDark), 8), 60);
    EXPECT_GT(count_near(image, QRect(10, 40, 400, 50), panel_colour(kBack), 8), 19000);
    // Below the window's last row the host shows.
    const int bottom = static_cast<int>(w.height() / 15);
    EXPECT_EQ(count_near(image, QRect(0, bottom + 2, 700, 5), QColor(0, 0, 0), 8), 3500);
    // The keys stand on the strip.
    EXPECT_GT(count_near(image, QRect(2, 2, 28, 25), QColor(0xC0, 0xC0, 0xC0), 8), 300);
}

}  // namespace
}  // namespace qel
