#pragma once

// The subset of the Win32 API that the host program and the engine's client layer call, implemented
// on Linux over Qt. Code written against this header is the same code that compiles against the
// system header on Windows.
//
// Conventions of this layer:
// - Everything runs on the Qt GUI thread (the process's main thread); nothing here takes a lock.
// - An HWND is a handle to a QWidget (see win32::widgetFromHandle). Windows made by CreateWindowExW
//   are QWidgets whose Qt events become messages to their class's window procedure.
// - Sizes and positions cross this layer in physical pixels, as on Windows; the layer converts them
//   to Qt's device-independent pixels with the device pixel ratio of the window's screen (under X11 it
//   places top-level windows in physical pixels itself). A top-level window's rectangle is its outer
//   one, the window manager's frame included, as on Windows; its client area is what the frame leaves.
// - Wide strings are sequences of UTF-16 code units held in wchar_t (32 bits wide here). A unit above
//   0xFFFF is not UTF-16 and is treated as invalid.
// - Failures are reported as on Windows: a zero/null result, and GetLastError for the reason.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class QScreen;
class QWidget;

// ---- calling conventions and annotations (no meaning here) ----
#define WINAPI
#define APIENTRY
#define CALLBACK
#define _In_
#define _In_opt_
#define _Out_
#define _Inout_

// ---- basic types ----
using BOOL = int;
using BYTE = unsigned char;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using ATOM = WORD;
using WCHAR = wchar_t;
using CHAR = char;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = ULONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = int32_t;
using LSTATUS = LONG;
using errno_t = int;

using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCCH = const char*;
using LPWSTR = wchar_t*;
using PWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using PCWSTR = const wchar_t*;
using LPCWCH = const wchar_t*;

#define TRUE 1
#define FALSE 0

// ---- handles: distinct opaque pointer types ----
#define MORPH_WIN32_HANDLE(name) \
    struct name##__ {            \
        int unused;              \
    };                           \
    using name = name##__*
MORPH_WIN32_HANDLE(HWND);
MORPH_WIN32_HANDLE(HINSTANCE);
MORPH_WIN32_HANDLE(HICON);
MORPH_WIN32_HANDLE(HCURSOR);
MORPH_WIN32_HANDLE(HBRUSH);
MORPH_WIN32_HANDLE(HMENU);
MORPH_WIN32_HANDLE(HMONITOR);
MORPH_WIN32_HANDLE(HKEY);
#undef MORPH_WIN32_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HLOCAL = HANDLE;
using FARPROC = INT_PTR (*)();

// ---- records ----
struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using LPWNDCLASSW = WNDCLASSW*;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;

// ---- macros ----
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKELONG(a, b) \
    (static_cast<LONG>(static_cast<WORD>(a) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// ---- window messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_FONTCHANGE 0x001D
#define WM_GETMINMAXINFO 0x0024
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_DPICHANGED 0x02E0
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// ---- class and window styles ----
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define WS_OVERLAPPED 0x00000000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_CAPTION 0x00C00000L
#define WS_VISIBLE 0x10000000L
#define WS_CHILD 0x40000000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ---- window longs ----
#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)

// ---- ShowWindow ----
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// ---- SetWindowPos ----
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// ---- GetAncestor ----
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ---- MonitorFromPoint ----
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

// ---- cursors ----
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// ---- registry ----
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
#define REG_DWORD 4
#define RRF_RT_REG_DWORD 0x00000018

// ---- desktop window manager ----
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20

// ---- console, COM ----
#define ATTACH_PARENT_PROCESS (static_cast<DWORD>(-1))
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

// ---- character conversion ----
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define MB_ERR_INVALID_CHARS 0x00000008

// ---- results and error codes ----
#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_HANDLE (static_cast<HRESULT>(0x80070006))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057))
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106))
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MORE_DATA 234L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_UNSUPPORTED_TYPE 1630L
// ShellExecuteW results of 32 and less are errors.
#define SE_ERR_NOASSOC 31

// The program's entry point, defined by the program; the layer's main() calls it once the
// QApplication exists.
int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR commandLine, int showCommand);

// ---- errors ----
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- window classes and windows ----
// A class name may be registered once per process; a second registration fails with
// ERROR_CLASS_ALREADY_EXISTS. Unregistering fails while windows of the class exist.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW windowClass);

