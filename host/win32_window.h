#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The program's general top-level window: registers its window class once per process, creates a
// window scaled to the monitor's DPI, routes the window's messages to virtual hooks, hosts one child
// window that always fills the client area, and follows the desktop's light or dark title bar.
// Main thread only.
class Win32Window {
public:
    // Logical pixels.
    struct Point {
        int32_t x;
        int32_t y;
    };
    struct Size {
        int32_t width;
        int32_t height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at `origin` with `size`, both scaled by the DPI of the monitor that
    // holds `origin`; a window made earlier by this object is released first. False when the window
    // cannot be created or onCreate fails.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window; the result is whether it was visible before.
    bool show();
    // Releases the window.
    void destroy();
    // Makes `content` the hosted child: parented into the client area, filling it, focused.
    void setChildContent(HWND content);
    RECT getClientArea();
    HWND getHandle() const;
    // When set, WM_DESTROY posts the quit message.
    void setQuitOnClose(bool quitOnClose);

    // The window procedure of the class.
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    // Handles what the base handles (destroy, DPI change, size, activation, theme change) and passes
    // everything else to DefWindowProcW.
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Called once the window exists; false makes create fail.
    virtual bool onCreate();
    // Called when the window is being released.
    virtual void onDestroy();

private:
    static Win32Window* getThisFromHandle(HWND window);

    bool m_quitOnClose = false;
    HWND m_windowHandle = nullptr;
    HWND m_childContent = nullptr;
};

// Applies the desktop's app theme ("AppsUseLightTheme": 0 = dark) to the window's title bar; a
// missing value leaves the title bar as it is.
void updateTheme(HWND window);
