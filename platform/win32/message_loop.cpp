// The thread's message queue, run inside Qt's event loop.
#include <deque>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QThread>

#include "win32/window_system.h"

using namespace win32;

namespace {

// Posted messages of the GUI thread, and the event loop that GetMessageW waits in (if any).
std::deque<MSG>& queue() {
    static std::deque<MSG> messages;
    return messages;
}
QEventLoop* waitingLoop = nullptr;

constexpr int wokenByMessage = 1;

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (message.message == WM_QUIT) return true;
    if (window && message.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

void enqueue(MSG message) {
    queue().push_back(message);
    if (waitingLoop) waitingLoop->exit(wokenByMessage);
}

}  // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG entry{window, message, wParam, lParam, DWORD(QDateTime::currentMSecsSinceEpoch()), {0, 0}};
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The window map and the queue belong to the GUI thread: this thread reads neither. Qt's
        // event queue carries the message over, and the GUI thread checks the window when it
        // arrives; a message for a window that is gone by then is dropped, as Windows drops the
        // messages of a destroyed window.
        QMetaObject::invokeMethod(
            app,
            [entry] {
                if (!entry.hwnd || findRecord(entry.hwnd)) enqueue(entry);
            },
            Qt::QueuedConnection);
        return TRUE;
    }
    if (window && !findRecord(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    enqueue(entry);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    enqueue(MSG{nullptr, WM_QUIT, WPARAM(exitCode), 0, DWORD(QDateTime::currentMSecsSinceEpoch()), {0, 0}});
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message || (window && !findRecord(window)) || !QCoreApplication::instance()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        auto& messages = queue();
        for (auto it = messages.begin(); it != messages.end(); ++it) {
            if (matches(*it, window, filterMin, filterMax)) {
                *message = *it;
                messages.erase(it);
                return message->message == WM_QUIT ? FALSE : TRUE;
            }
        }
        // Sleep in Qt's event loop until a message is posted; Qt's events run meanwhile.
        QEventLoop loop;
        QEventLoop* outer = waitingLoop;
        waitingLoop = &loop;
        const int result = loop.exec(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        waitingLoop = outer;
        // A GetMessageW called while this one waited (a modal loop inside a Qt event) may have been
        // woken in its place, or taken one message of several: the outer call looks at the queue
        // again instead of sleeping on what is already there.
        if (outer && !queue().empty()) outer->exit(wokenByMessage);
        if (result != wokenByMessage) {
            // The application was told to quit (session end): that is the thread's quit message.
            *message = MSG{nullptr, WM_QUIT, 0, 0, DWORD(QDateTime::currentMSecsSinceEpoch()), {0, 0}};
            return FALSE;
        }
    }
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    WindowRecord* record = findRecord(message->hwnd);
    return record ? callProcedure(*record, message->message, message->wParam, message->lParam) : 0;
}
