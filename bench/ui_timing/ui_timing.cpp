/*
 * Implements the stall meter and the wait that the header declares. The meter's precise 1 ms timer
 * closes a gap on each tick, keeping the longest gap by wall time and the most thread CPU time of
 * any gap until take() hands both out and starts again; waitFor runs a nested event loop that
 * checks the condition every 5 ms.
 */
#include "ui_timing/ui_timing.h"

#include <algorithm>

#include <time.h>

#include <QEventLoop>

namespace bench {

namespace {

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

StallMeter::StallMeter() {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A tick 40 ms after the last one, with the thread clock 30 ms further on, gives a Stall
        // of 40 wall and 30 CPU ms.
        const Stall gap{m_since.restart(), threadCpuMs() - m_cpuAtTick};
        m_cpuAtTick += gap.cpuMs;
        if (gap.wallMs > m_longest.wallMs) m_longest = gap;
        m_busiest = std::max(m_busiest, gap.cpuMs);
    });
    m_since.start();
    m_cpuAtTick = threadCpuMs();
    m_timer.start(1);
}

std::pair<StallMeter::Stall, qint64> StallMeter::take() {
    const std::pair<Stall, qint64> result{m_longest, m_busiest};
    m_longest = {};
    m_busiest = 0;
    m_since.restart();
    m_cpuAtTick = threadCpuMs();
    return result;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeoutMs) loop.quit();
    });
    check.start(5);
    // A condition that already holds returns at once without entering the loop; the last done()
    // gives the result even when the timeout ended the loop.
    if (!done()) loop.exec();
    return done();
}

}  // namespace bench
