#pragma once

#include <functional>
#include <utility>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// What the UI benchmarks measure about the UI thread, and how they wait on it. UI thread only.
namespace bench {

// The longest gap between two ticks of a 1 ms timer, since the last reset, with the processor time
// the UI thread itself used in that gap: on a loaded machine a long gap with little processor time is
// the scheduler's (no core was free), a gap filled with processor time is work on the UI thread.
class StallMeter : public QObject {
public:
    struct Stall {
        qint64 wallMs = 0;
        qint64 cpuMs = 0;
    };

    StallMeter();
    // The longest gap, and the most processor time the UI thread used in any one gap; then starts
    // again.
    std::pair<Stall, qint64> take();

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_cpuAtTick = 0;
    Stall m_longest;
    qint64 m_busiest = 0;
};

// Runs the event loop until `done` holds, looking every 5 ms, at most `timeoutMs`; gives whether it
// holds. The loop sleeps between events as a program's does: a loop that spun would itself take a
// core and change what the scheduler does.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000);

}  // namespace bench
