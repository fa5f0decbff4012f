/*
 * Tests VellumWindow against the recorded engine: creation order, first-frame visibility, failure,
 * message routing, font reloads and teardown order. Each test resets the shared log, creates a 640
 * x 360 window at (10, 10), and compares the log's calls with an expected sequence. The fixture's
 * helpers compute the client size the view is created at and slice the log from a given index.
 * TearDown flushes deferred deletes so widgets closed in one test are gone before the next one
 * starts.
 */
#include "vellum_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "fake_engine.h"
#include "test_application.h"

namespace {

class VellumWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { fake::reset(); }
    // Widgets scheduled with deleteLater are destroyed here; otherwise they would outlive the test
    // and the log it reset.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The client area of a window made with the outer size `outer`: what the window system's frame
    // leaves (the offscreen platform draws one of 2 pixels). The engine's view is made at that size.
    static QSize clientFor(HWND window, QSize outer) {
        // e.g. with margins of 2 pixels on every side, 640 x 360 gives 636 x 356.
        return outer.shrunkBy(win32::widgetFromHandle(window)->windowHandle()->frameMargins());
    }
    static std::string creation(QSize client) {
        return "create " + std::to_string(client.width()) + "x" + std::to_string(client.height());
    }

    static std::vector<std::string> callsFrom(size_t first) {
        const auto& calls = fake::log().calls;
        // The start is clamped to the log's size, so an index past the end gives an empty list
        // instead of out-of-range iterators.
        return {calls.begin() + std::min(first, calls.size()), calls.end()};
    }
};

TEST_F(VellumWindowTest, OnCreateStartsTheEngineAndRegistersThePluginsInOrder) {
    VellumWindow window(vellum::EngineProject{});
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    const QSize client = clientFor(window.getHandle(), {640, 360});
    // A frame has to exist, or the test could not tell the outer size from the client size.
    ASSERT_NE(client, QSize(640, 360));
    // Each plug-in's registrar is requested just before its entry runs with it, the review channel
    // then gets its handler, and only after that are a frame callback set and a redraw requested.
    const std::vector<std::string> expected = {
        creation(client),
        "registrar ConnectivityPlugin",
        "registerConnectivityPlugin(ConnectivityPlugin)",
        "registrar FileDialogPlugin",
        "registerFileDialogPlugin(FileDialogPlugin)",
        "registrar AppServicesCorePlugin",
        "registerAppServicesCorePlugin(AppServicesCorePlugin)",
        "registrar PdfRenderingPlugin",
        "registerPdfRenderingPlugin(PdfRenderingPlugin)",
        "registrar PermissionsPlugin",
        "registerPermissionsPlugin(PermissionsPlugin)",
        "registrar UrlOpeningPlugin",
        "registerUrlOpeningPlugin(UrlOpeningPlugin)",
        "registrar WindowSizingPlugin",
        "registerWindowSizingPlugin(WindowSizingPlugin)",
        "channel glintory/review",
        "handler glintory/review",
        "frame callback",
        "redraw",
    };
    EXPECT_EQ(fake::log().calls, expected);

    // The view fills the client area and has the focus.
    QWidget* top = win32::widgetFromHandle(window.getHandle());
    ASSERT_NE(fake::log().view, nullptr);
    EXPECT_EQ(fake::log().view->parentWidget(), top);
    EXPECT_EQ(fake::log().view->geometry(), QRect(QPoint(0, 0), client));
    EXPECT_EQ(top->focusWidget(), fake::log().view);
}

TEST_F(VellumWindowTest, WindowAppearsOnlyWithTheFirstFrame) {
    VellumWindow window(vellum::EngineProject{});
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    // Pending events run, yet the window stays hidden until the frame callback fires.
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindowVisible(window.getHandle()));
    fake::presentFrame();
    EXPECT_TRUE(IsWindowVisible(window.getHandle()));
}

