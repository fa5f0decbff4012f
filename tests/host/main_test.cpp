#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "fake_engine.h"
#include "test_application.h"

namespace {

class WWinMain : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        fake::reset();
        char program[] = "morphdesk";
        char* argv[] = {program};
        win32::setCommandLineArguments(1, argv);
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(WWinMain, ReturnsOneWhenTheEnginesViewCannotBeMade) {
    fake::log().failView = true;
    EXPECT_EQ(wWinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 1);
    EXPECT_EQ(fake::indexOf("frame callback"), -1);
}

TEST_F(WWinMain, ShowsTheWindowWithTheFirstFrameAndReturnsZeroOnClose) {
    QWidget* shown = nullptr;
    QRect outer;
    QRect client;
    QMargins frame;
    QString title;
    // The engine presents its first frame from the event loop; the user closes the window later.
    QTimer::singleShot(0, [&] {
        fake::presentFrame();
        shown = fake::log().view ? fake::log().view->window() : nullptr;
        if (shown) {
            outer = shown->frameGeometry();
            client = shown->geometry();
            frame = shown->windowHandle()->frameMargins();
            title = shown->windowTitle();
        }
        QTimer::singleShot(0, [&] {
            if (shown) shown->close();
        });
    });
    EXPECT_EQ(wWinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(title, QStringLiteral("Morphello"));
    // 1280 x 720 is the outer size, as on Windows: the view gets what the window system's frame leaves.
    EXPECT_EQ(outer, QRect(10, 10, 1280, 720));
    EXPECT_EQ(client, outer - frame);
    EXPECT_EQ(fake::log().calls.front(),
              "create " + std::to_string(client.width()) + "x" + std::to_string(client.height()));
    EXPECT_FALSE(fake::log().engineAlive);
    // Channel, controller, then the class: nothing of the window is left.
    WNDCLASSW info{};
    EXPECT_FALSE(GetClassInfoW(nullptr, L"VELLUM_RUNNER_WIN32_WINDOW", &info));
}

}  // namespace
