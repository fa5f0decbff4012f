#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QDateTime>

class QObject;

// The time of day and the application's timers, behind one interface so that tests can set the
// time and fire timers at will (no test waits for real time).
namespace services {

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time. Any thread.
    virtual QDateTime now() const;
    // Runs `callback` once on the UI thread after `delay`, unless `context` is destroyed first.
    // Started on the UI thread; nothing to fail.
    virtual void singleShot(std::chrono::milliseconds delay, const QObject* context,
                            std::function<void()> callback) const;

    // The installed clock; the system clock when none is installed.
    static const Clock& instance();
    static void setInstance(std::unique_ptr<Clock> clock);
};

// Resumes the awaiting coroutine on the UI thread after `delay` of the installed clock.
QCoro::Task<> sleepFor(std::chrono::milliseconds delay);

}  // namespace services
