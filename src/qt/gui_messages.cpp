#include "qt/gui_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace qel {

namespace {

class QtMessages : public MessageService {
public:
    void MsgBox(const std::string& text) override {
        if (!QApplication::instance()) return;  // nothing to show it on: OK at once
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
};

}  // namespace

std::unique_ptr<MessageService> make_gui_messages() { return std::make_unique<QtMessages>(); }

void prepare_qt_environment() {
    // Nothing in the panel draws with OpenGL, and the chart view program draws its web
    // views in software: Qt's OpenGL integration is not loaded.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
}

}  // namespace qel
