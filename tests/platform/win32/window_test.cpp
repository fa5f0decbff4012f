/*
 * Tests a Win32 layer whose windows are Qt widgets on the offscreen platform: creating, placing,
 * closing and parenting windows, the message loop, DPI changes, font changes, and registry, DWM,
 * module, shell, COM and console calls. Every test window uses one class whose procedure records
 * each message in seen and lets a test's answer function handle it. SetUpTestSuite builds the
 * application with two screens of different scale. SetUp registers the class, and TearDown
 * destroys the test's windows, flushes deferred deletes and unregisters the class, so a test that
 * unregisters it must register it again.
 */
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "recording_xdg_open.h"
#include "test_application.h"

namespace {

// Two screens side by side: A at 100 %, B at 150 %.
constexpr char screens[] = R"({"windowFrameMargins": false, "screens": [
    {"name": "A", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "dpr": 1},
    {"name": "B", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "dpr": 1.5}]})";

// One procedure call as received; messagesOf filters these by window.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The procedure of the test class: records every message and lets a test answer some of them.
std::vector<Seen> seen;
// Set by a test to take over a message: returning true makes the procedure return the result
// written into the LRESULT instead of calling DefWindowProcW.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> answer;
// The rectangle suggested by the latest WM_DPICHANGED, copied out of the lParam pointer so a test
// can read it after the call.
RECT lastSuggestion{};

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before answer runs, so messages a test handles or refuses still appear in seen.
    seen.push_back({window, message, wParam, lParam});
    if (message == WM_DPICHANGED) lastSuggestion = *reinterpret_cast<const RECT*>(lParam);
    LRESULT result = 0;
    if (answer && answer(window, message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr wchar_t className[] = L"MORPH_TEST_WINDOW";

class Win32Layer : public testing::Test {
protected:
    // The folder is static so it lives until the process ends. XDG_DATA_HOME points at it before
    // the application exists, and its fonts subfolder is where InstallingAFontSendsFontChange
    // writes.
    static void SetUpTestSuite() {
        // The user's font folder is a folder of the test's own.
        static QTemporaryDir dataHome;
        QDir(dataHome.path()).mkpath(QStringLiteral("fonts"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        ensureApplication(screens);
    }

    void SetUp() override {
        seen.clear();
        answer = nullptr;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = className;
        // Registered in every test because several tests unregister the class, and TearDown
        // expects to unregister it again.
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    void TearDown() override {
        // IsWindow skips windows that the test already destroyed itself.
        for (HWND window : m_windows) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        // A destroyed window's widget is deleted later, so deferred deletes are flushed before the
        // class is unregistered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(UnregisterClassW(className, nullptr));
        answer = nullptr;
    }

    // Only windows actually created are kept for TearDown; param reaches the procedure as
    // lpCreateParams of WM_NCCREATE and WM_CREATE.
    HWND create(int x, int y, int width, int height, void* param = nullptr) {
        HWND window = CreateWindowExW(0, className, L"Test", WS_OVERLAPPEDWINDOW, x, y, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), param);
        if (window) m_windows.push_back(window);
        return window;
    }

    // One window's messages in arrival order, without handles or parameters.
    static std::vector<UINT> messagesOf(HWND window) {
        std::vector<UINT> list;
        for (const Seen& s : seen) {
            if (s.window == window) list.push_back(s.message);
        }
        return list;
    }

    std::vector<HWND> m_windows;
};

TEST_F(Win32Layer, ClassIsRegisteredOnceAndOutlivesNoWindow) {
    WNDCLASSW again{};
    again.lpfnWndProc = recordingProc;
    // Differs from className only in case, so registration fails as a duplicate.
    again.lpszClassName = L"morph_test_window";  // class names ignore case
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

    HWND window = create(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    // A class cannot go while a window of it exists; once the window is destroyed it can, and a
    // second unregister finds nothing.
    EXPECT_FALSE(UnregisterClassW(className, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(className, nullptr));
    EXPECT_FALSE(UnregisterClassW(className, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.lpszClassName = className;
    // Registered again because TearDown unregisters the class and expects success.
    EXPECT_NE(RegisterClassW(&windowClass), 0);  // for TearDown
}

TEST_F(Win32Layer, CreationSendsNcCreateCreateAndSizeToAHiddenWindow) {
    int parameter = 0;
    const CREATESTRUCTW* creation = nullptr;
    // Keeps the creation structure from WM_NCCREATE and checks that both creation messages carry
    // the pointer given to create.
    answer = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (message == WM_NCCREATE) creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (message == WM_NCCREATE || message == WM_CREATE) {
            EXPECT_EQ(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams, &parameter);
        }
        return false;
    };
    HWND window = create(15, 15, 300, 200, &parameter);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(creation, nullptr);
    // WM_GETMINMAXINFO comes before WM_NCCREATE, no show or activation message follows, and the
    // last message, WM_SIZE, carries the 300 x 200 client size.
    EXPECT_EQ(messagesOf(window), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE}));
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(300, 200));
    EXPECT_FALSE(IsWindowVisible(window));
    // The window name given to CreateWindowExW becomes the widget's title.
    EXPECT_EQ(win32::widgetFromHandle(window)->windowTitle(), QStringLiteral("Test"));
}

TEST_F(Win32Layer, RefusedCreationGivesNoWindow) {
    // Returning -1 from WM_CREATE refuses the window, and so does FALSE from WM_NCCREATE in the
    // second attempt.
    answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = message == WM_CREATE ? -1 : 0;
        return message == WM_CREATE;
    };
    EXPECT_EQ(create(0, 0, 100, 100), nullptr);
    answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = FALSE;
        return message == WM_NCCREATE;
    };
    EXPECT_EQ(create(0, 0, 100, 100), nullptr);
    // Nothing of the refused windows is left: the class can go.
    EXPECT_TRUE(UnregisterClassW(className, nullptr));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.lpszClassName = className;
    EXPECT_NE(RegisterClassW(&windowClass), 0);
}

struct PlacementCase {
    const char* name;
    QRect physical;
    QRect logical;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

// Built on Win32Layer so the placement cases get the two-screen application and the registered
// class.
class Placement : public Win32Layer, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, PhysicalPixelsBecomeLogicalOnTheScreenThatHoldsThem) {
    const PlacementCase& c = GetParam();
    // Logical geometry is measured from the holding screen's origin and divided by its scale. On B
    // at 1.5, x 1030 becomes 1000 + 30 / 1.5 = 1020, y 30 becomes 20, and 300 x 150 becomes 200 x
    // 100.
    HWND window = create(c.physical.x(), c.physical.y(), c.physical.width(), c.physical.height());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win32::widgetFromHandle(window)->geometry(), c.logical);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // RECT right and bottom are exclusive, so one is taken off to build the inclusive QRect.
    EXPECT_EQ(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), c.physical);
    ASSERT_TRUE(GetClientRect(window, &rect));
    // The client area is as large as the window because the screen layout turns frame margins off.
    EXPECT_EQ(QSize(rect.right, rect.bottom), c.physical.size());
}

