// The title bar's light or dark mode.
#include <cstring>

#include <QGuiApplication>
#include <QWidget>

#include "win32/window_system.h"
#include "win32/x11.h"

namespace {

// The same name serves as the widget's Qt property and as the X atom.
const char* const themeVariantProperty = "_GTK_THEME_VARIANT";

// Window managers read the variant from the window's X property.
void setX11ThemeVariant(QWidget* window, const char* variant) {
    // Without an X connection, or when an atom cannot be had, nothing is written. The value is
    // written as 8-bit UTF8_STRING data without a terminator.
    xcb_connection_t* connection = win32::x11Connection();
    if (!connection) return;
    const xcb_atom_t property = win32::x11Atom(connection, themeVariantProperty);
    const xcb_atom_t utf8 = win32::x11Atom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
                        uint32_t(std::strlen(variant)), variant);
    xcb_flush(connection);
}

}  // namespace

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    QWidget* widget = win32::widgetFromHandle(window);
    if (!widget) return E_HANDLE;
    // Only the immersive dark mode attribute with exactly a BOOL-sized value is handled.
    if (attribute != DWMWA_USE_IMMERSIVE_DARK_MODE || !value || size != sizeof(BOOL)) return E_INVALIDARG;
    BOOL dark = FALSE;
    // memcpy reads the BOOL without assuming that the pointer is aligned for it. Any nonzero value
    // counts as dark.
    std::memcpy(&dark, value, sizeof(BOOL));
    const char* variant = dark ? "dark" : "light";
    // A child window's handle sets the variant of its top-level window.
    QWidget* topLevel = widget->window();
    topLevel->setProperty(themeVariantProperty, QString::fromLatin1(variant));
    // Off the xcb platform only the Qt property is set.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) setX11ThemeVariant(topLevel, variant);
    return S_OK;
}
