// A stand-in application module for the end-to-end test: it hands the engine a root, waits until the
// host has shown the window, reports what it sees on standard output and closes the window as a user
// would.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "engine/app_abi.h"

namespace {

// The window's _GTK_THEME_VARIANT as the X server holds it ("-" without X11 or without the property).
std::string x11ThemeVariant(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return "-";
    const char name[] = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return "-";
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom->atom,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr);
    std::string value = "-";
    if (property && xcb_get_property_value_length(property) > 0)
        value.assign(static_cast<const char*>(xcb_get_property_value(property)),
                     size_t(xcb_get_property_value_length(property)));
    free(property);
    free(atom);
    return value;
}

void closeWhenShown(QPointer<QWidget> root) {
    if (!root) return;
    QWidget* window = root->window();
    if (window == root || !window->isVisible()) {
        QTimer::singleShot(10, [root] { closeWhenShown(root); });
        return;
    }
    // The outer rectangle (frame included), then the client area and the frame around it.
    const QRect outer = window->frameGeometry();
    const QMargins frame = window->windowHandle()->frameMargins();
    std::printf("window \"%s\" %d %d %d %d ratio %.2f variant %s x11 %s client %d %d frame %d %d %d %d\n",
                qPrintable(window->windowTitle()), outer.x(), outer.y(), outer.width(), outer.height(),
                window->devicePixelRatioF(), qPrintable(window->property("_GTK_THEME_VARIANT").toString()),
                x11ThemeVariant(window).c_str(), window->width(), window->height(), frame.left(), frame.top(),
                frame.right(), frame.bottom());
    std::fflush(stdout);
    window->close();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void vellum_app_register_plugins(vellum::AppHost*) {}

extern "C" __attribute__((visibility("default"))) void vellum_app_main(vellum::AppHost* host) {
    // The arguments as the module received them, one per line after "arguments" and their count.
    const std::vector<std::string> arguments = host->entrypointArguments();
    std::printf("arguments %zu\n", arguments.size());
    for (const std::string& argument : arguments) std::printf("argument [%s]\n", argument.c_str());
    std::fflush(stdout);
    auto* root = new QLabel(QStringLiteral("end to end"));
    host->runApp(root);
    closeWhenShown(root);
}
