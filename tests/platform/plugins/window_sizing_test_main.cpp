// The entry point of the window-sizing test: the offscreen platform with the screens of
// window_sizing_screens.json (a wide screen and a small one at twice the pixel density).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MORPH_SOURCE_DIR
                                   "/tests/platform/plugins/window_sizing_screens.json");
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
