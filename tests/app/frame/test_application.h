#pragma once

#include <ostream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

class QApplication;

// The one application object of a test binary (offscreen platform), made on first use, with page
// transitions switched off and the assets and fonts read from the source tree.
QApplication& testApplication();

// Runs the event loop for a while, so that deferred rebuilds and replies are delivered.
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

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
