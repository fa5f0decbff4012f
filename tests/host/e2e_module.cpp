// A stand-in application module for the end-to-end test: it hands the engine a root, waits until the
// host has shown the window, reports what it sees on standard output and closes the window as a user
// would.
#include <cstdio>

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "engine/app_abi.h"

namespace {

void closeWhenShown(QPointer<QWidget> root)
{
    if (!root)
        return;
    QWidget* window = root->window();
    if (window == root || !window->isVisible()) {
        QTimer::singleShot(10, [root] { closeWhenShown(root); });
        return;
    }
    const QRect geometry = window->geometry();
    std::printf("window \"%s\" %d %d %d %d ratio %.2f variant %s\n", qPrintable(window->windowTitle()), geometry.x(),
                geometry.y(), geometry.width(), geometry.height(), window->devicePixelRatioF(),
                qPrintable(window->property("_GTK_THEME_VARIANT").toString()));
    std::fflush(stdout);
    window->close();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void vellum_app_register_plugins(vellum::AppHost*) {}

extern "C" __attribute__((visibility("default"))) void vellum_app_main(vellum::AppHost* host)
{
    auto* root = new QLabel(QStringLiteral("end to end"));
    host->runApp(root);
    closeWhenShown(root);
}
