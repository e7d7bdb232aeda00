// A message box over the panel has keys a finger hits: at least 10 mm, in proportion to
// the panel's height.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "qt/gui_messages.h"

namespace qel {
namespace {

TEST(GuiMessages, TheBoxsKeysAreAsLargeAsAFingerNeeds) {
    struct Case {
        int height;  // of the panel's picture
        int key;     // least side of a key
    };
    const Case cases[] = {{1024, 34}, {768, 26}, {600, 20}};
    const std::unique_ptr<MessageService> messages = make_gui_messages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(finger_key_pixels(c.height), c.key);
        QWidget panel;
        panel.resize(c.height * 5 / 4, c.height);
        panel.show();
        QApplication::setActiveWindow(&panel);
        QSize key;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "the box is shown";
            const QList<QAbstractButton*> keys = box->buttons();
            ASSERT_EQ(keys.size(), 1);
            key = keys.front()->size();
            keys.front()->click();
        });
        messages->MsgBox("Picture can not be loaded");
        EXPECT_GE(key.height(), c.key);
        EXPECT_GE(key.width(), c.key * 2);
    }
}

}  // namespace
}  // namespace qel
