// Window classes, window lifetime and message sending.
#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "win32/message_window.h"
#include "win32/window_system.h"

using namespace win32;

// Each successful registration takes the next atom from a counter that starts at 0xC000 and is
// never reused, even after UnregisterClassW; a failed registration uses none.
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    static ATOM nextAtom = 0xC000;
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_unique<WindowClass>();
    entry->name = toUtf16(windowClass->lpszClassName);
    entry->info = *windowClass;
    // The class keeps its name in `name`, so GetClassInfoW puts the caller's name pointer back
    // instead.
    entry->info.lpszClassName = nullptr;  // the caller's text need not outlive the call
    entry->info.lpszMenuName = nullptr;
    windowClasses().push_back(std::move(entry));
    return nextAtom++;
}

// The instance is ignored, since a class name is unique per process. Erasing the entry destroys
// the WindowClass; the windowCount check ensures that no live record still points at it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowClass* windowClass = findClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (windowClass->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase_if(windowClasses(), [windowClass](const auto& entry) { return entry.get() == windowClass; });
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW info) {
    WindowClass* windowClass = findClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (info) {
        *info = windowClass->info;
        info->lpszClassName = className;
    }
    return TRUE;
}

// Steps in order: resolve the class and parent, make the widget and its record, place it, attach
// the procedure, then send WM_NCCREATE and WM_CREATE, the first WM_SIZE and the optional show.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!qApp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowClass* windowClass = findClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    QWidget* parentWidget = nullptr;
    if (parent) {
        parentWidget = widgetFromHandle(parent);
        if (!parentWidget) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    // WS_CHILD without a parent handle gives a top-level window, not a failure.
    const bool child = (style & WS_CHILD) && parentWidget;

    auto* widget = new MessageWindow(child ? parentWidget : nullptr);
    if (!child) widget->winId();  // the platform window: its screen signals and its X id exist from now on
    widget->watchScreen();
    WindowRecord& record = *addRecord(widget);
    // The frame is read before the placement below, which takes the rectangle as the outer one of
    // a top-level window.
    const WindowFrame frame = windowManagerFrame(widget);
    record.frame = frame.logical;
    record.physicalFrame = frame.physical;
    record.windowClass = windowClass;
    ++windowClass->windowCount;
    const HWND handle = handleOf(widget);

    widget->setWindowTitle(toQString(windowName));
    if (QIcon* icon = iconFromHandle(windowClass->info.hIcon)) widget->setWindowIcon(*icon);
    if (windowClass->info.hCursor) widget->setCursor(cursorFromHandle(windowClass->info.hCursor));
    // Either coordinate being CW_USEDEFAULT resets both: x = CW_USEDEFAULT, y = 100 places the
    // window at (0, 0).
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    // Placed before the procedure is attached: the first WM_SIZE follows WM_CREATE.
    setPhysicalGeometry(record, QRect(x, y, width, height));
    record.dpi = dpiForScreen(widget->screen());
    record.procedure = windowClass->info.lpfnWndProc;

    // Initialised in the declaration order of CREATESTRUCTW; the x, y, width and height are the
    // ones after the CW_USEDEFAULT substitution.
    CREATESTRUCTW create{param, instance, menu,        parent,     height,    width,
                         y,     x,        LONG(style), windowName, className, exStyle};
    // The procedure is attached by now, so DestroyWindow sends WM_DESTROY and WM_NCDESTROY before
    // null is returned.
    auto fail = [handle] {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    };
    applyTrackingLimits(record);
    if (!callProcedure(record, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) return fail();
    // The procedure may have destroyed the window itself; the handle then no longer resolves, and
    // null is returned without a second destroy.
    if (!findRecord(handle)) return nullptr;
    if (callProcedure(record, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) return fail();
    if (!findRecord(handle)) return nullptr;
    // The first WM_SIZE comes here, after WM_CREATE, because the placement above ran before the
    // procedure was attached.
    reportSize(record);
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    // Called on every creation; the watchers start with the first window.
    watchColourScheme();
    watchFonts();
    watchFrames();
    return handle;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(window); return 0;
        default: return 0;
    }
}

namespace {

// Sends WM_DESTROY to the window and then to its children, as Windows does, then WM_NCDESTROY.
void releaseWindow(WindowRecord& record) {
    // Set before any message so that a DestroyWindow from inside WM_DESTROY, or a repeated visit
    // in the recursion, returns early.
    record.destroyStarted = true;
    callProcedure(record, WM_DESTROY, 0, 0);
    if (record.widget) {
        // Each child releases its own children in turn, so WM_DESTROY reaches a parent before all
        // of its descendants, and WM_NCDESTROY reaches the descendants first.
        for (auto* child : record.widget->findChildren<MessageWindow*>(Qt::FindDirectChildrenOnly)) {
            WindowRecord* childRecord = findRecord(handleOf(child));
            if (childRecord && !childRecord->destroyStarted) releaseWindow(*childRecord);
        }
    }
    // From here the handle no longer resolves, including during WM_NCDESTROY.
    record.destroying = true;
    callProcedure(record, WM_NCDESTROY, 0, 0);
    record.userData = 0;
    // Lets UnregisterClassW succeed once the class's last window is gone.
    if (record.windowClass) --record.windowClass->windowCount;
    record.windowClass = nullptr;
}

}  // namespace

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = recordOrFail(window);
    // A second DestroyWindow on the same handle returns FALSE; recordOrFail sets the error for a
    // dead handle.
    if (!record || record->destroyStarted) return FALSE;
    QWidget* widget = record->widget;
    widget->hide();
    if (record->procedure)
        releaseWindow(*record);
    else
        record->destroying = true;  // a widget made addressable from outside: the layer lets go of it
    // The destroy may start inside one of the widget's own event handlers: delete it from the loop.
    widget->deleteLater();
    return TRUE;
}

// An unknown class name gives null without searching, since no window can have it.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    const WindowClass* windowClass = nullptr;
    if (className) {
        windowClass = findClass(className);
        if (!windowClass) return nullptr;
    }
    // A null title matches any window, while an empty title matches only windows whose title is
    // empty.
    const QString title = windowName ? toQString(windowName) : QString();
    return findTopLevel(windowClass, windowName ? &title : nullptr);
}

BOOL IsWindow(HWND window) {
    return findRecord(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = findRecord(window);
    return record && record->widget->isVisible() ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = recordOrFail(window);
    return record ? callProcedure(*record, message, wParam, lParam) : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return FALSE;
    record->widget->setWindowTitle(toQString(text));
    return TRUE;
}

// Only GWLP_USERDATA and GWLP_WNDPROC are kept. A previous value of 0 on success is told apart
// from a failure by GetLastError, which is set to ERROR_SUCCESS.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_USERDATA:
            previous = record->userData;
            record->userData = value;
            break;
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(record->procedure);
            // Setting 0 leaves the window without a procedure, so its messages then give 0.
            record->procedure = reinterpret_cast<WNDPROC>(value);
            break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return previous;
}

// The values are the ones stored by SetWindowLongPtrW; GWLP_WNDPROC starts as the class's
// procedure.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    WindowRecord* record = recordOrFail(window);
    if (!record) return 0;
    switch (index) {
        case GWLP_USERDATA: return record->userData;
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
        default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}
