// Painting and the window need a widget application; the tests run it on the off-screen
// platform, set up as qel-panel sets itself up (the window part's web views need it).
#include <QApplication>

#include <gtest/gtest.h>

#include "qt/gui_messages.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qel::prepare_qt_environment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
