#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

class QApplication;

// The application object of the page tests (offscreen), made on first use, with page transitions off
// and the assets read from the source tree.
QApplication& testApplication();

// Runs the event loop for a while, so that deferred rebuilds and deletions happen.
void processEventsFor(int milliseconds);

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns the last `done`.
template <class Done>
bool waitUntil(Done done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
