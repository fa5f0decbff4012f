#include "win32_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "fake_engine.h"
#include "test_application.h"

namespace {

// Run once per screen scale (QT_SCALE_FACTOR); the row of the screen's DPI is checked.
struct DpiCase {
    UINT dpi;
    QRect physical;
};
constexpr DpiCase cases[] = {
    {96, {10, 10, 1280, 720}},
    {120, {12, 12, 1600, 900}},  // 12.5 truncated
    {144, {15, 15, 1920, 1080}},
};

class TestWindow : public Win32Window {};

TEST(Win32WindowDpi, OriginAndSizeAreScaledByTheMonitorsDpi) {
    ensureApplication();
    const UINT dpi = win32::dpiForScreen(QGuiApplication::primaryScreen());
    const DpiCase* row = nullptr;
    for (const DpiCase& c : cases) {
        if (c.dpi == dpi) row = &c;
    }
    ASSERT_NE(row, nullptr) << "no expectation for " << dpi << " DPI";

    TestWindow window;
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {1280, 720}));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window.getHandle(), &rect));
    EXPECT_EQ(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), row->physical);
    // In Qt's device-independent pixels the window is the logical size it was asked for, frame
    // included; the client area is what the frame leaves, and GetClientRect gives it in physical pixels.
    QWidget* top = win32::widgetFromHandle(window.getHandle());
    EXPECT_EQ(top->frameGeometry().size(), QSize(1280, 720));
    EXPECT_EQ(top->size(), QSize(1280, 720).shrunkBy(top->windowHandle()->frameMargins()));
    ASSERT_TRUE(GetClientRect(window.getHandle(), &rect));
    const qreal ratio = top->devicePixelRatioF();
    EXPECT_EQ(QSize(rect.right, rect.bottom),
              QSize(qRound(top->width() * ratio), qRound(top->height() * ratio)));

    // A window that Qt placed (as a window manager would) reads back with the same truncation.
    QWidget placed;
    placed.setGeometry(QGuiApplication::primaryScreen()->geometry().topLeft().x() + 10,
                       QGuiApplication::primaryScreen()->geometry().topLeft().y() + 10, 1280, 720);
    ASSERT_TRUE(GetWindowRect(win32::handleFromWidget(&placed), &rect));
    EXPECT_EQ(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), row->physical);
}

}  // namespace
