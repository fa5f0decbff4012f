#pragma once

// The layer's inner state: window classes, the records behind window handles, and the conversions
// between physical and device-independent pixels. GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <Qt>

#include "win32/windows.h"

class QIcon;
class QWidget;

namespace win32 {

struct WindowClass {
    std::u16string name;
    WNDCLASSW info{};
    int windowCount = 0;
};

// What the layer knows of one window handle. Windows made by CreateWindowExW have a class and a
// procedure; widgets made addressable by handleFromWidget have neither.
struct WindowRecord {
    QPointer<QWidget> widget;
    WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    bool destroyStarted = false;  // WM_DESTROY sent
    bool destroying = false;      // the handle no longer resolves
    // The last geometry given in physical pixels and the widget's logical geometry it became (a
    // top-level window's client area): while the widget keeps that logical geometry at that ratio, the
    // physical one is reported back unrounded.
    QRect physicalGeometry;
    QRect logicalGeometry;
    qreal geometryRatio = 0;
    // The client area (physical) that the last placement gave the X server itself, exactly: at a
    // fractional scale Qt's logical pixels reach only some physical positions and sizes. Empty when
    // the placement went through Qt's geometry alone.
    QRect physicalClient;
    // The client size (physical) last reported by WM_SIZE, and the DPI last seen.
    QSize reportedSize{-1, -1};
    UINT dpi = 0;
    // The window manager's frame around a top-level window as last read, logical and physical: on
    // Windows a window's rectangle is its outer one, the client area is what the frame leaves of it.
    QMargins frame;
    QMargins physicalFrame;
};

// The frame around a top-level window, in logical pixels and in physical pixels.
struct WindowFrame {
    QMargins logical;
    QMargins physical;
    bool operator==(const WindowFrame&) const = default;
};

WindowRecord* findRecord(HWND window);
// Records `window` as unusable with `error` when it is not a live handle.
WindowRecord* recordOrFail(HWND window);
WindowRecord* addRecord(QWidget* widget);
void removeRecord(QWidget* widget);
HWND handleOf(const QWidget* widget);

std::vector<std::unique_ptr<WindowClass>>& windowClasses();
WindowClass* findClass(LPCWSTR name);

// The window's procedure, or 0 for a window without one.
LRESULT callProcedure(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);

qreal ratioOf(const QWidget* widget);
// The window's rectangle in physical pixels: a top-level window's outer one, frame included (the one
// that CreateWindowExW, MoveWindow, SetWindowPos and GetWindowRect speak of), a child's own.
QRect physicalGeometryOf(const WindowRecord& record);
// The size of the client area in physical pixels (GetClientRect, WM_SIZE).
QSize physicalClientSizeOf(const WindowRecord& record);
// Places the widget at a physical rectangle (relative to its parent for a child, the outer rectangle of
// a top-level window). Under X11 a top-level window's client area is given to the X server in
// physical pixels as well, so that the outer rectangle is exactly the one asked for at any scale.
void setPhysicalGeometry(WindowRecord& record, const QRect& physical);

// The frame that the window manager reports now around a top-level window (_NET_FRAME_EXTENTS under
// X11, in physical pixels; the platform's own elsewhere, in logical ones); none for a child, and none
// before the window manager has framed the window.
WindowFrame windowManagerFrame(const QWidget* widget);
// Reads the window's frame again. When it changed while the window still has the size the program
// gave it, the window is placed again, so that its outer rectangle stays where the program put it;
// the limits of WM_GETMINMAXINFO stay outer sizes.
void followFrameChange(WindowRecord& record);
// Whether the window still has the size of the program's last placement (not one the user, the
// window manager or a maximise chose).
bool keepsProgramsSize(const WindowRecord& record);
// Qt asks the window manager (X11) to size a window in steps of its scale rounded (2 device pixels
// at 1.5), so that logical sizes stay whole; the program's physical sizes need steps of one. Puts the
// step back to one pixel when Qt has set another, and then the window back at the program's
// placement.
void followSizeHints(WindowRecord& record);
// Calls followFrameChange when the window manager changes a window's frame, and followSizeHints when
// Qt changes a window's size hints (X11). Started with the first window.
void watchFrames();

// Asks WM_GETMINMAXINFO and applies the answer as the widget's minimum and maximum size.
void applyTrackingLimits(WindowRecord& record);
// Sends WM_SIZE when the physical client size differs from the last one reported.
void reportSize(WindowRecord& record);
// Sends WM_DPICHANGED when the window's DPI differs from the last one seen.
void reportDpi(WindowRecord& record);

// A live top-level window of `windowClass` (any class when null) titled `title` (any when null).
HWND findTopLevel(const WindowClass* windowClass, const QString* title);

// Sends a message to every top-level window made by CreateWindowExW.
void broadcast(UINT message, WPARAM wParam, LPARAM lParam);

// What icon and cursor handles stand for.
QIcon* iconFromHandle(HICON icon);
Qt::CursorShape cursorFromHandle(HCURSOR cursor);

// Text helpers: UTF-16 units in wchar_t to and from QString.
QString toQString(LPCWSTR text);
QString toQString(LPCWSTR text, int length);
std::u16string toUtf16(LPCWSTR text);

// Watches the desktop's colour-scheme preference and broadcasts WM_DWMCOLORIZATIONCOLORCHANGED when it
// changes. Started with the first window; does nothing without a session bus.
void watchColourScheme();
// Broadcasts WM_FONTCHANGE when fonts are installed or removed. Started with the first window.
void watchFonts();

}  // namespace win32