// For the uneven case, 301 / 1.5 is about 200.67 and 151 / 1.5 about 100.67; the logical size
// comes out as 201 x 101.
INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    testing::Values(PlacementCase{"unscaled", {15, 15, 300, 200}, {15, 15, 300, 200}},
                    PlacementCase{"scaled", {1030, 30, 300, 150}, {1020, 20, 200, 100}},
                    // 1.5 does not divide 301: the physical size is still reported as given.
                    PlacementCase{"uneven", {1000, 0, 301, 151}, {1000, 0, 201, 101}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32Layer, MonitorInfoGivesEachScreenInPhysicalPixelsFromItsOrigin) {
    struct Case {
        POINT point;
        RECT expected;
        DWORD flags;
    };
    // B starts at physical x 1000, where A ends, and its 1000 x 800 logical size times 1.5 gives
    // 1500 x 1200, so its right edge is at 2500.
    const Case cases[] = {
        {{10, 10}, {0, 0, 1000, 800}, MONITORINFOF_PRIMARY},
        {{1200, 10}, {1000, 0, 2500, 1200}, 0},  // 1000 x 800 at 1.5
    };
    for (const Case& c : cases) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // Each point lies inside one screen, so MONITOR_DEFAULTTONEAREST picks that screen.
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(c.point, MONITOR_DEFAULTTONEAREST), &info));
        auto rect = [](const RECT& r) {
            return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        };
        EXPECT_EQ(rect(info.rcMonitor), rect(c.expected)) << c.point.x;
        EXPECT_EQ(rect(info.rcWork), rect(c.expected)) << c.point.x;  // no panels on these screens
        EXPECT_EQ(info.dwFlags, c.flags) << c.point.x;
    }
    // With cbSize left at zero GetMonitorInfoW fails, and it fails as well for a null monitor
    // handle.
    MONITORINFO unsized{};
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), &unsized));
    MONITORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
}

