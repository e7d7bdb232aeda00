// The web engine's tests: a widget application off screen, with the engine started as it
// can run here.
#include <QApplication>

#include <gtest/gtest.h>

// The sanitizer waivers of the web engine: ../web_engine_waivers.cpp.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox refuses to start under root, and off screen there is no GPU.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
