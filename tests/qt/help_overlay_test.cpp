// The help overlay's areas: what the requesters wrote, with contained areas placed
// inside their container and untagged sections left out.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "description_file.h"
#include "panel/language_texts.h"
#include "qt/help_overlay.h"

namespace qel {
namespace {

// Checks the help overlay from its input to its screen place. The first test feeds a description
// to help_areas and compares the rectangles, in the description's own units. The second shows the
// overlay on a panel, sends it presses through press() and reads from Texts which keys were asked
// for. The third drives help_close_key alone, with a predicate standing for the keys that are in
// the way.
TEST(HelpOverlay, AreasComeFromTaggedSectionsInsideTheirContainers) {
    const std::string description =
        "[1]\r\nName=Footer\r\nIndex=0\r\nHeight=960\r\nLeft=0\r\nTop=14400\r\nWidth=19200\r\n"
        "[2]\r\nName=FooterKey\r\nIndex=1\r\nHeight=960\r\nLeft=1600\r\nTop=0\r\nWidth=1600\r\n"
        "ContainerName=Footer\r\nContainerIndex=0\r\nTag=Alarms\r\n"
        "[3]\r\nName=WindowPart\r\nIndex=3\r\nHeight=705\r\nLeft=8175\r\nTop=6285\r\nWidth=3015\r\n"
        "[4]\r\nName=WindowPartText\r\nIndex=30\r\nHeight=300\r\nLeft=60\r\nTop=45\r\nAlignment=7\r\nWidth=2500.5\r\n"
        "ContainerName=WindowPart\r\nContainerIndex=3\r\nTag=QEL_MainPicture.Effi.130\r\n"
        "[5]\r\nName=Other\r\nIndex=1\r\nHeight=10\r\nLeft=5\r\nTop=5\r\nWidth=10\r\n"
        "ContainerName=Missing\r\nContainerIndex=1\r\nTag=Lone\r\n";
    // Footer has no Tag, so it gives no area but still shifts FooterKey: 1600 + 0 and 0 + 14400.
    // WindowPartText lands at 8175 + 60 and 6285 + 45.
    const std::vector<HelpArea> areas = help_areas(DescriptionFile(description).path.string());
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].tag, "Alarms");
    EXPECT_EQ(areas[0].rect, QRectF(1600, 14400, 1600, 960));
    EXPECT_EQ(areas[1].tag, "QEL_MainPicture.Effi.130");
    EXPECT_EQ(areas[1].rect, QRectF(8235, 6330, 2500.5, 300));
    EXPECT_EQ(areas[2].rect, QRectF(5, 5, 10, 10)) << "a container that is not described: the picture's origin";
}

void press(QWidget& w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and the effect can
    // be checked on the next line.
    QCoreApplication::sendEvent(&w, &e);
}

struct Texts : LanguageTexts {
    std::vector<std::string> asked;
    std::string Text(const std::string& key) override {
        // Records each key, so a test can tell which area's text was looked up.
        asked.push_back(key);
        return "Help of " + key;
    }
};

TEST(HelpOverlay, ATouchShowsTheAreasTextAndTheCloseKeyEndsTheHelp) {
    QWidget panel;
    panel.resize(640, 512);
    panel.show();
    Texts texts;
    const DescriptionFile description(
        "[1]\r\nName=FooterKey\r\nIndex=1\r\nHeight=480\r\nLeft=1200\r\nTop=7200\r\nWidth=600\r\nTag=Alarms\r\n");
    bool ended = false;
    show_help_overlay(panel, description.path.string(), texts, 15, 15, {}, [&] { ended = true; });
    // The panel has no child of its own, so the first one found is the overlay.
    QWidget* overlay = panel.findChild<QWidget*>();
    ASSERT_NE(overlay, nullptr) << "shown at once, and the caller goes on";
    EXPECT_FALSE(ended);
    press(*overlay, QPoint(80 + 10, 480 + 10));  // the area's corner is at 1200 / 15, 7200 / 15
    // grab() paints the overlay at once, without an event loop; the keys asked for are checked
    // only after it.
    EXPECT_FALSE(overlay->grab().toImage().isNull());
    EXPECT_FALSE(texts.asked.empty()) << "the touched area's text was not shown";
    press(*overlay, help_close_key(panel.size(), {}).center().toPoint());
    EXPECT_TRUE(ended);
    // A deferred delete is not carried out by plain event processing outside a loop; it has to be
    // asked for by its type, or the overlay would still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel.findChild<QWidget*>(), nullptr) << "the overlay is gone";
    for (const std::string& key : texts.asked) EXPECT_EQ(key, "Alarms");
}

// The close key leaves the panel's keys free: the first corner, else a place along the
// top or the bottom edge, where none lies.
TEST(HelpOverlay, TheCloseKeyLiesWhereNoKeyIs) {
    const QSizeF panel(1024, 768);
    struct Case {
        const char* what;
        std::vector<QRectF> keys;
        QPointF at;
    };
    // The last case steps left from 968 by 24: at 896 the key would reach 944 and still cut the
    // one that starts at 940, at 872 it ends at 920 and is free.
    const Case cases[] = {
        {"no keys: the top right corner", {}, {1024 - 48 - 8, 8}},
        {"a language key there: the top left", {QRectF(860, 10, 150, 40)}, {8, 8}},
        {"keys in the top corners: the bottom right",
         {QRectF(860, 10, 150, 40), QRectF(0, 0, 300, 70)},
         {1024 - 48 - 8, 768 - 48 - 8}},
        {"keys in every corner: beside the right one on top",
         {QRectF(940, 0, 84, 70), QRectF(0, 0, 300, 70), QRectF(0, 690, 1024, 78)},
         {1024 - 48 - 8 - 24 * 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The predicate answers whether a proposed rectangle is taken.
        const QRectF key = help_close_key(panel, [&](const QRectF& r) {
            return std::any_of(c.keys.begin(), c.keys.end(), [&](const QRectF& k) { return k.intersects(r); });
        });
        EXPECT_EQ(key.topLeft(), c.at);
        EXPECT_EQ(key.width(), 48);
    }
}

}  // namespace
}  // namespace qel
