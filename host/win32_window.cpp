/*
 * Implements the top-level window around a lazily registered window class. The class's procedure
 * finds the owning object through the window's user data, set on WM_NCCREATE from the pointer
 * given to CreateWindowExW, and forwards every later message to the virtual handleMessage. A
 * process-wide count of live objects decides when destroy may unregister the class. Subclasses
 * hook in through onCreate, called at the end of create, and onDestroy, called at the start of
 * every destroy. The title bar follows the user's light or dark app theme read from the registry.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "contracts/host_window.h"
#include "engine/engine.h"
#include "resources/resource.h"

// Older SDK headers lack the attribute that asks for a dark title bar (Windows 10 20H1 and later).
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace {

constexpr const wchar_t* windowClassName = kHostWindowClassName;
constexpr const wchar_t personalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t appsUseLightThemeValue[] = L"AppsUseLightTheme";

// Live Win32Window objects; the class is unregistered when a window goes while none is left.
int32_t activeWindowCount = 0;

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

// Scales the title bar and borders with the monitor's DPI where the system offers it.
void enableNonClientDpiScaling(HWND window) {
    // Looked up at run time: when user32 lacks the function, the window keeps unscaled non-client
    // parts and nothing else changes.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    // Through void*: a FARPROC is only the untyped form of the function's address.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

int scaled(int32_t logical, double scale) {
    // Truncates toward zero: at 120 DPI the scale is 1.25, so 1001 logical pixels become 1251.
    return static_cast<int>(logical * scale);
}

}  // namespace

// Registers the window class on first use and unregisters it on request. Made once, never freed.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar* instance() {
        // Created on the first call and kept for the whole process, so the registration flag
        // outlives every window.
        static WindowClassRegistrar* registrar = new WindowClassRegistrar();
        return registrar;
    }

    const wchar_t* windowClass() {
        // Registers only while the flag is clear; after unregisterWindowClass, the next window
        // registers the class again.
        if (!m_classRegistered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::windowProc;
            // No extra class or window bytes are needed, because the object pointer is kept in
            // GWLP_USERDATA.
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // With no brush the system paints no background; on WM_SIZE the hosted child is
            // resized to fill the client area.
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = windowClassName;
            RegisterClassW(&windowClass);
            m_classRegistered = true;
        }
        return windowClassName;
    }

    void unregisterWindowClass() {
        UnregisterClassW(windowClassName, nullptr);
        m_classRegistered = false;
    }

private:
    WindowClassRegistrar() = default;

    bool m_classRegistered = false;
};

Win32Window::Win32Window() {
    ++activeWindowCount;
}

Win32Window::~Win32Window() {
    // The count drops before destroy, so destroying the last live object unregisters the class.
    --activeWindowCount;
    destroy();
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    destroy();
    const wchar_t* windowClass = WindowClassRegistrar::instance()->windowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = vellum::dpiForMonitor(monitor);
    // 96 DPI is scale 1.0; 144 DPI gives 1.5, so an 800x600 request becomes 1200x900 physical
    // pixels.
    const double scale = dpi / 96.0;

    // `this` travels as the creation parameter, which windowProc stores on WM_NCCREATE.
    HWND window =
        CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
                        scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    updateTheme(window);
    return onCreate();
}

bool Win32Window::show() {
    return ShowWindow(m_windowHandle, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages before WM_NCCREATE, and WM_NCCREATE itself, go to DefWindowProcW. Only after the
    // pointer is stored do messages reach handleMessage.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        enableNonClientDpiScaling(window);
        static_cast<Win32Window*>(create->lpCreateParams)->m_windowHandle = window;
    } else if (Win32Window* that = getThisFromHandle(window)) {
        return that->handleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // The handle is cleared first, so destroy runs onDestroy but skips DestroyWindow on a
            // window the system is already destroying.
            m_windowHandle = nullptr;
            destroy();
            if (m_quitOnClose) PostQuitMessage(0);
            return 0;
        case WM_DPICHANGED: {
            // lparam points to the system's suggested window rectangle for the new DPI.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE: {
            const RECT frame = getClientArea();
            if (m_childContent)
                MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top, TRUE);
            return 0;
        }
        case WM_ACTIVATE:
            if (m_childContent) SetFocus(m_childContent);
            return 0;
        case WM_DWMCOLORIZATIONCOLORCHANGED: updateTheme(window); return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreate() {
    return true;
}

void Win32Window::onDestroy() {}

void Win32Window::destroy() {
    onDestroy();
    if (m_windowHandle) {
        DestroyWindow(m_windowHandle);
        m_windowHandle = nullptr;
    }
    // The constructor raises the count, so it stays positive while any object lives; the class is
    // unregistered only from the last object's destructor.
    if (activeWindowCount == 0) WindowClassRegistrar::instance()->unregisterWindowClass();
}

Win32Window* Win32Window::getThisFromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::setChildContent(HWND content) {
    m_childContent = content;
    // The child is parented before it is sized, so its rectangle is taken in this window's client
    // coordinates.
    SetParent(content, m_windowHandle);
    const RECT frame = getClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(m_childContent);
}

RECT Win32Window::getClientArea() {
    RECT frame{};
    GetClientRect(m_windowHandle, &frame);
    return frame;
}

HWND Win32Window::getHandle() const {
    return m_windowHandle;
}

void Win32Window::setQuitOnClose(bool quitOnClose) {
    m_quitOnClose = quitOnClose;
}

void updateTheme(HWND window) {
    DWORD lightMode = 0;
    DWORD size = sizeof(lightMode);
    // RRF_RT_REG_DWORD rejects a value of any other type; any failure leaves the title bar as it
    // is.
    const LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, personalizeKey, appsUseLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &lightMode, &size);
    if (result == ERROR_SUCCESS) {
        const BOOL enableDarkMode = lightMode == 0;
        DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &enableDarkMode, sizeof(enableDarkMode));
    }
}
