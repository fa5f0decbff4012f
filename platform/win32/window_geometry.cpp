// Placement, visibility, focus, parents and monitors.
#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "win32/window_system.h"

using namespace win32;

// Moves the window under a new parent, or makes it top-level when that parent is null, and returns
// the handle of the parent it had; a window cannot become its own parent.
HWND SetParent(HWND child, HWND newParent) {
    WindowRecord* record = recordOrFail(child);
    if (!record) return nullptr;
    QWidget* parentWidget = nullptr;
    if (newParent) {
        parentWidget = widgetFromHandle(newParent);
        if (!parentWidget || parentWidget == record->widget) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    QWidget* widget = record->widget;
    QWidget* previous = widget->parentWidget();
    // Qt hides a widget it reparents; a window that was not hidden on purpose stays visible.
    const bool hiddenOnPurpose = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    widget->setParent(parentWidget);
    if (parentWidget && !hiddenOnPurpose) widget->show();
    // Zero matches no real ratio, so the physical placement kept in the record is dropped and the
    // geometry is read from Qt again, in the new parent's coordinates.
    record->geometryRatio = 0;
    return handleFromWidget(previous);
}

HWND GetAncestor(HWND window, UINT flags) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return nullptr;
    QWidget* widget = record->widget;
    switch (flags) {
        case GA_PARENT: return handleFromWidget(widget->parentWidget());
        case GA_ROOT:
        // Both kinds of root give the widget's top-level window.
        case GA_ROOTOWNER: return handleFromWidget(widget->window());
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return FALSE;
    // The window procedure answers WM_GETMINMAXINFO here, so Qt's size limits are current before
    // the move; it may also destroy the window, which ends the call with success and no move.
    applyTrackingLimits(*record);
    if (record->destroying) return TRUE;
    setPhysicalGeometry(*record, QRect(x, y, std::max(0, width), std::max(0, height)));
    if (repaint && record->widget) record->widget->update();
    return TRUE;
}

// The insert-after window is not used: only position, size and showing follow the flags.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return FALSE;
    applyTrackingLimits(*record);
    if (record->destroying) return TRUE;
    // With both SWP_NOMOVE and SWP_NOSIZE the geometry is left alone; otherwise the part that is
    // kept comes from the current physical rectangle.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        QRect target = physicalGeometryOf(*record);
        if (!(flags & SWP_NOMOVE)) target.moveTo(x, y);
        if (!(flags & SWP_NOSIZE)) target.setSize(QSize(std::max(0, cx), std::max(0, cy)));
        setPhysicalGeometry(*record, target);
    }
    // Placing the window reports WM_SIZE to its procedure, which may destroy it.
    if (record->destroying) return TRUE;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    WindowRecord* record = recordOrFail(window);
    if (!record || !rect) return FALSE;
    // The client origin is always 0,0; only the physical size varies.
    const QSize size = physicalClientSizeOf(*record);
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    WindowRecord* record = recordOrFail(window);
    if (!record || !rect) return FALSE;
    QRect physical = physicalGeometryOf(*record);
    if (!record->widget->isWindow()) {
        // Screen coordinates: add the parents' client origins (a top-level parent's lies inside its
        // frame).
        for (QWidget* parent = record->widget->parentWidget(); parent; parent = parent->parentWidget()) {
            // addRecord makes a record for a parent that has none, so every ancestor can be
            // measured.
            const WindowRecord& parentRecord = *addRecord(parent);
            const QMargins frame = parent->isWindow() ? parentRecord.physicalFrame : QMargins();
            // A child at 10,20 in a top-level window whose outer rectangle starts at 100,50, with
            // a frame 4 wide on the left and 30 high on top, lands at 114,100.
            physical.translate(physicalGeometryOf(parentRecord).topLeft() +
                               QPoint(frame.left(), frame.top()));
        }
    }
    *rect = RECT{physical.left(), physical.top(), physical.left() + physical.width(),
                 physical.top() + physical.height()};
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return FALSE;
    QWidget* widget = record->widget;
    // The result is whether the window was visible before, not whether the call succeeded.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    if (command != SW_HIDE) {
        // Limits are applied before showing so that Qt sizes the shown window within them; hiding
        // needs none.
        applyTrackingLimits(*record);
        if (record->destroying) return wasVisible;
    }
    switch (command) {
        case SW_HIDE: widget->hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: widget->showMinimized(); break;
        case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
        case SW_SHOWNOACTIVATE:
            // The attribute is set only for this show, so a later SW_SHOW activates the window
            // again.
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->show();
            widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        case SW_RESTORE: widget->showNormal(); break;
        // SW_SHOW, SW_SHOWNORMAL and other commands: a minimised or maximised window is restored
        // and any other is shown, and a top-level one is also raised and activated.
        default:
            if (widget->isMinimized() || widget->isMaximized())
                widget->showNormal();
            else
                widget->show();
            if (widget->isWindow()) {
                widget->raise();
                widget->activateWindow();
            }
            break;
    }
    return wasVisible;
}