TEST_F(Win32Layer, CloseRequestGoesThroughTheProcedureToDestroy) {
    HWND window = create(0, 0, 200, 100);
    ASSERT_NE(window, nullptr);
    // QPointer turns null once the widget is deleted, which the end of the test checks.
    QPointer<QWidget> widget = win32::widgetFromHandle(window);
    ShowWindow(window, SW_SHOWNORMAL);
    // Cleared after showing so that only the messages caused by each close are compared.
    seen.clear();
    // Refused first: the window stays.
    answer = [](HWND, UINT message, WPARAM, LPARAM, LRESULT&) { return message == WM_CLOSE; };
    // close() sends WM_CLOSE to the procedure; handling it without DefWindowProcW keeps the window
    // open and visible.
    widget->close();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(widget->isVisible());
    // Passed to DefWindowProcW: destroyed.
    answer = nullptr;
    seen.clear();
    widget->close();
    std::vector<UINT> messages = messagesOf(window);
    // WM_ACTIVATE is removed so that the comparison does not depend on activation.
    std::erase(messages, UINT(WM_ACTIVATE));
    EXPECT_EQ(messages, (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    // The handle stops mapping to a widget as soon as the window is destroyed, but the widget
    // itself goes only when deferred deletes are sent.
    EXPECT_EQ(win32::widgetFromHandle(window), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST_F(Win32Layer, MessageLoopDeliversPostedMessagesThenQuit) {
    HWND window = create(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    seen.clear();
    // Posted before the quit, so it comes out first; the quit then makes GetMessageW return FALSE
    // with its exit code in wParam.
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 5, 6));
    PostQuitMessage(7);
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, UINT(WM_USER + 1));
    DispatchMessageW(&message);
    ASSERT_EQ(messagesOf(window), std::vector<UINT>{WM_USER + 1});
    EXPECT_EQ(seen.back().wParam, WPARAM(5));
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(7));
}

TEST_F(Win32Layer, GetMessageWaitsInQtsEventLoop) {
    // Only a Qt timer can post the quit message: GetMessageW must run Qt's events while it waits.
    bool fired = false;
    QTimer::singleShot(30, [&] {
        fired = true;
        PostQuitMessage(3);
    });
    MSG message{};
    // Returns FALSE only after the timer, 30 ms later, has posted the quit with code 3.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_TRUE(fired);
    EXPECT_EQ(message.wParam, WPARAM(3));
}

// The minimum track size from the procedure is in physical pixels: on A at scale 1, 450 x 300
// stays as it is, while on B at 1.5 it becomes 300 x 200 logical.
TEST_F(Win32Layer, TrackingLimitsBecomeTheMinimumSize) {
    answer = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (message != WM_GETMINMAXINFO) return false;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{450, 300};
        return true;
    };
    HWND onA = create(0, 0, 600, 400);
    HWND onB = create(1000, 0, 600, 600);
    ASSERT_TRUE(onA && onB);
    EXPECT_EQ(win32::widgetFromHandle(onA)->minimumSize(), QSize(450, 300));
    EXPECT_EQ(win32::widgetFromHandle(onB)->minimumSize(), QSize(300, 200));
    // Sizing below the minimum is clamped to it, so the client stays 450 x 300.
    MoveWindow(onA, 0, 0, 100, 100, TRUE);
    RECT rect{};
    GetClientRect(onA, &rect);
    EXPECT_EQ(QSize(rect.right, rect.bottom), QSize(450, 300));

    // Asked again when the window's limits change and SetWindowPos is called without moving or sizing.
    answer = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (message != WM_GETMINMAXINFO) return false;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{500, 320};
        return true;
    };
    SetWindowPos(onA, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(win32::widgetFromHandle(onA)->minimumSize(), QSize(500, 320));
}

// Moving from A to B must suggest the same logical rectangle in B's pixels. Both DPI words are 96
// × 1.5 = 144. Logical (1100, 100) becomes physical 1000 + 100 × 1.5 = 1150 and 150, and 300 x 200
// becomes 450 x 300.
TEST_F(Win32Layer, MovingToAScreenOfAnotherDpiSuggestsTheSameLogicalRectangle) {
    HWND window = create(100, 100, 300, 200);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    seen.clear();
    QWidget* widget = win32::widgetFromHandle(window);
    widget->move(1100, 100);
    // The move's messages are looked for only after Qt has processed its pending events.
    QCoreApplication::processEvents();
    const auto messages = messagesOf(window);
    ASSERT_NE(std::find(messages.begin(), messages.end(), UINT(WM_DPICHANGED)), messages.end());
    const Seen& dpiChange =
        *std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.message == WM_DPICHANGED; });
    EXPECT_EQ(LOWORD(dpiChange.wParam), 144);
    EXPECT_EQ(HIWORD(dpiChange.wParam), 144);
    EXPECT_EQ(lastSuggestion.left, 1150);
    EXPECT_EQ(lastSuggestion.top, 150);
    EXPECT_EQ(lastSuggestion.right - lastSuggestion.left, 450);
    EXPECT_EQ(lastSuggestion.bottom - lastSuggestion.top, 300);
}

