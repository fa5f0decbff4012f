/*
 * Exercises Win32Window through handles that are tied to Qt widgets: win32::widgetFromHandle gives
 * the widget behind a handle and handleFromWidget goes the other way, so each test can drive the
 * window with Win32 calls or messages and then check Qt geometry, focus and properties. TestWindow
 * lets a test choose what onCreate returns and counts onDestroy calls. The fixture makes the
 * application once per suite and calls fake::reset before each test. After each test it unsets the
 * theme variable and flushes deferred deletions, so widgets closed with deleteLater are destroyed
 * before the next test starts.
 */
#include "win32_window.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "fake_engine.h"
#include "test_application.h"

namespace {

// The class name the tests look up; create registering it is what the first test asserts.
constexpr wchar_t windowClassName[] = L"VELLUM_RUNNER_WIN32_WINDOW";

// True while a class of this name can be looked up; false once the last window object has
// unregistered it.
bool classRegistered() {
    WNDCLASSW info{};
    return GetClassInfoW(nullptr, windowClassName, &info) != FALSE;
}

// A window whose hooks say when they ran.
class TestWindow : public Win32Window {
public:
    // Returned from onCreate, so a test can make create fail by setting it to false.
    bool createResult = true;
    // Number of onDestroy calls; create can raise it, so a test resets it to zero before counting.
    int destroyed = 0;

protected:
    bool onCreate() override { return createResult; }
    void onDestroy() override { ++destroyed; }
};

RECT clientOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// Outer rectangle converted from RECT edges to a size, e.g. {40, 30, 640, 480} gives QRect(40, 30,
// 600, 450).
QRect physicalRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A window's sizes are outer sizes, as on Windows: the client area is what the frame that the window
// system draws around it leaves (the offscreen platform draws one of 2 pixels).
QSize clientFor(HWND window, QSize outer) {
    // Takes the Qt window's frame margins off each side; with 2-pixel margins, 400x300 becomes
    // 396x296.
    return outer.shrunkBy(win32::widgetFromHandle(window)->windowHandle()->frameMargins());
}

class Win32WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { fake::reset(); }
    void TearDown() override {
        unsetenv("MORPH_APPS_USE_LIGHT_THEME");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Both windows share one registration, which outlives the first window and goes only with the
// second; a third create then registers it again.
TEST_F(Win32WindowTest, ClassIsRegisteredOnceAndGoesWithTheLastWindowObject) {
    auto first = std::make_unique<TestWindow>();
    auto second = std::make_unique<TestWindow>();
    ASSERT_TRUE(first->create(L"one", {10, 10}, {200, 100}));
    ASSERT_TRUE(second->create(L"two", {20, 20}, {200, 100}));
    EXPECT_TRUE(classRegistered());
    first.reset();
    EXPECT_TRUE(classRegistered());
    second.reset();
    EXPECT_FALSE(classRegistered());
    // And it comes back for the next window.
    TestWindow third;
    ASSERT_TRUE(third.create(L"three", {10, 10}, {200, 100}));
    EXPECT_TRUE(classRegistered());
}

// create leaves the window hidden and sets the widget's title; show returns the earlier
// visibility, as ShowWindow does, so it gives false the first time and true the second.
TEST_F(Win32WindowTest, CreateIsHiddenAndFailsWithOnCreate) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {300, 200}));
    ASSERT_NE(window.getHandle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(window.getHandle()));
    EXPECT_EQ(win32::widgetFromHandle(window.getHandle())->windowTitle(), QStringLiteral("Morphello"));
    EXPECT_FALSE(window.show());  // not visible before
    EXPECT_TRUE(IsWindowVisible(window.getHandle()));
    EXPECT_TRUE(window.show());

    TestWindow refused;
    refused.createResult = false;
    // A false onCreate makes the whole create fail.
    EXPECT_FALSE(refused.create(L"refused", {10, 10}, {300, 200}));
}

// setChildContent reparents the widget under the top-level widget and sizes it to the client area,
// that is, the outer size less the frame.
TEST_F(Win32WindowTest, ChildFillsTheClientAreaAfterEverySize) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"host", {10, 10}, {400, 300}));
    auto* view = new QWidget;
    window.setChildContent(win32::handleFromWidget(view));
    EXPECT_EQ(view->parentWidget(), win32::widgetFromHandle(window.getHandle()));
    const QSize client = clientFor(window.getHandle(), {400, 300});
    // The frame must be nonzero, or the checks below could not tell client size from outer size.
    ASSERT_NE(client, QSize(400, 300));
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), client));
    // SetWindowPos sets the outer size; GetClientRect and the child both follow with 640x480 less
    // the frame.
    SetWindowPos(window.getHandle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(physicalRect(window.getHandle()).size(), QSize(640, 480));
    const RECT rect = clientOf(window.getHandle());
    EXPECT_EQ(QSize(rect.right, rect.bottom), clientFor(window.getHandle(), {640, 480}));
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), clientFor(window.getHandle(), {640, 480})));
    // A resize from outside (the user dragging the border) arrives as WM_SIZE too.
    window.show();
    // QWidget::resize sets the size inside the frame, so the child gets exactly 500x350 with
    // nothing taken off.
    win32::widgetFromHandle(window.getHandle())->resize(500, 350);
    // Lets the resize reach the window before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->geometry(), QRect(0, 0, 500, 350));
}