HWND SetFocus(HWND window) {
    QWidget* focused = QApplication::focusWidget();
    // The previous focus is reported even when it has no record yet: handleFromWidget makes one.
    const HWND previous = focused ? handleFromWidget(focused) : nullptr;
    // A null window only asks; the focus is not taken away.
    if (!window) return previous;
    WindowRecord* record = recordOrFail(window);
    if (!record) return nullptr;
    // An inactive window keeps the request and gives the focus to this widget when activated.
    record->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

namespace {

QRect physicalScreenRect(const QScreen* screen) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    // The origin stays as Qt gives it and only the size is scaled: a screen at 1920,0 of 1280 by
    // 720 at ratio 1.5 becomes 1920,0 with 1920 by 1080.
    return QRect(logical.topLeft(), QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

HMONITOR nearestMonitor(QScreen* primary, const QPoint& point, DWORD flags) {
    const auto screens = QGuiApplication::screens();
    // The first screen that holds the point wins.
    for (QScreen* screen : screens) {
        if (physicalScreenRect(screen).contains(point)) return monitorFromScreen(screen);
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) return monitorFromScreen(primary);
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    QScreen* best = primary;
    long long bestDistance = -1;
    for (QScreen* screen : screens) {
        const QRect r = physicalScreenRect(screen);
        // Distance outside the rectangle on each axis, zero when the point lies within that axis's
        // span; right() and bottom() are the last pixel inside.
        const long long dx = std::max({r.left() - point.x(), 0, point.x() - r.right()});
        const long long dy = std::max({r.top() - point.y(), 0, point.y() - r.bottom()});
        // Squared in 64 bits so that far-off points cannot overflow; on a tie the earlier screen
        // stays, and with no screens the primary one is returned.
        const long long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return monitorFromScreen(best);
}

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    if (!qApp) return nullptr;
    return nearestMonitor(QGuiApplication::primaryScreen(), QPoint(point.x, point.y), flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    WindowRecord* record = findRecord(window);
    // An unknown window gives the primary screen for every flag but MONITOR_DEFAULTTONULL; a known
    // one always gives its own screen.
    if (!record)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : monitorFromScreen(QGuiApplication::primaryScreen());
    return monitorFromScreen(record->widget->screen());
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    QScreen* screen = screenFromMonitor(monitor);
    // Only the plain MONITORINFO size is accepted.
    if (!screen || !info || info->cbSize != sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each screen keeps its origin in physical pixels; what lies within it is scaled from there.
    const QRect whole = physicalScreenRect(screen);
    const QRect available = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    const QPoint offset = available.topLeft() - screen->geometry().topLeft();
    // The work area's offset from the screen's origin is scaled and truncated and its size
    // rounded: a panel 30 logical pixels high at ratio 1.5 puts the work area 45 pixels down.
    const QRect work(whole.topLeft() + QPoint(int(offset.x() * ratio), int(offset.y() * ratio)),
                     QSize(qRound(available.width() * ratio), qRound(available.height() * ratio)));
    auto toRect = [](const QRect& r) {
        return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    info->rcMonitor = toRect(whole);
    info->rcWork = toRect(work);
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

namespace win32 {

QScreen* screenFromMonitor(HMONITOR monitor) {
    if (!qApp) return nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        // A handle is a screen's address; one whose screen has gone matches none and gives null.
        if (reinterpret_cast<HMONITOR>(screen) == monitor) return screen;
    }
    return nullptr;
}

HMONITOR monitorFromScreen(QScreen* screen) {
    return reinterpret_cast<HMONITOR>(screen);
}

UINT dpiForScreen(const QScreen* screen) {
    // 96 is one logical pixel per device pixel: ratio 1.25 gives 120, and no screen counts as 96.
    return screen ? UINT(qRound(96.0 * screen->devicePixelRatio())) : 96;
}

}  // namespace win32
