/*
 * Tests the window-sizing plug-in through Win32 calls on a Qt offscreen platform that has a wide
 * screen and a small one. Each test gets a fresh top-level window whose window procedure offers
 * every message to the fake registrar first. The view is a new QWidget given to the registrar as
 * its view handle. A test parents the view into the window with SetParent, calls the plug-in's
 * methods over its channel, then checks the title, the WM_GETMINMAXINFO answer and the geometry
 * that results. It reads them back as Qt state through top().
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "engine/module/bindings.h"
#include "engine/module/method_channel.h"
#include "fake_registrar.h"
#include "plugins/window_sizing/window_sizing_plugin.h"

using namespace vellum;

namespace {

// A plain window procedure has no context pointer, so it reaches the registrar through this
// global. It is null outside a test, and then messages go straight to DefWindowProcW.
FakeRegistrar* g_registrar = nullptr;

// A top-level window as the host makes one: every message is offered to the plug-ins first.
LRESULT CALLBACK testWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (g_registrar) {
        // A value from offer means a plug-in handled the message. Its result is returned in place
        // of the default handling.
        if (auto result = g_registrar->offer(hwnd, message, wparam, lparam)) return *result;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

class WindowSizing : public testing::Test {
protected:
    void SetUp() override {
        client::setAppHost(&host);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MORPH_SIZING_TEST";
        // The class is registered in every SetUp and unregistered in TearDown, so each test
        // registers it anew.
        RegisterClassW(&windowClass);
        // The window is 1280 x 720 at (10, 10), which places it on the wide screen.
        window = CreateWindowExW(0, L"MORPH_SIZING_TEST", L"", WS_OVERLAPPEDWINDOW, 10, 10, 1280, 720,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        // The view has no parent yet. Only tests that call SetParent give it a top-level window,
        // and aViewWithoutWindowCannotTakeATitle relies on that.
        view = win32::handleFromWidget(new QWidget);
        registrar.setView(view);
        // The view is set and the global is set before the plug-in registers, so the registrar is
        // complete and reachable from the window procedure from the first message on.
        g_registrar = &registrar;
        registerWindowSizingPlugin(&registrar);
    }

    void TearDown() override {
        // Cleared first, so messages sent while the window is destroyed go to DefWindowProcW and
        // not to plug-ins of a fixture being torn down.
        g_registrar = nullptr;
        DestroyWindow(window);
        // The predicate never holds, so this only runs the event loop for the timeout. Work queued
        // by the destruction is processed before the class is unregistered.
        spinUntil([] { return false; }, 10);
        UnregisterClassW(L"MORPH_SIZING_TEST", nullptr);
        client::setAppHost(nullptr);
    }

    EncodableValue call(std::string method, EncodableValue arguments) {
        return await(client::MethodChannel(kWindowSizingChannel)
                         .invokeMethod(std::move(method), std::move(arguments)));
    }

    QWidget* top() const { return win32::widgetFromHandle(window); }

    MessengerAppHost host;
    FakeRegistrar registrar{host};
    HWND window = nullptr;
    HWND view = nullptr;
};

}  // namespace

TEST_F(WindowSizing, theTitleGoesToTheTopLevelWindow) {
    SetParent(view, window);
    call("setWindowTitle", "Morphello");
    EXPECT_EQ(top()->windowTitle(), "Morphello");
}

TEST_F(WindowSizing, aViewWithoutWindowCannotTakeATitle) {
    try {
        call("setWindowTitle", "Morphello");
        ADD_FAILURE() << "expected an error reply";
    } catch (const client::MethodCallError& error) {
        // The view was never parented, so the plug-in finds no top-level window and replies with
        // this code.
        EXPECT_EQ(error.code(), "no-window");
    }
}

TEST_F(WindowSizing, theMinimumSizeIsAppliedScaledByTheWindowsDpi) {
    SetParent(view, window);
    MINMAXINFO before{};
    // Before any minimum is set, the plug-in leaves WM_GETMINMAXINFO unhandled.
    EXPECT_FALSE(registrar.offer(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&before)).has_value());

    call("setWindowMinimumSize", EncodableList{900.0, 680.0});

    // The minimum is converted from logical to physical pixels and rounded up. At ratio 1 it stays
    // 900 x 680, at 2 it is 1800 x 1360, and at 1.25 it is ceil(1125) x ceil(850).
    const double scale = top()->screen()->devicePixelRatio();
    MINMAXINFO info{};
    // A result of 0 means the message was handled.
    EXPECT_EQ(registrar.offer(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), LRESULT(0));
    EXPECT_EQ(info.ptMinTrackSize.x, LONG(std::ceil(900 * scale)));
    EXPECT_EQ(info.ptMinTrackSize.y, LONG(std::ceil(680 * scale)));
    // Applied at once, and in logical pixels the window keeps 900 x 680 whatever the DPI. Like the
    // window's size, the minimum is an outer size: the client area's minimum is what the frame leaves.
    EXPECT_EQ(top()->minimumSize(), QSize(900, 680).shrunkBy(top()->windowHandle()->frameMargins()));
    // Asks for 400 x 300; the frame must stay at least at the minimum.
    SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(top()->frameGeometry().width(), 900);
    EXPECT_GE(top()->frameGeometry().height(), 680);
}

TEST_F(WindowSizing, onAScreenThatCannotHoldTheMinimumTheWindowCanBeAsSmallAsTheScreen) {
    SetParent(view, window);
    call("setWindowMinimumSize", EncodableList{900.0, 680.0});
    // The small screen is 640 x 400 logical pixels (at twice the density of the wide one): narrower
    // than the minimum, and than the width where the application's narrow layout begins.
    SetWindowPos(window, nullptr, 1920, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    QScreen* small = top()->screen();
    // Moving to x = 1920 must land on the screen named "small". Otherwise the screen configuration
    // is not the one the test expects, and the checks below would mean nothing.
    ASSERT_EQ(small->name(), "small");
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    MINMAXINFO info{};
    registrar.offer(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // On this screen the minimum track size is clamped to the monitor's work area instead of the
    // larger scaled minimum.
    EXPECT_EQ(info.ptMinTrackSize.x, monitor.rcWork.right - monitor.rcWork.left);
    EXPECT_EQ(info.ptMinTrackSize.y, monitor.rcWork.bottom - monitor.rcWork.top);

    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    const QSize screen = small->availableGeometry().size();
    // The frame becomes the whole available screen; a pixel of slack allows for rounding between
    // physical and logical pixels at ratio 2. The client width must stay under 760.
    EXPECT_NEAR(top()->frameGeometry().width(), screen.width(), 1);
    EXPECT_NEAR(top()->frameGeometry().height(), screen.height(), 1);
    EXPECT_LT(top()->width(), 760);

    // Back on the wide screen the whole minimum holds again.
    SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The same 100 x 100 request is now held back by the full minimum again.
    SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(top()->frameGeometry().width(), 900);
    EXPECT_GE(top()->frameGeometry().height(), 680);
}

TEST_F(WindowSizing, badArgumentsAreErrorReplies) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<const char*, EncodableValue>> cases = {
        {"text", EncodableValue("900x680")},
        {"oneNumber", EncodableValue(EncodableList{900.0})},
        {"threeNumbers", EncodableValue(EncodableList{1.0, 2.0, 3.0})},
        {"textInList", EncodableValue(EncodableList{900.0, "680"})},
        {"negative", EncodableValue(EncodableList{-1.0, 680.0})},
        {"notANumber", EncodableValue(EncodableList{nan, 680.0})},
        {"null", EncodableValue()},
    };
    // Each case must end in a MethodCallError with "bad-arguments". A call that returns normally
    // adds a failure named after the case.
    for (const auto& [name, arguments] : cases) {
        try {
            call("setWindowMinimumSize", arguments);
            ADD_FAILURE() << name << ": expected an error reply";
        } catch (const client::MethodCallError& error) {
            EXPECT_EQ(error.code(), "bad-arguments") << name;
        }
    }
    // Integers are accepted as reals.
    call("setWindowMinimumSize", EncodableList{int32_t(900), int32_t(680)});
    // An unknown method ends as MissingPluginError, which is not a bad-arguments reply.
    EXPECT_THROW(call("setWindowMaximumSize", EncodableList{1.0, 1.0}), client::MissingPluginError);
}