// Focus parked on another child moves to the content child when the window becomes active, whether
// through Qt activation or a WM_ACTIVATE sent directly.
TEST_F(Win32WindowTest, ActivationPutsTheFocusIntoTheChild) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"host", {10, 10}, {400, 300}));
    QWidget* top = win32::widgetFromHandle(window.getHandle());
    auto* other = new QWidget(top);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* view = new QWidget;
    view->setFocusPolicy(Qt::StrongFocus);
    window.setChildContent(win32::handleFromWidget(view));
    other->setFocus();
    ASSERT_EQ(top->focusWidget(), other);

    window.show();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    EXPECT_EQ(QApplication::focusWidget(), view);
    // And again on a later activation message.
    other->setFocus();
    // The check right after assumes the message is handled before SendMessageW returns.
    SendMessageW(window.getHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// WM_DPICHANGED carries the new DPI in both halves of wParam and a suggested outer rectangle in
// lParam; the window must take that rectangle exactly and refit the child to the new client area.
TEST_F(Win32WindowTest, DpiChangeMovesToTheSuggestedRectangle) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"host", {10, 10}, {400, 300}));
    auto* view = new QWidget;
    window.setChildContent(win32::handleFromWidget(view));
    // A 600x450 outer rectangle at (40, 30).
    RECT suggested{40, 30, 40 + 600, 30 + 450};
    SendMessageW(window.getHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(physicalRect(window.getHandle()), QRect(40, 30, 600, 450));
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 0), clientFor(window.getHandle(), {600, 450})));
}

// One theme case: the value put into the environment variable and the _GTK_THEME_VARIANT the top
// widget should have afterwards.
struct ThemeCase {
    const char* name;
    const char* appsUseLightTheme;  // empty: the value is missing
    const char* variant;            // the title bar's mode afterwards
};

// Lets gtest name a failing case by its name instead of printing the struct's raw bytes.
void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateTheme : public Win32WindowTest, public testing::WithParamInterface<ThemeCase> {};

// Each case is checked through updateTheme and again through WM_DWMCOLORIZATIONCOLORCHANGED; the
// property is reset to "untouched" before each, so a value left by the first path cannot pass the
// second.
TEST_P(UpdateTheme, FollowsAppsUseLightTheme) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"host", {10, 10}, {200, 100}));
    QWidget* top = win32::widgetFromHandle(window.getHandle());
    top->setProperty("_GTK_THEME_VARIANT", QStringLiteral("untouched"));
    // Overwrite is 1 so a value left by an earlier case is replaced; TearDown unsets it.
    setenv("MORPH_APPS_USE_LIGHT_THEME", GetParam().appsUseLightTheme, 1);
    updateTheme(window.getHandle());
    EXPECT_EQ(top->property("_GTK_THEME_VARIANT").toString(), QString::fromLatin1(GetParam().variant));
    // The colorisation message applies the same rule.
    top->setProperty("_GTK_THEME_VARIANT", QStringLiteral("untouched"));
    SendMessageW(window.getHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(top->property("_GTK_THEME_VARIANT").toString(), QString::fromLatin1(GetParam().variant));
}

// The "2" case shows that any nonzero value counts as light, not only "1".
INSTANTIATE_TEST_SUITE_P(Cases, UpdateTheme,
                         testing::Values(ThemeCase{"dark", "0", "dark"}, ThemeCase{"light", "1", "light"},
                                         ThemeCase{"otherNonZero", "2", "light"},
                                         ThemeCase{"missing", "", "untouched"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroying a window clears its handle and runs onDestroy once without posting a quit; after
// setQuitOnClose(true), closing the widget posts one with exit code 0.
TEST_F(Win32WindowTest, DestroyPostsQuitOnlyWhenAsked) {
    MSG message{};
    {
        TestWindow window;
        ASSERT_TRUE(window.create(L"host", {10, 10}, {200, 100}));
        window.destroyed = 0;  // create releases an earlier window first
        DestroyWindow(window.getHandle());
        EXPECT_EQ(window.getHandle(), nullptr);
        EXPECT_EQ(window.destroyed, 1);
        // Gives GetMessageW something to return without blocking; getting this marker rather than
        // a quit shows the destroy posted none.
        PostMessageW(nullptr, WM_USER, 0, 0);
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        EXPECT_EQ(message.message, UINT(WM_USER));  // no quit message came first
    }
    TestWindow window;
    ASSERT_TRUE(window.create(L"host", {10, 10}, {200, 100}));
    window.setQuitOnClose(true);
    // Closing the top widget takes the same destroy path, so the handle is cleared as with
    // DestroyWindow.
    win32::widgetFromHandle(window.getHandle())->close();
    EXPECT_EQ(window.getHandle(), nullptr);
    // GetMessageW returns FALSE only for WM_QUIT, whose wParam carries the exit code.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, WPARAM(0));
}

}  // namespace