// Top-level windows (no WS_CHILD) are created hidden unless WS_VISIBLE is given. The window procedure
// receives WM_NCCREATE and WM_CREATE (lParam: the CREATESTRUCTW) before this returns; WM_NCCREATE
// returning FALSE or WM_CREATE returning -1 destroys the window and gives null. Afterwards Qt events
// reach the procedure as messages: resize -> WM_SIZE (client size), close request -> WM_CLOSE,
// activation -> WM_ACTIVATE, a change to a screen of another DPI -> WM_DPICHANGED (wParam: the new
// DPI twice; lParam: the suggested RECT, the window's logical geometry at the new DPI), application
// font change or fonts installed or removed -> WM_FONTCHANGE, a change of the desktop's colour scheme ->
// WM_DWMCOLORIZATIONCOLORCHANGED.
// WM_GETMINMAXINFO is asked whenever the window is created, shown, or moved or sized through this
// layer (SetWindowPos with SWP_NOMOVE | SWP_NOSIZE asks again without changing anything); its
// ptMinTrackSize and ptMaxTrackSize (physical pixels, 0 = no limit) become the window's Qt minimum
// and maximum size.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// WM_CLOSE -> DestroyWindow; WM_NCCREATE -> TRUE; everything else -> 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_DESTROY, then WM_NCDESTROY; the handle is invalid afterwards and the widget is deleted
// once control returns to the event loop.
BOOL DestroyWindow(HWND window);
// The first top-level window of that class (null: any) and title (null: any), or null.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// Calls the window's procedure at once (for a window this layer did not create: 0).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for GetMessageW (a null window makes it a thread message). From another thread the
// message goes to the GUI thread through Qt's event queue and TRUE is returned at once; the window is
// checked on arrival and a message for a window that is gone is dropped.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND window, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL ShowWindow(HWND window, int command);
HWND SetFocus(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// ---- message loop ----
// Blocks inside Qt's event loop (without spinning) until a message is queued for the thread;
// returns 0 for WM_QUIT, -1 for an invalid window filter, otherwise non-zero.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// No keyboard messages cross this layer (Qt delivers input to the widgets): always FALSE.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
void PostQuitMessage(int exitCode);

// ---- monitors: an HMONITOR is a handle to a QScreen ----
// The point is in physical pixels of the virtual desktop.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// The monitor's rectangle and its work area (less the desktop's panels), in physical pixels.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

// ---- modules (dlopen) ----
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Null names the program itself.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// Integer icon resources of the program are the Qt resources ":/win32/icon/<id>.png".
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

// ---- registry ----
// Knows exactly one value: HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize", "AppsUseLightTheme" (REG_DWORD),
// taken from the desktop's colour-scheme preference (XDG desktop portal, org.freedesktop.appearance
// color-scheme: 1 prefer dark -> 0, 2 prefer light -> 1; no preference or no answer -> the value is
// missing, ERROR_FILE_NOT_FOUND). The environment variable MORPH_APPS_USE_LIGHT_THEME, when set,
// replaces the desktop's answer: a number is the value, an empty text means missing.
LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data,
                     LPDWORD dataSize);

// ---- desktop window manager ----
// Attribute 20 (a 4-byte BOOL) shows the title bar's mode as the window's property
// _GTK_THEME_VARIANT, "dark" or "light": on X11 (xcb) as the X property that window managers read,
// and always as the QWidget's dynamic property of the same name.
HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// ---- shell ----
// Opens the address with the desktop's handler (QDesktopServices); the result is above 32 only when
// a handler took it, SE_ERR_NOASSOC when none did, ERROR_FILE_NOT_FOUND for an empty address.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);

// ---- console ----
// The process's console is its controlling terminal. AttachConsole(ATTACH_PARENT_PROCESS) succeeds
// when the process has one; AllocConsole succeeds when no console is attached yet and a terminal can
// be opened. "CONOUT$" names the attached console in freopen_s.
BOOL AttachConsole(DWORD processId);
BOOL AllocConsole();
// True when a tracer (debugger) is attached: TracerPid in /proc/self/status.
BOOL IsDebuggerPresent();

// ---- C runtime names the host uses ----
errno_t freopen_s(FILE** result, const char* path, const char* mode, FILE* stream);
int _fileno(FILE* stream);
int _dup2(int from, int to);

// ---- COM apartment (per thread; no COM objects exist here) ----
// S_OK on the first call of a thread, S_FALSE on a repeated one, RPC_E_CHANGED_MODE for another mode.
HRESULT CoInitializeEx(LPVOID reserved, DWORD mode);
void CoUninitialize();

// ---- command line ----
// Built from the program's argv with Windows quoting; argv is decoded as UTF-8, and encoded
// surrogates (ED A0 80 .. ED BF BF) are kept as lone UTF-16 units.
LPWSTR GetCommandLineW();
// Windows splitting rules; the array is freed with LocalFree. Null on failure.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);
HLOCAL LocalFree(HLOCAL memory);

// ---- character conversion (CP_UTF8 only) ----
// With WC_ERR_INVALID_CHARS / MB_ERR_INVALID_CHARS an invalid sequence (such as an unpaired
// surrogate) fails with 0 and ERROR_NO_UNICODE_TRANSLATION; without it, it becomes U+FFFD.
// A length of -1 includes the terminator; an output size of 0 asks for the size needed.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int sourceLength, LPSTR target,
                        int targetSize, LPCCH defaultChar, LPBOOL usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH source, int sourceLength, LPWSTR target,
                        int targetSize);

// ---- the layer's own helpers (Linux only), for the engine's client layer and tests ----
namespace win32 {

// The widget behind a handle, or null when the handle is not a live widget known to the layer.
QWidget* widgetFromHandle(HWND window);
// Makes any widget addressable by this API (its handle stays valid until the widget is destroyed).
HWND handleFromWidget(QWidget* widget);

// Screens behind monitor handles; null for a screen that is gone.
QScreen* screenFromMonitor(HMONITOR monitor);
HMONITOR monitorFromScreen(QScreen* screen);
// 96 x the screen's device pixel ratio.
UINT dpiForScreen(const QScreen* screen);

// Replaces the arguments GetCommandLineW is built from (the layer's main() passes argv).
void setCommandLineArguments(int argc, char** argv);

}  // namespace win32
