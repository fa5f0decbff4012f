#include "services/clock.h"

#include <coroutine>

#include <QObject>
#include <QTimer>

namespace services {

namespace {

std::unique_ptr<Clock>& installed() {
    static std::unique_ptr<Clock> clock;
    return clock;
}

// Resumes the sleeping coroutine straight from the clock's timer. Trivially destructible: GCC 12 may
// destroy a temporary of a co_await expression twice.
struct SleepAwaiter {
    std::chrono::milliseconds delay;
    const QObject* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper) const {
        Clock::instance().singleShot(delay, context, [sleeper] { sleeper.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

void Clock::singleShot(std::chrono::milliseconds delay, const QObject* context,
                       std::function<void()> callback) const {
    QTimer::singleShot(delay, context, std::move(callback));
}

const Clock& Clock::instance() {
    static const Clock system;
    return installed() ? *installed() : system;
}

void Clock::setInstance(std::unique_ptr<Clock> clock) {
    installed() = std::move(clock);
}

QCoro::Task<> sleepFor(std::chrono::milliseconds delay) {
    // The timer's context lives in this frame: a coroutine destroyed while it sleeps is never resumed.
    const QObject context;
    co_await SleepAwaiter{delay, &context};
}

}  // namespace services
