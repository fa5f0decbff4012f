/*
 * Holds the module's host pointer and its last root widget in file-level globals; the calls that
 * need the host throw std::logic_error while none is set.
 */
#include "engine/module/bindings.h"

#include <stdexcept>

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace vellum::client {

namespace {

AppHost* g_host = nullptr;
// A QPointer, so rootWidget returns null once the root is deleted rather than a dangling pointer.
QPointer<QWidget> g_root;

AppHost& requireHost() {
    if (!g_host) throw std::logic_error("the engine has not handed its host to the application module");
    return *g_host;
}

}  // namespace

AppHost* appHost() {
    return g_host;
}

void setAppHost(AppHost* host) {
    g_host = host;
}

void ensureInitialized() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw std::logic_error("the application module runs without a QApplication");
    }
    requireHost();
}

void runApp(QWidget* root) {
    AppHost& host = requireHost();
    g_root = root;
    host.runApp(root);
}

QWidget* rootWidget() {
    return g_root;
}

void scheduleFrame() {
    requireHost().scheduleFrame();
}

}  // namespace vellum::client