TEST_F(Win32Layer, ChildWidgetIsParentedPlacedAndFocused) {
    HWND window = create(1000, 0, 600, 300);
    ASSERT_NE(window, nullptr);
    auto* view = new QWidget;
    view->setFocusPolicy(Qt::StrongFocus);
    // A plain widget gets a handle of its own; SetParent then makes it a child widget of the
    // window's widget.
    HWND child = win32::handleFromWidget(view);
    SetParent(child, window);
    EXPECT_EQ(view->parentWidget(), win32::widgetFromHandle(window));
    EXPECT_EQ(GetAncestor(child, GA_ROOT), window);
    EXPECT_EQ(GetAncestor(child, GA_PARENT), window);
    MoveWindow(child, 0, 0, 600, 300, TRUE);
    // The parent lies on B at 1.5, so the physical 600 x 300 becomes a logical 400 x 200.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 200));
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(view->isVisible());
    // SetFocus on the child's handle must make the view the focus widget of the top-level widget.
    SetFocus(child);
    EXPECT_EQ(win32::widgetFromHandle(window)->focusWidget(), view);
}

TEST_F(Win32Layer, FontChangeReachesTheTopLevelWindow) {
    HWND window = create(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    seen.clear();
    // The application font is raised and then restored; WM_FONTCHANGE must be among the messages
    // recorded while events were processed in between.
    const QFont original = QApplication::font();
    QFont bigger = original;
    bigger.setPointSize(original.pointSize() + 3);
    QApplication::setFont(bigger);
    QCoreApplication::processEvents();
    QApplication::setFont(original);
    const auto messages = messagesOf(window);
    EXPECT_NE(std::find(messages.begin(), messages.end(), UINT(WM_FONTCHANGE)), messages.end());
}

TEST_F(Win32Layer, InstallingAFontSendsFontChange) {
    HWND window = create(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    seen.clear();
    // Written into the fonts folder under the temporary XDG_DATA_HOME from SetUpTestSuite; the
    // contents need not be a real font for the change to be noticed.
    QFile font(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts/Installed.ttf"));
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.write("not really a font");
    font.close();
    const auto arrived = [&] {
        const auto messages = messagesOf(window);
        return std::count(messages.begin(), messages.end(), UINT(WM_FONTCHANGE));
    };
    // Waits up to 5 s for the first WM_FONTCHANGE, then 400 ms more so that any further message
    // from the same file would be counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived() > 0; }, 5000));
    QTest::qWait(400);
    EXPECT_EQ(arrived(), 1);  // one message for the burst
}

struct ThemeCase {
    const char* name;
    const char* environment;
    // What RegGetValueW must return; value is checked only when this is ERROR_SUCCESS.
    LSTATUS status;
    DWORD value;
};

void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << c.name;
}

// RegGetValueW reports AppsUseLightTheme from MORPH_APPS_USE_LIGHT_THEME, so each case sets the
// variable and TearDown removes it.
class AppsUseLightTheme : public testing::TestWithParam<ThemeCase> {
protected:
    void TearDown() override { unsetenv("MORPH_APPS_USE_LIGHT_THEME"); }
};

TEST_P(AppsUseLightTheme, FollowsTheDesktopPreference) {
    // Not a Win32Layer test, so the application is made here.
    ensureApplication(screens);
    setenv("MORPH_APPS_USE_LIGHT_THEME", GetParam().environment, 1);
    // 77 is a marker: on failure the output must be left untouched.
    DWORD value = 77;
    DWORD size = sizeof(value);
    DWORD type = 0;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, &type, &value, &size);
    EXPECT_EQ(status, GetParam().status);
    if (status == ERROR_SUCCESS) {
        EXPECT_EQ(value, GetParam().value);
        EXPECT_EQ(type, DWORD(REG_DWORD));
        EXPECT_EQ(size, DWORD(sizeof(DWORD)));
    } else {
        EXPECT_EQ(value, DWORD(77));
    }
}

// An empty variable counts as no value, so the lookup reports ERROR_FILE_NOT_FOUND.
INSTANTIATE_TEST_SUITE_P(Cases, AppsUseLightTheme,
                         testing::Values(ThemeCase{"dark", "0", ERROR_SUCCESS, 0},
                                         ThemeCase{"light", "1", ERROR_SUCCESS, 1},
                                         ThemeCase{"missing", "", ERROR_FILE_NOT_FOUND, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only AppsUseLightTheme exists, and only as a DWORD. The lookup ignores case, and a size too
// small gives ERROR_MORE_DATA with the needed size written back.
TEST(Registry, KnowsOnlyTheThemeValue) {
    setenv("MORPH_APPS_USE_LIGHT_THEME", "1", 1);
    DWORD value = 0;
    DWORD size = sizeof(value);
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                           &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", 0x2 /* strings */, nullptr, &value, &size),
        ERROR_UNSUPPORTED_TYPE);
    DWORD tooSmall = 2;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, L"appsuselighttheme", RRF_RT_REG_DWORD, nullptr, &value,
                           &tooSmall),
              ERROR_MORE_DATA);
    EXPECT_EQ(tooSmall, DWORD(sizeof(DWORD)));
    unsetenv("MORPH_APPS_USE_LIGHT_THEME");
}

// The DWM dark-mode attribute is mirrored into a widget property as dark or light; a size other
// than a BOOL's gives E_INVALIDARG, and a null window gives E_HANDLE.
TEST_F(Win32Layer, DarkModeAttributeShowsAsThemeVariant) {
    HWND window = create(0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    const BOOL dark = TRUE;
    const BOOL light = FALSE;
    EXPECT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark), S_OK);
    EXPECT_EQ(win32::widgetFromHandle(window)->property("_GTK_THEME_VARIANT").toString(),
              QStringLiteral("dark"));
    EXPECT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &light, sizeof light), S_OK);
    EXPECT_EQ(win32::widgetFromHandle(window)->property("_GTK_THEME_VARIANT").toString(),
              QStringLiteral("light"));
    EXPECT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, 1), E_INVALIDARG);
    EXPECT_EQ(DwmSetWindowAttribute(nullptr, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark), E_HANDLE);
}

