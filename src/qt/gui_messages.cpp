#include "qt/gui_messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace qel {

namespace {

class QtMessages : public MessageService {
public:
    void MsgBox(const std::string& text) override {
        if (!QApplication::instance()) return;  // nothing to show it on: OK at once
        QWidget* over = QApplication::activeWindow();
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok, over);
        box.setWindowModality(Qt::ApplicationModal);
        const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
        const int key = finger_key_pixels(over ? over->height() : screen ? screen->geometry().height() : 1024);
        QFont font = box.font();
        font.setPixelSize(std::max(12, key * 9 / 20));
        box.setFont(font);
        for (QAbstractButton* b : box.buttons()) b->setMinimumSize(key * 3, key);
        box.exec();
    }
};

}  // namespace

std::unique_ptr<MessageService> make_gui_messages() { return std::make_unique<QtMessages>(); }

int finger_key_pixels(int panel_height) { return (34 * panel_height + 1023) / 1024; }

void prepare_qt_environment() {
    // Nothing in the panel draws with OpenGL, and the chart view program draws its web
    // views in software: Qt's OpenGL integration is not loaded.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The panel repaints small parts (its clock every second): through shared memory each
    // flush waits for the X server's answer, which costs more than sending those pixels.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace qel
