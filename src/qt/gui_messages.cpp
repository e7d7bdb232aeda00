#include "qt/gui_messages.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace qel
