// The footer as the panel draws it, as a press finds its keys and as the online help
// describes them: one rule for which keys are in use, one place for where they lie.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "description_file.h"
#include "panel/control.h"
#include "pixels.h"
#include "qt/help_overlay.h"
#include "qt/renderer.h"

namespace qel {
namespace {

// A 1280-pixel panel with its footer along the bottom, 15 twips a pixel.
struct FooterPanel {
    // At 15 twips a pixel the root is 1280 by 1024 pixels. The default footer is 960 / 15 = 64
    // pixels high and starts at 14400 twips, so a different height moves its top and keeps its
    // lower edge on the panel's.
    explicit FooterPanel(double footer_height = 960) {
        root = std::make_unique<PictureBox>("Host");
        root->set_placement(0, 0, 19200, 15360);
        root->set("BackColor", 0x808000);
        footer = &root->add<Footer>();
        footer->set_placement(0, 15360 - footer_height, 19200, footer_height);
        view.root = root.get();
    }
    QImage render() {
        QImage image(renderer.size(view), QImage::Format_ARGB32);
        QPainter painter(&image);
        renderer.paint(painter, view);
        return image;
    }
    std::unique_ptr<PictureBox> root;
    Footer* footer = nullptr;
    PanelView view;
    PanelRenderer renderer;
};

// Drawn as a key: most of its place shows the key's face colour, not the bar's recess.
bool drawn_as_key(const QImage& image, const QRectF& place) {
    // Leaves out 4 pixels on each side, so the key's edges do not count. A place of 60 by 40
    // pixels leaves 52 by 32 = 1664, of which more than 832 must be near the face colour.
    const QRect inner = place.toRect().adjusted(4, 4, -4, -4);
    return count_near(image, inner, QColor(0xC0, 0xC0, 0xC0), 6) > inner.width() * inner.height() / 2;
}

TEST(Footer, AKeyIsDrawnAsAKeyExactlyWhenItIsInUse) {
    struct Case {
        const char* what;
        std::vector<int> enabled;
        std::vector<int> with_help;
    };
    // In the last case key 7 has a help entry but is not enabled: help alone must not make a key
    // count as in use.
    const Case cases[] = {
        {"no key enabled, no help entries (the standard picture's help key)", {}, {}},
        {"keys enabled, none with help", {1, 3, 11}, {}},
        {"help entries on enabled and unused keys", {2, 4}, {2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FooterPanel panel;
        for (int k : c.enabled) panel.footer->set("KeyEnabled", k, true);
        for (int k : c.with_help) panel.footer->set("KeyHelp", k, "Help.Key" + std::to_string(k));
        const QImage image = panel.render();
        for (int key : Footer::kShown) {
            SCOPED_TRACE(key);
            const bool in_use = panel.footer->key_in_use(key);
            // Key 21 is in use in every case, even with nothing enabled; any other key only when
            // it was enabled.
            EXPECT_EQ(in_use, key == 21 || std::find(c.enabled.begin(), c.enabled.end(), key) != c.enabled.end());
            EXPECT_EQ(drawn_as_key(image, panel.renderer.footer_key_rect(panel.view, *panel.footer, key)), in_use);
        }
    }
}

// Compares three views of each key: the area in the help description, the rectangle the renderer
// draws in, and the key a press there finds.
TEST(Footer, HelpDescribesEachKeyWhereItIsDrawnAndPressed) {
    for (double height : {960.0, 600.0}) {  // gaps of 4 and of 2 pixels
        SCOPED_TRACE(height);
        FooterPanel panel(height);
        // Every shown key is enabled and has a tag of its own, so the areas can be matched one to
        // one with kShown, in the same order.
        for (int k : Footer::kShown) {
            panel.footer->set("KeyEnabled", k, true);
            panel.footer->set("KeyHelp", k, "Help.Key" + std::to_string(k));
        }
        std::string description;
        int16_t position = 1;
        panel.footer->HelpRequest(static_cast<int16_t>(panel.footer->top()), 0, position,
                                  [&](const std::string& line) { description += line + "\r\n"; });
        const std::vector<HelpArea> areas = help_areas(DescriptionFile(description).path.string());
        ASSERT_EQ(areas.size(), std::size(Footer::kShown));
        for (size_t i = 0; i < areas.size(); ++i) {
            const int key = Footer::kShown[i];
            SCOPED_TRACE(key);
            EXPECT_EQ(areas[i].tag, "Help.Key" + std::to_string(key));
            const QRectF twips = areas[i].rect;
            // The description is in twips and the renderer works in pixels, so each value is
            // divided by 15 before the two are compared.
            const QRectF described(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15);
            const QRectF drawn = panel.renderer.footer_key_rect(panel.view, *panel.footer, key);
            ASSERT_FALSE(drawn.isEmpty());
            // Half a pixel of tolerance allows for rounding between the two units, but not for a
            // key that is a whole pixel off.
            EXPECT_NEAR(described.left(), drawn.left(), 0.5);
            EXPECT_NEAR(described.top(), drawn.top(), 0.5);
            EXPECT_NEAR(described.width(), drawn.width(), 0.5);
            EXPECT_NEAR(described.height(), drawn.height(), 0.5);
            const Hit hit = panel.renderer.hit_test(panel.view, described.center());
            EXPECT_EQ(hit.kind, Hit::Kind::FooterKey);
            EXPECT_EQ(hit.number, key);
        }
    }
}

}  // namespace
}  // namespace qel
