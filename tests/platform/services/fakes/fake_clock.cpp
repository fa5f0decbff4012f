/*
 * FakeClock's singleShot queues a timer due at now plus the delay. advance() fires queued timers
 * in order of due time up to its target, moving now to each due time before the callback runs.
 * install() hands a fresh fake to services::Clock and returns a reference to it.
 */
#include "fake_clock.h"

#include <algorithm>

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

void FakeClock::singleShot(std::chrono::milliseconds delay, const QObject* context,
                           std::function<void()> callback) const {
    // hadContext tells a timer whose QPointer has since turned null apart from one started with no
    // context at all.
    m_timers.push_back({m_now.addMSecs(delay.count()), context, context != nullptr, std::move(callback)});
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const QDateTime end = m_now.addMSecs(by.count());
    for (;;) {
        // A fired callback may start new timers: look again each time.
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        // A timer due exactly at end still fires. Among equal due times min_element returns the
        // first, so such timers fire in the order they were started.
        if (next == m_timers.end() || next->due > end) break;
        Timer timer = std::move(*next);
        m_timers.erase(next);
        // Now is moved before the callback, so a callback that reads now or starts a timer sees
        // the moment it fired.
        m_now = timer.due;
        if (timer.hadContext && !timer.context) continue;
        timer.callback();
    }
    // Now always reaches the full target, even when no timer fell due at the end.
    m_now = end;
}

FakeClock& FakeClock::install() {
    auto clock = std::make_unique<FakeClock>();
    FakeClock& installed = *clock;
    services::Clock::setInstance(std::move(clock));
    return installed;
}

void FakeClock::uninstall() {
    services::Clock::setInstance(nullptr);
}