// User32.dll cannot be loaded, while the system C library can; GetProcAddress finds its real
// symbols but not the DPI-scaling entry point.
TEST(Modules, LoadsLibrariesButKnowsNoUser32) {
    EXPECT_EQ(LoadLibraryA("User32.dll"), nullptr);
    HMODULE libc = LoadLibraryA("libc.so.6");
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
    EXPECT_EQ(GetProcAddress(libc, "EnableNonClientDpiScaling"), nullptr);
    EXPECT_TRUE(FreeLibrary(libc));
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}

// Results above 32 mean success. The empty address and the print verb fail without reaching the
// handler, as received() lists only the first address.
TEST(Shell, ReportsWhetherTheDesktopsHandlerTookTheAddress) {
    ensureApplication(screens);
    const auto code = [](const wchar_t* address, const wchar_t* verb = L"open") {
        return reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, verb, address, nullptr, nullptr, SW_SHOWNORMAL));
    };
    RecordingXdgOpen xdgOpen(0);
    EXPECT_GT(code(L"morphtest://review/?ProductId=ABC"), 32);
    EXPECT_LE(code(L""), 32);
    EXPECT_LE(code(L"morphtest://x", L"print"), 32);
    EXPECT_EQ(xdgOpen.received(), QStringList{QStringLiteral("morphtest://review/?ProductId=ABC")});
    // A non-zero exit status from the handler turns into a failure code.
    xdgOpen.setExitStatus(3);
    EXPECT_LE(code(L"morphnothing://x"), 32);
    RecordingXdgOpen none(0, false);
    EXPECT_LE(code(L"https://quillberry.example/"), 32);
}

// A repeated call in the same mode returns S_FALSE and needs its own CoUninitialize. The other
// mode is refused while the apartment exists and works once both calls are undone.
TEST(Com, ApartmentIsCountedPerThread) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

TEST(Console, ConsoleNameNeverBecomesAFile) {
    // Without an attached console, "CONOUT$" must not create a file of that name in the working folder.
    const auto before = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "morph-console-test";
    std::filesystem::create_directories(folder);
    // Runs in a scratch folder so a file created by mistake would be found there and then removed.
    std::filesystem::current_path(folder);
    FILE* scratch = std::tmpfile();
    FILE* result = scratch;
    // freopen_s reports failure with a non-zero code.
    EXPECT_NE(freopen_s(&result, "CONOUT$", "w", scratch), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "CONOUT$"));
    std::fclose(scratch);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace
