// The title bar's light or dark mode.
#include <cstring>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

#include "win32/window_system.h"

namespace {

const char* const themeVariantProperty = "_GTK_THEME_VARIANT";

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Window managers read the variant from the window's X property.
void setX11ThemeVariant(QWidget* window, const char* variant) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const xcb_atom_t property = atom(connection, themeVariantProperty);
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
                        uint32_t(std::strlen(variant)), variant);
    xcb_flush(connection);
}

}  // namespace

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    QWidget* widget = win32::widgetFromHandle(window);
    if (!widget) return E_HANDLE;
    if (attribute != DWMWA_USE_IMMERSIVE_DARK_MODE || !value || size != sizeof(BOOL)) return E_INVALIDARG;
    BOOL dark = FALSE;
    std::memcpy(&dark, value, sizeof(BOOL));
    const char* variant = dark ? "dark" : "light";
    QWidget* topLevel = widget->window();
    topLevel->setProperty(themeVariantProperty, QString::fromLatin1(variant));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) setX11ThemeVariant(topLevel, variant);
    return S_OK;
}
