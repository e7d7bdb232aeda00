#include "qt/gui_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QQuickWindow>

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
    // The chart's web views draw in software (the page looks the same): a window that
    // holds a view drawn with OpenGL is composed through OpenGL at every repaint of any
    // part of it, the header's clock each second included. Nothing else draws with
    // OpenGL, so the window system's OpenGL stays unloaded: the context that the web
    // engine's library has Qt share at start-up (whether asked for or not) then costs
    // nothing, where it took about 50 ms and 50 MiB of a software OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace qel
