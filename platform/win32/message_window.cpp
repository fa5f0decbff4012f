#include "win32/message_window.h"

#include <QCloseEvent>
#include <QWindow>

namespace win32 {

MessageWindow::MessageWindow(QWidget* parent) : QWidget(parent) {}

void MessageWindow::watchScreen() {
    if (QWindow* window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, [this] {
            if (WindowRecord* r = record()) reportDpi(*r);
        });
    }
}

WindowRecord* MessageWindow::record() const {
    return findRecord(handleOf(this));
}

bool MessageWindow::event(QEvent* event) {
    WindowRecord* r = record();
    if (!r) return QWidget::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Show:
            // Where the window manager reports its frame with the window's own geometry.
            followFrameChange(*r);
            if ((r = record())) reportSize(*r);
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange: reportSize(*r); break;
        case QEvent::WindowActivate: callProcedure(*r, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case QEvent::WindowDeactivate: callProcedure(*r, WM_ACTIVATE, WA_INACTIVE, 0); break;
        case QEvent::ApplicationFontChange:
            if (isWindow()) callProcedure(*r, WM_FONTCHANGE, 0, 0);
            break;
        case QEvent::ThemeChange:
            if (isWindow()) callProcedure(*r, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            break;
        default: break;
    }
    // The procedure may have destroyed the window; the widget itself lives until the event loop
    // deletes it, so the base handling is still safe.
    return QWidget::event(event);
}

void MessageWindow::closeEvent(QCloseEvent* event) {
    // Whether the window goes is the procedure's decision (DefWindowProcW destroys it).
    event->ignore();
    if (WindowRecord* r = record()) callProcedure(*r, WM_CLOSE, 0, 0);
}

}  // namespace win32