struct FailureCase {
    const char* name;
    bool failEngine;
    bool failView;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class VellumWindowFailure : public VellumWindowTest, public testing::WithParamInterface<FailureCase> {};

// Only the creation call is logged when either part is missing: no registrar, channel or frame
// callback, and the window is never shown.
TEST_P(VellumWindowFailure, WithoutEngineOrViewCreateFailsAndNothingIsRegistered) {
    fake::log().failEngine = GetParam().failEngine;
    fake::log().failView = GetParam().failView;
    VellumWindow window(vellum::EngineProject{});
    EXPECT_FALSE(window.create(L"Morphello", {10, 10}, {640, 360}));
    EXPECT_EQ(fake::log().calls,
              std::vector<std::string>{creation(clientFor(window.getHandle(), {640, 360}))});
    EXPECT_FALSE(IsWindowVisible(window.getHandle()));
}

INSTANTIATE_TEST_SUITE_P(Cases, VellumWindowFailure,
                         testing::Values(FailureCase{"noEngine", true, false},
                                         FailureCase{"noView", false, true},
                                         FailureCase{"neither", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VellumWindowTest, MessagesAreOfferedToTheEngineFirst) {
    VellumWindow window(vellum::EngineProject{});
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    HWND handle = window.getHandle();

    // Claimed by the engine: its result is returned and the window does not handle it.
    fake::log().handledMessages = {WM_SIZE};
    fake::log().handledResult = 42;
    // The resize sends WM_SIZE, which the engine claims, so the view keeps its first size.
    SetWindowPos(handle, nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(fake::log().offered.back(), UINT(WM_SIZE));
    EXPECT_EQ(fake::log().view->size(), clientFor(handle, {640, 360}));
    // The engine's result, 42, is what SendMessageW returns.
    EXPECT_EQ(SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500)), 42);

    // Left alone by the engine: the window's own handling runs.
    fake::log().handledMessages.clear();
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
    // Left unclaimed, the window's own handling resizes the view to the new client area.
    EXPECT_EQ(fake::log().view->size(), clientFor(handle, {800, 500}));
}

TEST_F(VellumWindowTest, FontChangeReloadsTheEnginesFonts) {
    VellumWindow window(vellum::EngineProject{});
    // A font change before the window has its view controller only gets the base handling.
    fake::log().onCreateController = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (HWND handle = win32::handleFromWidget(top); IsWindow(handle))
                SendMessageW(handle, WM_FONTCHANGE, 0, 0);
        }
    };
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    EXPECT_EQ(fake::indexOf("reload fonts"), -1);
    // Only the calls logged after this point are compared.
    const size_t before = fake::log().calls.size();
    SendMessageW(window.getHandle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(callsFrom(before), std::vector<std::string>{"reload fonts"});
    // Offered first, and reloaded even so only when the engine leaves it.
    EXPECT_EQ(fake::log().offered.back(), UINT(WM_FONTCHANGE));
    fake::log().handledMessages = {WM_FONTCHANGE};
    // Claimed this time, so there is no second reload and the calls since before remain a single
    // entry.
    SendMessageW(window.getHandle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(callsFrom(before), std::vector<std::string>{"reload fonts"});
}

TEST_F(VellumWindowTest, ClosingReleasesTheEngineBeforeTheLoopEnds) {
    VellumWindow window(vellum::EngineProject{});
    ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    // With quit on close, closing ends the message loop, which GetMessageW reports by returning
    // FALSE.
    window.setQuitOnClose(true);
    // The window is shown only after its first frame.
    fake::presentFrame();
    win32::widgetFromHandle(window.getHandle())->close();
    MSG message{};
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_FALSE(fake::log().engineAlive);
    const int destroyed = fake::indexOf("destroy");
    ASSERT_NE(destroyed, -1);
    // The review channel stays until the window object goes, its handler removed while the engine
    // (and its messenger) still existed.
    EXPECT_EQ(fake::indexOf("channel closed"), -1);
    const int removed = fake::indexOf("handler removed glintory/review");
    ASSERT_NE(removed, -1);
    EXPECT_LT(removed, destroyed);
}

TEST_F(VellumWindowTest, DestructorClosesTheChannelThenTheController) {
    {
        // Scoped so the destructor runs before the log is read.
        VellumWindow window(vellum::EngineProject{});
        ASSERT_TRUE(window.create(L"Morphello", {10, 10}, {640, 360}));
    }
    const int channel = fake::indexOf("channel closed");
    const int controller = fake::indexOf("destroy");
    ASSERT_NE(channel, -1);
    ASSERT_NE(controller, -1);
    // The channel's destructor must log before the controller is destroyed.
    EXPECT_LT(channel, controller);
}

}  // namespace
