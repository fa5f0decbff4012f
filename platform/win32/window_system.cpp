#include "win32/window_system.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QScreen>
#include <QWidget>

#include "win32/x11.h"

namespace win32 {
namespace {

std::unordered_map<const QWidget*, std::unique_ptr<WindowRecord>>& records() {
    static std::unordered_map<const QWidget*, std::unique_ptr<WindowRecord>> map;
    return map;
}

}  // namespace

std::vector<std::unique_ptr<WindowClass>>& windowClasses() {
    static std::vector<std::unique_ptr<WindowClass>> classes;
    return classes;
}

WindowRecord* findRecord(HWND window) {
    if (!window) return nullptr;
    auto it = records().find(reinterpret_cast<const QWidget*>(window));
    if (it == records().end() || !it->second->widget || it->second->destroying) return nullptr;
    return it->second.get();
}

WindowRecord* recordOrFail(HWND window) {
    WindowRecord* record = findRecord(window);
    if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record;
}

WindowRecord* addRecord(QWidget* widget) {
    auto& slot = records()[widget];
    if (!slot) {
        slot = std::make_unique<WindowRecord>();
        slot->widget = widget;
        // A widget deleted behind the layer's back leaves no dangling record.
        QObject::connect(widget, &QObject::destroyed, [widget] { removeRecord(widget); });
    }
    return slot.get();
}

void removeRecord(QWidget* widget) {
    records().erase(widget);
}

HWND handleOf(const QWidget* widget) {
    return reinterpret_cast<HWND>(const_cast<QWidget*>(widget));
}

WindowClass* findClass(LPCWSTR name) {
    if (!name) return nullptr;
    const std::u16string wanted = toUtf16(name);
    for (auto& windowClass : windowClasses()) {
        if (windowClass->name.size() != wanted.size()) continue;
        // Class names compare without regard to case, as on Windows (ASCII letters).
        bool same = true;
        for (size_t i = 0; i < wanted.size() && same; ++i) {
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            same = lower(wanted[i]) == lower(windowClass->name[i]);
        }
        if (same) return windowClass.get();
    }
    return nullptr;
}

LRESULT callProcedure(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!record.procedure) return 0;
    return record.procedure(handleOf(record.widget), message, wParam, lParam);
}

qreal ratioOf(const QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    return ratio > 0 ? ratio : 1.0;
}

namespace {

QMargins frameOf(const WindowRecord& record) {
    return record.widget->isWindow() ? record.frame : QMargins();
}

// The logical rectangle that Win32 calls the window's: frame included for a top-level window.
QRect outerGeometryOf(const WindowRecord& record) {
    return record.widget->geometry() + frameOf(record);
}

// The widget still has the logical geometry that the last physical placement gave it, at the same
// ratio: that placement is what the window is.
bool keepsItsPlacement(const WindowRecord& record) {
    return record.geometryRatio == ratioOf(record.widget) &&
           record.widget->geometry() == record.logicalGeometry;
}

}  // namespace

bool keepsProgramsSize(const WindowRecord& record) {
    const QWidget* widget = record.widget;
    return record.geometryRatio == ratioOf(widget) && widget->size() == record.logicalGeometry.size() &&
           !widget->isMaximized() && !widget->isFullScreen();
}

void followSizeHints(WindowRecord& record) {
    QWidget* widget = record.widget;
    xcb_connection_t* connection = x11Connection();
    // Only the windows the program made: others keep Qt's steps.
    if (!widget || !widget->isWindow() || !record.procedure || record.destroying || !connection) return;
    const auto window = xcb_window_t(widget->internalWinId());
    if (!x11UnitResizeIncrement(connection, window)) return;
    // The window manager may have fitted the window to the coarser steps meanwhile.
    if (!record.physicalClient.isEmpty() && keepsProgramsSize(record))
        x11PlaceWindow(connection, window, record.physicalClient.x(), record.physicalClient.y(),
                       record.physicalClient.width(), record.physicalClient.height());
}

