// The thread's message queue: messages posted from other threads, GetMessageW called again while it
// waits, and deferred deletes between and during the waits.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "test_application.h"
#include "win32/windows.h"

namespace {

constexpr wchar_t className[] = L"MessageLoopTest";

std::vector<UINT> delivered;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) delivered.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

class MessageLoop : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        delivered.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = className;
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        m_window = CreateWindowExW(0, className, L"Test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    void TearDown() override {
        if (IsWindow(m_window)) DestroyWindow(m_window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(UnregisterClassW(className, nullptr));
    }

    // Runs the loop as a program does until the quit message; the exit code.
    static int runLoop() {
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return int(message.wParam);
    }

    HWND m_window = nullptr;
};

TEST_F(MessageLoop, MessagesPostedFromOtherThreadsArriveInOrder) {
    HWND window = m_window;
    std::thread poster([window] {
        for (UINT i = 0; i < 100; ++i) EXPECT_TRUE(PostMessageW(window, WM_USER + i, 0, 0));
        PostMessageW(nullptr, WM_USER + 100, 0, 0);
    });
    // The thread message ends the loop once every window message before it has been dispatched.
    MSG message{};
    for (;;) {
        ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
        if (!message.hwnd) break;
        DispatchMessageW(&message);
    }
    poster.join();
    ASSERT_EQ(delivered.size(), 100u);
    for (UINT i = 0; i < 100; ++i) EXPECT_EQ(delivered[i], WM_USER + i);
}

TEST_F(MessageLoop, AMessageFromAnotherThreadForAWindowThatIsGoneIsDropped) {
    HWND window = m_window;
    std::thread([window] { EXPECT_TRUE(PostMessageW(window, WM_USER + 1, 0, 0)); }).join();
    DestroyWindow(m_window);
    PostQuitMessage(0);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(MessageLoop, AnOuterWaitSeesWhatANestedOneLeftInTheQueue) {
    // A Qt event runs a modal loop of its own (a nested GetMessageW) while the program's loop waits.
    // Two messages come in while the nested one waits; it takes the first and returns. The outer
    // loop must then find the second without anything else being posted.
    HWND window = m_window;
    MSG nested{};
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [window] {
            PostMessageW(window, WM_USER + 1, 0, 0);
            PostMessageW(window, WM_USER + 2, 0, 0);
        });
        EXPECT_EQ(GetMessageW(&nested, nullptr, 0, 0), TRUE);
    });
    // Should the outer loop sleep on the second message, only this late quit would end the test.
    bool late = false;
    QTimer::singleShot(5000, [&] {
        late = true;
        PostQuitMessage(1);
    });
    MSG outer{};
    ASSERT_EQ(GetMessageW(&outer, nullptr, 0, 0), TRUE);
    EXPECT_FALSE(late);
    EXPECT_EQ(nested.message, UINT(WM_USER + 1));
    EXPECT_EQ(outer.message, UINT(WM_USER + 2));
    PostQuitMessage(0);
    runLoop();
}

TEST_F(MessageLoop, DeferredDeletesRunWhileTheLoopWaits) {
    // Deleted later from a window procedure (outside any Qt event loop) and from a Qt event handled
    // while GetMessageW waits: both are gone before the quit message comes out.
    QPointer<QObject> fromDispatch = new QObject;
    QPointer<QObject> fromEvent = new QObject;
    QObject* forDispatch = fromDispatch;
    QObject* forEvent = fromEvent;
    PostMessageW(m_window, WM_USER + 1, 0, 0);
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    DispatchMessageW(&message);
    forDispatch->deleteLater();
    QTimer::singleShot(0, [forEvent] {
        forEvent->deleteLater();
        QTimer::singleShot(0, [] { PostQuitMessage(0); });
    });
    EXPECT_EQ(runLoop(), 0);
    EXPECT_TRUE(fromDispatch.isNull());
    EXPECT_TRUE(fromEvent.isNull());
}

}  // namespace
