#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QDateTime>
#include <QPointer>

#include "services/clock.h"

// A clock that stands still until the test moves it. Timers fire in `advance`, in the order they fall
// due, each only if its context still exists. UI thread only.
class FakeClock : public services::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(15, 5)));

    QDateTime now() const override { return m_now; }
    void singleShot(std::chrono::milliseconds delay, const QObject* context,
                    std::function<void()> callback) const override;

    // Moves the time on by `by`, firing the timers that fall due on the way.
    void advance(std::chrono::milliseconds by);
    void setNow(QDateTime now) { m_now = std::move(now); }
    // Timers started and not yet fired (whether or not their context is gone).
    size_t pendingTimers() const { return m_timers.size(); }

    // Installs a fake clock as the services' clock for the scope of a test and removes it after.
    static FakeClock& install();
    static void uninstall();

private:
    struct Timer {
        QDateTime due;
        QPointer<const QObject> context;
        bool hadContext;
        std::function<void()> callback;
    };
    QDateTime m_now;
    mutable std::vector<Timer> m_timers;
};