QRect physicalGeometryOf(const WindowRecord& record) {
    if (keepsItsPlacement(record)) return record.physicalGeometry;
    const QWidget* widget = record.widget;
    const qreal ratio = ratioOf(widget);
    const QRect logical = outerGeometryOf(record);
    // Physical positions are truncated, as the program truncates its own scaling (12.5 is 12).
    QPoint origin = logical.topLeft();
    if (widget->isWindow()) {
        // The desktop is placed in physical pixels screen by screen: each screen keeps its origin.
        const QPoint screenOrigin = widget->screen()->geometry().topLeft();
        const QPoint offset = origin - screenOrigin;
        origin = screenOrigin + QPoint(int(offset.x() * ratio), int(offset.y() * ratio));
    } else {
        origin = QPoint(int(origin.x() * ratio), int(origin.y() * ratio));
    }
    return QRect(origin, QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

QSize physicalClientSizeOf(const WindowRecord& record) {
    if (!record.physicalClient.isNull() && keepsItsPlacement(record)) return record.physicalClient.size();
    if (frameOf(record).isNull()) return physicalGeometryOf(record).size();
    const qreal ratio = ratioOf(record.widget);
    return QSize(qRound(record.widget->width() * ratio), qRound(record.widget->height() * ratio));
}

void setPhysicalGeometry(WindowRecord& record, const QRect& physical) {
    QWidget* widget = record.widget;
    qreal ratio = ratioOf(widget);
    QPoint screenOrigin;  // a child's position is relative to its parent
    if (widget->isWindow()) {
        QScreen* screen =
            screenFromMonitor(MonitorFromPoint(POINT{physical.x(), physical.y()}, MONITOR_DEFAULTTONEAREST));
        if (screen) {
            if (screen != widget->screen()) widget->setScreen(screen);
            ratio = screen->devicePixelRatio();
            screenOrigin = screen->geometry().topLeft();
        }
    }
    // Physical to logical as Qt maps its device pixels back: every coordinate rounded.
    auto logicalOf = [ratio, screenOrigin](const QRect& r) {
        return QRect(screenOrigin + QPoint(qRound((r.x() - screenOrigin.x()) / ratio),
                                           qRound((r.y() - screenOrigin.y()) / ratio)),
                     QSize(qRound(r.width() / ratio), qRound(r.height() / ratio)));
    };
    // Under X11 the client area is what the frame leaves of the outer rectangle, in physical pixels;
    // elsewhere only logical geometry reaches the platform.
    const bool onX11 = widget->isWindow() && widget->internalWinId() && x11Connection();
    const QRect client = onX11 ? physical.marginsRemoved(record.physicalFrame) : QRect();
    const QRect logical = onX11 ? logicalOf(client) : logicalOf(physical) - frameOf(record);
    // Remembered first: a visible widget reports its new size from inside setGeometry.
    record.physicalGeometry = physical;
    record.logicalGeometry = logical;
    record.geometryRatio = ratio;
    record.physicalClient = client;
    widget->setGeometry(logical);
    if (!record.widget || record.destroying) return;
    // A shown window takes its new geometry when the window system confirms it: the size limits are
    // what tells whether Qt keeps the size asked for.
    const QSize limited = logical.size().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
    if (limited != logical.size()) {
        record.geometryRatio = 0;  // Qt applied the size limits: report what it made
    } else if (onX11 && client.width() > 0 && client.height() > 0) {
        // Qt has placed the window at its logical geometry scaled and rounded; the X server gets the
        // exact rectangle after it. Qt reads that back as the same logical geometry.
        x11PlaceWindow(x11Connection(), xcb_window_t(widget->internalWinId()), client.x(), client.y(),
                       client.width(), client.height());
    }
    reportSize(record);
}

void followFrameChange(WindowRecord& record) {
    QWidget* widget = record.widget;
    if (!widget || !widget->isWindow() || record.destroying) return;
    const WindowFrame frame = windowManagerFrame(widget);
    if (frame == WindowFrame{record.frame, record.physicalFrame}) return;
    // A size that the user or the window manager chose is kept; only the program's own placement is
    // made an outer one again.
    const bool placedByProgram = keepsProgramsSize(record);
    record.frame = frame.logical;
    record.physicalFrame = frame.physical;
    applyTrackingLimits(record);
    if (!record.widget || record.destroying) return;
    if (placedByProgram)
        setPhysicalGeometry(record, record.physicalGeometry);
    else
        record.geometryRatio = 0;  // the outer rectangle is the frame's new one around the client
}

void applyTrackingLimits(WindowRecord& record) {
    if (!record.procedure || !record.widget->isWindow()) return;
    MINMAXINFO info{};
    callProcedure(record, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!record.widget || record.destroying) return;
    const qreal ratio = ratioOf(record.widget);
    // The limits are outer sizes, Qt's are of the client area: the frame comes off.
    const QMargins frame = frameOf(record);
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    auto logical = [ratio](LONG physical, int less) {
        return std::max(0, int(std::ceil(physical / ratio - 1e-9)) - less);
    };
    record.widget->setMinimumSize(logical(info.ptMinTrackSize.x, frameWidth),
                                  logical(info.ptMinTrackSize.y, frameHeight));
    record.widget->setMaximumSize(
        info.ptMaxTrackSize.x > 0 ? logical(info.ptMaxTrackSize.x, frameWidth) : QWIDGETSIZE_MAX,
        info.ptMaxTrackSize.y > 0 ? logical(info.ptMaxTrackSize.y, frameHeight) : QWIDGETSIZE_MAX);
}

void reportSize(WindowRecord& record) {
    if (!record.procedure) return;
    const QSize size = physicalClientSizeOf(record);
    if (size == record.reportedSize) return;
    record.reportedSize = size;
    WPARAM kind = SIZE_RESTORED;
    if (record.widget->isMinimized())
        kind = SIZE_MINIMIZED;
    else if (record.widget->isMaximized())
        kind = SIZE_MAXIMIZED;
    callProcedure(record, WM_SIZE, kind, MAKELPARAM(size.width(), size.height()));
}

void reportDpi(WindowRecord& record) {
    if (!record.procedure || !record.widget->isWindow()) return;
    const UINT dpi = dpiForScreen(record.widget->screen());
    if (dpi == record.dpi) return;
    record.dpi = dpi;
    // The suggestion keeps the window's logical outer rectangle at the new ratio.
    const qreal ratio = dpi / 96.0;
    const QRect logical = outerGeometryOf(record);
    const QPoint screenOrigin = record.widget->screen()->geometry().topLeft();
    const QPoint origin = screenOrigin + (logical.topLeft() - screenOrigin) * ratio;
    RECT suggested{origin.x(), origin.y(), origin.x() + LONG(qRound(logical.width() * ratio)),
                   origin.y() + LONG(qRound(logical.height() * ratio))};
    callProcedure(record, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

HWND findTopLevel(const WindowClass* windowClass, const QString* title) {
    for (auto& [widget, record] : records()) {
        if (!record->widget || record->destroying || !widget->isWindow()) continue;
        if (windowClass && record->windowClass != windowClass) continue;
        if (title && widget->windowTitle() != *title) continue;
        return handleOf(widget);
    }
    return nullptr;
}

void broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> targets;
    for (auto& [widget, record] : records()) {
        if (record->procedure && record->widget && !record->destroying && widget->isWindow())
            targets.push_back(handleOf(widget));
    }
    // A procedure may destroy windows: look each one up again.
    for (HWND target : targets) {
        if (WindowRecord* record = findRecord(target)) callProcedure(*record, message, wParam, lParam);
    }
}

QString toQString(LPCWSTR text) {
    if (!text) return {};
    int length = 0;
    while (text[length]) ++length;
    return toQString(text, length);
}

QString toQString(LPCWSTR text, int length) {
    QString result;
    result.reserve(length);
    for (int i = 0; i < length; ++i)
        result.append(text[i] > 0xFFFF ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(text[i])));
    return result;
}

std::u16string toUtf16(LPCWSTR text) {
    std::u16string result;
    for (; text && *text; ++text) result.push_back(*text > 0xFFFF ? u'\xFFFD' : char16_t(*text));
    return result;
}

QWidget* widgetFromHandle(HWND window) {
    WindowRecord* record = findRecord(window);
    return record ? record->widget.data() : nullptr;
}

HWND handleFromWidget(QWidget* widget) {
    if (!widget) return nullptr;
    addRecord(widget);
    return handleOf(widget);
}

}  // namespace win32
